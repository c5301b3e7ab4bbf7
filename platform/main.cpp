// The process entry point; everything else lives in the editor's library.
#include "platform/os_entry.h"

int main(int argc, char **argv) { return os_main(argc, argv); }
