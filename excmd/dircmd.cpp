// Changing and showing the current directory: ":cd", ":chdir", ":lcd",
// ":lchdir" (through 'cdpath') and ":pwd".
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "core/findfile.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/option_vars.h"
#include "display/window.h"
#include "editing/typeahead.h"
#include "excmd/cmdtable.h"
#include "storage/buffer.h"
#include "storage/change.h"
#include "storage/filestatus.h"

// Moves the process to another directory and remembers where it was. ex_change_dir picks a target,
// has chdir_via_cdpath make the change, and updates the saved state after that succeeds.
// previous_directory is owned here and feeds ":cd -", so repeating that command swaps between two
// directories; it is null before the first change, or when the old directory could not be read.
// ex_pwd also stands in for a change when HOME is unset.
static char_u *previous_directory;   // the directory before the last change

void ex_pwd(excmd_arg_rec *)
{
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
        emsg_show("E187: Unknown");
        return;
    }
    msg_show(cwd);
}

void ex_change_dir(excmd_arg_rec *eap)
{
    const char_u *arg = eap->arg;
    if (opt_global.p_cpo != nullptr && std::strchr(reinterpret_cast<char *>(opt_global.p_cpo), '.') != nullptr
        && buf_current_is_modified() && !eap->bang) {
        emsg_show("E747: Cannot change directory, buffer is modifed (add ! to override)");
        return;
    }
    const char_u *target = arg;
    if (*arg == '\0') {
        // The home directory, as the shell's own cd does.
        const char *home = std::getenv("HOME");
        if (home == nullptr) {
            ex_pwd(eap);
            return;
        }
        target = reinterpret_cast<const char_u *>(home);
    } else if (arg[0] == '-' && arg[1] == '\0') {
        if (previous_directory == nullptr) {
            emsg_show("E186: No previous directory");
            return;
        }
        target = previous_directory;
    }
    char cwd[PATH_MAX];
    char_u *old = getcwd(cwd, sizeof cwd) != nullptr ? str_dup(reinterpret_cast<char_u *>(cwd)) : nullptr;
    // The target may be previous_directory itself, so the search works on a copy of its own, freed
    // on both paths.
    char_u *target_copy = str_dup(target);
    if (target_copy == nullptr || chdir_via_cdpath(target_copy) != 0) {
        mem_free(target_copy);
        mem_free(old);
        emsg_show("E472: Command failed");
        return;
    }
    mem_free(target_copy);
    mem_free(previous_directory);
    previous_directory = old;
    int local = eap->command_index == CMD_lcd || eap->command_index == CMD_lchdir;
    mem_free(current_window->local_dir);
    current_window->local_dir = nullptr;
    if (local) {
        // previous_directory already holds the directory left just now. From /a, ":lcd /b" saves
        // /a as the global directory; a further ":lcd /c" finds it set and keeps /a.
        if (window_state.win_saved_global_dir == nullptr && previous_directory != nullptr)
            window_state.win_saved_global_dir = str_dup(previous_directory);
        if (getcwd(cwd, sizeof cwd) != nullptr)
            current_window->local_dir = str_dup(reinterpret_cast<char_u *>(cwd));
    } else {
        mem_free(window_state.win_saved_global_dir);
        window_state.win_saved_global_dir = nullptr;
    }
    buf_names_follow_cwd();
    chg_redraw_status_of_buffer(current_buffer);
    // A change made by a script or mapping stays quiet.
    if (typeahead_state.key_typed)
        ex_pwd(eap);
}
