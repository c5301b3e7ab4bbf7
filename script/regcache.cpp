// Compiled patterns of match(), matchend(), matchstr(), matchlist() and
// "=~", kept by their text: scripts such as indenters test the same few
// patterns on every line, and compiling one (with its scan automaton)
// costs far more than matching it on a short line.
#include <cstring>

#include "core/memory.h"
#include "pattern/regexp.h"
#include "script/regcache.h"

// Few entries: a script's inner loop uses a handful of patterns.
constexpr int REGCACHE_SIZE = 16;

struct regcache_entry_rec {
    char_u *pattern;      // the pattern's text, NULL for a free entry
    regprog_rec *prog;    // its program
    uint32_t last_use;    // the clock at its last use
};

static regcache_entry_rec regcache[REGCACHE_SIZE];
static uint32_t regcache_clock;
// A program compiled while "\z(" items are allowed, kept until the next call.
static regprog_rec *regcache_uncached;

regprog_rec *regcache_compile(const char_u *pattern)
{
    mem_free(regcache_uncached);
    regcache_uncached = nullptr;
    // "\z(" items compile differently while a syntax item is defined, and
    // "~" stands for the last substitute string, which may change
    if (regex_state.regex_extmatch_mode != 0 || std::strchr(reinterpret_cast<const char *>(pattern), '~') != nullptr)
        return regcache_uncached = regex_compile(pattern, RE_MAGIC | RE_STRING);
    ++regcache_clock;
    regcache_entry_rec *victim = &regcache[0];
    for (auto &e : regcache) {
        if (e.pattern != nullptr && std::strcmp(reinterpret_cast<const char *>(e.pattern),
                                                reinterpret_cast<const char *>(pattern)) == 0) {
            e.last_use = regcache_clock;
            return e.prog;
        }
        if (e.pattern == nullptr || (victim->pattern != nullptr && e.last_use < victim->last_use))
            victim = &e;
    }
    regprog_rec *prog = regex_compile(pattern, RE_MAGIC | RE_STRING);
    if (prog == nullptr)
        return nullptr;
    char_u *copy = str_dup(pattern);
    if (copy == nullptr)
        return regcache_uncached = prog;
    mem_free(victim->pattern);
    mem_free(victim->prog);
    victim->pattern = copy;
    victim->prog = prog;
    victim->last_use = regcache_clock;
    return prog;
}

void regcache_clear(void)
{
    mem_free(regcache_uncached);
    regcache_uncached = nullptr;
    for (auto &e : regcache) {
        mem_free(e.pattern);
        mem_free(e.prog);
        e = regcache_entry_rec{};
    }
}
