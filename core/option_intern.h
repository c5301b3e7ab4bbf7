// What the option code uses of other subsystems: their globals and the
// hooks through which option changes reach them. Each declaration matches
// the owner's; until the owner lands, a weak stand-in in
// core/standins_options.cpp does the least.
#pragma once

#include "core.h"
#include "display.h"
#include "storage.h"
#include "display/keycodes.h"
#include "display/term.h"
#include "editing/keynames.h"
#include "excmd/source.h"

// Buffers, windows and tab pages.
extern buffer_rec *buffer_list_head;
extern buffer_rec *current_buffer;
extern window_rec *first_window;
extern window_rec *current_window;
extern tabpage_rec *first_tabpage;
extern tabpage_rec *current_tabpage;
extern int16_t mouse_follow_pending;
extern int16_t readonly_mode;

// Script and command state.
extern int16_t current_script_id;
extern int16_t sandbox_depth;
extern int16_t secure_level;
extern int16_t silent_mode;
extern int16_t editor_mode;      // bit 0x01: Normal mode
extern int16_t visual_active;
extern pos_rec visual_start;
// Terminal state.
extern int16_t full_screen_active;

int virtedit_in_effect(void);
void hist_drop_key_setting(void);
// Environment and file names.
void env_expand_into(int size, int escape, const char_u *start, char_u *dest,
                     const char_u *src);
char_u *path_full_copy(int force, const char_u *name);
// Operating system.
#include "platform/os_services.h"

// Lines of buffers.
char_u *ml_get(buffer_rec *buf, linenr_t lnum, int will_change);

// Key names and terminal key codes.

// Option listing.
void opt_show_options(int kind, int opt_flags);
void opt_show_one(int opt_flags, int row);

// Screen requests.
void screen_request_redraw(int level);
void screen_request_redraw_all(int level);
void screen_request_redraw_curbuf(int level);
void screen_request_clear(void);
void screen_request_status_all(void);
void screen_request_status_curbuf(void);
void view_layout_changed_cur(void);
int view_text_offset(window_rec *win);
int view_wrap_number_offset(window_rec *win);
// Rows the window layout needs at least.
int win_min_lines_needed(void);
// Window height and width.
int win_height_of(window_rec *win);
int win_width_of(window_rec *win);

// Hooks: side effects and checks of option changes that belong to other
// subsystems. Each receives the row of the changed option and the scope
// flags, after the option code stored and checked the value; a non-NULL
// result is an error text (for string options the change is then undone).
// The rows each hook receives:
// storage:  'eventignore' (check the event names), 'fileformat' (swap-file
//           format flags; also at start-up), 'readonly', 'swapfile',
//           'shellslash', 'autochdir', 'modified', 'updatecount' (0 to
//           non-zero), 'undolevels' (sync with the old value still set),
//           'syntax' and 'filetype' (fire Syntax and FileType).
// display:  'term' rows at clearing and before switching terminals, terminal
//           codes while the full-screen terminal is active, 'title'/'icon'
//           (title update), 'diffopt' (check), 'mouse', 'wrap' (left
//           column 0), 'equalalways', 'diff', fold options (recompute),
//           'winheight', 'helpheight', 'winminheight', 'winwidth',
//           'winminwidth', 'laststatus', 'showtabline', 'linespace',
//           'cmdheight', 'shiftwidth', 'tabstop', 'lines' (screen resize).
// editing:  'langmap' (identity at start-up, map rebuilt), 'keymap' (load,
//           check), 'pastetoggle', 'virtualedit', 'insertmode',
//           'scrollbind', and row -1: the wanted cursor column is stale.
// excmd:    'helpfile' (derived JUB/JUBRUNTIME emptied), 'verbosefile'
//           (close, reopen: check).
// syntax:   'background', 'spellcapcheck' (compile), 'spellsuggest',
//           'mkspellmem' (parse: check), 'spellfile', 'spelllang' (reload),
//           'hlsearch', 'spell'.
// platform: 'guifont', 'guicursor', 'mouseshape', 'printoptions' (parse:
//           check), 'guioptions', 'toolbar'.
const char *opt_hook_storage(int row, int opt_flags);
const char *opt_hook_display(int row, int opt_flags);
const char *opt_hook_editing(int row, int opt_flags);
const char *opt_hook_excmd(int row, int opt_flags);
const char *opt_hook_syntax(int row, int opt_flags);
const char *opt_hook_platform(int row, int opt_flags);
