// The option table, option values by scope, defaults and the set command:
// the row flags, the scope encoding, the option variables and the functions
// that look up, read, set and reset options.
#pragma once

#include "core.h"

struct buffer_rec;
struct window_rec;
struct win_options_rec;
struct syn_block_rec;
struct regprog_rec;

// Flag bits of an option row.
constexpr uint32_t OPT_BOOL = 0x1;
constexpr uint32_t OPT_NUM = 0x2;
constexpr uint32_t OPT_STRING = 0x4;
constexpr uint32_t OPT_ALLOCED = 0x8;        // current global value allocated
constexpr uint32_t OPT_EXPAND = 0x10;        // file name(s): $VAR and ~ expanded
constexpr uint32_t OPT_NODEFAULT = 0x40;     // skipped when resetting all options
constexpr uint32_t OPT_DEF_ALLOCED = 0x80;   // default_first allocated
constexpr uint32_t OPT_WAS_SET = 0x100;
constexpr uint32_t OPT_NO_MKRC = 0x200;
constexpr uint32_t OPT_FIRST_DEF = 0x400;    // first default always
constexpr uint32_t OPT_RESET_CP = 0x800;     // reset when 'compatible' goes on
constexpr uint32_t OPT_RSTAT = 0x1000;
constexpr uint32_t OPT_RWIN = 0x2000;
constexpr uint32_t OPT_RBUF = 0x4000;
constexpr uint32_t OPT_RALL = 0x6000;
constexpr uint32_t OPT_RCLR = 0x7000;
constexpr uint32_t OPT_COMMA = 0x8000;
constexpr uint32_t OPT_NODUP = 0x10000;
constexpr uint32_t OPT_FLAGLIST = 0x20000;
constexpr uint32_t OPT_SECURE = 0x40000;
constexpr uint32_t OPT_TRANSLATED = 0x80000;
constexpr uint32_t OPT_NOGLOB = 0x100000;
constexpr uint32_t OPT_NOWILD = 0x200000;    // none of "/\*?[|<>" allowed
constexpr uint32_t OPT_INSECURE = 0x400000;

// Characters refused in options with OPT_NOWILD.
constexpr const char *OPT_WILD_CHARS = "/\\*?[|<>";

// Scope index encoding.
constexpr uint16_t OPT_SCOPE_GLOBAL = 0;
constexpr uint16_t OPT_SCOPE_WIN = 0x2000;
constexpr uint16_t OPT_SCOPE_WIN_GL = 0x3000;
constexpr uint16_t OPT_SCOPE_BUF = 0x4000;
constexpr uint16_t OPT_SCOPE_BUF_GL = 0x5000;
constexpr uint16_t OPT_SCOPE_KIND = 0xF000;
constexpr uint16_t OPT_SCOPE_INDEX = 0x0FFF;

// Scope flags of the option functions (opt_flags).
constexpr int OPT_FREE = 1;
constexpr int OPT_GLOBAL = 2;
constexpr int OPT_LOCAL = 4;
constexpr int OPT_MODELINE = 8;
constexpr int OPT_WINONLY = 16;
constexpr int OPT_NOWIN = 32;

// Marks the value pointer of a window-only option.
extern int16_t opt_win_only_marker;
#define OPT_VALUE_WIN_ONLY (static_cast<void *>(&opt_win_only_marker))

// Rows of the table: 356 options, 54 terminal codes and the end row.
constexpr int OPT_OPTION_ROWS = 356;
constexpr int OPT_TERM_ROWS = 54;
constexpr int OPT_ROWS = OPT_OPTION_ROWS + OPT_TERM_ROWS;

// Slots of the terminal code table (term_codes[0] is the terminal name).
constexpr int TERM_CODE_SLOTS = 57;

// Size of the buffers that receive formatted option errors.
constexpr int OPT_ERRBUF_SIZE = 80;

extern opt_entry_rec *opt_table;         // OPT_ROWS rows and the end row
// The rows as written, before start-up changed flags and defaults.
const opt_entry_rec *opt_table_initial(void);
extern int16_t opt_quick_index[27];
extern int16_t opt_first_term_index;
extern char_u opt_empty_value[];         // the one shared empty string

// Window-local option numbers (low 12 bits of the scope index).
constexpr int WV_LIST = 0;
constexpr int WV_CONCEALLEVEL = 1;
constexpr int WV_CURSORBIND = 2;
constexpr int WV_DIFF = 3;
constexpr int WV_FOLDCOLUMN = 4;
constexpr int WV_FOLDENABLE = 5;
constexpr int WV_FOLDIGNORE = 6;
constexpr int WV_FOLDLEVEL = 7;
constexpr int WV_FOLDMETHOD = 8;
constexpr int WV_FOLDMINLINES = 9;
constexpr int WV_FOLDNESTMAX = 10;
constexpr int WV_FOLDEXPR = 11;
constexpr int WV_FOLDTEXT = 12;
constexpr int WV_FOLDMARKER = 13;
constexpr int WV_LINEBREAK = 14;
constexpr int WV_NUMBER = 15;
constexpr int WV_NUMBERWIDTH = 16;
constexpr int WV_PREVIEWWINDOW = 17;
constexpr int WV_RIGHTLEFT = 18;
constexpr int WV_RIGHTLEFTCMD = 19;
constexpr int WV_SCROLLBIND = 20;
constexpr int WV_SCROLL = 21;
constexpr int WV_SPELL = 22;
constexpr int WV_CURSORCOLUMN = 23;
constexpr int WV_CURSORLINE = 24;
constexpr int WV_STATUSLINE = 25;
constexpr int WV_WINFIXHEIGHT = 26;
constexpr int WV_WINFIXWIDTH = 27;
constexpr int WV_WRAP = 28;

// Buffer-local option numbers.
constexpr int BV_AUTOINDENT = 0;
constexpr int BV_AUTOREAD = 1;
constexpr int BV_BUFHIDDEN = 2;
constexpr int BV_BUFTYPE = 3;
constexpr int BV_ERRORFORMAT = 4;
constexpr int BV_GREPPRG = 5;
constexpr int BV_MAKEPRG = 6;
constexpr int BV_BINARY = 7;
constexpr int BV_BUFLISTED = 8;
constexpr int BV_COPYINDENT = 9;
constexpr int BV_CINDENT = 10;
constexpr int BV_CINKEYS = 11;
constexpr int BV_CINOPTIONS = 12;
constexpr int BV_CINWORDS = 13;
constexpr int BV_COMMENTSTRING = 14;
constexpr int BV_COMMENTS = 15;
constexpr int BV_COMPLETE = 16;
constexpr int BV_DICTIONARY = 17;
constexpr int BV_THESAURUS = 18;
constexpr int BV_COMPLETEFUNC = 19;
constexpr int BV_DEFINE = 20;
constexpr int BV_INCLUDE = 21;
constexpr int BV_ENDOFLINE = 22;
constexpr int BV_EQUALPRG = 23;
constexpr int BV_EXPANDTAB = 24;
constexpr int BV_FORMATEXPR = 27;
constexpr int BV_FILEFORMAT = 28;
constexpr int BV_FORMATLISTPAT = 29;
constexpr int BV_FORMATOPTIONS = 30;
constexpr int BV_FILETYPE = 31;
constexpr int BV_IMINSERT = 32;
constexpr int BV_IMSEARCH = 33;
constexpr int BV_INDENTEXPR = 34;
constexpr int BV_INDENTKEYS = 35;
constexpr int BV_INCLUDEEXPR = 36;
constexpr int BV_INFERCASE = 37;
constexpr int BV_ISKEYWORD = 38;
constexpr int BV_KEY = 39;
constexpr int BV_KEYMAP = 40;
constexpr int BV_KEYWORDPRG = 41;
constexpr int BV_LISP = 42;
constexpr int BV_MODIFIABLE = 43;
constexpr int BV_MODELINE = 44;
constexpr int BV_MODIFIED = 45;
constexpr int BV_MATCHPAIRS = 46;
constexpr int BV_NRFORMATS = 47;
constexpr int BV_OMNIFUNC = 48;
constexpr int BV_PATH = 49;
constexpr int BV_PRESERVEINDENT = 50;
constexpr int BV_QUOTEESCAPE = 51;
constexpr int BV_READONLY = 52;
constexpr int BV_SMARTINDENT = 53;
constexpr int BV_SYNMAXCOL = 54;
constexpr int BV_SYNTAX = 55;
constexpr int BV_SPELLCAPCHECK = 56;
constexpr int BV_SPELLFILE = 57;
constexpr int BV_SPELLLANG = 58;
constexpr int BV_SOFTTABSTOP = 59;
constexpr int BV_SUFFIXESADD = 60;
constexpr int BV_SHIFTWIDTH = 61;
constexpr int BV_SWAPFILE = 62;
constexpr int BV_TAGS = 63;
constexpr int BV_TABSTOP = 64;
constexpr int BV_TEXTWIDTH = 65;
constexpr int BV_TEXTMODE = 66;
constexpr int BV_WRAPMARGIN = 67;

// Row numbers of the options.
constexpr int OPT_IDX_ALEPH = 0;
constexpr int OPT_IDX_ALLOWREVINS = 1;
constexpr int OPT_IDX_ALTKEYMAP = 2;
constexpr int OPT_IDX_AMBIWIDTH = 3;
constexpr int OPT_IDX_ANTIALIAS = 4;
constexpr int OPT_IDX_ARABIC = 5;
constexpr int OPT_IDX_ARABICSHAPE = 6;
constexpr int OPT_IDX_AUTOCHDIR = 7;
constexpr int OPT_IDX_AUTOINDENT = 8;
constexpr int OPT_IDX_AUTOPRINT = 9;
constexpr int OPT_IDX_AUTOREAD = 10;
constexpr int OPT_IDX_AUTOWRITE = 11;
constexpr int OPT_IDX_AUTOWRITEALL = 12;
constexpr int OPT_IDX_BACKGROUND = 13;
constexpr int OPT_IDX_BACKSPACE = 14;
constexpr int OPT_IDX_BACKUP = 15;
constexpr int OPT_IDX_BACKUPCOPY = 16;
constexpr int OPT_IDX_BACKUPDIR = 17;
constexpr int OPT_IDX_BACKUPEXT = 18;
constexpr int OPT_IDX_BACKUPSKIP = 19;
constexpr int OPT_IDX_BEAUTIFY = 20;
constexpr int OPT_IDX_BINARY = 21;
constexpr int OPT_IDX_BIOSKEY = 22;
constexpr int OPT_IDX_BOMB = 23;
constexpr int OPT_IDX_BREAKAT = 24;
constexpr int OPT_IDX_BROWSEDIR = 25;
constexpr int OPT_IDX_BUFHIDDEN = 26;
constexpr int OPT_IDX_BUFLISTED = 27;
constexpr int OPT_IDX_BUFTYPE = 28;
constexpr int OPT_IDX_CASEMAP = 29;
constexpr int OPT_IDX_CDPATH = 30;
constexpr int OPT_IDX_CEDIT = 31;
constexpr int OPT_IDX_CHARCONVERT = 32;
constexpr int OPT_IDX_CINDENT = 33;
constexpr int OPT_IDX_CINKEYS = 34;
constexpr int OPT_IDX_CINOPTIONS = 35;
constexpr int OPT_IDX_CINWORDS = 36;
constexpr int OPT_IDX_CLIPBOARD = 37;
constexpr int OPT_IDX_CMDHEIGHT = 38;
constexpr int OPT_IDX_CMDWINHEIGHT = 39;
constexpr int OPT_IDX_COLUMNS = 40;
constexpr int OPT_IDX_COMMENTS = 41;
constexpr int OPT_IDX_COMMENTSTRING = 42;
constexpr int OPT_IDX_COMPATIBLE = 43;
constexpr int OPT_IDX_COMPLETE = 44;
constexpr int OPT_IDX_COMPLETEFUNC = 45;
constexpr int OPT_IDX_COMPLETEOPT = 46;
constexpr int OPT_IDX_CONCEALLEVEL = 47;
constexpr int OPT_IDX_CONFIRM = 48;
constexpr int OPT_IDX_CONSKEY = 49;
constexpr int OPT_IDX_COPYINDENT = 50;
constexpr int OPT_IDX_CPOPTIONS = 51;
constexpr int OPT_IDX_CSCOPEPATHCOMP = 52;
constexpr int OPT_IDX_CSCOPEPRG = 53;
constexpr int OPT_IDX_CSCOPEQUICKFIX = 54;
constexpr int OPT_IDX_CSCOPETAG = 55;
constexpr int OPT_IDX_CSCOPETAGORDER = 56;
constexpr int OPT_IDX_CSCOPEVERBOSE = 57;
constexpr int OPT_IDX_CURSORBIND = 58;
constexpr int OPT_IDX_CURSORCOLUMN = 59;
constexpr int OPT_IDX_CURSORLINE = 60;
constexpr int OPT_IDX_DEBUG = 61;
constexpr int OPT_IDX_DEFINE = 62;
constexpr int OPT_IDX_DELCOMBINE = 63;
constexpr int OPT_IDX_DICTIONARY = 64;
constexpr int OPT_IDX_DIFF = 65;
constexpr int OPT_IDX_DIFFEXPR = 66;
constexpr int OPT_IDX_DIFFOPT = 67;
constexpr int OPT_IDX_DIGRAPH = 68;
constexpr int OPT_IDX_DIRECTORY = 69;
constexpr int OPT_IDX_DISPLAY = 70;
constexpr int OPT_IDX_EADIRECTION = 71;
constexpr int OPT_IDX_EDCOMPATIBLE = 72;
constexpr int OPT_IDX_ENCODING = 73;
constexpr int OPT_IDX_ENDOFLINE = 74;
constexpr int OPT_IDX_EQUALALWAYS = 75;
constexpr int OPT_IDX_EQUALPRG = 76;
constexpr int OPT_IDX_ERRORBELLS = 77;
constexpr int OPT_IDX_ERRORFILE = 78;
constexpr int OPT_IDX_ERRORFORMAT = 79;
constexpr int OPT_IDX_ESCKEYS = 80;
constexpr int OPT_IDX_EVENTIGNORE = 81;
constexpr int OPT_IDX_EXPANDTAB = 82;
constexpr int OPT_IDX_EXRC = 83;
constexpr int OPT_IDX_FILEENCODING = 84;
constexpr int OPT_IDX_FILEENCODINGS = 85;
constexpr int OPT_IDX_FILEFORMAT = 86;
constexpr int OPT_IDX_FILEFORMATS = 87;
constexpr int OPT_IDX_FILETYPE = 88;
constexpr int OPT_IDX_FILLCHARS = 89;
constexpr int OPT_IDX_FKMAP = 90;
constexpr int OPT_IDX_FLASH = 91;
constexpr int OPT_IDX_FOLDCLOSE = 92;
constexpr int OPT_IDX_FOLDCOLUMN = 93;
constexpr int OPT_IDX_FOLDENABLE = 94;
constexpr int OPT_IDX_FOLDEXPR = 95;
constexpr int OPT_IDX_FOLDIGNORE = 96;
constexpr int OPT_IDX_FOLDLEVEL = 97;
constexpr int OPT_IDX_FOLDLEVELSTART = 98;
constexpr int OPT_IDX_FOLDMARKER = 99;
constexpr int OPT_IDX_FOLDMETHOD = 100;
constexpr int OPT_IDX_FOLDMINLINES = 101;
constexpr int OPT_IDX_FOLDNESTMAX = 102;
constexpr int OPT_IDX_FOLDOPEN = 103;
constexpr int OPT_IDX_FOLDTEXT = 104;
constexpr int OPT_IDX_FORMATEXPR = 105;
constexpr int OPT_IDX_FORMATLISTPAT = 106;
constexpr int OPT_IDX_FORMATOPTIONS = 107;
constexpr int OPT_IDX_FORMATPRG = 108;
constexpr int OPT_IDX_FSYNC = 109;
constexpr int OPT_IDX_GDEFAULT = 110;
constexpr int OPT_IDX_GRAPHIC = 111;
constexpr int OPT_IDX_GREPFORMAT = 112;
constexpr int OPT_IDX_GREPPRG = 113;
constexpr int OPT_IDX_GUICURSOR = 114;
constexpr int OPT_IDX_GUIFONT = 115;
constexpr int OPT_IDX_GUIFONTSET = 116;
constexpr int OPT_IDX_GUIFONTWIDE = 117;
constexpr int OPT_IDX_GUIHEADROOM = 118;
constexpr int OPT_IDX_GUIOPTIONS = 119;
constexpr int OPT_IDX_GUIPTY = 120;
constexpr int OPT_IDX_GUITABLABEL = 121;
constexpr int OPT_IDX_GUITABTOOLTIP = 122;
constexpr int OPT_IDX_HARDTABS = 123;
constexpr int OPT_IDX_HELPFILE = 124;
constexpr int OPT_IDX_HELPHEIGHT = 125;
constexpr int OPT_IDX_HELPLANG = 126;
constexpr int OPT_IDX_HIDDEN = 127;
constexpr int OPT_IDX_HIGHLIGHT = 128;
constexpr int OPT_IDX_HISTORY = 129;
constexpr int OPT_IDX_HKMAP = 130;
constexpr int OPT_IDX_HKMAPP = 131;
constexpr int OPT_IDX_HLSEARCH = 132;
constexpr int OPT_IDX_ICON = 133;
constexpr int OPT_IDX_ICONSTRING = 134;
constexpr int OPT_IDX_IGNORECASE = 135;
constexpr int OPT_IDX_IMACTIVATEKEY = 136;
constexpr int OPT_IDX_IMCMDLINE = 137;
constexpr int OPT_IDX_IMDISABLE = 138;
constexpr int OPT_IDX_IMINSERT = 139;
constexpr int OPT_IDX_IMSEARCH = 140;
constexpr int OPT_IDX_INCLUDE = 141;
constexpr int OPT_IDX_INCLUDEEXPR = 142;
constexpr int OPT_IDX_INCSEARCH = 143;
constexpr int OPT_IDX_INDENTEXPR = 144;
constexpr int OPT_IDX_INDENTKEYS = 145;
constexpr int OPT_IDX_INFERCASE = 146;
constexpr int OPT_IDX_INSERTMODE = 147;
constexpr int OPT_IDX_ISFNAME = 148;
constexpr int OPT_IDX_ISIDENT = 149;
constexpr int OPT_IDX_ISKEYWORD = 150;
constexpr int OPT_IDX_ISPRINT = 151;
constexpr int OPT_IDX_JOINSPACES = 152;
constexpr int OPT_IDX_JUBINFO = 153;
constexpr int OPT_IDX_KEY = 154;
constexpr int OPT_IDX_KEYMAP = 155;
constexpr int OPT_IDX_KEYMODEL = 156;
constexpr int OPT_IDX_KEYWORDPRG = 157;
constexpr int OPT_IDX_LANGMAP = 158;
constexpr int OPT_IDX_LANGMENU = 159;
constexpr int OPT_IDX_LASTSTATUS = 160;
constexpr int OPT_IDX_LAZYREDRAW = 161;
constexpr int OPT_IDX_LINEBREAK = 162;
constexpr int OPT_IDX_LINES = 163;
constexpr int OPT_IDX_LINESPACE = 164;
constexpr int OPT_IDX_LISP = 165;
constexpr int OPT_IDX_LISPWORDS = 166;
constexpr int OPT_IDX_LIST = 167;
constexpr int OPT_IDX_LISTCHARS = 168;
constexpr int OPT_IDX_LOADPLUGINS = 169;
constexpr int OPT_IDX_MAGIC = 170;
constexpr int OPT_IDX_MAKEEF = 171;
constexpr int OPT_IDX_MAKEPRG = 172;
constexpr int OPT_IDX_MATCHPAIRS = 173;
constexpr int OPT_IDX_MATCHTIME = 174;
constexpr int OPT_IDX_MAXCOMBINE = 175;
constexpr int OPT_IDX_MAXFUNCDEPTH = 176;
constexpr int OPT_IDX_MAXMAPDEPTH = 177;
constexpr int OPT_IDX_MAXMEM = 178;
constexpr int OPT_IDX_MAXMEMPATTERN = 179;
constexpr int OPT_IDX_MAXMEMTOT = 180;
constexpr int OPT_IDX_MENUITEMS = 181;
constexpr int OPT_IDX_MESG = 182;
constexpr int OPT_IDX_MKSPELLMEM = 183;
constexpr int OPT_IDX_MODELINE = 184;
constexpr int OPT_IDX_MODELINES = 185;
constexpr int OPT_IDX_MODIFIABLE = 186;
constexpr int OPT_IDX_MODIFIED = 187;
constexpr int OPT_IDX_MORE = 188;
constexpr int OPT_IDX_MOUSE = 189;
constexpr int OPT_IDX_MOUSEFOCUS = 190;
constexpr int OPT_IDX_MOUSEHIDE = 191;
constexpr int OPT_IDX_MOUSEMODEL = 192;
constexpr int OPT_IDX_MOUSESHAPE = 193;
constexpr int OPT_IDX_MOUSETIME = 194;
constexpr int OPT_IDX_MZQUANTUM = 195;
constexpr int OPT_IDX_NOVICE = 196;
constexpr int OPT_IDX_NRFORMATS = 197;
constexpr int OPT_IDX_NUMBER = 198;
constexpr int OPT_IDX_NUMBERWIDTH = 199;
constexpr int OPT_IDX_OMNIFUNC = 200;
constexpr int OPT_IDX_OPEN = 201;
constexpr int OPT_IDX_OPERATORFUNC = 202;
constexpr int OPT_IDX_OPTIMIZE = 203;
constexpr int OPT_IDX_OSFILETYPE = 204;
constexpr int OPT_IDX_PARAGRAPHS = 205;
constexpr int OPT_IDX_PASTE = 206;
constexpr int OPT_IDX_PASTETOGGLE = 207;
constexpr int OPT_IDX_PATCHEXPR = 208;
constexpr int OPT_IDX_PATCHMODE = 209;
constexpr int OPT_IDX_PATH = 210;
constexpr int OPT_IDX_PRESERVEINDENT = 211;
constexpr int OPT_IDX_PREVIEWHEIGHT = 212;
constexpr int OPT_IDX_PREVIEWWINDOW = 213;
constexpr int OPT_IDX_PRINTDEVICE = 214;
constexpr int OPT_IDX_PRINTENCODING = 215;
constexpr int OPT_IDX_PRINTEXPR = 216;
constexpr int OPT_IDX_PRINTFONT = 217;
constexpr int OPT_IDX_PRINTHEADER = 218;
constexpr int OPT_IDX_PRINTMBCHARSET = 219;
constexpr int OPT_IDX_PRINTMBFONT = 220;
constexpr int OPT_IDX_PRINTOPTIONS = 221;
constexpr int OPT_IDX_PROMPT = 222;
constexpr int OPT_IDX_PUMHEIGHT = 223;
constexpr int OPT_IDX_QUOTEESCAPE = 224;
constexpr int OPT_IDX_READONLY = 225;
constexpr int OPT_IDX_REDRAW = 226;
constexpr int OPT_IDX_REMAP = 227;
constexpr int OPT_IDX_REPORT = 228;
constexpr int OPT_IDX_RESTORESCREEN = 229;
constexpr int OPT_IDX_REVINS = 230;
constexpr int OPT_IDX_RIGHTLEFT = 231;
constexpr int OPT_IDX_RIGHTLEFTCMD = 232;
constexpr int OPT_IDX_RULER = 233;
constexpr int OPT_IDX_RULERFORMAT = 234;
constexpr int OPT_IDX_RUNTIMEPATH = 235;
constexpr int OPT_IDX_SCROLL = 236;
constexpr int OPT_IDX_SCROLLBIND = 237;
constexpr int OPT_IDX_SCROLLJUMP = 238;
constexpr int OPT_IDX_SCROLLOFF = 239;
constexpr int OPT_IDX_SCROLLOPT = 240;
constexpr int OPT_IDX_SECTIONS = 241;
constexpr int OPT_IDX_SECURE = 242;
constexpr int OPT_IDX_SELECTION = 243;
constexpr int OPT_IDX_SELECTMODE = 244;
constexpr int OPT_IDX_SESSIONOPTIONS = 245;
constexpr int OPT_IDX_SHELL = 246;
constexpr int OPT_IDX_SHELLCMDFLAG = 247;
constexpr int OPT_IDX_SHELLPIPE = 248;
constexpr int OPT_IDX_SHELLQUOTE = 249;
constexpr int OPT_IDX_SHELLREDIR = 250;
constexpr int OPT_IDX_SHELLSLASH = 251;
constexpr int OPT_IDX_SHELLTEMP = 252;
constexpr int OPT_IDX_SHELLTYPE = 253;
constexpr int OPT_IDX_SHELLXQUOTE = 254;
constexpr int OPT_IDX_SHIFTROUND = 255;
constexpr int OPT_IDX_SHIFTWIDTH = 256;
constexpr int OPT_IDX_SHORTMESS = 257;
constexpr int OPT_IDX_SHORTNAME = 258;
constexpr int OPT_IDX_SHOWBREAK = 259;
constexpr int OPT_IDX_SHOWCMD = 260;
constexpr int OPT_IDX_SHOWFULLTAG = 261;
constexpr int OPT_IDX_SHOWMATCH = 262;
constexpr int OPT_IDX_SHOWMODE = 263;
constexpr int OPT_IDX_SHOWTABLINE = 264;
constexpr int OPT_IDX_SIDESCROLL = 265;
constexpr int OPT_IDX_SIDESCROLLOFF = 266;
constexpr int OPT_IDX_SLOWOPEN = 267;
constexpr int OPT_IDX_SMARTCASE = 268;
constexpr int OPT_IDX_SMARTINDENT = 269;
constexpr int OPT_IDX_SMARTTAB = 270;
constexpr int OPT_IDX_SOFTTABSTOP = 271;
constexpr int OPT_IDX_SOURCEANY = 272;
constexpr int OPT_IDX_SPELL = 273;
constexpr int OPT_IDX_SPELLCAPCHECK = 274;
constexpr int OPT_IDX_SPELLFILE = 275;
constexpr int OPT_IDX_SPELLLANG = 276;
constexpr int OPT_IDX_SPELLSUGGEST = 277;
constexpr int OPT_IDX_SPLITBELOW = 278;
constexpr int OPT_IDX_SPLITRIGHT = 279;
constexpr int OPT_IDX_STARTOFLINE = 280;
constexpr int OPT_IDX_STATUSLINE = 281;
constexpr int OPT_IDX_SUFFIXES = 282;
constexpr int OPT_IDX_SUFFIXESADD = 283;
constexpr int OPT_IDX_SWAPFILE = 284;
constexpr int OPT_IDX_SWAPSYNC = 285;
constexpr int OPT_IDX_SWITCHBUF = 286;
constexpr int OPT_IDX_SYNMAXCOL = 287;
constexpr int OPT_IDX_SYNTAX = 288;
constexpr int OPT_IDX_TABLINE = 289;
constexpr int OPT_IDX_TABPAGEMAX = 290;
constexpr int OPT_IDX_TABSTOP = 291;
constexpr int OPT_IDX_TAGBSEARCH = 292;
constexpr int OPT_IDX_TAGLENGTH = 293;
constexpr int OPT_IDX_TAGRELATIVE = 294;
constexpr int OPT_IDX_TAGS = 295;
constexpr int OPT_IDX_TAGSTACK = 296;
constexpr int OPT_IDX_TERM = 297;
constexpr int OPT_IDX_TERMBIDI = 298;
constexpr int OPT_IDX_TERMENCODING = 299;
constexpr int OPT_IDX_TERSE = 300;
constexpr int OPT_IDX_TEXTAUTO = 301;
constexpr int OPT_IDX_TEXTMODE = 302;
constexpr int OPT_IDX_TEXTWIDTH = 303;
constexpr int OPT_IDX_THESAURUS = 304;
constexpr int OPT_IDX_TILDEOP = 305;
constexpr int OPT_IDX_TIMEOUT = 306;
constexpr int OPT_IDX_TIMEOUTLEN = 307;
constexpr int OPT_IDX_TITLE = 308;
constexpr int OPT_IDX_TITLELEN = 309;
constexpr int OPT_IDX_TITLEOLD = 310;
constexpr int OPT_IDX_TITLESTRING = 311;
constexpr int OPT_IDX_TOOLBAR = 312;
constexpr int OPT_IDX_TTIMEOUT = 313;
constexpr int OPT_IDX_TTIMEOUTLEN = 314;
constexpr int OPT_IDX_TTYBUILTIN = 315;
constexpr int OPT_IDX_TTYFAST = 316;
constexpr int OPT_IDX_TTYMOUSE = 317;
constexpr int OPT_IDX_TTYSCROLL = 318;
constexpr int OPT_IDX_TTYTYPE = 319;
constexpr int OPT_IDX_UNDOLEVELS = 320;
constexpr int OPT_IDX_UPDATECOUNT = 321;
constexpr int OPT_IDX_UPDATETIME = 322;
constexpr int OPT_IDX_VERBOSE = 323;
constexpr int OPT_IDX_VERBOSEFILE = 324;
constexpr int OPT_IDX_VIEWDIR = 325;
constexpr int OPT_IDX_VIEWOPTIONS = 326;
constexpr int OPT_IDX_VIRTUALEDIT = 327;
constexpr int OPT_IDX_VISUALBELL = 328;
constexpr int OPT_IDX_W1200 = 329;
constexpr int OPT_IDX_W300 = 330;
constexpr int OPT_IDX_W9600 = 331;
constexpr int OPT_IDX_WARN = 332;
constexpr int OPT_IDX_WEIRDINVERT = 333;
constexpr int OPT_IDX_WHICHWRAP = 334;
constexpr int OPT_IDX_WILDCHAR = 335;
constexpr int OPT_IDX_WILDCHARM = 336;
constexpr int OPT_IDX_WILDIGNORE = 337;
constexpr int OPT_IDX_WILDMENU = 338;
constexpr int OPT_IDX_WILDMODE = 339;
constexpr int OPT_IDX_WILDOPTIONS = 340;
constexpr int OPT_IDX_WINALTKEYS = 341;
constexpr int OPT_IDX_WINDOW = 342;
constexpr int OPT_IDX_WINFIXHEIGHT = 343;
constexpr int OPT_IDX_WINFIXWIDTH = 344;
constexpr int OPT_IDX_WINHEIGHT = 345;
constexpr int OPT_IDX_WINMINHEIGHT = 346;
constexpr int OPT_IDX_WINMINWIDTH = 347;
constexpr int OPT_IDX_WINWIDTH = 348;
constexpr int OPT_IDX_WRAP = 349;
constexpr int OPT_IDX_WRAPMARGIN = 350;
constexpr int OPT_IDX_WRAPSCAN = 351;
constexpr int OPT_IDX_WRITE = 352;
constexpr int OPT_IDX_WRITEANY = 353;
constexpr int OPT_IDX_WRITEBACKUP = 354;
constexpr int OPT_IDX_WRITEDELAY = 355;

// The option variables: global values.
extern int32_t p_al;   // 'aleph'
extern int16_t p_ari;   // 'allowrevins'
extern int16_t p_akm;   // 'altkeymap'
extern int16_t p_acd;   // 'autochdir'
extern int16_t p_ai;   // 'autoindent'
extern int16_t p_ar;   // 'autoread'
extern int16_t p_aw;   // 'autowrite'
extern int16_t p_awa;   // 'autowriteall'
extern char_u *p_bg;   // 'background'
extern char_u *p_bs;   // 'backspace'
extern int16_t p_bk;   // 'backup'
extern char_u *p_bkc;   // 'backupcopy'
extern char_u *p_bdir;   // 'backupdir'
extern char_u *p_bex;   // 'backupext'
extern char_u *p_bsk;   // 'backupskip'
extern int16_t p_bin;   // 'binary'
extern char_u *p_brk;   // 'breakat'
extern char_u *p_bsdir;   // 'browsedir'
extern char_u *p_bh;   // 'bufhidden'
extern int16_t p_bl;   // 'buflisted'
extern char_u *p_bt;   // 'buftype'
extern char_u *p_cd;   // 'cdpath'
extern char_u *p_cedit;   // 'cedit'
extern int16_t p_cin;   // 'cindent'
extern char_u *p_cink;   // 'cinkeys'
extern char_u *p_cino;   // 'cinoptions'
extern char_u *p_cinw;   // 'cinwords'
extern char_u *p_cb;   // 'clipboard'
extern int32_t p_ch;   // 'cmdheight'
extern int32_t p_cwh;   // 'cmdwinheight'
extern int32_t p_co;   // 'columns'
extern char_u *p_com;   // 'comments'
extern char_u *p_cms;   // 'commentstring'
extern int16_t p_cp;   // 'compatible'
extern char_u *p_cpt;   // 'complete'
extern char_u *p_cfu;   // 'completefunc'
extern char_u *p_cot;   // 'completeopt'
extern int16_t p_cf;   // 'confirm'
extern int16_t p_ci;   // 'copyindent'
extern char_u *p_cpo;   // 'cpoptions'
extern char_u *p_debug;   // 'debug'
extern char_u *p_def;   // 'define'
extern char_u *p_dict;   // 'dictionary'
extern char_u *p_dex;   // 'diffexpr'
extern char_u *p_dip;   // 'diffopt'
extern int16_t p_dg;   // 'digraph'
extern char_u *p_dir;   // 'directory'
extern char_u *p_dy;   // 'display'
extern char_u *p_ead;   // 'eadirection'
extern int16_t p_ed;   // 'edcompatible'
extern int16_t p_eol;   // 'endofline'
extern int16_t p_ea;   // 'equalalways'
extern char_u *p_ep;   // 'equalprg'
extern int16_t p_eb;   // 'errorbells'
extern char_u *p_ef;   // 'errorfile'
extern char_u *p_efm;   // 'errorformat'
extern int16_t p_ek;   // 'esckeys'
extern char_u *p_ei;   // 'eventignore'
extern int16_t p_et;   // 'expandtab'
extern int16_t p_ex;   // 'exrc'
extern char_u *p_ff;   // 'fileformat'
extern char_u *p_ffs;   // 'fileformats'
extern char_u *p_ft;   // 'filetype'
extern char_u *p_fcs;   // 'fillchars'
extern int16_t p_fk;   // 'fkmap'
extern char_u *p_fcl;   // 'foldclose'
extern int32_t p_fdls;   // 'foldlevelstart'
extern char_u *p_fdo;   // 'foldopen'
extern char_u *p_fex;   // 'formatexpr'
extern char_u *p_flp;   // 'formatlistpat'
extern char_u *p_fo;   // 'formatoptions'
extern char_u *p_fp;   // 'formatprg'
extern int16_t p_gd;   // 'gdefault'
extern char_u *p_gfm;   // 'grepformat'
extern char_u *p_gp;   // 'grepprg'
extern char_u *p_gcr;   // 'guicursor'
extern char_u *p_gfn;   // 'guifont'
extern char_u *p_go;   // 'guioptions'
extern int16_t p_guipty;   // 'guipty'
extern char_u *p_hf;   // 'helpfile'
extern int32_t p_hh;   // 'helpheight'
extern char_u *p_hlg;   // 'helplang'
extern int16_t p_hid;   // 'hidden'
extern char_u *p_hl;   // 'highlight'
extern int32_t p_hi;   // 'history'
extern int16_t p_hk;   // 'hkmap'
extern int16_t p_hkp;   // 'hkmapp'
extern int16_t p_hls;   // 'hlsearch'
extern int16_t p_icon;   // 'icon'
extern char_u *p_iconstring;   // 'iconstring'
extern int16_t p_ic;   // 'ignorecase'
extern int32_t p_imi;   // 'iminsert'
extern int32_t p_ims;   // 'imsearch'
extern char_u *p_inc;   // 'include'
extern char_u *p_inex;   // 'includeexpr'
extern int16_t p_is;   // 'incsearch'
extern char_u *p_inde;   // 'indentexpr'
extern char_u *p_indk;   // 'indentkeys'
extern int16_t p_inf;   // 'infercase'
extern int16_t p_im;   // 'insertmode'
extern char_u *p_isf;   // 'isfname'
extern char_u *p_isi;   // 'isident'
extern char_u *p_isk;   // 'iskeyword'
extern char_u *p_isp;   // 'isprint'
extern int16_t p_js;   // 'joinspaces'
extern char_u *p_qo;   // 'jubinfo'
inline char_u *&p_jubinfo = p_qo;  // the name other subsystems use
extern char_u *p_key;   // 'key'
extern char_u *p_kmp;   // 'keymap'
extern char_u *p_km;   // 'keymodel'
extern char_u *p_kp;   // 'keywordprg'
extern char_u *p_lmap;   // 'langmap'
// For every byte the byte 'langmap' says it stands for.
extern char_u langmap_chars[256];
extern char_u *p_lm;   // 'langmenu'
extern int32_t p_ls;   // 'laststatus'
extern int16_t p_lz;   // 'lazyredraw'
extern int32_t p_lines;   // 'lines'
extern int32_t p_lsp;   // 'linespace'
extern int16_t p_lisp;   // 'lisp'
extern char_u *p_lw;   // 'lispwords'
extern char_u *p_lcs;   // 'listchars'
extern int16_t p_lpl;   // 'loadplugins'
extern int16_t p_magic;   // 'magic'
extern char_u *p_mef;   // 'makeef'
extern char_u *p_mp;   // 'makeprg'
extern char_u *p_mps;   // 'matchpairs'
extern int32_t p_mat;   // 'matchtime'
extern int32_t p_mfd;   // 'maxfuncdepth'
extern int32_t p_mmd;   // 'maxmapdepth'
extern int32_t p_mm;   // 'maxmem'
extern int32_t p_mmp;   // 'maxmempattern'
extern int32_t p_mmt;   // 'maxmemtot'
extern int32_t p_mis;   // 'menuitems'
extern char_u *p_msm;   // 'mkspellmem'
extern int16_t p_ml;   // 'modeline'
extern int32_t p_mls;   // 'modelines'
extern int16_t p_ma;   // 'modifiable'
extern int16_t p_mod;   // 'modified'
extern int16_t p_more;   // 'more'
extern char_u *p_mouse;   // 'mouse'
extern int16_t p_mousef;   // 'mousefocus'
extern int16_t p_mh;   // 'mousehide'
extern char_u *p_mousem;   // 'mousemodel'
extern char_u *p_mouses;   // 'mouseshape'
extern int32_t p_mouset;   // 'mousetime'
extern char_u *p_nf;   // 'nrformats'
extern char_u *p_ofu;   // 'omnifunc'
extern char_u *p_opfunc;   // 'operatorfunc'
extern char_u *p_para;   // 'paragraphs'
extern int16_t p_paste;   // 'paste'
extern char_u *p_pt;   // 'pastetoggle'
extern char_u *p_pex;   // 'patchexpr'
extern char_u *p_pm;   // 'patchmode'
extern char_u *p_pa;   // 'path'
extern int16_t p_pi;   // 'preserveindent'
extern int32_t p_pvh;   // 'previewheight'
extern char_u *p_pdev;   // 'printdevice'
extern char_u *p_pfn;   // 'printfont'
extern char_u *p_pheader;   // 'printheader'
extern char_u *p_popt;   // 'printoptions'
extern int16_t p_prompt;   // 'prompt'
extern int32_t p_ph;   // 'pumheight'
extern char_u *p_qe;   // 'quoteescape'
extern int16_t p_ro;   // 'readonly'
extern int16_t p_remap;   // 'remap'
extern int32_t p_report;   // 'report'
extern int16_t p_ri;   // 'revins'
extern int16_t p_ru;   // 'ruler'
extern char_u *p_ruf;   // 'rulerformat'
extern char_u *p_rtp;   // 'runtimepath'
extern int32_t p_sj;   // 'scrolljump'
extern int32_t p_so;   // 'scrolloff'
extern char_u *p_sbo;   // 'scrollopt'
extern char_u *p_sect;   // 'sections'
extern int16_t p_secure;   // 'secure'
extern char_u *p_sel;   // 'selection'
extern char_u *p_slm;   // 'selectmode'
extern char_u *p_ssop;   // 'sessionoptions'
extern char_u *p_sh;   // 'shell'
extern char_u *p_shcf;   // 'shellcmdflag'
extern char_u *p_sp;   // 'shellpipe'
extern char_u *p_shq;   // 'shellquote'
extern char_u *p_srr;   // 'shellredir'
extern int16_t p_ssl;   // 'shellslash'
extern int16_t p_stmp;   // 'shelltemp'
extern char_u *p_sxq;   // 'shellxquote'
extern int16_t p_sr;   // 'shiftround'
extern int32_t p_sw;   // 'shiftwidth'
extern char_u *p_shm;   // 'shortmess'
extern char_u *p_sbr;   // 'showbreak'
extern int16_t p_sc;   // 'showcmd'
extern int16_t p_sft;   // 'showfulltag'
extern int16_t p_sm;   // 'showmatch'
extern int16_t p_smd;   // 'showmode'
extern int32_t p_stal;   // 'showtabline'
extern int32_t p_ss;   // 'sidescroll'
extern int32_t p_siso;   // 'sidescrolloff'
extern int16_t p_scs;   // 'smartcase'
extern int16_t p_si;   // 'smartindent'
extern int16_t p_sta;   // 'smarttab'
extern int32_t p_sts;   // 'softtabstop'
extern char_u *p_spc;   // 'spellcapcheck'
extern char_u *p_spf;   // 'spellfile'
extern char_u *p_spl;   // 'spelllang'
extern char_u *p_sps;   // 'spellsuggest'
extern int16_t p_sb;   // 'splitbelow'
extern int16_t p_spr;   // 'splitright'
extern int16_t p_sol;   // 'startofline'
extern char_u *p_stl;   // 'statusline'
extern char_u *p_su;   // 'suffixes'
extern char_u *p_sua;   // 'suffixesadd'
extern int16_t p_swf;   // 'swapfile'
extern char_u *p_sws;   // 'swapsync'
extern char_u *p_swb;   // 'switchbuf'
extern int32_t p_smc;   // 'synmaxcol'
extern char_u *p_syn;   // 'syntax'
extern char_u *p_tal;   // 'tabline'
extern int32_t p_tpm;   // 'tabpagemax'
extern int32_t p_ts;   // 'tabstop'
extern int16_t p_tbs;   // 'tagbsearch'
extern int32_t p_tl;   // 'taglength'
extern int16_t p_tr;   // 'tagrelative'
extern char_u *p_tag;   // 'tags'
extern int16_t p_tgst;   // 'tagstack'
extern int16_t p_terse;   // 'terse'
extern int16_t p_ta;   // 'textauto'
extern int16_t p_tx;   // 'textmode'
extern int32_t p_tw;   // 'textwidth'
extern char_u *p_tsr;   // 'thesaurus'
extern int16_t p_top;   // 'tildeop'
extern int16_t p_to;   // 'timeout'
extern int32_t p_tm;   // 'timeoutlen'
extern int16_t p_title;   // 'title'
extern int32_t p_titlelen;   // 'titlelen'
extern char_u *p_titleold;   // 'titleold'
extern char_u *p_titlestring;   // 'titlestring'
extern char_u *p_tb;   // 'toolbar'
extern int16_t p_ttimeout;   // 'ttimeout'
extern int32_t p_ttm;   // 'ttimeoutlen'
extern int16_t p_tbi;   // 'ttybuiltin'
extern int16_t p_tf;   // 'ttyfast'
extern int32_t p_tsl;   // 'ttyscroll'
extern int32_t p_ul;   // 'undolevels'
extern int32_t p_uc;   // 'updatecount'
extern int32_t p_ut;   // 'updatetime'
extern int32_t p_vbs;   // 'verbose'
extern char_u *p_vfile;   // 'verbosefile'
extern char_u *p_vdir;   // 'viewdir'
extern char_u *p_vop;   // 'viewoptions'
extern char_u *p_ve;   // 'virtualedit'
extern int16_t p_vb;   // 'visualbell'
extern int16_t p_warn;   // 'warn'
extern int16_t p_wiv;   // 'weirdinvert'
extern char_u *p_ww;   // 'whichwrap'
extern int32_t p_wc;   // 'wildchar'
extern int32_t p_wcm;   // 'wildcharm'
extern char_u *p_wig;   // 'wildignore'
extern int16_t p_wmnu;   // 'wildmenu'
extern char_u *p_wim;   // 'wildmode'
extern char_u *p_wop;   // 'wildoptions'
extern char_u *p_wak;   // 'winaltkeys'
extern int32_t p_wi;   // 'window'
extern int32_t p_wh;   // 'winheight'
extern int32_t p_wmh;   // 'winminheight'
extern int32_t p_wmw;   // 'winminwidth'
extern int32_t p_wiw;   // 'winwidth'
extern int32_t p_wm;   // 'wrapmargin'
extern int16_t p_ws;   // 'wrapscan'
extern int16_t p_write;   // 'write'
extern int16_t p_wa;   // 'writeany'
extern int16_t p_wb;   // 'writebackup'
extern int32_t p_wd;   // 'writedelay'

// --- Table lookup ---------------------------------------------------------

// Row of the option with that full or short name, -1 when none.
int opt_find_index(const char_u *name);
// True when the row is a terminal-code option ("t_" name).
int opt_is_term_option(int row);
// The first terminal-code row.
int opt_first_term_row(void);
// True when the named option exists and was set.
int opt_was_set(const char_u *name);
// Marks the row whose value is at varp as holding an allocated value.
void opt_mark_allocated_by_variable(void *varp);
// The first default of 'highlight' (NULL when the row is missing).
const char_u *opt_highlight_default(void);

// --- Values by scope ------------------------------------------------------

void *get_varp(int row);
void *opt_varp_scoped(int row, int opt_flags);
uint32_t *opt_set_flags_word(int row, int opt_flags);
void opt_set_script_id(int row, int opt_flags, int script_id);
void opt_copy_string_to_global(int row, char_u **varp);
void opt_free_str(char_u *value);
void opt_clear_str(char_u **field);
void opt_check_str(char_u **field);
void opt_check_all_strings(void);
void opt_check_buf_strings(buffer_rec *buf);
void opt_check_win_strings(window_rec *win);
void opt_clear_win_strings(win_options_rec *set);
void win_copy_options(window_rec *from, window_rec *to);
void opt_copy_win_values(win_options_rec *from, win_options_rec *to);
constexpr int BCO_ENTER = 1;
constexpr int BCO_ALWAYS = 2;
constexpr int BCO_NOHELP = 4;
void opt_copy_buf_values(buffer_rec *buf, int flags);
void opt_reset_modifiable(void);
void opt_iminsert_from_buffer(void);
void opt_imsearch_from_buffer(void);
char_u *opt_equalprg_effective(void);

// --- Defaults ------------------------------------------------------------

void opt_init_defaults(void);
void opt_init_screen_defaults(void);
void opt_init_late(void);
void opt_init_title_icon(void);
void opt_guess_background(void);
void opt_set_default(int row, int opt_flags, int compatible);
void opt_set_all_defaults(int opt_flags);
void opt_set_default_by_name(const char_u *name, const char_u *text);
void opt_set_default_number(int32_t value, const char_u *name);
void opt_set_compatible_from_arg(int value);
void opt_compatible_changed(void);
void opt_nocompatible_for_init_file(const char_u *file, const char_u *variable);
void opt_apply_all_derived(void);
char_u *opt_expand_value_text(int row, const char_u *text);
void opt_clear_term_options(void);
void opt_term_values_to_defaults(void);
void term_stop_before_switch(void);
// The 'background' a terminal suggests: "dark" or "light".
const char *opt_term_background_guess(void);

// --- The set command -----------------------------------------------------

int opt_parse_set_args(int opt_flags, char_u *text);
void opt_mark_set(int row, int opt_flags, int whole_value);
int opt_key_code_from_name(const char_u *name);
int opt_key_from_text(const char_u *text);

// --- Setters -------------------------------------------------------------

void set_string_option_direct(int row, int opt_flags, int script_id,
                              const char_u *value, const char_u *name);
const char *opt_set_string_value(int row, const char_u *value, int opt_flags);
const char *opt_string_changed(int row, int allocated, int opt_flags, char_u *errbuf,
                               char_u *oldval, char_u **varp);
int opt_check_value_list(int list, const char *const *words, const char_u *value);
int opt_value_list_flags(int list, uint16_t *flags, const char *const *words,
                         const char_u *value);
const char *opt_illegal_char_error(int c, char_u *errbuf);
const char *opt_parse_chars_option(char_u **varp);
const char *opt_check_status_format(const char_u *text, char_u *errbuf);
const char *opt_parse_clipboard(void);
const char *opt_compile_spellcapcheck(syn_block_rec *block);
int opt_parse_wildmode(void);
const char *opt_cedit_changed(void);
void opt_title_changed(int icon);
void opt_breakat_table_fill(void);
int opt_fileformat_value_index(const char_u *text);

const char *opt_set_bool_value(int row, int value, int opt_flags, int16_t *varp);
const char *opt_set_number_value(int row, int errbuf_size, int opt_flags, char_u *errbuf,
                                 int32_t value, int32_t *varp);
void opt_request_redraw(uint32_t flags);
int opt_get_value_by_name(const char_u *name, int32_t *number, char_u **string,
                          int opt_flags);
int32_t opt_number_by_name(const char *name);
void opt_set_value_by_name(int32_t number, int opt_flags, const char_u *string,
                           const char_u *name);
char_u *opt_term_code_by_name(const char_u *name);
int was_set_insecurely(const char_u *name, int opt_flags);
void opt_compute_status_cols(void);
void opt_binary_changed(int old_value, int new_value, int opt_flags);
void opt_paste_changed(void);

// --- Queries used by other subsystems -------------------------------------

// Whether the letter is in 'shortmess' (or implied by its "a").
int opt_shortmess_has(int letter);

// Other names under which some option values are read.
inline int16_t &p_confirm = p_cf;
inline int32_t &p_verbose = p_vbs;
// 'term' and 'ttytype' are the terminal name slot of the terminal codes.
extern char_u *term_codes[TERM_CODE_SLOTS];
inline char_u *&p_term = term_codes[0];
inline char_u *&p_tty = term_codes[0];

// --- Derived state ------------------------------------------------------

extern uint16_t backupcopy_flags, display_flags, foldopen_flags, sessionoptions_flags,
    viewoptions_flags, toolbar_flags, virtualedit_flags;
extern int16_t keymodel_startsel, keymodel_stopsel;
extern int16_t cedit_key;
extern int16_t title_icon_format_flags;
extern int16_t clip_use_unnamed, clip_autoselect, clip_autoselect_modeless;
extern regprog_rec *clip_exclude_prog;
extern int16_t wildmode_flags[4];
extern char_u breakat_table[256];
extern int16_t listchar_eol, listchar_extends, listchar_nbsp, listchar_precedes,
    listchar_tab1, listchar_tab2, listchar_trail, listchar_conceal;
extern int16_t fillchars_status, fillchars_status_nc, fillchars_vert, fillchars_fold,
    fillchars_diff;
extern int16_t ruler_column, showcmd_column;
extern int16_t ruler_width;
extern int16_t paste_was_on;

// Bits of the value lists.
constexpr uint16_t BKC_YES = 0x01, BKC_AUTO = 0x02, BKC_NO = 0x04, BKC_BREAKSYMLINK = 0x08,
                   BKC_BREAKHARDLINK = 0x10;
constexpr uint16_t DY_LASTLINE = 0x01, DY_UHEX = 0x02;
constexpr uint16_t VE_BLOCK = 0x01, VE_INSERT = 0x02, VE_ALL = 0x04, VE_ONEMORE = 0x08;
constexpr uint16_t TOOLBAR_TEXT = 0x01, TOOLBAR_ICONS = 0x02, TOOLBAR_TOOLTIPS = 0x04,
                   TOOLBAR_HORIZ = 0x08;

// Empties the string option of the given name after its value failed.
void opt_clear_string_by_error(const char_u *name);

// Lists options (":set", ":set all") of a kind in the given scope; one option
// at a row.
void opt_show_options(int kind, int opt_flags);
void opt_show_one(int opt_flags, int row);

// Global copies saved by the 'paste' and 'binary' setters.
extern int32_t textwidth_binary_save_g, textwidth_paste_save_g, wrapmargin_binary_save_g,
    wrapmargin_paste_save_g, softtabstop_paste_save_g;
extern int16_t autoindent_paste_save_g, expandtab_binary_save_g, modeline_binary_save_g;
