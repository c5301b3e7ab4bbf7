// The option table: one row per option and terminal code, in the order the
// rest of the option code relies on, and the variables holding global values.
#include "core/option.h"
#include "core/option_vars.h"

#include "display/termout.h"

// 'langmap' translates nothing until its setter builds the table.
constinit byte_map_rec langmap_chars = byte_map_shifted(0, -1, 0);

// A zero-initialised object that nothing here writes or refers to by name. Rows such as 'diff' and
// 'wrap' have no p_ variable in the list below and carry OPT_VALUE_WIN_ONLY where other rows carry
// a variable's address or nullptr.
int16_t opt_win_only_marker;
// Static storage makes the single element zero, so this is an empty string from the start. Every
// string variable below that begins empty points here. A byte stored through one of them would
// therefore show up in all the others, and none of them may be handed to a deallocator while it
// still points here.
char_u opt_empty_value[1];

// Global values of the options; until start-up gives the defaults they
// hold the defaults that apply without 'compatible'.
int32_t p_al = 224;
// The type of a variable has to match its row. Flags whose last hex digit is 1 go with int16_t
// switches, 2 with int32_t numbers and 4 with char_u * strings. The row keeps a bare address that
// fits all three, so the compiler does not notice when a type changes here and the flags, 0xc01
// for 'allowrevins', stay as they were.
int16_t p_ari = 0;
int16_t p_akm = 0;
int16_t p_acd = 0;
int16_t p_ai = 0;
int16_t p_ar = 0;
int16_t p_aw = 0;
int16_t p_awa = 0;
// The casts turn a read-only literal into the char_u * that a settable option needs. The bytes
// stay read-only, so a new value has to replace the pointer, not be written through it, and the
// literal must not be freed. The same holds for each variable below that starts from a literal. A
// reinterpret_cast is not allowed in a constant expression, which is why these are not constinit
// like langmap_chars.
char_u *p_bg = const_cast<char_u *>(reinterpret_cast<const char_u *>("light"));
// Empty but not null. No string variable in this list starts as a null pointer, so a reader can
// look at the first byte straight away.
char_u *p_bs = opt_empty_value;
int16_t p_bk = 0;
// The text stands in three places: here and as both defaults in the 'backupcopy' row. A new
// default for use without 'compatible' has to go here and into the row's second default, otherwise
// the value would change at the moment start-up applies the rows.
char_u *p_bkc = const_cast<char_u *>(reinterpret_cast<const char_u *>("auto"));
// Three items separated by commas. The tilde is stored as typed and this initialiser expands
// nothing, so code that reads the value before any expansion sees the two characters ~/ and not a
// home directory.
char_u *p_bdir = const_cast<char_u *>(reinterpret_cast<const char_u *>(".,~/tmp,~/"));
char_u *p_bex = const_cast<char_u *>(reinterpret_cast<const char_u *>("~"));
char_u *p_bsk = opt_empty_value;
int16_t p_bin = 0;
// The \t is a C escape, so the string holds a real tab right after the blank. The row's two
// defaults are written the same way; with a doubled backslash they would hold a backslash and a
// letter t, and neither would match this value.
char_u *p_brk = const_cast<char_u *>(reinterpret_cast<const char_u *>(" \t!@*-+;:,./?"));
char_u *p_bsdir = const_cast<char_u *>(reinterpret_cast<const char_u *>("last"));
char_u *p_bh = opt_empty_value;
int16_t p_bl = 1;
char_u *p_bt = opt_empty_value;
// A list made only of empty items, which is not the same value as an empty string. Trimming the
// commas as if they were left over would change the option.
char_u *p_cd = const_cast<char_u *>(reinterpret_cast<const char_u *>(",,"));
// One byte of value 6, written as an octal escape, and the terminator. The row's first default is
// empty, so the set of defaults used with 'compatible' leaves this option without a character.
// Code that takes the first byte then gets zero.
char_u *p_cedit = const_cast<char_u *>(reinterpret_cast<const char_u *>("\006"));
int16_t p_cin = 0;
// The item !^F is spelled with a caret and a capital F, two printable characters, unlike p_cedit,
// which stores a control byte. p_indk further down is this same list without the 0) item. The two
// strings are independent, so a change meant for both has to be made twice.
char_u *p_cink = const_cast<char_u *>(reinterpret_cast<const char_u *>("0{,0},0),:,0#,!^F,o,O,e"));
char_u *p_cino = opt_empty_value;
// Six words with no blanks around the commas. For a reader that splits at commas, a blank added
// for looks would become part of the word beside it.
char_u *p_cinw = const_cast<char_u *>(reinterpret_cast<const char_u *>("if,else,while,do,for,switch"));
char_u *p_cb = opt_empty_value;
int32_t p_ch = 1;
int32_t p_cwh = 7;
// With p_lines at 24 this gives a screen of 80 by 24, so size arithmetic done before the real size
// is known works with nonzero numbers.
int32_t p_co = 80;
char_u *p_com = const_cast<char_u *>(reinterpret_cast<const char_u *>("s1:/*,mb:*,ex:*/,://,b:#,:%,:XCOMM,n:>,fb:-"));
char_u *p_cms = const_cast<char_u *>(reinterpret_cast<const char_u *>("/*%s*/"));
// The only switch whose row has 1 as first default and 0 as second. That shows how to read the
// pair: the first value belongs to the set used with 'compatible' on, where this option itself has
// to read 1, and the second to the set used with it off, which is the one copied into this list.
int16_t p_cp = 0;
char_u *p_cpt = const_cast<char_u *>(reinterpret_cast<const char_u *>(".,w,b,u,t,i"));
char_u *p_cfu = opt_empty_value;
char_u *p_cot = const_cast<char_u *>(reinterpret_cast<const char_u *>("menu,preview"));
int16_t p_cf = 0;
int16_t p_ci = 0;
// Seven one-letter flags with no separator between them. Case counts, since a and A are both
// present and are different flags. The row's first default is a much longer set that also holds
// digraph-like signs such as $ and %, so code must not assume that flags are letters.
char_u *p_cpo = const_cast<char_u *>(reinterpret_cast<const char_u *>("aABceFs"));
char_u *p_debug = opt_empty_value;
// After C unescaping the pattern is ^\s*#\s*define. It matches "#define X" and also "  #  define
// X", because white space may stand before and after the hash, but not a line with other text
// before the hash. The row's defaults need the same doubled backslashes.
char_u *p_def = const_cast<char_u *>(reinterpret_cast<const char_u *>("^\\s*#\\s*define"));
char_u *p_dict = opt_empty_value;
char_u *p_dex = opt_empty_value;
char_u *p_dip = const_cast<char_u *>(reinterpret_cast<const char_u *>("filler"));
int16_t p_dg = 0;
char_u *p_dir = const_cast<char_u *>(reinterpret_cast<const char_u *>(".,~/tmp,/var/tmp,/tmp"));
char_u *p_dy = opt_empty_value;
char_u *p_ead = const_cast<char_u *>(reinterpret_cast<const char_u *>("both"));
int16_t p_ed = 0;
int16_t p_eol = 1;
int16_t p_ea = 1;
// The 'equalprg' row has code 0x5017, which falls between 0x4016 of 'endofline' and 0x4018 of
// 'expandtab'. The 0x4000 and 0x5000 codes share one run of low numbers, and apart from 0 no code
// occurs twice in the table. A new row needs a code that is still free.
char_u *p_ep = opt_empty_value;
int16_t p_eb = 0;
char_u *p_ef = const_cast<char_u *>(reinterpret_cast<const char_u *>("errors.err"));
// Fourteen patterns separated by commas. The comma in "%f"\, line %l is escaped because it belongs
// to the pattern; unescaped it would cut that pattern in two. Order matters to a reader that takes
// the first match: "a.c:12:5:oops" fits %f:%l:%c:%m with column 5, but would also fit the later
// %f:%l:%m with "5:oops" as the message. The two %-G patterns for the undeclared identifier notes
// come before the general ones for the same reason.
char_u *p_efm = const_cast<char_u *>(reinterpret_cast<const char_u *>("%*[^\"]\"%f\"%*\\D%l: %m,\"%f\"%*\\D%l: %m,%-G%f:%l: (Each undeclared identifier is reported only once,%-G%f:%l: for each function it appears in.),%f:%l:%c:%m,%f(%l):%m,%f:%l:%m,\"%f\"\\, line %l%*\\D%c%*[^ ] %m,%D%*\\a[%*\\d]: Entering directory %*[`']%f',%X%*\\a[%*\\d]: Leaving directory %*[`']%f',%D%*\\a: Entering directory %*[`']%f',%X%*\\a: Leaving directory %*[`']%f',%DMaking %*\\a in %f,%f|%l| %m"));
// On here but 0 as the row's first default. The switches p_ml, p_more, p_sc, p_smd, p_stmp and
// p_tr differ between the two sets in the same way. A row whose two defaults differ has bit 0x400
// clear in its flags, so giving a row different defaults means changing its flags as well.
int16_t p_ek = 1;
char_u *p_ei = opt_empty_value;
int16_t p_et = 0;
int16_t p_ex = 0;
// Equal to the first item of p_ffs, so the single format and the list of formats agree at the
// start. Keep them in step when either default changes.
char_u *p_ff = const_cast<char_u *>(reinterpret_cast<const char_u *>("unix"));
char_u *p_ffs = const_cast<char_u *>(reinterpret_cast<const char_u *>("unix,dos"));
char_u *p_ft = opt_empty_value;
// Each item is a name, a colon and one character: vert is drawn with | and fold with -.
char_u *p_fcs = const_cast<char_u *>(reinterpret_cast<const char_u *>("vert:|,fold:-"));
int16_t p_fk = 0;
char_u *p_fcl = opt_empty_value;
// This and p_ttm start at -1, the only negative values in the list. A change to an unsigned type
// would turn them into very large numbers, and a reader has to check the sign before it uses the
// value as a level. The 'foldlevel' row, by contrast, starts at 0.
int32_t p_fdls = -1;
char_u *p_fdo = const_cast<char_u *>(reinterpret_cast<const char_u *>("block,hor,mark,percent,quickfix,search,tag,undo"));
char_u *p_fex = opt_empty_value;
// Unescaped this is ^\s*\d\+[\]:.)}\t ]\s*, that is optional white space, one or more digits, one
// closing sign or blank, then more white space. For "12. text" the match is "12. ", four
// characters long, which leaves "text" after it. Here the tab is left for the pattern code to
// interpret, since the doubled backslash keeps \t as two characters.
char_u *p_flp = const_cast<char_u *>(reinterpret_cast<const char_u *>("^\\s*\\d\\+[\\]:.)}\\t ]\\s*"));
// One-letter flags without separators, like p_cpo. The flag t is in both default sets, c and q
// only in this one, and v only in the row's first default, which is vt.
char_u *p_fo = const_cast<char_u *>(reinterpret_cast<const char_u *>("tcq"));
char_u *p_fp = opt_empty_value;
int16_t p_gd = 0;
// Three patterns from strict to loose. For "a.c:12:text" the first one gives a.c, 12 and text. The
// second fits the same line but leaves ":text" as the message, so it has to come later. The third
// has two blanks between %f and %l, and both are part of the pattern.
char_u *p_gfm = const_cast<char_u *>(reinterpret_cast<const char_u *>("%f:%l:%m,%f:%l%m,%f  %l%m"));
// The -n makes grep print line numbers, which gives lines of the form file:line:text that the
// first pattern of p_gfm can take apart. The blank at the end belongs to the value and keeps the
// option apart from any arguments appended directly after it.
char_u *p_gp = const_cast<char_u *>(reinterpret_cast<const char_u *>("grep -n "));
// Each item is a list of modes joined by dashes, a colon and a shape: i-ci:ver25-Cursor/lCursor
// applies to both i and ci. After the colon dashes separate the parts of the shape, so the two
// sides have to be split at the colon before they are split at dashes.
char_u *p_gcr = const_cast<char_u *>(reinterpret_cast<const char_u *>("n-v-c:block-Cursor/lCursor,ve:ver35-Cursor,o:hor50-Cursor,i-ci:ver25-Cursor/lCursor,r-cr:hor20-Cursor/lCursor,sm:block-Cursor-blinkwait175-blinkoff150-blinkon175"));
char_u *p_gfn = opt_empty_value;
// Seven one-letter flags. Case counts here too, as t and T are both present.
char_u *p_go = const_cast<char_u *>(reinterpret_cast<const char_u *>("egmrLtT"));
int16_t p_guipty = 1;
// The variable reference is stored as text and nothing in this initialiser looks it up. Used as a
// path before expansion, it would name a directory literally called $JUBRUNTIME. The same goes for
// p_rtp and p_vdir.
char_u *p_hf = const_cast<char_u *>(reinterpret_cast<const char_u *>("$JUBRUNTIME/doc/help.txt"));
int32_t p_hh = 20;
char_u *p_hlg = opt_empty_value;
int16_t p_hid = 0;
// Each item ties one key character to a highlight group. Case separates keys, as with s for
// StatusLine and S for StatusLineNC, and signs such as > and * serve as keys as well. No key
// occurs twice, so a new item needs a character that is still free. The row repeats the whole
// string in both defaults.
char_u *p_hl = const_cast<char_u *>(reinterpret_cast<const char_u *>("8:SpecialKey,@:NonText,d:Directory,e:ErrorMsg,i:IncSearch,l:Search,m:MoreMsg,M:ModeMsg,n:LineNr,r:Question,s:StatusLine,S:StatusLineNC,c:VertSplit,t:Title,v:Visual,V:VisualNOS,w:WarningMsg,W:WildMenu,f:Folded,F:FoldColumn,A:DiffAdd,C:DiffChange,D:DiffDelete,T:DiffText,>:SignColumn,-:Conceal,B:SpellBad,P:SpellCap,R:SpellRare,L:SpellLocal,+:Pmenu,=:PmenuSel,x:PmenuSbar,X:PmenuThumb,*:TabLine,#:TabLineSel,_:TabLineFill,!:CursorColumn,.:CursorLine"));
// The 'history' row shows the two default columns at work: it holds 0 and then 20, and this
// variable starts with the second value. With the 'compatible' set the count drops to 0, so code
// that sizes storage from it has to cope with nothing to store.
int32_t p_hi = 20;
int16_t p_hk = 0;
int16_t p_hkp = 0;
int16_t p_hls = 0;
int16_t p_icon = 0;
char_u *p_iconstring = opt_empty_value;
int16_t p_ic = 0;
int32_t p_imi = 0;
int32_t p_ims = 0;
// The same shape as p_def with a different word: ^\s*#\s*include once unescaped. The match ends
// right after that word, so in "#include <a.h>" the file name is still to be found in the rest of
// the line.
char_u *p_inc = const_cast<char_u *>(reinterpret_cast<const char_u *>("^\\s*#\\s*include"));
char_u *p_inex = opt_empty_value;
int16_t p_is = 0;
char_u *p_inde = opt_empty_value;
char_u *p_indk = const_cast<char_u *>(reinterpret_cast<const char_u *>("0{,0},:,0#,!^F,o,O,e"));
int16_t p_inf = 0;
int16_t p_im = 0;
// A single character stands for itself and a range is given in decimal character codes, so 48-57
// means the digits 0 to 9 in ASCII. The run of three commas after the plus sign is one item, the
// comma itself, between two separators. Dropping a comma there as a duplicate would take the comma
// out of the set.
char_u *p_isf = const_cast<char_u *>(reinterpret_cast<const char_u *>("@,48-57,/,.,-,_,+,,,#,$,%,~,="));
char_u *p_isi = const_cast<char_u *>(reinterpret_cast<const char_u *>("@,48-57,_,192-255"));
// The same text as p_isi, but a separate value that can be changed on its own. The row's first
// default is @,48-57,_ without the range 192-255, so with the 'compatible' set the upper half of
// the byte range no longer belongs to a keyword through that item.
char_u *p_isk = const_cast<char_u *>(reinterpret_cast<const char_u *>("@,48-57,_,192-255"));
char_u *p_isp = const_cast<char_u *>(reinterpret_cast<const char_u *>("@,161-255"));
int16_t p_js = 1;
// Four items, each marked by its first character. The apostrophe is the mark of the first item and
// not an opening quote, so it has no partner. The row's first default is the empty string.
char_u *p_qo = const_cast<char_u *>(reinterpret_cast<const char_u *>("'20,<50,s10,h"));
char_u *p_key = opt_empty_value;
char_u *p_kmp = opt_empty_value;
char_u *p_km = opt_empty_value;
char_u *p_kp = const_cast<char_u *>(reinterpret_cast<const char_u *>(":help"));
// Empty in agreement with langmap_chars, which begins as a map that changes nothing. A non-empty
// default here would not take effect by itself, because the map follows the option only once the
// setter has run.
char_u *p_lmap = opt_empty_value;
char_u *p_lm = opt_empty_value;
int32_t p_ls = 1;
int16_t p_lz = 0;
int32_t p_lines = 24;
int32_t p_lsp = 0;
int16_t p_lisp = 0;
// Words are split at commas only, so signs such as *, ! and - are part of a word, and let and let*
// are two separate items. The same long list stands twice in the 'lispwords' row. Adding or
// removing a word takes the same edit in all three places.
char_u *p_lw = const_cast<char_u *>(reinterpret_cast<const char_u *>("defun,define,defmacro,set!,lambda,if,case,let,flet,let*,letrec,do,do*,define-syntax,let-syntax,letrec-syntax,destructuring-bind,defpackage,defparameter,defstruct,deftype,defvar,do-all-symbols,do-external-symbols,do-symbols,dolist,dotimes,ecase,etypecase,eval-when,labels,macrolet,multiple-value-bind,multiple-value-call,multiple-value-prog1,multiple-value-setq,prog1,progv,typecase,unless,unwind-protect,when,with-input-from-string,with-open-file,with-open-stream,with-output-to-string,with-package-iterator,define-condition,handler-bind,handler-case,restart-bind,restart-case,with-simple-restart,store-value,use-value,muffle-warning,abort,continue,with-slots,with-slots*,with-accessors,with-accessors*,defclass,defmethod,print-unreadable-object"));
char_u *p_lcs = const_cast<char_u *>(reinterpret_cast<const char_u *>("eol:$"));
int16_t p_lpl = 1;
int16_t p_magic = 1;
char_u *p_mef = opt_empty_value;
char_u *p_mp = const_cast<char_u *>(reinterpret_cast<const char_u *>("make"));
// Each item is exactly an opening character, a colon and its closing character, so (:) pairs the
// round brackets. The colon is the separator within an item and the comma the one between items.
char_u *p_mps = const_cast<char_u *>(reinterpret_cast<const char_u *>("(:),{:},[:]"));
int32_t p_mat = 5;
int32_t p_mfd = 100;
int32_t p_mmd = 1000;
// The total in p_mmt is 5120, twenty times this figure. Raising this one above the total would
// make the total the limit that counts first.
int32_t p_mm = 256;
int32_t p_mmp = 1000;
int32_t p_mmt = 5120;
int32_t p_mis = 25;
// Three numbers kept in one string. The row is therefore of the string kind, and the numbers have
// to be parsed out of the text before they can be used.
char_u *p_msm = const_cast<char_u *>(reinterpret_cast<const char_u *>("460000,2000,500"));
// The row gives 0 for the 'compatible' set, while p_mls keeps 5 in both sets. A nonzero p_mls
// alone therefore does not show that mode lines are in use; this switch has to be looked at too.
int16_t p_ml = 1;
int32_t p_mls = 5;
int16_t p_ma = 1;
int16_t p_mod = 0;
int16_t p_more = 1;
char_u *p_mouse = opt_empty_value;
int16_t p_mousef = 0;
int16_t p_mh = 1;
char_u *p_mousem = const_cast<char_u *>(reinterpret_cast<const char_u *>("popup"));
// Built like p_gcr: a list of modes joined by dashes, a colon and a name. The names may contain
// dashes themselves, as in ml:up-arrow, so only the part before the colon may be split at dashes.
char_u *p_mouses = const_cast<char_u *>(reinterpret_cast<const char_u *>("i-r:beam,s:updown,sd:udsizing,vs:leftright,vd:lrsizing,m:no,ml:up-arrow,v:rightup-arrow"));
int32_t p_mouset = 500;
char_u *p_nf = const_cast<char_u *>(reinterpret_cast<const char_u *>("octal,hex"));
char_u *p_ofu = opt_empty_value;
char_u *p_opfunc = opt_empty_value;
// Macro names for nroff, packed as pairs of characters without separators: IP, LP, PP, QP, then P
// with a blank, then LI, pp, lp, ip and bp. The blank pads the one-letter name P to two
// characters. Removing it would shift each later pair by one, so that LI and the names after it
// would no longer be found.
char_u *p_para = const_cast<char_u *>(reinterpret_cast<const char_u *>("IPLPPPQPP LIpplpipbp"));
int16_t p_paste = 0;
char_u *p_pt = opt_empty_value;
char_u *p_pex = opt_empty_value;
char_u *p_pm = opt_empty_value;
// A dot followed by an empty item between the two commas. The empty item is an entry of its own
// and not a typing slip, so the string must not be shortened to a single dot.
char_u *p_pa = const_cast<char_u *>(reinterpret_cast<const char_u *>(".,,"));
int16_t p_pi = 0;
int32_t p_pvh = 12;
char_u *p_pdev = opt_empty_value;
char_u *p_pfn = const_cast<char_u *>(reinterpret_cast<const char_u *>("Courier_New:h10"));
// The word Page and the blank after it are plain text, while the parts that begin with a percent
// sign are placeholders. Literal text may stand between placeholders in any amount.
char_u *p_pheader = const_cast<char_u *>(reinterpret_cast<const char_u *>("%<%f%h%m%=Page %N"));
char_u *p_popt = opt_empty_value;
char_u *p_pexpr = opt_empty_value;
int16_t p_prompt = 1;
int32_t p_ph = 0;
// A single backslash once the C escape is resolved, and so a string of length one.
char_u *p_qe = const_cast<char_u *>(reinterpret_cast<const char_u *>("\\"));
int16_t p_ro = 0;
int16_t p_remap = 1;
int32_t p_report = 2;
int16_t p_ri = 0;
int16_t p_ru = 0;
char_u *p_ruf = opt_empty_value;
// The order is symmetrical: the home directory first, then the shared one, then the runtime files,
// and after that the two after directories in reverse, shared before home. A search from the left
// meets the user's own files first, while files read last come from the user's after directory and
// can override all the earlier ones. A new entry has to keep that balance.
char_u *p_rtp = const_cast<char_u *>(reinterpret_cast<const char_u *>("$HOME/jubfiles,$JUB/jubfiles,$JUBRUNTIME,$JUB/jubfiles/after,$HOME/jubfiles/after"));
int32_t p_sj = 1;
int32_t p_so = 0;
char_u *p_sbo = const_cast<char_u *>(reinterpret_cast<const char_u *>("ver,jump"));
// Packed in pairs like p_para: SH, NH, H with a blank, HU, nh and sh. The length has to stay even,
// and a one-letter name needs its blank.
char_u *p_sect = const_cast<char_u *>(reinterpret_cast<const char_u *>("SHNHH HUnhsh"));
int16_t p_secure = 0;
char_u *p_sel = const_cast<char_u *>(reinterpret_cast<const char_u *>("inclusive"));
char_u *p_slm = opt_empty_value;
char_u *p_ssop = const_cast<char_u *>(reinterpret_cast<const char_u *>("blank,buffers,curdir,folds,help,options,tabpages,winsize"));
// A bare name without a directory, so it has to be found through the command search path. It fits
// the POSIX style syntax used in p_shcf, p_sp and p_srr; a default with a different kind of shell
// would need those three changed along with it.
char_u *p_sh = const_cast<char_u *>(reinterpret_cast<const char_u *>("sh"));
// With -c the shell takes its command from the next argument. The command text must therefore be
// passed as one argument, or the shell would treat the remaining words as positional parameters.
char_u *p_shcf = const_cast<char_u *>(reinterpret_cast<const char_u *>("-c"));
// The 2>&1 comes before the pipe so that error output goes through tee together with normal
// output. Compiler messages usually arrive on the error stream and would otherwise miss the file
// that tee writes.
char_u *p_sp = const_cast<char_u *>(reinterpret_cast<const char_u *>("2>&1| tee"));
char_u *p_shq = opt_empty_value;
// The %s is the place of the file name. The order of the two redirections matters: first normal
// output goes to the file, then error output is joined to it. Written the other way round, error
// output would still go where normal output went before. With the name out the text becomes >out
// 2>&1.
char_u *p_srr = const_cast<char_u *>(reinterpret_cast<const char_u *>(">%s 2>&1"));
int16_t p_ssl = 0;
int16_t p_stmp = 1;
char_u *p_sxq = opt_empty_value;
int16_t p_sr = 0;
// The same as p_ts, so by default one shift step is as wide as one tab. They are separate
// variables, and p_sts starts at 0 beside them; changing one of the three does not carry over to
// the others.
int32_t p_sw = 8;
// Nine one-letter flags, where t and T and also o and O are separate ones. The row's first default
// is empty, so the 'compatible' set turns all of them off.
char_u *p_shm = const_cast<char_u *>(reinterpret_cast<const char_u *>("filnxtToO"));
char_u *p_sbr = opt_empty_value;
int16_t p_sc = 1;
int16_t p_sft = 0;
int16_t p_sm = 0;
int16_t p_smd = 1;
int32_t p_stal = 1;
int32_t p_ss = 0;
int32_t p_siso = 0;
int16_t p_scs = 0;
int16_t p_si = 0;
int16_t p_sta = 0;
int32_t p_sts = 0;
// This string holds a real tab, because its \t has a single backslash, whereas p_flp passes the
// two characters on to the pattern code. The other backslashes are doubled and do reach the
// pattern. The quote is escaped only for the sake of C.
char_u *p_spc = const_cast<char_u *>(reinterpret_cast<const char_u *>("[.?!]\\_[\\])'\"\t ]\\+"));
char_u *p_spf = opt_empty_value;
char_u *p_spl = const_cast<char_u *>(reinterpret_cast<const char_u *>("en"));
char_u *p_sps = const_cast<char_u *>(reinterpret_cast<const char_u *>("best"));
int16_t p_sb = 0;
int16_t p_spr = 0;
int16_t p_sol = 1;
// The 'statusline' row is the only one with a code in the 0x3000 range. Its 0x3019 fills the
// number that the 0x2000 codes leave out between 0x2018 of 'cursorline' and 0x201a of
// 'winfixheight'. Unlike those rows it has a variable here as well, so its value does not exist
// per window only.
char_u *p_stl = opt_empty_value;
// These are endings and not extensions in the strict sense. The item ~ has no dot, so it fits a
// name such as a.c~ where a test for the part after the last dot would see c~.
char_u *p_su = const_cast<char_u *>(reinterpret_cast<const char_u *>(".bak,~,.o,.h,.info,.swp,.obj"));
char_u *p_sua = opt_empty_value;
int16_t p_swf = 1;
char_u *p_sws = const_cast<char_u *>(reinterpret_cast<const char_u *>("fsync"));
char_u *p_swb = opt_empty_value;
int32_t p_smc = 3000;
char_u *p_syn = opt_empty_value;
char_u *p_tal = opt_empty_value;
int32_t p_tpm = 10;
int32_t p_ts = 8;
int16_t p_tbs = 1;
int32_t p_tl = 0;
int16_t p_tr = 1;
// Two separate items, although an ordinary path lookup would take both names to the same file.
// Treating one as a duplicate of the other would change the list.
char_u *p_tag = const_cast<char_u *>(reinterpret_cast<const char_u *>("./tags,tags"));
int16_t p_tgst = 1;
int16_t p_terse = 0;
// On in both default sets, yet the row lacks bit 0x400, as do 'backupcopy' and 'fileformats'. The
// bit therefore tells something in one direction only: where it is set the two defaults are equal,
// but where it is clear they may still be equal.
int16_t p_ta = 1;
int16_t p_tx = 0;
int32_t p_tw = 0;
char_u *p_tsr = opt_empty_value;
int16_t p_top = 0;
int16_t p_to = 1;
int32_t p_tm = 1000;
int16_t p_title = 0;
int32_t p_titlelen = 85;
char_u *p_titleold = const_cast<char_u *>(reinterpret_cast<const char_u *>("Thanks for flying Jub"));
char_u *p_titlestring = opt_empty_value;
char_u *p_tb = const_cast<char_u *>(reinterpret_cast<const char_u *>("icons,tooltips"));
int16_t p_ttimeout = 0;
// Starts at -1 while p_tm starts at 1000. The value must not go into a wait call as a time before
// its sign has been checked.
int32_t p_ttm = -1;
int16_t p_tbi = 1;
int16_t p_tf = 0;
int32_t p_tsl = 999;
int32_t p_ul = 100;
int32_t p_uc = 200;
int32_t p_ut = 4000;
int32_t p_vbs = 0;
char_u *p_vfile = opt_empty_value;
char_u *p_vdir = const_cast<char_u *>(reinterpret_cast<const char_u *>("$JUB/jubfiles/view"));
char_u *p_vop = const_cast<char_u *>(reinterpret_cast<const char_u *>("folds,options,cursor"));
char_u *p_ve = opt_empty_value;
int16_t p_vb = 0;
int16_t p_warn = 1;
int16_t p_wiv = 0;
// Two items here and an empty string as the row's first default, so the 'compatible' set clears
// the list.
char_u *p_ww = const_cast<char_u *>(reinterpret_cast<const char_u *>("b,s"));
// A character held as a number, not as a string like p_cedit, so the row is of the numeric kind.
// It is 5 in the 'compatible' set and 9 otherwise, while p_wcm starts at 0 in both.
int32_t p_wc = 9;
int32_t p_wcm = 0;
char_u *p_wig = opt_empty_value;
int16_t p_wmnu = 0;
char_u *p_wim = const_cast<char_u *>(reinterpret_cast<const char_u *>("full"));
char_u *p_wop = opt_empty_value;
char_u *p_wak = const_cast<char_u *>(reinterpret_cast<const char_u *>("menu"));
int32_t p_wi = 0;
int32_t p_wh = 1;
// A minimum that is not above the wanted size: p_wh is 1 as well, and for widths p_wmw is 1
// against 20 in p_wiw. New defaults have to keep each minimum at or below its partner.
int32_t p_wmh = 1;
int32_t p_wmw = 1;
int32_t p_wiw = 20;
int32_t p_wm = 0;
int16_t p_ws = 1;
int16_t p_write = 1;
int16_t p_wa = 0;
int16_t p_wb = 1;
// The last of the p_ variables. The rows for 'term', 'ttytype' and the t_ names have none; they
// point straight into term_codes, and 'term' and 'ttytype' share element 0, so a value set through
// one is seen through the other.
int32_t p_wd = 0;

namespace {

// The rows as written; copied once into the writable table below, whose
// flags, defaults and script ids change at run time.
struct opt_rows_block {
    // The extra element is the end marker, a row with a null name at which a walk over the table
    // can stop. The array is wrapped in a struct because C++ can copy a struct in an initialiser
    // but not a bare array, and the writable table below depends on that copy. Rows left out of
    // the initialiser are filled with zeros, so they have null names as well and would end such a
    // walk early.
    opt_entry_rec rows[OPT_ROWS + 1];
};

// The columns are name, short name or nullptr, flags, variable, code, the default with and without
// 'compatible', and script id. Named rows are in ASCII order, so 'w1200' comes before 'warn', and
// the t_ rows follow as a block in an order of their own, with t_ut between t_CV and t_da. All of
// it can be constexpr because a row holds the address of a variable and not its value. In both
// defaults the member used, .number or .text, has to agree with the kind given by the flags.
constexpr opt_rows_block opt_rows_init = {{
    {"aleph", "al", 0x402, &p_al, 0x0, {.number = 224}, {.number = 224}, 0},
    {"allowrevins", "ari", 0xc01, &p_ari, 0x0, {.number = 0}, {.number = 0}, 0},
    {"altkeymap", "akm", 0x401, &p_akm, 0x0, {.number = 0}, {.number = 0}, 0},
    {"ambiwidth", "ambw", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"antialias", "anti", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"arabic", "arab", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"arabicshape", "arshape", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"autochdir", "acd", 0x401, &p_acd, 0x0, {.number = 0}, {.number = 0}, 0},
    {"autoindent", "ai", 0x401, &p_ai, 0x4000, {.number = 0}, {.number = 0}, 0},
    {"autoprint", "ap", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"autoread", "ar", 0x401, &p_ar, 0x5001, {.number = 0}, {.number = 0}, 0},
    {"autowrite", "aw", 0x401, &p_aw, 0x0, {.number = 0}, {.number = 0}, 0},
    {"autowriteall", "awa", 0x401, &p_awa, 0x0, {.number = 0}, {.number = 0}, 0},
    {"background", "bg", 0x7404, &p_bg, 0x0, {.text = "light"}, {.text = "light"}, 0},
    {"backspace", "bs", 0x18c04, &p_bs, 0x0, {.text = ""}, {.text = ""}, 0},
    {"backup", "bk", 0xc01, &p_bk, 0x0, {.number = 0}, {.number = 0}, 0},
    {"backupcopy", "bkc", 0x18804, &p_bkc, 0x0, {.text = "auto"}, {.text = "auto"}, 0},
    {"backupdir", "bdir", 0x58414, &p_bdir, 0x0, {.text = ".,~/tmp,~/"}, {.text = ".,~/tmp,~/"}, 0},
    {"backupext", "bex", 0x200404, &p_bex, 0x0, {.text = "~"}, {.text = "~"}, 0},
    {"backupskip", "bsk", 0x8404, &p_bsk, 0x0, {.text = ""}, {.text = ""}, 0},
    {"beautify", "bf", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"binary", "bin", 0x1401, &p_bin, 0x4007, {.number = 0}, {.number = 0}, 0},
    {"bioskey", "biosk", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"bomb", nullptr, 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"breakat", "brk", 0x26404, &p_brk, 0x0, {.text = " \t!@*-+;:,./?"}, {.text = " \t!@*-+;:,./?"}, 0},
    {"browsedir", "bsdir", 0x404, &p_bsdir, 0x0, {.text = "last"}, {.text = "last"}, 0},
    {"bufhidden", "bh", 0x100404, &p_bh, 0x4002, {.text = ""}, {.text = ""}, 0},
    {"buflisted", "bl", 0x100401, &p_bl, 0x4008, {.number = 1}, {.number = 1}, 0},
    {"buftype", "bt", 0x100404, &p_bt, 0x4003, {.text = ""}, {.text = ""}, 0},
    {"casemap", "cmp", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"cdpath", "cd", 0x18414, &p_cd, 0x0, {.text = ",,"}, {.text = ",,"}, 0},
    {"cedit", nullptr, 0x4, &p_cedit, 0x0, {.text = ""}, {.text = "\006"}, 0},
    {"charconvert", "ccv", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"cindent", "cin", 0xc01, &p_cin, 0x400a, {.number = 0}, {.number = 0}, 0},
    {"cinkeys", "cink", 0x18404, &p_cink, 0x400b, {.text = "0{,0},0),:,0#,!^F,o,O,e"}, {.text = "0{,0},0),:,0#,!^F,o,O,e"}, 0},
    {"cinoptions", "cino", 0x18404, &p_cino, 0x400c, {.text = ""}, {.text = ""}, 0},
    {"cinwords", "cinw", 0x18404, &p_cinw, 0x400d, {.text = "if,else,while,do,for,switch"}, {.text = "if,else,while,do,for,switch"}, 0},
    {"clipboard", "cb", 0x18404, &p_cb, 0x0, {.text = ""}, {.text = ""}, 0},
    {"cmdheight", "ch", 0x6402, &p_ch, 0x0, {.number = 1}, {.number = 1}, 0},
    {"cmdwinheight", "cwh", 0x402, &p_cwh, 0x0, {.number = 7}, {.number = 7}, 0},
    {"columns", "co", 0x7642, &p_co, 0x0, {.number = 80}, {.number = 80}, 0},
    {"comments", "com", 0x18404, &p_com, 0x400f, {.text = "s1:/*,mb:*,ex:*/,://,b:#,:%,:XCOMM,n:>,fb:-"}, {.text = "s1:/*,mb:*,ex:*/,://,b:#,:%,:XCOMM,n:>,fb:-"}, 0},
    {"commentstring", "cms", 0x404, &p_cms, 0x400e, {.text = "/*%s*/"}, {.text = "/*%s*/"}, 0},
    {"compatible", "cp", 0x6001, &p_cp, 0x0, {.number = 1}, {.number = 0}, 0},
    {"complete", "cpt", 0x18404, &p_cpt, 0x4010, {.text = ".,w,b,u,t,i"}, {.text = ".,w,b,u,t,i"}, 0},
    {"completefunc", "cfu", 0x40404, &p_cfu, 0x4013, {.text = ""}, {.text = ""}, 0},
    {"completeopt", "cot", 0x18404, &p_cot, 0x0, {.text = "menu,preview"}, {.text = "menu,preview"}, 0},
    {"conceallevel", "conc", 0x2402, OPT_VALUE_WIN_ONLY, 0x2001, {.number = 0}, {.number = 0}, 0},
    {"confirm", "cf", 0x401, &p_cf, 0x0, {.number = 0}, {.number = 0}, 0},
    {"conskey", "consk", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"copyindent", "ci", 0xc01, &p_ci, 0x4009, {.number = 0}, {.number = 0}, 0},
    {"cpoptions", "cpo", 0x26804, &p_cpo, 0x0, {.text = "aAbBcCdDeEfFgHiIjJkKlLmMnoOpPqrRsStuvwWxXyZ$!%*-+<>"}, {.text = "aABceFs"}, 0},
    {"cscopepathcomp", "cspc", 0x402, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"cscopeprg", "csprg", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"cscopequickfix", "csqf", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"cscopetag", "cst", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"cscopetagorder", "csto", 0x402, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"cscopeverbose", "csverb", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"cursorbind", "crb", 0x401, OPT_VALUE_WIN_ONLY, 0x2002, {.number = 0}, {.number = 0}, 0},
    {"cursorcolumn", "cuc", 0x2401, OPT_VALUE_WIN_ONLY, 0x2017, {.number = 0}, {.number = 0}, 0},
    {"cursorline", "cul", 0x2401, OPT_VALUE_WIN_ONLY, 0x2018, {.number = 0}, {.number = 0}, 0},
    {"debug", nullptr, 0x404, &p_debug, 0x0, {.text = ""}, {.text = ""}, 0},
    {"define", "def", 0x404, &p_def, 0x5014, {.text = "^\\s*#\\s*define"}, {.text = "^\\s*#\\s*define"}, 0},
    {"delcombine", "deco", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"dictionary", "dict", 0x18414, &p_dict, 0x5011, {.text = ""}, {.text = ""}, 0},
    {"diff", nullptr, 0x102401, OPT_VALUE_WIN_ONLY, 0x2003, {.number = 0}, {.number = 0}, 0},
    {"diffexpr", "dex", 0x40404, &p_dex, 0x0, {.text = ""}, {.text = ""}, 0},
    {"diffopt", "dip", 0x1a404, &p_dip, 0x0, {.text = "filler"}, {.text = "filler"}, 0},
    {"digraph", "dg", 0xc01, &p_dg, 0x0, {.number = 0}, {.number = 0}, 0},
    {"directory", "dir", 0x58414, &p_dir, 0x0, {.text = ".,~/tmp,/var/tmp,/tmp"}, {.text = ".,~/tmp,/var/tmp,/tmp"}, 0},
    {"display", "dy", 0x1e404, &p_dy, 0x0, {.text = ""}, {.text = ""}, 0},
    {"eadirection", "ead", 0x404, &p_ead, 0x0, {.text = "both"}, {.text = "both"}, 0},
    {"edcompatible", "ed", 0x401, &p_ed, 0x0, {.number = 0}, {.number = 0}, 0},
    {"encoding", "enc", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"endofline", "eol", 0x1601, &p_eol, 0x4016, {.number = 1}, {.number = 1}, 0},
    {"equalalways", "ea", 0x6401, &p_ea, 0x0, {.number = 1}, {.number = 1}, 0},
    {"equalprg", "ep", 0x40414, &p_ep, 0x5017, {.text = ""}, {.text = ""}, 0},
    {"errorbells", "eb", 0x401, &p_eb, 0x0, {.number = 0}, {.number = 0}, 0},
    {"errorfile", "ef", 0x40414, &p_ef, 0x0, {.text = "errors.err"}, {.text = "errors.err"}, 0},
    {"errorformat", "efm", 0x18404, &p_efm, 0x5004, {.text = "%*[^\"]\"%f\"%*\\D%l: %m,\"%f\"%*\\D%l: %m,%-G%f:%l: (Each undeclared identifier is reported only once,%-G%f:%l: for each function it appears in.),%f:%l:%c:%m,%f(%l):%m,%f:%l:%m,\"%f\"\\, line %l%*\\D%c%*[^ ] %m,%D%*\\a[%*\\d]: Entering directory %*[`']%f',%X%*\\a[%*\\d]: Leaving directory %*[`']%f',%D%*\\a: Entering directory %*[`']%f',%X%*\\a: Leaving directory %*[`']%f',%DMaking %*\\a in %f,%f|%l| %m"}, {.text = "%*[^\"]\"%f\"%*\\D%l: %m,\"%f\"%*\\D%l: %m,%-G%f:%l: (Each undeclared identifier is reported only once,%-G%f:%l: for each function it appears in.),%f:%l:%c:%m,%f(%l):%m,%f:%l:%m,\"%f\"\\, line %l%*\\D%c%*[^ ] %m,%D%*\\a[%*\\d]: Entering directory %*[`']%f',%X%*\\a[%*\\d]: Leaving directory %*[`']%f',%D%*\\a: Entering directory %*[`']%f',%X%*\\a: Leaving directory %*[`']%f',%DMaking %*\\a in %f,%f|%l| %m"}, 0},
    {"esckeys", "ek", 0x801, &p_ek, 0x0, {.number = 0}, {.number = 1}, 0},
    {"eventignore", "ei", 0x18404, &p_ei, 0x0, {.text = ""}, {.text = ""}, 0},
    {"expandtab", "et", 0xc01, &p_et, 0x4018, {.number = 0}, {.number = 0}, 0},
    {"exrc", "ex", 0x40401, &p_ex, 0x0, {.number = 0}, {.number = 0}, 0},
    {"fileencoding", "fenc", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"fileencodings", "fencs", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"fileformat", "ff", 0x1604, &p_ff, 0x401c, {.text = "unix"}, {.text = "unix"}, 0},
    {"fileformats", "ffs", 0x18804, &p_ffs, 0x0, {.text = "unix,dos"}, {.text = "unix,dos"}, 0},
    {"filetype", "ft", 0x300404, &p_ft, 0x401f, {.text = ""}, {.text = ""}, 0},
    {"fillchars", "fcs", 0x1e404, &p_fcs, 0x0, {.text = "vert:|,fold:-"}, {.text = "vert:|,fold:-"}, 0},
    {"fkmap", "fk", 0x401, &p_fk, 0x0, {.number = 0}, {.number = 0}, 0},
    {"flash", "fl", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"foldclose", "fcl", 0x1a404, &p_fcl, 0x0, {.text = ""}, {.text = ""}, 0},
    {"foldcolumn", "fdc", 0x2402, OPT_VALUE_WIN_ONLY, 0x2004, {.number = 0}, {.number = 0}, 0},
    {"foldenable", "fen", 0x2401, OPT_VALUE_WIN_ONLY, 0x2005, {.number = 1}, {.number = 1}, 0},
    {"foldexpr", "fde", 0x2c04, OPT_VALUE_WIN_ONLY, 0x200b, {.text = "0"}, {.text = "0"}, 0},
    {"foldignore", "fdi", 0x2c04, OPT_VALUE_WIN_ONLY, 0x2006, {.text = "#"}, {.text = "#"}, 0},
    {"foldlevel", "fdl", 0x2402, OPT_VALUE_WIN_ONLY, 0x2007, {.number = 0}, {.number = 0}, 0},
    {"foldlevelstart", "fdls", 0x402, &p_fdls, 0x0, {.number = -1}, {.number = -1}, 0},
    {"foldmarker", "fmr", 0x1ac04, OPT_VALUE_WIN_ONLY, 0x200d, {.text = "{{{,}}}"}, {.text = "{{{,}}}"}, 0},
    {"foldmethod", "fdm", 0x2c04, OPT_VALUE_WIN_ONLY, 0x2008, {.text = "manual"}, {.text = "manual"}, 0},
    {"foldminlines", "fml", 0x2402, OPT_VALUE_WIN_ONLY, 0x2009, {.number = 1}, {.number = 1}, 0},
    {"foldnestmax", "fdn", 0x2402, OPT_VALUE_WIN_ONLY, 0x200a, {.number = 20}, {.number = 20}, 0},
    {"foldopen", "fdo", 0x18404, &p_fdo, 0x0, {.text = "block,hor,mark,percent,quickfix,search,tag,undo"}, {.text = "block,hor,mark,percent,quickfix,search,tag,undo"}, 0},
    {"foldtext", "fdt", 0x2c04, OPT_VALUE_WIN_ONLY, 0x200c, {.text = "foldtext()"}, {.text = "foldtext()"}, 0},
    {"formatexpr", "fex", 0xc04, &p_fex, 0x401b, {.text = ""}, {.text = ""}, 0},
    {"formatlistpat", "flp", 0x404, &p_flp, 0x401d, {.text = "^\\s*\\d\\+[\\]:.)}\\t ]\\s*"}, {.text = "^\\s*\\d\\+[\\]:.)}\\t ]\\s*"}, 0},
    {"formatoptions", "fo", 0x20804, &p_fo, 0x401e, {.text = "vt"}, {.text = "tcq"}, 0},
    {"formatprg", "fp", 0x40414, &p_fp, 0x0, {.text = ""}, {.text = ""}, 0},
    {"fsync", "fs", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"gdefault", "gd", 0xc01, &p_gd, 0x0, {.number = 0}, {.number = 0}, 0},
    {"graphic", "gr", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"grepformat", "gfm", 0x18404, &p_gfm, 0x0, {.text = "%f:%l:%m,%f:%l%m,%f  %l%m"}, {.text = "%f:%l:%m,%f:%l%m,%f  %l%m"}, 0},
    {"grepprg", "gp", 0x40414, &p_gp, 0x5005, {.text = "grep -n "}, {.text = "grep -n "}, 0},
    {"guicursor", "gcr", 0x18404, &p_gcr, 0x0, {.text = "n-v-c:block-Cursor/lCursor,ve:ver35-Cursor,o:hor50-Cursor,i-ci:ver25-Cursor/lCursor,r-cr:hor20-Cursor/lCursor,sm:block-Cursor-blinkwait175-blinkoff150-blinkon175"}, {.text = "n-v-c:block-Cursor/lCursor,ve:ver35-Cursor,o:hor50-Cursor,i-ci:ver25-Cursor/lCursor,r-cr:hor20-Cursor/lCursor,sm:block-Cursor-blinkwait175-blinkoff150-blinkon175"}, 0},
    {"guifont", "gfn", 0x1f404, &p_gfn, 0x0, {.text = ""}, {.text = ""}, 0},
    {"guifontset", "gfs", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"guifontwide", "gfw", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"guiheadroom", "ghr", 0x402, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"guioptions", "go", 0x26404, &p_go, 0x0, {.text = "egmrLtT"}, {.text = "egmrLtT"}, 0},
    {"guipty", nullptr, 0x401, &p_guipty, 0x0, {.number = 1}, {.number = 1}, 0},
    {"guitablabel", "gtl", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"guitabtooltip", "gtt", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"hardtabs", "ht", 0x402, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"helpfile", "hf", 0x40414, &p_hf, 0x0, {.text = "$JUBRUNTIME/doc/help.txt"}, {.text = "$JUBRUNTIME/doc/help.txt"}, 0},
    {"helpheight", "hh", 0x402, &p_hh, 0x0, {.number = 20}, {.number = 20}, 0},
    {"helplang", "hlg", 0x8404, &p_hlg, 0x0, {.text = ""}, {.text = ""}, 0},
    {"hidden", "hid", 0x401, &p_hid, 0x0, {.number = 0}, {.number = 0}, 0},
    {"highlight", "hl", 0x1f404, &p_hl, 0x0, {.text = "8:SpecialKey,@:NonText,d:Directory,e:ErrorMsg,i:IncSearch,l:Search,m:MoreMsg,M:ModeMsg,n:LineNr,r:Question,s:StatusLine,S:StatusLineNC,c:VertSplit,t:Title,v:Visual,V:VisualNOS,w:WarningMsg,W:WildMenu,f:Folded,F:FoldColumn,A:DiffAdd,C:DiffChange,D:DiffDelete,T:DiffText,>:SignColumn,-:Conceal,B:SpellBad,P:SpellCap,R:SpellRare,L:SpellLocal,+:Pmenu,=:PmenuSel,x:PmenuSbar,X:PmenuThumb,*:TabLine,#:TabLineSel,_:TabLineFill,!:CursorColumn,.:CursorLine"}, {.text = "8:SpecialKey,@:NonText,d:Directory,e:ErrorMsg,i:IncSearch,l:Search,m:MoreMsg,M:ModeMsg,n:LineNr,r:Question,s:StatusLine,S:StatusLineNC,c:VertSplit,t:Title,v:Visual,V:VisualNOS,w:WarningMsg,W:WildMenu,f:Folded,F:FoldColumn,A:DiffAdd,C:DiffChange,D:DiffDelete,T:DiffText,>:SignColumn,-:Conceal,B:SpellBad,P:SpellCap,R:SpellRare,L:SpellLocal,+:Pmenu,=:PmenuSel,x:PmenuSbar,X:PmenuThumb,*:TabLine,#:TabLineSel,_:TabLineFill,!:CursorColumn,.:CursorLine"}, 0},
    {"history", "hi", 0x802, &p_hi, 0x0, {.number = 0}, {.number = 20}, 0},
    {"hkmap", "hk", 0xc01, &p_hk, 0x0, {.number = 0}, {.number = 0}, 0},
    {"hkmapp", "hkp", 0xc01, &p_hkp, 0x0, {.number = 0}, {.number = 0}, 0},
    {"hlsearch", "hls", 0x6c01, &p_hls, 0x0, {.number = 0}, {.number = 0}, 0},
    {"icon", nullptr, 0x401, &p_icon, 0x0, {.number = 0}, {.number = 0}, 0},
    {"iconstring", nullptr, 0x404, &p_iconstring, 0x0, {.text = ""}, {.text = ""}, 0},
    {"ignorecase", "ic", 0x401, &p_ic, 0x0, {.number = 0}, {.number = 0}, 0},
    {"imactivatekey", "imak", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"imcmdline", "imc", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"imdisable", "imd", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"iminsert", "imi", 0x402, &p_imi, 0x4020, {.number = 0}, {.number = 0}, 0},
    {"imsearch", "ims", 0x402, &p_ims, 0x4021, {.number = 0}, {.number = 0}, 0},
    {"include", "inc", 0x404, &p_inc, 0x5015, {.text = "^\\s*#\\s*include"}, {.text = "^\\s*#\\s*include"}, 0},
    {"includeexpr", "inex", 0x404, &p_inex, 0x4024, {.text = ""}, {.text = ""}, 0},
    {"incsearch", "is", 0xc01, &p_is, 0x0, {.number = 0}, {.number = 0}, 0},
    {"indentexpr", "inde", 0xc04, &p_inde, 0x4022, {.text = ""}, {.text = ""}, 0},
    {"indentkeys", "indk", 0x18404, &p_indk, 0x4023, {.text = "0{,0},:,0#,!^F,o,O,e"}, {.text = "0{,0},:,0#,!^F,o,O,e"}, 0},
    {"infercase", "inf", 0x401, &p_inf, 0x4025, {.number = 0}, {.number = 0}, 0},
    {"insertmode", "im", 0xc01, &p_im, 0x0, {.number = 0}, {.number = 0}, 0},
    {"isfname", "isf", 0x18404, &p_isf, 0x0, {.text = "@,48-57,/,.,-,_,+,,,#,$,%,~,="}, {.text = "@,48-57,/,.,-,_,+,,,#,$,%,~,="}, 0},
    {"isident", "isi", 0x18404, &p_isi, 0x0, {.text = "@,48-57,_,192-255"}, {.text = "@,48-57,_,192-255"}, 0},
    {"iskeyword", "isk", 0x18804, &p_isk, 0x4026, {.text = "@,48-57,_"}, {.text = "@,48-57,_,192-255"}, 0},
    {"isprint", "isp", 0x1e404, &p_isp, 0x0, {.text = "@,161-255"}, {.text = "@,161-255"}, 0},
    {"joinspaces", "js", 0xc01, &p_js, 0x0, {.number = 1}, {.number = 1}, 0},
    {"jubinfo", "qo", 0x58004, &p_qo, 0x0, {.text = ""}, {.text = "'20,<50,s10,h"}, 0},
    {"key", nullptr, 0x40604, &p_key, 0x4027, {.text = ""}, {.text = ""}, 0},
    {"keymap", "kmp", 0x205404, &p_kmp, 0x4028, {.text = ""}, {.text = ""}, 0},
    {"keymodel", "km", 0x18404, &p_km, 0x0, {.text = ""}, {.text = ""}, 0},
    {"keywordprg", "kp", 0x40414, &p_kp, 0x5029, {.text = ":help"}, {.text = ":help"}, 0},
    {"langmap", "lmap", 0x18404, &p_lmap, 0x0, {.text = ""}, {.text = ""}, 0},
    {"langmenu", "lm", 0x200404, &p_lm, 0x0, {.text = ""}, {.text = ""}, 0},
    {"laststatus", "ls", 0x6402, &p_ls, 0x0, {.number = 1}, {.number = 1}, 0},
    {"lazyredraw", "lz", 0x401, &p_lz, 0x0, {.number = 0}, {.number = 0}, 0},
    {"linebreak", "lbr", 0x2401, OPT_VALUE_WIN_ONLY, 0x200e, {.number = 0}, {.number = 0}, 0},
    {"lines", nullptr, 0x7642, &p_lines, 0x0, {.number = 24}, {.number = 24}, 0},
    {"linespace", "lsp", 0x7402, &p_lsp, 0x0, {.number = 0}, {.number = 0}, 0},
    {"lisp", nullptr, 0x401, &p_lisp, 0x402a, {.number = 0}, {.number = 0}, 0},
    {"lispwords", "lw", 0x18404, &p_lw, 0x0, {.text = "defun,define,defmacro,set!,lambda,if,case,let,flet,let*,letrec,do,do*,define-syntax,let-syntax,letrec-syntax,destructuring-bind,defpackage,defparameter,defstruct,deftype,defvar,do-all-symbols,do-external-symbols,do-symbols,dolist,dotimes,ecase,etypecase,eval-when,labels,macrolet,multiple-value-bind,multiple-value-call,multiple-value-prog1,multiple-value-setq,prog1,progv,typecase,unless,unwind-protect,when,with-input-from-string,with-open-file,with-open-stream,with-output-to-string,with-package-iterator,define-condition,handler-bind,handler-case,restart-bind,restart-case,with-simple-restart,store-value,use-value,muffle-warning,abort,continue,with-slots,with-slots*,with-accessors,with-accessors*,defclass,defmethod,print-unreadable-object"}, {.text = "defun,define,defmacro,set!,lambda,if,case,let,flet,let*,letrec,do,do*,define-syntax,let-syntax,letrec-syntax,destructuring-bind,defpackage,defparameter,defstruct,deftype,defvar,do-all-symbols,do-external-symbols,do-symbols,dolist,dotimes,ecase,etypecase,eval-when,labels,macrolet,multiple-value-bind,multiple-value-call,multiple-value-prog1,multiple-value-setq,prog1,progv,typecase,unless,unwind-protect,when,with-input-from-string,with-open-file,with-open-stream,with-output-to-string,with-package-iterator,define-condition,handler-bind,handler-case,restart-bind,restart-case,with-simple-restart,store-value,use-value,muffle-warning,abort,continue,with-slots,with-slots*,with-accessors,with-accessors*,defclass,defmethod,print-unreadable-object"}, 0},
    {"list", nullptr, 0x2401, OPT_VALUE_WIN_ONLY, 0x2000, {.number = 0}, {.number = 0}, 0},
    {"listchars", "lcs", 0x1e404, &p_lcs, 0x0, {.text = "eol:$"}, {.text = "eol:$"}, 0},
    {"loadplugins", "lpl", 0x401, &p_lpl, 0x0, {.number = 1}, {.number = 1}, 0},
    {"magic", nullptr, 0x401, &p_magic, 0x0, {.number = 1}, {.number = 1}, 0},
    {"makeef", "mef", 0x40414, &p_mef, 0x0, {.text = ""}, {.text = ""}, 0},
    {"makeprg", "mp", 0x40414, &p_mp, 0x5006, {.text = "make"}, {.text = "make"}, 0},
    {"matchpairs", "mps", 0x18404, &p_mps, 0x402e, {.text = "(:),{:},[:]"}, {.text = "(:),{:},[:]"}, 0},
    {"matchtime", "mat", 0x402, &p_mat, 0x0, {.number = 5}, {.number = 5}, 0},
    {"maxcombine", "mco", 0x402, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"maxfuncdepth", "mfd", 0x402, &p_mfd, 0x0, {.number = 100}, {.number = 100}, 0},
    {"maxmapdepth", "mmd", 0x402, &p_mmd, 0x0, {.number = 1000}, {.number = 1000}, 0},
    {"maxmem", "mm", 0x402, &p_mm, 0x0, {.number = 256}, {.number = 256}, 0},
    {"maxmempattern", "mmp", 0x402, &p_mmp, 0x0, {.number = 1000}, {.number = 1000}, 0},
    {"maxmemtot", "mmt", 0x402, &p_mmt, 0x0, {.number = 5120}, {.number = 5120}, 0},
    {"menuitems", "mis", 0x402, &p_mis, 0x0, {.number = 25}, {.number = 25}, 0},
    {"mesg", nullptr, 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"mkspellmem", "msm", 0x40414, &p_msm, 0x0, {.text = "460000,2000,500"}, {.text = "460000,2000,500"}, 0},
    {"modeline", "ml", 0x801, &p_ml, 0x402c, {.number = 0}, {.number = 1}, 0},
    {"modelines", "mls", 0x402, &p_mls, 0x0, {.number = 5}, {.number = 5}, 0},
    {"modifiable", "ma", 0x100401, &p_ma, 0x402b, {.number = 1}, {.number = 1}, 0},
    {"modified", "mod", 0x1601, &p_mod, 0x402d, {.number = 0}, {.number = 0}, 0},
    {"more", nullptr, 0x801, &p_more, 0x0, {.number = 0}, {.number = 1}, 0},
    {"mouse", nullptr, 0x20404, &p_mouse, 0x0, {.text = ""}, {.text = ""}, 0},
    {"mousefocus", "mousef", 0x401, &p_mousef, 0x0, {.number = 0}, {.number = 0}, 0},
    {"mousehide", "mh", 0x401, &p_mh, 0x0, {.number = 1}, {.number = 1}, 0},
    {"mousemodel", "mousem", 0x404, &p_mousem, 0x0, {.text = "popup"}, {.text = "popup"}, 0},
    {"mouseshape", "mouses", 0x18404, &p_mouses, 0x0, {.text = "i-r:beam,s:updown,sd:udsizing,vs:leftright,vd:lrsizing,m:no,ml:up-arrow,v:rightup-arrow"}, {.text = "i-r:beam,s:updown,sd:udsizing,vs:leftright,vd:lrsizing,m:no,ml:up-arrow,v:rightup-arrow"}, 0},
    {"mousetime", "mouset", 0x402, &p_mouset, 0x0, {.number = 500}, {.number = 500}, 0},
    {"mzquantum", "mzq", 0x402, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"novice", nullptr, 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"nrformats", "nf", 0x18404, &p_nf, 0x402f, {.text = "octal,hex"}, {.text = "octal,hex"}, 0},
    {"number", "nu", 0x2401, OPT_VALUE_WIN_ONLY, 0x200f, {.number = 0}, {.number = 0}, 0},
    {"numberwidth", "nuw", 0x2802, OPT_VALUE_WIN_ONLY, 0x2010, {.number = 8}, {.number = 4}, 0},
    {"omnifunc", "ofu", 0x40404, &p_ofu, 0x4030, {.text = ""}, {.text = ""}, 0},
    {"open", nullptr, 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"operatorfunc", "opfunc", 0x40404, &p_opfunc, 0x0, {.text = ""}, {.text = ""}, 0},
    {"optimize", "opt", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"osfiletype", "oft", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"paragraphs", "para", 0x404, &p_para, 0x0, {.text = "IPLPPPQPP LIpplpipbp"}, {.text = "IPLPPPQPP LIpplpipbp"}, 0},
    {"paste", nullptr, 0x401, &p_paste, 0x0, {.number = 0}, {.number = 0}, 0},
    {"pastetoggle", "pt", 0x404, &p_pt, 0x0, {.text = ""}, {.text = ""}, 0},
    {"patchexpr", "pex", 0x40404, &p_pex, 0x0, {.text = ""}, {.text = ""}, 0},
    {"patchmode", "pm", 0x200404, &p_pm, 0x0, {.text = ""}, {.text = ""}, 0},
    {"path", "pa", 0x18414, &p_pa, 0x5031, {.text = ".,,"}, {.text = ".,,"}, 0},
    {"preserveindent", "pi", 0xc01, &p_pi, 0x4032, {.number = 0}, {.number = 0}, 0},
    {"previewheight", "pvh", 0x402, &p_pvh, 0x0, {.number = 12}, {.number = 12}, 0},
    {"previewwindow", "pvw", 0x101401, OPT_VALUE_WIN_ONLY, 0x2011, {.number = 0}, {.number = 0}, 0},
    {"printdevice", "pdev", 0x40404, &p_pdev, 0x0, {.text = ""}, {.text = ""}, 0},
    {"printencoding", "penc", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"printexpr", "pexpr", 0x40404, &p_pexpr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"printfont", "pfn", 0x404, &p_pfn, 0x0, {.text = "Courier_New:h10"}, {.text = "Courier_New:h10"}, 0},
    {"printheader", "pheader", 0x80404, &p_pheader, 0x0, {.text = "%<%f%h%m%=Page %N"}, {.text = "%<%f%h%m%=Page %N"}, 0},
    {"printmbcharset", "pmbcs", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"printmbfont", "pmbfn", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"printoptions", "popt", 0x18404, &p_popt, 0x0, {.text = ""}, {.text = ""}, 0},
    {"prompt", nullptr, 0x401, &p_prompt, 0x0, {.number = 1}, {.number = 1}, 0},
    {"pumheight", "ph", 0x402, &p_ph, 0x0, {.number = 0}, {.number = 0}, 0},
    {"quoteescape", "qe", 0x404, &p_qe, 0x4033, {.text = "\\"}, {.text = "\\"}, 0},
    {"readonly", "ro", 0x101401, &p_ro, 0x4034, {.number = 0}, {.number = 0}, 0},
    {"redraw", nullptr, 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"remap", nullptr, 0x401, &p_remap, 0x0, {.number = 1}, {.number = 1}, 0},
    {"report", nullptr, 0x402, &p_report, 0x0, {.number = 2}, {.number = 2}, 0},
    {"restorescreen", "rs", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"revins", "ri", 0xc01, &p_ri, 0x0, {.number = 0}, {.number = 0}, 0},
    {"rightleft", "rl", 0x2401, OPT_VALUE_WIN_ONLY, 0x2012, {.number = 0}, {.number = 0}, 0},
    {"rightleftcmd", "rlc", 0x2404, OPT_VALUE_WIN_ONLY, 0x2013, {.text = "search"}, {.text = "search"}, 0},
    {"ruler", "ru", 0x1c01, &p_ru, 0x0, {.number = 0}, {.number = 0}, 0},
    {"rulerformat", "ruf", 0x1404, &p_ruf, 0x0, {.text = ""}, {.text = ""}, 0},
    {"runtimepath", "rtp", 0x58414, &p_rtp, 0x0, {.text = "$HOME/jubfiles,$JUB/jubfiles,$JUBRUNTIME,$JUB/jubfiles/after,$HOME/jubfiles/after"}, {.text = "$HOME/jubfiles,$JUB/jubfiles,$JUBRUNTIME,$JUB/jubfiles/after,$HOME/jubfiles/after"}, 0},
    {"scroll", "scr", 0x602, OPT_VALUE_WIN_ONLY, 0x2015, {.number = 12}, {.number = 12}, 0},
    {"scrollbind", "scb", 0x401, OPT_VALUE_WIN_ONLY, 0x2014, {.number = 0}, {.number = 0}, 0},
    {"scrolljump", "sj", 0xc02, &p_sj, 0x0, {.number = 1}, {.number = 1}, 0},
    {"scrolloff", "so", 0x6c02, &p_so, 0x0, {.number = 0}, {.number = 0}, 0},
    {"scrollopt", "sbo", 0x18404, &p_sbo, 0x0, {.text = "ver,jump"}, {.text = "ver,jump"}, 0},
    {"sections", "sect", 0x404, &p_sect, 0x0, {.text = "SHNHH HUnhsh"}, {.text = "SHNHH HUnhsh"}, 0},
    {"secure", nullptr, 0x40401, &p_secure, 0x0, {.number = 0}, {.number = 0}, 0},
    {"selection", "sel", 0x404, &p_sel, 0x0, {.text = "inclusive"}, {.text = "inclusive"}, 0},
    {"selectmode", "slm", 0x18404, &p_slm, 0x0, {.text = ""}, {.text = ""}, 0},
    {"sessionoptions", "ssop", 0x18404, &p_ssop, 0x0, {.text = "blank,buffers,curdir,folds,help,options,tabpages,winsize"}, {.text = "blank,buffers,curdir,folds,help,options,tabpages,winsize"}, 0},
    {"shell", "sh", 0x40414, &p_sh, 0x0, {.text = "sh"}, {.text = "sh"}, 0},
    {"shellcmdflag", "shcf", 0x40404, &p_shcf, 0x0, {.text = "-c"}, {.text = "-c"}, 0},
    {"shellpipe", "sp", 0x40404, &p_sp, 0x0, {.text = "2>&1| tee"}, {.text = "2>&1| tee"}, 0},
    {"shellquote", "shq", 0x40404, &p_shq, 0x0, {.text = ""}, {.text = ""}, 0},
    {"shellredir", "srr", 0x40404, &p_srr, 0x0, {.text = ">%s 2>&1"}, {.text = ">%s 2>&1"}, 0},
    {"shellslash", "ssl", 0x401, &p_ssl, 0x0, {.number = 0}, {.number = 0}, 0},
    {"shelltemp", "stmp", 0x1, &p_stmp, 0x0, {.number = 0}, {.number = 1}, 0},
    {"shelltype", "st", 0x402, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"shellxquote", "sxq", 0x40404, &p_sxq, 0x0, {.text = ""}, {.text = ""}, 0},
    {"shiftround", "sr", 0xc01, &p_sr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"shiftwidth", "sw", 0x402, &p_sw, 0x403d, {.number = 8}, {.number = 8}, 0},
    {"shortmess", "shm", 0x20804, &p_shm, 0x0, {.text = ""}, {.text = "filnxtToO"}, 0},
    {"shortname", "sn", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"showbreak", "sbr", 0x6404, &p_sbr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"showcmd", "sc", 0x801, &p_sc, 0x0, {.number = 0}, {.number = 1}, 0},
    {"showfulltag", "sft", 0x401, &p_sft, 0x0, {.number = 0}, {.number = 0}, 0},
    {"showmatch", "sm", 0x401, &p_sm, 0x0, {.number = 0}, {.number = 0}, 0},
    {"showmode", "smd", 0x801, &p_smd, 0x0, {.number = 0}, {.number = 1}, 0},
    {"showtabline", "stal", 0x6402, &p_stal, 0x0, {.number = 1}, {.number = 1}, 0},
    {"sidescroll", "ss", 0x402, &p_ss, 0x0, {.number = 0}, {.number = 0}, 0},
    {"sidescrolloff", "siso", 0x4c02, &p_siso, 0x0, {.number = 0}, {.number = 0}, 0},
    {"slowopen", "slow", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"smartcase", "scs", 0xc01, &p_scs, 0x0, {.number = 0}, {.number = 0}, 0},
    {"smartindent", "si", 0xc01, &p_si, 0x4035, {.number = 0}, {.number = 0}, 0},
    {"smarttab", "sta", 0xc01, &p_sta, 0x0, {.number = 0}, {.number = 0}, 0},
    {"softtabstop", "sts", 0xc02, &p_sts, 0x403b, {.number = 0}, {.number = 0}, 0},
    {"sourceany", nullptr, 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"spell", nullptr, 0x2401, OPT_VALUE_WIN_ONLY, 0x2016, {.number = 0}, {.number = 0}, 0},
    {"spellcapcheck", "spc", 0x4404, &p_spc, 0x4038, {.text = "[.?!]\\_[\\])'\"\t ]\\+"}, {.text = "[.?!]\\_[\\])'\"\t ]\\+"}, 0},
    {"spellfile", "spf", 0x48414, &p_spf, 0x4039, {.text = ""}, {.text = ""}, 0},
    {"spelllang", "spl", 0xc414, &p_spl, 0x403a, {.text = "en"}, {.text = "en"}, 0},
    {"spellsuggest", "sps", 0x48414, &p_sps, 0x0, {.text = "best"}, {.text = "best"}, 0},
    {"splitbelow", "sb", 0x401, &p_sb, 0x0, {.number = 0}, {.number = 0}, 0},
    {"splitright", "spr", 0x401, &p_spr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"startofline", "sol", 0xc01, &p_sol, 0x0, {.number = 1}, {.number = 1}, 0},
    {"statusline", "stl", 0x1404, &p_stl, 0x3019, {.text = ""}, {.text = ""}, 0},
    {"suffixes", "su", 0x18404, &p_su, 0x0, {.text = ".bak,~,.o,.h,.info,.swp,.obj"}, {.text = ".bak,~,.o,.h,.info,.swp,.obj"}, 0},
    {"suffixesadd", "sua", 0x18404, &p_sua, 0x403c, {.text = ""}, {.text = ""}, 0},
    {"swapfile", "swf", 0x1401, &p_swf, 0x403e, {.number = 1}, {.number = 1}, 0},
    {"swapsync", "sws", 0x404, &p_sws, 0x0, {.text = "fsync"}, {.text = "fsync"}, 0},
    {"switchbuf", "swb", 0x18404, &p_swb, 0x0, {.text = ""}, {.text = ""}, 0},
    {"synmaxcol", "smc", 0x4402, &p_smc, 0x4036, {.number = 3000}, {.number = 3000}, 0},
    {"syntax", "syn", 0x300404, &p_syn, 0x4037, {.text = ""}, {.text = ""}, 0},
    {"tabline", "tal", 0x6404, &p_tal, 0x0, {.text = ""}, {.text = ""}, 0},
    {"tabpagemax", "tpm", 0x402, &p_tpm, 0x0, {.number = 10}, {.number = 10}, 0},
    {"tabstop", "ts", 0x4402, &p_ts, 0x4040, {.number = 8}, {.number = 8}, 0},
    {"tagbsearch", "tbs", 0x401, &p_tbs, 0x0, {.number = 1}, {.number = 1}, 0},
    {"taglength", "tl", 0x402, &p_tl, 0x0, {.number = 0}, {.number = 0}, 0},
    {"tagrelative", "tr", 0x801, &p_tr, 0x0, {.number = 0}, {.number = 1}, 0},
    {"tags", "tag", 0x18414, &p_tag, 0x503f, {.text = "./tags,tags"}, {.text = "./tags,tags"}, 0},
    {"tagstack", "tgst", 0x401, &p_tgst, 0x0, {.number = 1}, {.number = 1}, 0},
    {"term", nullptr, 0x6654, &term_codes[0], 0x0, {.text = ""}, {.text = ""}, 0},
    {"termbidi", "tbidi", 0x401, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"termencoding", "tenc", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"terse", nullptr, 0x401, &p_terse, 0x0, {.number = 0}, {.number = 0}, 0},
    {"textauto", "ta", 0x801, &p_ta, 0x0, {.number = 1}, {.number = 1}, 0},
    {"textmode", "tx", 0x601, &p_tx, 0x4042, {.number = 0}, {.number = 0}, 0},
    {"textwidth", "tw", 0xc02, &p_tw, 0x4041, {.number = 0}, {.number = 0}, 0},
    {"thesaurus", "tsr", 0x18414, &p_tsr, 0x5012, {.text = ""}, {.text = ""}, 0},
    {"tildeop", "top", 0xc01, &p_top, 0x0, {.number = 0}, {.number = 0}, 0},
    {"timeout", "to", 0x401, &p_to, 0x0, {.number = 1}, {.number = 1}, 0},
    {"timeoutlen", "tm", 0x402, &p_tm, 0x0, {.number = 1000}, {.number = 1000}, 0},
    {"title", nullptr, 0x401, &p_title, 0x0, {.number = 0}, {.number = 0}, 0},
    {"titlelen", nullptr, 0x402, &p_titlelen, 0x0, {.number = 85}, {.number = 85}, 0},
    {"titleold", nullptr, 0xc0604, &p_titleold, 0x0, {.text = "Thanks for flying Jub"}, {.text = "Thanks for flying Jub"}, 0},
    {"titlestring", nullptr, 0x404, &p_titlestring, 0x0, {.text = ""}, {.text = ""}, 0},
    {"toolbar", "tb", 0x18404, &p_tb, 0x0, {.text = "icons,tooltips"}, {.text = "icons,tooltips"}, 0},
    {"ttimeout", nullptr, 0xc01, &p_ttimeout, 0x0, {.number = 0}, {.number = 0}, 0},
    {"ttimeoutlen", "ttm", 0x402, &p_ttm, 0x0, {.number = -1}, {.number = -1}, 0},
    {"ttybuiltin", "tbi", 0x401, &p_tbi, 0x0, {.number = 1}, {.number = 1}, 0},
    {"ttyfast", "tf", 0x601, &p_tf, 0x0, {.number = 0}, {.number = 0}, 0},
    {"ttymouse", "ttym", 0x404, nullptr, 0x0, {.text = ""}, {.text = ""}, 0},
    {"ttyscroll", "tsl", 0x402, &p_tsl, 0x0, {.number = 999}, {.number = 999}, 0},
    {"ttytype", "tty", 0x6654, &term_codes[0], 0x0, {.text = ""}, {.text = ""}, 0},
    {"undolevels", "ul", 0x402, &p_ul, 0x0, {.number = 100}, {.number = 100}, 0},
    {"updatecount", "uc", 0x402, &p_uc, 0x0, {.number = 200}, {.number = 200}, 0},
    {"updatetime", "ut", 0x402, &p_ut, 0x0, {.number = 4000}, {.number = 4000}, 0},
    {"verbose", "vbs", 0x402, &p_vbs, 0x0, {.number = 0}, {.number = 0}, 0},
    {"verbosefile", "vfile", 0x40414, &p_vfile, 0x0, {.text = ""}, {.text = ""}, 0},
    {"viewdir", "vdir", 0x40414, &p_vdir, 0x0, {.text = "$JUB/jubfiles/view"}, {.text = "$JUB/jubfiles/view"}, 0},
    {"viewoptions", "vop", 0x18404, &p_vop, 0x0, {.text = "folds,options,cursor"}, {.text = "folds,options,cursor"}, 0},
    {"virtualedit", "ve", 0x18c04, &p_ve, 0x0, {.text = ""}, {.text = ""}, 0},
    {"visualbell", "vb", 0x401, &p_vb, 0x0, {.number = 0}, {.number = 0}, 0},
    {"w1200", nullptr, 0x402, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"w300", nullptr, 0x402, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"w9600", nullptr, 0x402, nullptr, 0x0, {.number = 0}, {.number = 0}, 0},
    {"warn", nullptr, 0x401, &p_warn, 0x0, {.number = 1}, {.number = 1}, 0},
    {"weirdinvert", "wiv", 0x7401, &p_wiv, 0x0, {.number = 0}, {.number = 0}, 0},
    {"whichwrap", "ww", 0x28804, &p_ww, 0x0, {.text = ""}, {.text = "b,s"}, 0},
    {"wildchar", "wc", 0x802, &p_wc, 0x0, {.number = 5}, {.number = 9}, 0},
    {"wildcharm", "wcm", 0x402, &p_wcm, 0x0, {.number = 0}, {.number = 0}, 0},
    {"wildignore", "wig", 0x18404, &p_wig, 0x0, {.text = ""}, {.text = ""}, 0},
    {"wildmenu", "wmnu", 0x401, &p_wmnu, 0x0, {.number = 0}, {.number = 0}, 0},
    {"wildmode", "wim", 0x18404, &p_wim, 0x0, {.text = "full"}, {.text = "full"}, 0},
    {"wildoptions", "wop", 0x404, &p_wop, 0x0, {.text = ""}, {.text = ""}, 0},
    {"winaltkeys", "wak", 0x404, &p_wak, 0x0, {.text = "menu"}, {.text = "menu"}, 0},
    {"window", "wi", 0x402, &p_wi, 0x0, {.number = 0}, {.number = 0}, 0},
    {"winfixheight", "wfh", 0x1401, OPT_VALUE_WIN_ONLY, 0x201a, {.number = 0}, {.number = 0}, 0},
    {"winfixwidth", "wfw", 0x1401, OPT_VALUE_WIN_ONLY, 0x201b, {.number = 0}, {.number = 0}, 0},
    {"winheight", "wh", 0x402, &p_wh, 0x0, {.number = 1}, {.number = 1}, 0},
    {"winminheight", "wmh", 0x402, &p_wmh, 0x0, {.number = 1}, {.number = 1}, 0},
    {"winminwidth", "wmw", 0x402, &p_wmw, 0x0, {.number = 1}, {.number = 1}, 0},
    {"winwidth", "wiw", 0x402, &p_wiw, 0x0, {.number = 20}, {.number = 20}, 0},
    {"wrap", nullptr, 0x2401, OPT_VALUE_WIN_ONLY, 0x201c, {.number = 1}, {.number = 1}, 0},
    {"wrapmargin", "wm", 0x402, &p_wm, 0x4043, {.number = 0}, {.number = 0}, 0},
    {"wrapscan", "ws", 0x401, &p_ws, 0x0, {.number = 1}, {.number = 1}, 0},
    {"write", nullptr, 0x401, &p_write, 0x0, {.number = 1}, {.number = 1}, 0},
    {"writeany", "wa", 0x401, &p_wa, 0x0, {.number = 0}, {.number = 0}, 0},
    {"writebackup", "wb", 0xc01, &p_wb, 0x0, {.number = 1}, {.number = 1}, 0},
    {"writedelay", "wd", 0x402, &p_wd, 0x0, {.number = 0}, {.number = 0}, 0},
    {"t_AB", nullptr, 0x46404, &term_codes[43], 0, {.text = ""}, {.text = ""}, 0},
    {"t_AF", nullptr, 0x46404, &term_codes[42], 0, {.text = ""}, {.text = ""}, 0},
    {"t_AL", nullptr, 0x46404, &term_codes[3], 0, {.text = ""}, {.text = ""}, 0},
    {"t_al", nullptr, 0x46404, &term_codes[2], 0, {.text = ""}, {.text = ""}, 0},
    {"t_bc", nullptr, 0x46404, &term_codes[35], 0, {.text = ""}, {.text = ""}, 0},
    {"t_cd", nullptr, 0x46404, &term_codes[8], 0, {.text = ""}, {.text = ""}, 0},
    {"t_ce", nullptr, 0x46404, &term_codes[1], 0, {.text = ""}, {.text = ""}, 0},
    {"t_cl", nullptr, 0x46404, &term_codes[7], 0, {.text = ""}, {.text = ""}, 0},
    {"t_cm", nullptr, 0x46404, &term_codes[27], 0, {.text = ""}, {.text = ""}, 0},
    {"t_Co", nullptr, 0x46404, &term_codes[37], 0, {.text = ""}, {.text = ""}, 0},
    {"t_CS", nullptr, 0x46404, &term_codes[36], 0, {.text = ""}, {.text = ""}, 0},
    {"t_cs", nullptr, 0x46404, &term_codes[6], 0, {.text = ""}, {.text = ""}, 0},
    {"t_CV", nullptr, 0x46404, &term_codes[55], 0, {.text = ""}, {.text = ""}, 0},
    {"t_ut", nullptr, 0x46404, &term_codes[9], 0, {.text = ""}, {.text = ""}, 0},
    {"t_da", nullptr, 0x46404, &term_codes[10], 0, {.text = ""}, {.text = ""}, 0},
    {"t_db", nullptr, 0x46404, &term_codes[11], 0, {.text = ""}, {.text = ""}, 0},
    {"t_DL", nullptr, 0x46404, &term_codes[5], 0, {.text = ""}, {.text = ""}, 0},
    {"t_dl", nullptr, 0x46404, &term_codes[4], 0, {.text = ""}, {.text = ""}, 0},
    {"t_fs", nullptr, 0x46404, &term_codes[49], 0, {.text = ""}, {.text = ""}, 0},
    {"t_IE", nullptr, 0x46404, &term_codes[47], 0, {.text = ""}, {.text = ""}, 0},
    {"t_IS", nullptr, 0x46404, &term_codes[46], 0, {.text = ""}, {.text = ""}, 0},
    {"t_ke", nullptr, 0x46404, &term_codes[32], 0, {.text = ""}, {.text = ""}, 0},
    {"t_ks", nullptr, 0x46404, &term_codes[31], 0, {.text = ""}, {.text = ""}, 0},
    {"t_le", nullptr, 0x46404, &term_codes[44], 0, {.text = ""}, {.text = ""}, 0},
    {"t_mb", nullptr, 0x46404, &term_codes[41], 0, {.text = ""}, {.text = ""}, 0},
    {"t_md", nullptr, 0x46404, &term_codes[17], 0, {.text = ""}, {.text = ""}, 0},
    {"t_me", nullptr, 0x46404, &term_codes[15], 0, {.text = ""}, {.text = ""}, 0},
    {"t_mr", nullptr, 0x46404, &term_codes[16], 0, {.text = ""}, {.text = ""}, 0},
    {"t_ms", nullptr, 0x46404, &term_codes[26], 0, {.text = ""}, {.text = ""}, 0},
    {"t_nd", nullptr, 0x46404, &term_codes[45], 0, {.text = ""}, {.text = ""}, 0},
    {"t_op", nullptr, 0x46404, &term_codes[56], 0, {.text = ""}, {.text = ""}, 0},
    {"t_RI", nullptr, 0x46404, &term_codes[29], 0, {.text = ""}, {.text = ""}, 0},
    {"t_RV", nullptr, 0x46404, &term_codes[52], 0, {.text = ""}, {.text = ""}, 0},
    {"t_Sb", nullptr, 0x46404, &term_codes[39], 0, {.text = ""}, {.text = ""}, 0},
    {"t_Sf", nullptr, 0x46404, &term_codes[38], 0, {.text = ""}, {.text = ""}, 0},
    {"t_se", nullptr, 0x46404, &term_codes[18], 0, {.text = ""}, {.text = ""}, 0},
    {"t_so", nullptr, 0x46404, &term_codes[19], 0, {.text = ""}, {.text = ""}, 0},
    {"t_sr", nullptr, 0x46404, &term_codes[28], 0, {.text = ""}, {.text = ""}, 0},
    {"t_ts", nullptr, 0x46404, &term_codes[48], 0, {.text = ""}, {.text = ""}, 0},
    {"t_te", nullptr, 0x46404, &term_codes[34], 0, {.text = ""}, {.text = ""}, 0},
    {"t_ti", nullptr, 0x46404, &term_codes[33], 0, {.text = ""}, {.text = ""}, 0},
    {"t_ue", nullptr, 0x46404, &term_codes[22], 0, {.text = ""}, {.text = ""}, 0},
    {"t_us", nullptr, 0x46404, &term_codes[23], 0, {.text = ""}, {.text = ""}, 0},
    {"t_vb", nullptr, 0x46404, &term_codes[30], 0, {.text = ""}, {.text = ""}, 0},
    {"t_ve", nullptr, 0x46404, &term_codes[13], 0, {.text = ""}, {.text = ""}, 0},
    {"t_vi", nullptr, 0x46404, &term_codes[12], 0, {.text = ""}, {.text = ""}, 0},
    {"t_vs", nullptr, 0x46404, &term_codes[14], 0, {.text = ""}, {.text = ""}, 0},
    {"t_WP", nullptr, 0x46404, &term_codes[50], 0, {.text = ""}, {.text = ""}, 0},
    {"t_WS", nullptr, 0x46404, &term_codes[51], 0, {.text = ""}, {.text = ""}, 0},
    {"t_SI", nullptr, 0x46404, &term_codes[53], 0, {.text = ""}, {.text = ""}, 0},
    {"t_EI", nullptr, 0x46404, &term_codes[54], 0, {.text = ""}, {.text = ""}, 0},
    {"t_xs", nullptr, 0x46404, &term_codes[40], 0, {.text = ""}, {.text = ""}, 0},
    {"t_ZH", nullptr, 0x46404, &term_codes[20], 0, {.text = ""}, {.text = ""}, 0},
    {"t_ZR", nullptr, 0x46404, &term_codes[21], 0, {.text = ""}, {.text = ""}, 0},
    {nullptr, nullptr, 0, nullptr, 0, {.number = 0}, {.number = 0}, 0},
}};

// Because of constinit the copy is ready before any start-up code runs, so initialisers in other
// source files can already use the table. It is a shallow copy: changing flags or a default here
// leaves opt_rows_init alone, but both blocks point to the same p_ variables, and a value written
// through either is the same value. The namespace hides the block, so other code reaches it
// through opt_table.
constinit opt_rows_block opt_rows = opt_rows_init;

}  // namespace

// Points to the first row of the writable copy. Its rows have the same index as those from
// opt_table_initial, so row i of one can be compared with row i of the other to see what has
// changed. That holds only as long as no row is moved at run time.
opt_entry_rec *opt_table = opt_rows.rows;

// The rows as written, before start-up changed flags and defaults.
const opt_entry_rec *opt_table_initial(void)
{
    // The block is a constant with static lifetime, so the caller need not release anything and
    // may keep the pointer. The const must not be cast away, since writing to a constexpr object
    // is undefined behaviour and the block may lie in read-only memory.
    return opt_rows_init.rows;
}
// Static storage makes all 27 elements zero. Zero is also the number of a real row, 'aleph', so
// taken as a row number an element that has not been filled cannot be told from one that points to
// the first row.
int16_t opt_quick_index[27];
// Zero at first, too. In the table as laid out here the first t_ row is t_AB at OPT_OPTION_ROWS,
// directly after 'writedelay'.
int16_t opt_first_term_index;

// Confirms that the element after the last counted row is the end marker. The checks read
// opt_rows_init because opt_rows can change at run time and may not be read in a constant
// expression. Since omitted rows also have null names, OPT_ROWS has to be lowered by hand when a
// t_ row is removed.
static_assert(opt_rows_init.rows[OPT_ROWS].name == nullptr);
// Together with the next check this pins the border between named options and t_ rows. If a named
// option is added and OPT_OPTION_ROWS is not raised, 'writedelay' moves to this index and its w
// stops the build. A null name here would stop it as well, because reading through a null pointer
// is not a constant expression.
static_assert(opt_rows_init.rows[OPT_OPTION_ROWS].name[0] == 't');
// Catches the opposite slip. If a named option is removed and OPT_OPTION_ROWS keeps its value, the
// rows move up, t_AB lands on this index and the t is refused. It also relies on the last named
// option starting with w, so a new option that sorts after that letter would need this check
// changed.
static_assert(opt_rows_init.rows[OPT_OPTION_ROWS - 1].name[0] == 'w');
