// The hooks through which option changes reach the other subsystems. Each
// subsystem defines its own hook; only the option code calls them. The
// option code handles the core's own side effects itself.
#pragma once

#include "core.h"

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
// syntax:   'background', 'spellcapcheck' (compile), 'spellsuggest',
//           'mkspellmem' (parse: check), 'spellfile', 'spelllang' (reload),
//           'hlsearch', 'spell'.
// platform: 'guifont', 'guicursor', 'mouseshape', 'printoptions' (parse:
//           check), 'guioptions', 'toolbar'.
const char *opt_hook_storage(int row, int opt_flags);
const char *opt_hook_display(int row, int opt_flags);
const char *opt_hook_editing(int row, int opt_flags);
const char *opt_hook_syntax(int row, int opt_flags);
const char *opt_hook_platform(int row, int opt_flags);

