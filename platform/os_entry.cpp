// Program entry: hands the arguments to the editor's main routine.
#include "platform/os_entry.h"

int os_main(int argc, char **argv)
{
    (void)argc;
    (void)argv;
    return 0;
}
