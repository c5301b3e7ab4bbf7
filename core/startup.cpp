// The main routine: the start-up sequence from the argument vector to the
// main loop.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/args.h"
#include "core/main.h"
#include "core/memory.h"
#include "excmd/arglist.h"
#include "platform/os_entry.h"
#include "script/vvars.h"

int32_t startup_time;
int16_t startup_state = 2;
int16_t silent_mode;
int16_t restricted_mode;
int16_t readonly_mode;
int16_t recovering_swap;
int16_t ex_mode_flag;
char_u *infofile_name_arg;
char_u *gui_rc_name_arg;
int16_t arg_had_last;
int16_t swap_quit_chosen;

// Leaves with a message when one of the first allocations failed.
[[noreturn]] static void startup_out_of_memory(void)
{
    std::fputs("Jub: out of memory at start-up\n", stderr);
    os_exit(2);
}

int main_startup(int16_t argc, char **argv)
{
    startup_params_rec params;
    std::memset(&params, 0, sizeof params);
    params.argc = argc;
    params.argv = argv;
    params.debug_break_level = -1;
    params.window_count = -1;

    startup_time = static_cast<int32_t>(std::time(nullptr));
    script_startup_init();

    io_buffer = static_cast<char_u *>(mem_alloc(IO_BUFFER_SIZE));
    if (io_buffer == nullptr)
        startup_out_of_memory();
    name_buffer = static_cast<char_u *>(mem_alloc(NAME_BUFFER_SIZE));
    if (name_buffer == nullptr)
        startup_out_of_memory();
    std::setlocale(LC_ALL, "");

    arglist_array_init(&arglist_global);
    startup_mode_from_name(&params);
    startup_parse_args(&params);
    return 0;
}

int editor_main(int argc, char **argv)
{
    return main_startup(static_cast<int16_t>(argc), argv);
}
