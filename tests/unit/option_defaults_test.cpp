// Start-up defaults: every option gets a usable value, string values are
// never NULL, and the derived settings follow the defaults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/charclass.h"
#include "core/option.h"
#include "core/option_rows.h"
#include "core/option_vars.h"
#include "display/window.h"
#include "excmd/source.h"
#include "storage/buffer.h"
#include "option_fixture.h"

// Runs the option start-up code and checks what it leaves in the option table, in the global
// values and in the current window and buffer. It then checks how those values reach a new window
// and a new buffer, and which environment variable names the messages language. The option tests
// begin with option_fixture_init, which fills the shared window and buffer only once per program,
// so a later test sees what an earlier one left. For that reason the flags, option values and
// environment variables a test changes are put back by hand before it ends.
TEST(OptionDefaults, EveryStringHasAValueAfterStartUp)
{
    option_fixture_init();
    // The table ends at the row without a name, and the row number doubles as the index get_varp
    // takes.
    for (int row = 0; opt_table[row].name != nullptr; ++row) {
        if (!(opt_table[row].flags & OPT_STRING) || opt_table[row].value == nullptr)
            continue;
        char_u **v = static_cast<char_u **>(get_varp(row));
        // ASSERT stops here because the next line reads through the pointer. The check after it is
        // an EXPECT, so one run reports every string that is NULL.
        ASSERT_NE(v, nullptr) << opt_table[row].name;
        EXPECT_NE(*v, nullptr) << opt_table[row].name;
    }
    EXPECT_EQ(opt_global.p_cp, 0);
    EXPECT_EQ(opt_global.p_ts, 8);
    EXPECT_STREQ(reinterpret_cast<char *>(opt_global.p_ff), "unix");
    EXPECT_STREQ(reinterpret_cast<char *>(current_buffer->p_fileformat), "unix");
    EXPECT_EQ(current_buffer->p_tabstop, 8);
    // -1 marks the local 'autoread' as unset, which leaves the global value in force.
    EXPECT_EQ(current_buffer->p_autoread, -1);
    EXPECT_EQ(current_window->options.p_wrap, 1);
    // A window carries two sets, the values in use and the ones ":setglobal" changes, and start-up
    // has to fill both.
    EXPECT_EQ(current_window->options_global.p_wrap, 1);
    EXPECT_STREQ(reinterpret_cast<char *>(current_window->options.p_foldmethod), "manual");
}

TEST(OptionDefaults, NocompatibleGivesSecondDefaultsButKeepsWhatWasSet)
{
    option_fixture_init();
    // As at start-up: no option was set yet (other tests may have set some).
    std::vector<uint32_t> was_set;
    // The marks are kept in row order for the loop at the end. They must be cleared because a
    // marked option keeps its value when the defaults are switched.
    for (int row = 0; opt_table[row].name != nullptr; ++row) {
        was_set.push_back(opt_table[row].flags & OPT_WAS_SET);
        opt_table[row].flags &= ~OPT_WAS_SET;
    }
    opt_set_compatible_from_arg(1);
    // 'compatible' itself must count as not set here, since the switch below is expected to turn
    // it off.
    opt_table[OPT_IDX_COMPATIBLE].flags &= ~OPT_WAS_SET;
    // 5 is neither the first default of 'history' (0) nor the second (20), so finding it
    // afterwards proves that the mark protected it.
    opt_global.p_hi = 5;
    opt_table[OPT_IDX_HISTORY].flags |= OPT_WAS_SET;
    opt_nocompatible_for_init_file(nullptr, nullptr);
    EXPECT_EQ(opt_global.p_cp, 0);
    EXPECT_EQ(opt_global.p_hi, 5);
    // 'wildchar' carries no mark, so unlike 'history' it moves to its second default.
    EXPECT_EQ(opt_global.p_wc, 9);
    EXPECT_STREQ(reinterpret_cast<char *>(opt_global.p_cpo), "aABceFs");
    EXPECT_STREQ(reinterpret_cast<char *>(opt_global.p_qo), "'20,<50,s10,h");
    // Without the mark 'history' follows the defaults again: 0 with 'compatible' on, then 20 with
    // it off.
    opt_table[OPT_IDX_HISTORY].flags &= ~OPT_WAS_SET;
    opt_set_compatible_from_arg(1);
    EXPECT_EQ(opt_global.p_hi, 0);
    EXPECT_STREQ(reinterpret_cast<char *>(opt_global.p_cpo),
                 "aAbBcCdDeEfFgHiIjJkKlLmMnoOpPqrRsStuvwWxXyZ$!%*-+<>");
    opt_set_compatible_from_arg(0);
    EXPECT_EQ(opt_global.p_hi, 20);
    // Puts back just the one flag bit of each row and leaves the other flags as they are.
    for (int row = 0; opt_table[row].name != nullptr; ++row)
        opt_table[row].flags =
            (opt_table[row].flags & ~OPT_WAS_SET) | was_set[static_cast<size_t>(row)];
}

TEST(OptionScopes, CopyingWindowAndBufferValues)
{
    option_fixture_init();
    // A window copies folding, 'list', 'number' and 'wrap' in both sets and
    // keeps its own 'scroll', 'previewwindow' and 'conceallevel'.
    window_rec to{};
    to.options.p_scroll = 7;
    to.options.p_previewwindow = 1;
    to.options.p_conceallevel = 2;
    // 'number' is changed in one set and 'list' in the other, so a copy that missed either set
    // would show.
    current_window->options.p_number = 1;
    current_window->options_global.p_list = 1;
    win_copy_options(current_window, &to);
    EXPECT_EQ(to.options.p_number, 1);
    EXPECT_EQ(to.options_global.p_list, 1);
    EXPECT_EQ(to.options.p_wrap, current_window->options.p_wrap);
    EXPECT_STREQ(reinterpret_cast<char *>(to.options.p_foldmethod), "manual");
    // The text is equal but the pointers differ: each window owns its strings, and freeing those
    // of one must not touch the other.
    EXPECT_NE(to.options.p_foldmethod, current_window->options.p_foldmethod);
    EXPECT_EQ(to.options.p_scroll, 7);
    EXPECT_EQ(to.options.p_previewwindow, 1);
    EXPECT_EQ(to.options.p_conceallevel, 2);
    opt_clear_win_strings(&to.options);
    opt_clear_win_strings(&to.options_global);
    current_window->options.p_number = 0;
    current_window->options_global.p_list = 0;

    // A new buffer gets the global values, but 'filetype' and 'syntax'
    // empty, and the global-local values empty.
    std::string ft("ft=c"), syn("syn=c");
    // The parser takes writable text, hence the std::string buffers. OPT_GLOBAL changes only the
    // values a new buffer starts from, so the empty results below show that the copy leaves these
    // two out.
    ASSERT_EQ(opt_parse_set_args(OPT_GLOBAL, reinterpret_cast<char_u *>(ft.data())), 1);
    ASSERT_EQ(opt_parse_set_args(OPT_GLOBAL, reinterpret_cast<char_u *>(syn.data())), 1);
    buffer_rec b{};
    opt_copy_buf_values(&b, BCO_ENTER);
    EXPECT_EQ(b.options_initialised, 1);
    EXPECT_STREQ(reinterpret_cast<char *>(b.p_filetype), "");
    EXPECT_STREQ(reinterpret_cast<char *>(b.p_syntax), "");
    EXPECT_STREQ(reinterpret_cast<char *>(b.p_path), "");
    // A boolean cannot be empty, so -1 plays the part that "" plays for 'path'.
    EXPECT_EQ(b.p_autoread, -1);
    EXPECT_EQ(b.p_tabstop, opt_global.p_ts);
    EXPECT_STREQ(reinterpret_cast<char *>(b.p_fileformat), "unix");
    EXPECT_STREQ(reinterpret_cast<char *>(b.p_iskeyword), reinterpret_cast<char *>(opt_global.p_isk));
    // The table holds one bit per character. '_' is 95, so this reads bit 7 of byte 11, and it
    // shows that the table was built from 'iskeyword' and not left zero.
    EXPECT_TRUE((b.keyword_chars['_' >> 3] >> ('_' & 7)) & 1);
    // Entered again, a buffer that has its options keeps them.
    b.p_tabstop = 3;
    opt_copy_buf_values(&b, BCO_ENTER);
    EXPECT_EQ(b.p_tabstop, 3);
    // Free what the buffer owns.
    char_u **fields[] = {
        &b.p_bufhidden, &b.p_buftype, &b.p_cinoptions, &b.p_cinkeys, &b.p_cinwords,
        &b.p_comments, &b.p_commentstring, &b.p_complete, &b.p_completefunc, &b.p_omnifunc,
        &b.p_fileformat, &b.p_filetype, &b.p_formatoptions, &b.p_formatlistpat,
        &b.p_iskeyword, &b.p_define, &b.p_include, &b.p_includeexpr, &b.p_indentexpr,
        &b.p_indentkeys, &b.p_formatexpr, &b.p_key, &b.p_keywordprg, &b.p_matchpairs,
        &b.p_nrformats, &b.p_quoteescape, &b.p_suffixesadd, &b.p_syntax, &b.p_keymap,
        &b.p_grepprg, &b.p_makeprg, &b.p_errorformat, &b.p_equalprg, &b.p_path, &b.p_tags,
        &b.p_dictionary, &b.p_thesaurus, &b.syntax_block.p_spc, &b.syntax_block.p_spf,
        &b.syntax_block.p_spl,
    };
    // The list has to name each string field the copy allocates, so a new buffer-local string
    // option needs an entry here too.
    for (char_u **f : fields)
        opt_clear_str(f);
    mem_free(b.syntax_block.spell_cap_prog);   // the compiled 'spellcapcheck'
    std::string reset("ft= syn=");
    ASSERT_EQ(opt_parse_set_args(OPT_GLOBAL, reinterpret_cast<char_u *>(reset.data())), 1);
}

// The language for 'helplang' comes from the messages locale, or from the
// environment when the library knows no language (that locale may not be
// installed); "C" and "POSIX" name none.
TEST(OptionDefaults, MessagesLanguageFromTheLocale)
{
    const char *vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[3];
    bool had[3];
    // Being unset and being empty are different states, so had[] records which it was. The text is
    // copied because later setenv calls may change what getenv returned.
    for (int i = 0; i < 3; i++) {
        const char *v = std::getenv(vars[i]);
        had[i] = v != nullptr;
        saved[i] = v != nullptr ? v : "";
    }
    // A nullptr value means the variable is unset. The first rows give the order of precedence:
    // LC_ALL beats LC_MESSAGES, which beats LANG.
    const struct {
        const char *lc_all, *lc_messages, *lang, *expect;
    } cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de_DE.UTF-8"},
        {nullptr, "zh_TW.Big5", "de_DE", "zh_TW.Big5"},
        {"fr_FR", "zh_TW.Big5", "de_DE", "fr_FR"},
        {nullptr, nullptr, "C", nullptr},
        {nullptr, nullptr, "C.UTF-8", nullptr},
        {"POSIX", nullptr, nullptr, nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        // Same order as vars[], since both are indexed by i.
        const char *values[] = {c.lc_all, c.lc_messages, c.lang};
        for (int i = 0; i < 3; i++) {
            if (values[i] != nullptr)
                setenv(vars[i], values[i], 1);
            else
                unsetenv(vars[i]);
        }
        const char_u *name = locale_messages_name();
        if (c.expect == nullptr)
            EXPECT_EQ(name, nullptr) << (c.lang != nullptr ? c.lang : "(none)");
        else
            EXPECT_STREQ(reinterpret_cast<const char *>(name), c.expect);
    }
    for (int i = 0; i < 3; i++) {
        if (had[i])
            setenv(vars[i], saved[i].c_str(), 1);
        else
            unsetenv(vars[i]);
    }
}
