// The program name taken from argv[0] and the process id.
#include <gtest/gtest.h>

#include <unistd.h>

#include "core/memory.h"
#include "platform/os_entry.h"

// Only the text after the last slash counts, and only its last dot cuts: "/opt/a.b/rjub" gives
// "rjub" and "x.tar.gz" gives "x.tar". A dot that starts the name, as in ".jub", cuts nothing.
TEST(OsEntry, ProgramNameIsTheLastComponentWithoutAFinalExtension)
{
    struct Case {
        const char *argv0, *name;
    } cases[] = {
        {"/usr/local/bin/jub", "jub"}, {"jub", "jub"},       {"./view", "view"},
        {"/opt/a.b/rjub", "rjub"},     {"jub.exe", "jub"},   {"x.tar.gz", "x.tar"},
        {".jub", ".jub"},              {"dir/", ""},         {"", ""},
    };
    for (auto &c : cases) {
        char *n = os_program_name(c.argv0);
        ASSERT_NE(n, nullptr);
        EXPECT_STREQ(n, c.name) << c.argv0;
        // The name comes back as the caller's own allocation.
        mem_free(n);
    }
}

TEST(OsEntry, ProcessIdIsTheWholeId)
{
    EXPECT_EQ(os_process_id(), (int32_t)getpid());
}
