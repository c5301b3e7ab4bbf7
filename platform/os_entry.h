// The operating-system entry of the editor.
#pragma once

int os_main(int argc, char **argv);
