// Builds small spell files byte by byte for the reader and checker tests:
// a header, sections and word trees encoded as the reader expects, with
// identical subtrees written once and referenced after that.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/garray.h"
#include "core/memory.h"
#include "core_test_support.h"
#include "display/input.h"
#include "option_fixture.h"
#include "storage/buffer.h"
#include "storage/linestore.h"
#include "syntax/spell.h"

// A string of the given byte values (latin1 letters in a test's text).
inline std::string bytes_of(std::initializer_list<int> b)
{
    std::string s;
    for (int c : b)
        s += static_cast<char>(c);
    return s;
}

// One word of a tree: its bytes and the 32-bit end data (flags in bits
// 0-15, region mask 16-23, affix byte 24-31; for the prefix tree the
// prefix id 0-7, condition 8-23, prefix flags 24-31).
struct spell_fixture_word {
    std::string word;
    uint32_t data = 0;
};

class SpellFileBuilder {
public:
    std::string bytes;

    SpellFileBuilder() { bytes = std::string(SPELL_MAGIC) + static_cast<char>(SPELL_VERSION); }

    void put(int n, uint32_t v)
    {
        for (int i = n - 1; i >= 0; --i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xff);
    }

    // A section with its contents.
    void section(int id, int flags, const std::string &contents)
    {
        put(1, static_cast<uint32_t>(id));
        put(1, static_cast<uint32_t>(flags));
        put(4, static_cast<uint32_t>(contents.size()));
        bytes += contents;
    }

    void end_sections() { put(1, SPELL_SN_END); }

    // A tree of the words; an empty list writes count 0.
    void tree(std::vector<spell_fixture_word> words, bool prefixtree = false)
    {
        Node root;
        for (auto &w : words) {
            Node *n = &root;
            for (unsigned char c : w.word) {
                auto &child = n->children[c];
                if (!child)
                    child = std::make_unique<Node>();
                n = child.get();
            }
            n->ends.push_back(w.data);
        }
        if (words.empty()) {
            put(4, 0);
            return;
        }
        std::map<std::string, uint32_t> written;
        std::string out;
        uint32_t next = 0;
        write_node(&root, prefixtree, written, out, next);
        put(4, next);
        bytes += out;
    }

    // Three empty trees: a file without words.
    void no_words()
    {
        tree({});
        tree({});
        tree({}, true);
    }

    // Writes the file; the caller removes it.
    std::string write(const char *name) const
    {
        std::string path = std::string("/tmp/jub_spell_") + std::to_string(getpid_()) + "_" + name;
        FILE *f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }

private:
    struct Node {
        std::vector<uint32_t> ends;
        std::map<unsigned char, std::unique_ptr<Node>> children;
    };

    static int getpid_();

    // A text that is equal for equal subtrees.
    static std::string signature(const Node *n)
    {
        std::string s = "(";
        for (uint32_t e : n->ends)
            s += "e" + std::to_string(e);
        for (auto &kv : n->children)
            s += std::string(1, static_cast<char>(kv.first)) + signature(kv.second.get());
        return s + ")";
    }

    void end_entry(std::string &out, uint32_t d, bool prefixtree)
    {
        auto put1 = [&](uint32_t v) { out += static_cast<char>(v & 0xff); };
        if (prefixtree) {
            uint32_t flags = d >> 24;
            if (flags == 0) {
                put1(SPELL_BY_NOFLAGS);
            } else {
                put1(SPELL_BY_FLAGS);
                put1(flags);
            }
            put1(d & 0xff);
            put1((d >> 16) & 0xff);
            put1((d >> 8) & 0xff);
            return;
        }
        uint32_t flags = d & 0xffff;
        if (flags == 0 && (d >> 16) == 0) {
            put1(SPELL_BY_NOFLAGS);
            return;
        }
        if (flags >= 0x100) {
            put1(SPELL_BY_FLAGS2);
            put1(flags & 0xff);
            put1(flags >> 8);
        } else {
            put1(SPELL_BY_FLAGS);
            put1(flags);
        }
        if (flags & SPELL_WF_REGION)
            put1((d >> 16) & 0xff);
        if (flags & SPELL_WF_AFX)
            put1(d >> 24);
    }

    void write_node(const Node *n, bool prefixtree, std::map<std::string, uint32_t> &written, std::string &out,
                    uint32_t &next)
    {
        size_t count = n->ends.size() + n->children.size();
        out += static_cast<char>(count);
        next += static_cast<uint32_t>(count) + 1;
        std::vector<const Node *> to_write;
        for (uint32_t e : n->ends)
            end_entry(out, e, prefixtree);
        for (auto &kv : n->children) {
            auto it = written.find(signature(kv.second.get()));
            if (it != written.end()) {
                out += static_cast<char>(SPELL_BY_INDEX);
                out += static_cast<char>((it->second >> 16) & 0xff);
                out += static_cast<char>((it->second >> 8) & 0xff);
                out += static_cast<char>(it->second & 0xff);
                out += static_cast<char>(kv.first);
            } else {
                out += static_cast<char>(kv.first);
                to_write.push_back(kv.second.get());
            }
        }
        for (const Node *c : to_write) {
            std::string sig = signature(c);
            uint32_t at = next;
            write_node(c, prefixtree, written, out, next);
            written.emplace(sig, at);
        }
    }
};

#include <unistd.h>
inline int SpellFileBuilder::getpid_() { return static_cast<int>(getpid()); }

// A buffer in a window with 'spell' on, 'spelllang' "en" and an empty
// language list, made current for the checker tests; close() puts the
// previous buffer and window back.
struct spell_window_fixture {
    buffer_rec buf{};
    window_rec win{};
    syn_block_rec block{};
    buffer_rec *save_buf = nullptr;
    window_rec *save_win = nullptr;

    // Options and messages as at start-up, default character tables; false
    // when the buffer's line store cannot be made.
    bool open()
    {
        option_fixture_init();
        core_test_reset();
        interrupt_flag = 0;
        spell_init_char_tables();
        save_buf = current_buffer;
        save_win = current_window;
        buf.p_fileformat = const_cast<char_u *>(U("unix"));
        current_buffer = &buf;
        if (ml_create(&buf) != 1)
            return false;
        win.buffer = &buf;
        win.cursor = {1, 0, 0};
        win.syntax_block = &block;
        win.options.p_spell = 1;
        current_window = &win;
        block.p_spl = const_cast<char_u *>(U("en"));
        grow_array_init_sized(sizeof(spell_langp_rec), 2, &block.spell_langs);
        return true;
    }
    void close()
    {
        grow_array_clear(&block.spell_langs);
        mem_free(block.spell_cap_prog);
        block.spell_cap_prog = nullptr;
        ml_close_buffer(&buf, 1);
        current_buffer = save_buf;
        current_window = save_win;
        interrupt_flag = 0;
    }
};
