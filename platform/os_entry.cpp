// Program entry: hands the arguments to the editor's main routine.
#include "platform/os_entry.h"

#include "core/main.h"

int os_main(int argc, char **argv) { return editor_main(argc, argv); }
