// Stand-ins for the services the core services call in subsystems that
// are not built yet. Each does the least its caller needs and is a weak
// definition: the owner's real one replaces it at link time.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/cells.h"
#include "core/charclass.h"
#include "core/dialog.h"
#include "core/main.h"
#include "core/memory.h"
#include "core/msgscroll.h"
#include "core/option.h"
#include "core/redir.h"
#include "display/screen.h"
#include "display/statusline.h"
#include "display/termout.h"
#include "editing/keynames.h"
#include "editing/lineedit.h"
#include "editing/typeahead.h"
#include "platform/os_entry.h"
#include "platform/os_services.h"
#include "script/eval.h"
#include "storage/blockfile.h"
#include "core/message.h"
#include "display/input.h"

// ---- Main loop and exit ----

// ---- Program entry ----

// ---- Options (their defaults) ----


// ---- Character classes (the table not built yet: 32..126 print) ----
JUB_STANDIN char_u case_upper_table[256] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255};
// Indexed by byte value: 65..90 (A to Z) hold 97..122 and every other entry holds its own index,
// so 65 gives 97 while 97 stays 97. Bytes from 128 up are left alone, as in case_upper_table,
// which does the reverse for 97..122. A lookup needs an unsigned index, since a negative one would
// fall before the table.
JUB_STANDIN char_u case_lower_table[256] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255};

// ---- Display cells ----

// ---- Screen and terminal ----

// ---- Storage ----

// ---- Editing engine ----

JUB_STANDIN char_u *skip_comma_and_blanks(char_u *p)
{
    // One comma is passed at most, and only when it is the very first byte: ",,a" stops at the
    // second comma, and " ,a" loses its blank below but keeps its comma.
    if (*p == ',')
        ++p;
    // Only the space character counts as a blank here, so a tab ends the loop. The terminating NUL
    // ends it too, which keeps p inside the string, and an empty string comes back unmoved.
    while (*p == ' ')
        ++p;
    // The result points into the caller's own string, with nothing copied or changed: for ",  ab"
    // it is the address of the "a", three bytes on. It must not be freed as a separate block.
    return p;
}

// ---- Script language ----
JUB_STANDIN int exc_from_error_message(int severe, int *ignore, const char_u *msg)
{
    (void)severe, (void)ignore, (void)msg;
    // The answer is 0 for every message and severity. Nothing is written through ignore, so a
    // caller that reads that variable afterwards finds what it put there and has to set it before
    // the call. The text in msg is not kept either.
    return 0;
}


