// Checks every row of the option table against the option lists as the
// editor documents them: names, short names, types, scopes, defaults and
// flags. The lists below are the documentation's text, parsed here; the
// Linux defaults that replace DOS ones are listed apart.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/option.h"
#include "display/termout.h"

namespace {

// The wording is part of the parser's input: build_expected cuts this text at "short name): ", ";
// and the hidden", "On by default: " and "second on): ", and a list of defaults ends at the next
// full stop. Rewording one of these markers, or putting a full stop inside a list, loses names.
// The first default is the one for 'compatible' set, the second the one for 'compatible' off.
static const char kBooleans[] = R"TXT(Boolean options (128 rows, full name and short name): 'allowrevins' (ari), 'altkeymap' (akm), 'autochdir' (acd), 'autoindent' (ai), 'autoread' (ar), 'autowrite' (aw), 'autowriteall' (awa), 'backup' (bk), 'binary' (bin), 'buflisted' (bl), 'cindent' (cin), 'compatible' (cp), 'confirm' (cf), 'copyindent' (ci), 'cursorbind' (crb), 'cursorcolumn' (cuc), 'cursorline' (cul), 'diff', 'digraph' (dg), 'edcompatible' (ed), 'endofline' (eol), 'equalalways' (ea), 'errorbells' (eb), 'esckeys' (ek), 'expandtab' (et), 'exrc' (ex), 'fkmap' (fk), 'foldenable' (fen), 'gdefault' (gd), 'guipty', 'hidden' (hid), 'hkmap' (hk), 'hkmapp' (hkp), 'hlsearch' (hls), 'icon', 'ignorecase' (ic), 'incsearch' (is), 'infercase' (inf), 'insertmode' (im), 'joinspaces' (js), 'lazyredraw' (lz), 'linebreak' (lbr), 'lisp', 'list', 'loadplugins' (lpl), 'magic', 'modeline' (ml), 'modifiable' (ma), 'modified' (mod), 'more', 'mousefocus' (mousef), 'mousehide' (mh), 'number' (nu), 'paste', 'preserveindent' (pi), 'previewwindow' (pvw), 'prompt', 'readonly' (ro), 'remap', 'revins' (ri), 'rightleft' (rl), 'ruler' (ru), 'scrollbind' (scb), 'secure', 'shellslash' (ssl), 'shelltemp' (stmp), 'shiftround' (sr), 'showcmd' (sc), 'showfulltag' (sft), 'showmatch' (sm), 'showmode' (smd), 'smartcase' (scs), 'smartindent' (si), 'smarttab' (sta), 'spell', 'splitbelow' (sb), 'splitright' (spr), 'startofline' (sol), 'swapfile' (swf), 'tagbsearch' (tbs), 'tagrelative' (tr), 'tagstack' (tgst), 'terse', 'textauto' (ta), 'textmode' (tx), 'tildeop' (top), 'timeout' (to), 'title', 'ttimeout', 'ttybuiltin' (tbi), 'ttyfast' (tf), 'visualbell' (vb), 'warn', 'weirdinvert' (wiv), 'wildmenu' (wmnu), 'winfixheight' (wfh), 'winfixwidth' (wfw), 'wrap', 'wrapscan' (ws), 'write', 'writeany' (wa), 'writebackup' (wb); and the hidden booleans listed below. On by default: 'buflisted', 'endofline', 'equalalways', 'foldenable', 'guipty', 'joinspaces', 'loadplugins', 'magic', 'modifiable', 'mousehide', 'prompt', 'remap', 'startofline', 'swapfile', 'tagbsearch', 'tagstack', 'textauto', 'textmode', 'timeout', 'ttybuiltin', 'warn', 'wrap', 'wrapscan', 'write', 'writebackup'. On unless 'compatible' is set (first default off, second on): 'esckeys', 'modeline', 'more', 'shelltemp', 'showcmd', 'showmode', 'tagrelative'. 'compatible' has the first default on and the second off. All other booleans are off.)TXT";

// Each item must keep the shape name, optional short name, number, optional "(compatible N)". The
// plain number is the default without 'compatible' and the bracketed one the default with it, so
// 'wildchar' has 9 as second default and 5 as first.
static const char kNumbers[] = R"TXT(Number options with their defaults: 'aleph' (al) 224, 'cmdheight' (ch) 1, 'cmdwinheight' (cwh) 7, 'columns' (co) 80, 'conceallevel' (conc) 0, 'foldcolumn' (fdc) 0, 'foldlevel' (fdl) 0, 'foldlevelstart' (fdls) -1, 'foldminlines' (fml) 1, 'foldnestmax' (fdn) 20, 'helpheight' (hh) 20, 'history' (hi) 20 (compatible 0), 'iminsert' (imi) 0, 'imsearch' (ims) 0, 'laststatus' (ls) 1, 'lines' 24, 'linespace' (lsp) 0, 'matchtime' (mat) 5, 'maxfuncdepth' (mfd) 100, 'maxmapdepth' (mmd) 1000, 'maxmem' (mm) 256, 'maxmempattern' (mmp) 1000, 'maxmemtot' (mmt) 5120, 'menuitems' (mis) 25, 'modelines' (mls) 5, 'mousetime' (mouset) 500, 'numberwidth' (nuw) 4 (compatible 8), 'previewheight' (pvh) 12, 'pumheight' (ph) 0, 'report' 2, 'scroll' (scr) 12, 'scrolljump' (sj) 1, 'scrolloff' (so) 0, 'shiftwidth' (sw) 8, 'showtabline' (stal) 1, 'sidescroll' (ss) 0, 'sidescrolloff' (siso) 0, 'softtabstop' (sts) 0, 'synmaxcol' (smc) 3000, 'tabpagemax' (tpm) 10, 'tabstop' (ts) 8, 'taglength' (tl) 0, 'textwidth' (tw) 0, 'timeoutlen' (tm) 1000, 'titlelen' 85, 'ttimeoutlen' (ttm) -1, 'ttyscroll' (tsl) 999, 'undolevels' (ul) 100, 'updatecount' (uc) 200, 'updatetime' (ut) 4000, 'verbose' (vbs) 0, 'wildchar' (wc) 9 (compatible 5), 'wildcharm' (wcm) 0, 'window' (wi) 0, 'winheight' (wh) 1, 'winminheight' (wmh) 1, 'winminwidth' (wmw) 1, 'winwidth' (wiw) 20, 'wrapmargin' (wm) 0, 'writedelay' (wd) 0. Start-up replaces some of these.)TXT";

// One option a line, each starting with "- ". This is a raw string, so a backslash stands for
// itself and is not doubled. A default is either the bare word empty or text in double quotes; the
// few items written any other way have their own branch in build_expected, and a new item in free
// wording would need one too.
static const char kStrings[] = R"TXT(- 'background' (bg) "light"
- 'backspace' (bs) empty
- 'backupcopy' (bkc) "auto"
- 'backupdir' (bdir) ".,c:\tmp,c:\temp"
- 'backupext' (bex) "~"
- 'backupskip' (bsk) empty
- 'breakat' (brk) a blank, a Tab and "!@*-+;:,./?"
- 'browsedir' (bsdir) "last"
- 'bufhidden' (bh) empty
- 'buftype' (bt) empty
- 'cdpath' (cd) ",,"
- 'cedit' the single character Ctrl-F (code 6) (compatible: empty)
- 'cinkeys' (cink) "0{,0},0),:,0#,!^F,o,O,e"
- 'cinoptions' (cino) empty
- 'cinwords' (cinw) "if,else,while,do,for,switch"
- 'clipboard' (cb) empty
- 'comments' (com) "s1:/*,mb:*,ex:*/,://,b:#,:%,:XCOMM,n:>,fb:-"
- 'commentstring' (cms) "/*%s*/"
- 'complete' (cpt) ".,w,b,u,t,i"
- 'completefunc' (cfu) empty
- 'completeopt' (cot) "menu,preview"
- 'cpoptions' (cpo) "aABceFs" (compatible: "aAbBcCdDeEfFgHiIjJkKlLmMnoOpPqrRsStuvwWxXyZ$!%*-+<>")
- 'debug' empty
- 'define' (def) "^\s*#\s*define"
- 'dictionary' (dict) empty
- 'diffexpr' (dex) empty
- 'diffopt' (dip) "filler"
- 'directory' (dir) ".,c:\tmp,c:\temp"
- 'display' (dy) empty
- 'eadirection' (ead) "both"
- 'equalprg' (ep) empty
- 'errorfile' (ef) "errors.err"
- 'errorformat' (efm), a value that itself holds double-quote characters, between the outer pair: "%*[^"]"%f"%*\D%l: %m,"%f"%*\D%l: %m,%-G%f:%l: (Each undeclared identifier is reported only once,%-G%f:%l: for each function it appears in.),%f:%l:%c:%m,%f(%l):%m,%f:%l:%m,"%f"\, line %l%*\D%c%*[^ ] %m,%D%*\a[%*\d]: Entering directory `%f',%X%*\a[%*\d]: Leaving directory `%f',%D%*\a: Entering directory `%f',%X%*\a: Leaving directory `%f',%DMaking %*\a in %f,%f|%l| %m"
- 'eventignore' (ei) empty
- 'fileformat' (ff) "dos"
- 'fileformats' (ffs) "dos,unix"
- 'filetype' (ft) empty
- 'fillchars' (fcs) "vert:|,fold:-"
- 'foldclose' (fcl) empty
- 'foldexpr' (fde) "0"
- 'foldignore' (fdi) "#"
- 'foldmarker' (fmr) "{{{,}}}"
- 'foldmethod' (fdm) "manual"
- 'foldopen' (fdo) "block,hor,mark,percent,quickfix,search,tag,undo"
- 'foldtext' (fdt) "foldtext()"
- 'formatexpr' (fex) empty
- 'formatoptions' (fo) "tcq" (compatible: "vt")
- 'formatlistpat' (flp) "^\s*\d\+[\]:.)}\t ]\s*"
- 'formatprg' (fp) empty
- 'grepformat' (gfm) "%f:%l:%m,%f:%l%m,%f  %l%m"
- 'grepprg' (gp) "grep -n "
- 'guicursor' (gcr) "n-v-c:block-Cursor/lCursor,ve:ver35-Cursor,o:hor50-Cursor,i-ci:ver25-Cursor/lCursor,r-cr:hor20-Cursor/lCursor,sm:block-Cursor-blinkwait175-blinkoff150-blinkon175"
- 'guifont' (gfn) empty
- 'guioptions' (go) "egmrLtT"
- 'helpfile' (hf) "$JUBRUNTIME\doc\help.txt"
- 'helplang' (hlg) empty
- 'highlight' (hl) "8:SpecialKey,@:NonText,d:Directory,e:ErrorMsg,i:IncSearch,l:Search,m:MoreMsg,M:ModeMsg,n:LineNr,r:Question,s:StatusLine,S:StatusLineNC,c:VertSplit,t:Title,v:Visual,V:VisualNOS,w:WarningMsg,W:WildMenu,f:Folded,F:FoldColumn,A:DiffAdd,C:DiffChange,D:DiffDelete,T:DiffText,>:SignColumn,-:Conceal,B:SpellBad,P:SpellCap,R:SpellRare,L:SpellLocal,+:Pmenu,=:PmenuSel,x:PmenuSbar,X:PmenuThumb,*:TabLine,#:TabLineSel,_:TabLineFill,!:CursorColumn,.:CursorLine"
- 'iconstring' empty
- 'include' (inc) "^\s*#\s*include"
- 'includeexpr' (inex) empty
- 'indentexpr' (inde) empty
- 'indentkeys' (indk) "0{,0},:,0#,!^F,o,O,e"
- 'isfname' (isf) "@,48-57,/,\,.,-,_,+,,,#,$,%,{,},[,],:,@-@,!,~,="
- 'isident' (isi) "@,48-57,_,128-167,224-235"
- 'iskeyword' (isk) "@,48-57,_,128-167,224-235" (compatible: "@,48-57,_")
- 'isprint' (isp) "@,~-255"
- 'key' empty
- 'keymap' (kmp) empty
- 'keymodel' (km) empty
- 'keywordprg' (kp) ":help"
- 'langmap' (lmap) empty
- 'langmenu' (lm) empty
- 'lispwords' (lw) "defun,define,defmacro,set!,lambda,if,case,let,flet,let*,letrec,do,do*,define-syntax,let-syntax,letrec-syntax,destructuring-bind,defpackage,defparameter,defstruct,deftype,defvar,do-all-symbols,do-external-symbols,do-symbols,dolist,dotimes,ecase,etypecase,eval-when,labels,macrolet,multiple-value-bind,multiple-value-call,multiple-value-prog1,multiple-value-setq,prog1,progv,typecase,unless,unwind-protect,when,with-input-from-string,with-open-file,with-open-stream,with-output-to-string,with-package-iterator,define-condition,handler-bind,handler-case,restart-bind,restart-case,with-simple-restart,store-value,use-value,muffle-warning,abort,continue,with-slots,with-slots*,with-accessors,with-accessors*,defclass,defmethod,print-unreadable-object"
- 'listchars' (lcs) "eol:$"
- 'makeef' (mef) empty
- 'makeprg' (mp) "make"
- 'matchpairs' (mps) "(:),{:},[:]"
- 'mkspellmem' (msm) "460000,2000,500"
- 'mouse' empty
- 'mousemodel' (mousem) "popup"
- 'mouseshape' (mouses) "i-r:beam,s:updown,sd:udsizing,vs:leftright,vd:lrsizing,m:no,ml:up-arrow,v:rightup-arrow"
- 'nrformats' (nf) "octal,hex"
- 'omnifunc' (ofu) empty
- 'operatorfunc' (opfunc) empty
- 'paragraphs' (para) "IPLPPPQPP LIpplpipbp"
- 'pastetoggle' (pt) empty
- 'patchexpr' (pex) empty
- 'patchmode' (pm) empty
- 'path' (pa) ".,,"
- 'printdevice' (pdev) empty
- 'printexpr' (pexpr) empty
- 'printfont' (pfn) "Courier_New:h10"
- 'printheader' (pheader) "%<%f%h%m%=Page %N"
- 'printoptions' (popt) empty
- 'quoteescape' (qe) "\" (one backslash)
- 'rightleftcmd' (rlc) "search"
- 'rulerformat' (ruf) empty
- 'runtimepath' (rtp) "$HOME/jubfiles,$JUB/jubfiles,$JUBRUNTIME,$JUB/jubfiles/after,$HOME/jubfiles/after"
- 'scrollopt' (sbo) "ver,jump"
- 'sections' (sect) "SHNHH HUnhsh"
- 'selection' (sel) "inclusive"
- 'selectmode' (slm) empty
- 'sessionoptions' (ssop) "blank,buffers,curdir,folds,help,options,tabpages,winsize"
- 'shell' (sh) "command.com"
- 'shellcmdflag' (shcf) "/c"
- 'shellpipe' (sp) ">"
- 'shellquote' (shq) empty
- 'shellredir' (srr) ">"
- 'shellxquote' (sxq) empty
- 'shortmess' (shm) "filnxtToO" (compatible: empty)
- 'showbreak' (sbr) empty
- 'spellcapcheck' (spc) "[.?!]\_[\])'" followed by a double-quote character, a Tab and " ]\+"
- 'spellfile' (spf) empty
- 'spelllang' (spl) "en"
- 'spellsuggest' (sps) "best"
- 'statusline' (stl) empty
- 'suffixes' (su) ".bak,~,.o,.h,.info,.swp,.obj"
- 'suffixesadd' (sua) empty
- 'swapsync' (sws) "fsync"
- 'switchbuf' (swb) empty
- 'syntax' (syn) empty
- 'tabline' (tal) empty
- 'tags' (tag) "./tags,tags"
- 'term' empty
- 'thesaurus' (tsr) empty
- 'titleold' "Thanks for flying Jub"
- 'titlestring' empty
- 'toolbar' (tb) "icons,tooltips"
- 'ttytype' (tty) empty
- 'verbosefile' (vfile) empty
- 'viewdir' (vdir) "$JUB/jubfiles/view"
- 'viewoptions' (vop) "folds,options,cursor"
- 'jubinfo' (qo) "'20,<50,s10,h,rA:,rB:" (compatible: empty)
- 'virtualedit' (ve) empty
- 'whichwrap' (ww) "b,s" (compatible: empty)
- 'wildignore' (wig) empty
- 'wildmode' (wim) "full"
- 'wildoptions' (wop) empty
- 'winaltkeys' (wak) "menu")TXT";

// Only the names between "E519): " and "(55 rows" are read. The types are not given per name, so
// build_expected holds them in two sets; a name added here that is in neither set is expected to
// be a string option.
static const char kHidden[] = R"TXT(Hidden options (their `value` is a null pointer; ":set" accepts setting them and does nothing; asking for their value gives E519): 'antialias' (anti), 'arabic' (arab), 'arabicshape' (arshape), 'ambiwidth' (ambw), 'autoprint' (ap), 'beautify' (bf), 'bioskey' (biosk), 'bomb', 'casemap' (cmp), 'charconvert' (ccv), 'conskey' (consk), 'cscopepathcomp' (cspc), 'cscopeprg' (csprg), 'cscopequickfix' (csqf), 'cscopetag' (cst), 'cscopetagorder' (csto), 'cscopeverbose' (csverb), 'delcombine' (deco), 'encoding' (enc), 'fileencoding' (fenc), 'fileencodings' (fencs), 'flash' (fl), 'fsync' (fs), 'graphic' (gr), 'guifontset' (gfs), 'guifontwide' (gfw), 'guiheadroom' (ghr), 'guitablabel' (gtl), 'guitabtooltip' (gtt), 'hardtabs' (ht), 'imactivatekey' (imak), 'imcmdline' (imc), 'imdisable' (imd), 'maxcombine' (mco), 'mesg', 'mzquantum' (mzq), 'novice', 'open', 'optimize' (opt), 'osfiletype' (oft), 'printencoding' (penc), 'printmbcharset' (pmbcs), 'printmbfont' (pmbfn), 'redraw', 'restorescreen' (rs), 'shelltype' (st), 'shortname' (sn), 'slowopen' (slow), 'sourceany', 'termbidi' (tbidi), 'termencoding' (tenc), 'ttymouse' (ttym), 'w300', 'w1200', 'w9600' (55 rows: 26 booleans, 10 numbers, 19 strings; 'printexpr' hands printed documents on, so it is a string option).)TXT";

// The number in brackets is added to the scope base, so 'wrap' [28] becomes 0x2000 + 28 = 0x201C.
// The one global-local entry, 'statusline' [25], uses base 0x3000 instead and becomes 0x3019. The
// closing sentence names 'statusline' again without brackets, which the scope pattern skips.
static const char kWindowLocal[] = R"TXT(Window-local options (scope 0x2000 + n, n in brackets): 'list' [0], 'conceallevel' [1], 'cursorbind' [2], 'diff' [3], 'foldcolumn' [4], 'foldenable' [5], 'foldignore' [6], 'foldlevel' [7], 'foldmethod' [8], 'foldminlines' [9], 'foldnestmax' [10], 'foldexpr' [11], 'foldtext' [12], 'foldmarker' [13], 'linebreak' [14], 'number' [15], 'numberwidth' [16], 'previewwindow' [17], 'rightleft' [18], 'rightleftcmd' [19], 'scrollbind' [20], 'scroll' [21], 'spell' [22], 'cursorcolumn' [23], 'cursorline' [24], 'statusline' [25, global-local], 'winfixheight' [26], 'winfixwidth' [27], 'wrap' [28]. All but 'statusline' are window-only (their `value` has all bits set).)TXT";

// Works like the window list with bases 0x4000 and 0x5000: 'textwidth' [65] becomes 0x4041 and
// 'errorformat' [4, gl] becomes 0x5004. The numbers have to be written out, not counted off,
// because 25 and 26 are not used.
static const char kBufferLocal[] = R"TXT(Buffer-local options (scope 0x4000 + n; global-local ones 0x5000 + n): 'autoindent' [0], 'autoread' [1, global-local], 'bufhidden' [2], 'buftype' [3], 'errorformat' [4, gl], 'grepprg' [5, gl], 'makeprg' [6, gl], 'binary' [7], 'buflisted' [8], 'copyindent' [9], 'cindent' [10], 'cinkeys' [11], 'cinoptions' [12], 'cinwords' [13], 'commentstring' [14], 'comments' [15], 'complete' [16], 'dictionary' [17, gl], 'thesaurus' [18, gl], 'completefunc' [19], 'define' [20, gl], 'include' [21, gl], 'endofline' [22], 'equalprg' [23, gl], 'expandtab' [24], 'formatexpr' [27], 'fileformat' [28], 'formatlistpat' [29], 'formatoptions' [30], 'filetype' [31], 'iminsert' [32], 'imsearch' [33], 'indentexpr' [34], 'indentkeys' [35], 'includeexpr' [36], 'infercase' [37], 'iskeyword' [38], 'key' [39], 'keymap' [40], 'keywordprg' [41, gl], 'lisp' [42], 'modifiable' [43], 'modeline' [44], 'modified' [45], 'matchpairs' [46], 'nrformats' [47], 'omnifunc' [48], 'path' [49, gl], 'preserveindent' [50], 'quoteescape' [51], 'readonly' [52], 'smartindent' [53], 'synmaxcol' [54], 'syntax' [55], 'spellcapcheck' [56], 'spellfile' [57], 'spelllang' [58], 'softtabstop' [59], 'suffixesadd' [60], 'shiftwidth' [61], 'swapfile' [62], 'tags' [63, gl], 'tabstop' [64], 'textwidth' [65], 'textmode' [66], 'wrapmargin' [67]. All other options are global.)TXT";

// Each flag has one line, found by the hexadecimal value in brackets and read up to the line
// break, so a list must not be wrapped. Quoted words after the marker are all taken as option
// names; remarks that quote an option, such as 'compatible' in the 0x800 line, have to stand
// before it. The redraw line holds several groups, each closed by a full stop or by "all
// terminal".
static const char kFlagLists[] = R"TXT(- Without flag 0x400 (they take the second default while 'compatible' is off, and switching 'compatible' off resets them): 'backupcopy', 'cpoptions', 'esckeys', 'fileformats', 'formatoptions', 'history', 'iskeyword', 'modeline', 'more', 'numberwidth', 'shortmess', 'showcmd', 'showmode', 'tagrelative', 'textauto', 'whichwrap', 'wildchar', 'cedit', 'compatible', 'shelltemp', 'jubinfo'. Every other option has flag 0x400.
- Reset when 'compatible' is switched on (0x800): 'allowrevins', 'backspace', 'backup', 'backupcopy', 'cindent', 'copyindent', 'cpoptions', 'digraph', 'esckeys', 'expandtab', 'fileformats', 'foldexpr', 'foldignore', 'foldmarker', 'foldmethod', 'foldtext', 'formatexpr', 'formatoptions', 'gdefault', 'history', 'hkmap', 'hkmapp', 'hlsearch', 'incsearch', 'indentexpr', 'insertmode', 'iskeyword', 'joinspaces', 'modeline', 'more', 'numberwidth', 'preserveindent', 'revins', 'ruler', 'scrolljump', 'scrolloff', 'shiftround', 'shortmess', 'showcmd', 'showmode', 'sidescrolloff', 'smartcase', 'smartindent', 'smarttab', 'softtabstop', 'startofline', 'tagrelative', 'textauto', 'textwidth', 'tildeop', 'ttimeout', 'virtualedit', 'whichwrap', 'wildchar', 'writebackup'.
- Comma-separated lists (0x8000): 'backspace', 'backupcopy', 'backupdir', 'backupskip', 'cdpath', 'cinkeys', 'cinoptions', 'cinwords', 'clipboard', 'comments', 'complete', 'completeopt', 'dictionary', 'diffopt', 'directory', 'display', 'errorformat', 'eventignore', 'fileformats', 'fillchars', 'foldclose', 'foldmarker', 'foldopen', 'grepformat', 'guicursor', 'guifont', 'helplang', 'highlight', 'indentkeys', 'isfname', 'isident', 'iskeyword', 'isprint', 'keymodel', 'langmap', 'lispwords', 'listchars', 'matchpairs', 'mouseshape', 'nrformats', 'path', 'printoptions', 'runtimepath', 'scrollopt', 'selectmode', 'sessionoptions', 'spellfile', 'spelllang', 'spellsuggest', 'suffixes', 'suffixesadd', 'switchbuf', 'tags', 'thesaurus', 'toolbar', 'viewoptions', 'jubinfo', 'virtualedit', 'whichwrap', 'wildignore', 'wildmode'. Of these all but 'backupskip', 'helplang', 'spellfile', 'spelllang', 'spellsuggest' and 'whichwrap' are also lists without duplicates (0x10000).
- Flag lists (0x20000): 'breakat', 'cpoptions', 'formatoptions', 'guioptions', 'mouse', 'shortmess', 'whichwrap'.
- Expanded file names (0x10): 'backupdir', 'cdpath', 'dictionary', 'directory', 'equalprg', 'errorfile', 'formatprg', 'grepprg', 'helpfile', 'keywordprg', 'makeef', 'makeprg', 'mkspellmem', 'path', 'runtimepath', 'shell', 'spellfile', 'spelllang', 'spellsuggest', 'tags', 'term', 'thesaurus', 'ttytype', 'verbosefile', 'viewdir'.
- Secure (0x40000): 'backupdir', 'completefunc', 'diffexpr', 'printexpr', 'directory', 'equalprg', 'errorfile', 'exrc', 'formatprg', 'grepprg', 'helpfile', 'keywordprg', 'makeef', 'makeprg', 'mkspellmem', 'omnifunc', 'operatorfunc', 'patchexpr', 'printdevice', 'runtimepath', 'secure', 'shell', 'shellcmdflag', 'shellpipe', 'shellquote', 'shellredir', 'shellxquote', 'spellfile', 'spellsuggest', 'titleold', 'verbosefile', 'viewdir', 'jubinfo', and all terminal codes.
- No wildcard characters (0x200000): 'backupext', 'filetype', 'keymap', 'langmenu', 'patchmode', 'syntax'.
- Not written as a global value (0x100000): 'bufhidden', 'buflisted', 'buftype', 'diff', 'filetype', 'modifiable', 'previewwindow', 'readonly', 'syntax'.
- Not written to rc and session files (0x200): 'columns', 'endofline', 'fileformat', 'key', 'lines', 'modified', 'scroll', 'term', 'textmode', 'titleold', 'ttyfast', 'ttytype'.
- No default when all options are reset (0x40): 'columns', 'lines', 'term', 'ttytype'.
- Translated default (0x80000): 'printheader', 'titleold'.
- Redraw status lines (0x1000 only): 'binary', 'endofline', 'fileformat', 'modified', 'previewwindow', 'readonly', 'ruler', 'rulerformat', 'statusline', 'swapfile', 'winfixheight', 'winfixwidth'. Current window (0x2000 only): 'conceallevel', 'cursorcolumn', 'cursorline', 'diff', 'diffopt', 'foldclose', 'foldcolumn', 'foldenable', 'foldexpr', 'foldignore', 'foldlevel', 'foldmarker', 'foldmethod', 'foldminlines', 'foldnestmax', 'foldtext', 'linebreak', 'list', 'number', 'numberwidth', 'rightleft', 'rightleftcmd', 'spell', 'wrap'. Current buffer (0x4000 only): 'sidescrolloff', 'spellcapcheck', 'spelllang', 'synmaxcol', 'tabstop'. Status lines and current buffer (0x5000): 'keymap'. All windows (0x6000): 'breakat', 'cmdheight', 'compatible', 'cpoptions', 'display', 'equalalways', 'fillchars', 'guioptions', 'hlsearch', 'isprint', 'laststatus', 'listchars', 'scrolloff', 'showbreak', 'showtabline', 'tabline', 'term', 'ttytype', and all terminal codes. Clear the screen (0x7000): 'background', 'columns', 'guifont', 'highlight', 'lines', 'linespace', 'weirdinvert'.)TXT";

// Read by RowCountsAndOrder, not by build_expected. The order counts here: the names are compared
// one by one with the rows that follow the last ordinary option. 0x46404 is 0x40000 (secure) +
// 0x6000 (redraw all windows) + 0x400 (first default) + 0x4 (string).
static const char kTermCodes[] = R"TXT(Terminal-code options, in table order (54 rows, all string options with flags 0x46404: string, first default always, redraw all windows, secure; empty defaults until a terminal is set): "t_AB", "t_AF", "t_AL", "t_al", "t_bc", "t_cd", "t_ce", "t_cl", "t_cm", "t_Co", "t_CS", "t_cs", "t_CV", "t_ut", "t_da", "t_db", "t_DL", "t_dl", "t_fs", "t_IE", "t_IS", "t_ke", "t_ks", "t_le", "t_mb", "t_md", "t_me", "t_mr", "t_ms", "t_nd", "t_op", "t_RI", "t_RV", "t_Sb", "t_Sf", "t_se", "t_so", "t_sr", "t_ts", "t_te", "t_ti", "t_ue", "t_us", "t_vb", "t_ve", "t_vi", "t_vs", "t_WP", "t_WS", "t_SI", "t_EI", "t_xs", "t_ZH", "t_ZR". Each row's `value` points at its slot of `term_codes`, the terminal code table.)TXT";

// What the lists say about one option, in a form that can be compared with a table row.
// build_expected fills it in passes: names and defaults first, then scope, then flags, with the
// Linux defaults written over the parsed ones at the end.
struct expected_row {
    std::string name;
    // Empty when the option has no short name; the comparison turns a null short name in the table
    // into an empty string to match.
    std::string short_name;
    char type = 0;        // 'b', 'n', 's'
    // For a hidden option the defaults and flags stay at their initial values and are not
    // compared.
    bool hidden = false;
    // first is the default with 'compatible' set and second the one without it. They are equal for
    // an option that 'compatible' does not touch.
    std::string first, second;  // defaults as text ("0"/"1" for booleans)
    // Stays 0 for a global option, since the scope lists name only window-local and buffer-local
    // ones.
    int scope = 0;
    uint32_t flags = 0;   // flag bits named in the lists (types excluded)
};

// Collects every single-quoted word of lowercase letters and digits, in text order and with
// repeats. It cannot tell a list entry from an option mentioned in a remark, so callers cut the
// text down to the list first. The iterator points into s, which the reference keeps valid for the
// whole loop.
std::vector<std::string> quoted_names(const std::string &s)
{
    std::vector<std::string> out;
    std::regex re("'([a-z0-9]+)'");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

// Returns what follows the first occurrence of the marker, or nothing when it is absent. A marker
// that no longer fits the text therefore yields an empty list, and the options it should have
// named then differ from the table.
std::string after(const std::string &s, const std::string &marker)
{
    size_t p = s.find(marker);
    return p == std::string::npos ? std::string() : s.substr(p + marker.size());
}

// Returns what precedes the first occurrence of the marker, or the whole string when it is absent.
// The second case is relied on for the last line of kFlagLists, which has no line break after it.
std::string before(const std::string &s, const std::string &marker)
{
    size_t p = s.find(marker);
    return p == std::string::npos ? s : s.substr(0, p);
}

// Builds the expected rows by name. The order of the passes matters: a later pass writes through
// rows[name], which would create an empty row for a name no earlier pass had added. Such a stray
// row has no type, and it raises the size above the 356 that EveryRowMatchesTheLists asserts, so a
// misspelt name in a list does not go unnoticed.
std::map<std::string, expected_row> build_expected()
{
    std::map<std::string, expected_row> rows;
    // The short name is an optional group. When it does not take part in the match it converts to
    // an empty string, which is just how expected_row marks an option without one.
    std::regex named("'([a-z0-9]+)'(?: \\(([a-z]+)\\))?");

    // Booleans.
    std::string bools = after(std::string(kBooleans), "short name): ");
    // Cut before the part about defaults, which quotes many of the same names again without their
    // short names; reading them here would replace the complete rows.
    std::string visible = before(bools, "; and the hidden");
    for (auto it = std::sregex_iterator(visible.begin(), visible.end(), named);
         it != std::sregex_iterator(); ++it) {
        expected_row r;
        r.name = (*it)[1];
        r.short_name = (*it)[2];
        r.type = 'b';
        // Booleans start as off in both defaults, as the last sentence of the list says, and the
        // next two loops change only the exceptions.
        r.first = r.second = "0";
        rows[r.name] = r;
    }
    for (auto &n : quoted_names(before(after(bools, "On by default: "), ".")))
        rows[n].first = rows[n].second = "1";
    // These are off with 'compatible' and on without it, so 'more' ends up with first "0" and
    // second "1".
    for (auto &n : quoted_names(before(after(bools, "second on): "), "."))) {
        rows[n].first = "0";
        rows[n].second = "1";
    }
    // 'compatible' is the one boolean with the opposite pair, on first and off second. The text
    // says so in a sentence of its own, which the loops above do not parse.
    rows["compatible"].first = "1";
    rows["compatible"].second = "0";

    // Numbers.
    std::string nums(kNumbers);
    // Group 3 is the default and group 4 the optional 'compatible' value, both with an optional
    // minus sign. For 'history' (hi) 20 (compatible 0) they are 20 and 0, while 'ttimeoutlen'
    // (ttm) -1 leaves group 4 unmatched.
    std::regex num("'([a-z]+)'(?: \\(([a-z]+)\\))? (-?\\d+)(?: \\(compatible (-?\\d+)\\))?");
    for (auto it = std::sregex_iterator(nums.begin(), nums.end(), num);
         it != std::sregex_iterator(); ++it) {
        expected_row r;
        r.name = (*it)[1];
        r.short_name = (*it)[2];
        r.type = 'n';
        r.second = (*it)[3];
        // Without a "(compatible N)" part both defaults are the same: 'tabstop' gets 8 and 8,
        // whereas 'numberwidth' gets first 8 and second 4.
        r.first = (*it)[4].matched ? std::string((*it)[4]) : r.second;
        rows[r.name] = r;
    }

    // Strings, one item a line.
    std::string strs(kStrings);
    size_t pos = 0;
    // The optional comma after the short name is there for 'errorformat', whose item goes on with
    // a remark before its value. Everything after the name is kept as one group and taken apart
    // below.
    std::regex item("- '([a-z]+)'(?: \\(([a-z]+)\\))?,? (.*)");
    // Has to match the complete remainder of the item. Groups 1 and 2 give the normal default,
    // with and without its quotes, and groups 3 and 4 the same for the 'compatible' default.
    // Keeping the outer group lets the word empty be told from quoted text. For 'whichwrap' group
    // 2 is b,s and group 3 is empty as a word.
    std::regex plain("(empty|\"(.*?)\")(?: \\(compatible: (empty|\"(.*)\")\\))?");
    while (pos < strs.size()) {
        size_t end = strs.find('\n', pos);
        // The last item has no line break after it, so its end is the end of the text. pos then
        // becomes size + 1, which ends the loop.
        if (end == std::string::npos)
            end = strs.size();
        std::string line = strs.substr(pos, end - pos);
        pos = end + 1;
        std::smatch m;
        // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used
        // in a function that returns a map. A line that does not match leaves m empty, and the
        // check below skips it after the failure is recorded.
        EXPECT_TRUE(std::regex_match(line, m, item)) << line;
        if (m.empty())
            continue;
        expected_row r;
        r.name = m[1];
        r.short_name = m[2];
        r.type = 's';
        // Copied into a named string because dm keeps iterators into the text it was matched
        // against, so that text has to live as long as dm is read.
        std::string d = m[3];
        std::smatch dm;
        // The items in this chain describe their value in words, or add a remark after it, so the
        // plain pattern cannot read them. Their defaults are written out here, and a change to one
        // of them in kStrings must be repeated by hand. Only 'errorformat' is still taken from the
        // text.
        if (r.name == "breakat") {
            r.first = r.second = " \t!@*-+;:,./?";
        } else if (r.name == "cedit") {
            // The code 6 character is the default without 'compatible'; with it the option is
            // empty, so first and second differ here, unlike in the other written-out cases.
            r.second = "\x06";
            r.first = "";
        } else if (r.name == "quoteescape") {
            r.first = r.second = "\\";
        } else if (r.name == "spellcapcheck") {
            r.first = r.second = "[.?!]\\_[\\])'\"\t ]\\+";
        } else if (r.name == "errorformat") {
            // The value contains double quotes itself, so it is taken by position: everything
            // after the opening quote that follows "outer pair: ", less the closing quote at the
            // end of the line.
            std::string v = after(d, "outer pair: \"");
            r.first = r.second = v.substr(0, v.size() - 1);
        } else {
            EXPECT_TRUE(std::regex_match(d, dm, plain)) << line;
            // An empty default and a quoted one are both stored as text, empty as "". For
            // 'cpoptions' second becomes aABceFs from group 2, and first becomes the long flag
            // string from group 4.
            r.second = dm[1] == "empty" ? "" : std::string(dm[2]);
            if (dm[3].matched)
                r.first = dm[3] == "empty" ? "" : std::string(dm[4]);
            else
                r.first = r.second;
        }
        rows[r.name] = r;
    }

    // Hidden options: their type is not listed with them.
    static const std::set<std::string> hidden_numbers = {
        "cscopepathcomp", "cscopetagorder", "guiheadroom", "hardtabs", "maxcombine",
        "mzquantum", "shelltype", "w300", "w1200", "w9600"};
    static const std::set<std::string> hidden_bools = {
        "antialias", "arabic", "arabicshape", "autoprint", "beautify", "bioskey", "bomb",
        "conskey", "cscopetag", "cscopeverbose", "delcombine", "flash", "fsync", "graphic",
        "imcmdline", "imdisable", "mesg", "novice", "open", "optimize", "redraw",
        "restorescreen", "shortname", "slowopen", "sourceany", "termbidi"};
    // The cut at "(55 rows" is needed because the bracket after it quotes 'printexpr', an ordinary
    // string option. Reading on would replace its row with a hidden one.
    std::string hid = before(after(std::string(kHidden), "E519): "), "(55 rows");
    for (auto it = std::sregex_iterator(hid.begin(), hid.end(), named);
         it != std::sregex_iterator(); ++it) {
        expected_row r;
        r.name = (*it)[1];
        r.short_name = (*it)[2];
        r.hidden = true;
        r.type = hidden_bools.count(r.name) ? 'b' : hidden_numbers.count(r.name) ? 'n' : 's';
        // No defaults, scope or flags are set, so the table is expected to have scope 0 for a
        // hidden option, and its defaults are not looked at.
        rows[r.name] = r;
    }

    // Scopes.
    std::regex scoped("'([a-z]+)' \\[(\\d+)(, (global-local|gl))?\\]");
    std::string w(kWindowLocal);
    // The third group is present only for an entry marked global-local, and that alone selects the
    // base. The bracketed number is decimal, while the base is hexadecimal.
    for (auto it = std::sregex_iterator(w.begin(), w.end(), scoped);
         it != std::sregex_iterator(); ++it)
        rows[(*it)[1]].scope = ((*it)[3].matched ? 0x3000 : 0x2000) + std::stoi((*it)[2]);
    std::string b(kBufferLocal);
    for (auto it = std::sregex_iterator(b.begin(), b.end(), scoped);
         it != std::sregex_iterator(); ++it)
        rows[(*it)[1]].scope = ((*it)[3].matched ? 0x5000 : 0x4000) + std::stoi((*it)[2]);

    // Flags.
    std::string f(kFlagLists);
    // Returns the part of kFlagLists between two markers, not including them. Since the first
    // occurrence of the start marker counts, it has to be specific: "(0x800): " with its bracket
    // and colon does not match inside "(0x8000): ".
    auto section = [&](const std::string &start, const std::string &stop) {
        return before(after(f, start), stop);
    };
    // Adds a flag to each option named in the text. Bits are only added, so an option may occur in
    // several lists: 'whichwrap' collects the comma, flag-list and reset bits from three of them.
    auto mark = [&](const std::string &text, uint32_t bit) {
        for (auto &n : quoted_names(text))
            rows[n].flags |= bit;
    };
    // This flag is listed by its absence, so the exceptions are gathered first and every other
    // visible row gets the bit. The section also quotes 'compatible' in its remark, which does no
    // harm as that option is on the list anyway.
    std::set<std::string> no_first_def;
    for (auto &n : quoted_names(section("Without flag 0x400", "Every other")))
        no_first_def.insert(n);
    // Runs over the whole map, so all rows have to exist by now. Hidden rows are passed over, as
    // their flags are not part of the comparison.
    for (auto &[n, r] : rows)
        if (!r.hidden && !no_first_def.count(n))
            r.flags |= OPT_FIRST_DEF;
    mark(section("(0x800): ", "\n"), OPT_RESET_CP);
    // One line gives two flags. The names before "Of these" are the comma lists, and those after
    // "all but" are the ones among them that may hold duplicates.
    std::string lists = section("(0x8000): ", "\n");
    mark(before(lists, "Of these"), OPT_COMMA);
    std::set<std::string> dup_ok;
    for (auto &n : quoted_names(after(lists, "all but")))
        dup_ok.insert(n);
    // The comma lists minus the exceptions: 'path' gets both OPT_COMMA and OPT_NODUP, while
    // 'backupskip' gets only OPT_COMMA.
    for (auto &n : quoted_names(before(lists, "Of these")))
        if (!dup_ok.count(n))
            rows[n].flags |= OPT_NODUP;
    mark(section("(0x20000): ", "\n"), OPT_FLAGLIST);
    mark(section("(0x10): ", "\n"), OPT_EXPAND);
    mark(before(section("(0x40000): ", "\n"), "all terminal"), OPT_SECURE);
    mark(section("(0x200000): ", "\n"), OPT_NOWILD);
    mark(section("(0x100000): ", "\n"), OPT_NOGLOB);
    mark(section("(0x200): ", "\n"), OPT_NO_MKRC);
    mark(section("(0x40): ", "\n"), OPT_NODEFAULT);
    mark(section("(0x80000): ", "\n"), OPT_TRANSLATED);
    // The redraw groups share one line, so the line is cut out first and each group is then looked
    // up inside it. The bits combine: 0x5000 is 0x1000 + 0x4000, 0x6000 is 0x2000 + 0x4000, and
    // 0x7000 is all three. An option is therefore named in one group only, the one with its full
    // value, and "only" in the text marks the single bits.
    std::string redraw = section("Redraw status lines", "\n");
    mark(before(after(redraw, "(0x1000 only): "), "."), OPT_RSTAT);
    mark(before(after(redraw, "(0x2000 only): "), "."), OPT_RWIN);
    mark(before(after(redraw, "(0x4000 only): "), "."), OPT_RBUF);
    mark(before(after(redraw, "(0x5000): "), "."), OPT_RBUF | OPT_RSTAT);
    mark(before(after(redraw, "(0x6000): "), "all terminal"), OPT_RALL);
    mark(before(after(redraw, "(0x7000): "), "."), OPT_RCLR);

    // The encryption key is refused where secure options are.
    rows["key"].flags |= OPT_SECURE;

    // Linux forms of the defaults that exist only because of DOS.
    static const char kErrorFormat[] = "%*[^\"]\"%f\"%*\\D%l: %m,\"%f\"%*\\D%l: %m,%-G%f:%l: (Each undeclared identifier is reported only once,%-G%f:%l: for each function it appears in.),%f:%l:%c:%m,%f(%l):%m,%f:%l:%m,\"%f\"\\, line %l%*\\D%c%*[^ ] %m,%D%*\\a[%*\\d]: Entering directory %*[`']%f',%X%*\\a[%*\\d]: Leaving directory %*[`']%f',%D%*\\a: Entering directory %*[`']%f',%X%*\\a: Leaving directory %*[`']%f',%DMaking %*\\a in %f,%f|%l| %m";
    // Gives both defaults as text in the same order as expected_row: with 'compatible' first,
    // without it second.
    struct linux_default {
        const char *name, *first, *second;
    };
    // Most entries repeat one value, but two keep a difference between the defaults: 'iskeyword'
    // adds 192-255 only without 'compatible', and 'jubinfo' is empty with it. 'textmode' is here
    // because the boolean list has it on by default.
    static const linux_default linux_defaults[] = {
        {"shell", "sh", "sh"},
        {"shellcmdflag", "-c", "-c"},
        {"shellpipe", "2>&1| tee", "2>&1| tee"},
        {"shellredir", ">%s 2>&1", ">%s 2>&1"},
        {"fileformat", "unix", "unix"},
        {"fileformats", "unix,dos", "unix,dos"},
        {"directory", ".,~/tmp,/var/tmp,/tmp", ".,~/tmp,/var/tmp,/tmp"},
        {"backupdir", ".,~/tmp,~/", ".,~/tmp,~/"},
        {"helpfile", "$JUBRUNTIME/doc/help.txt", "$JUBRUNTIME/doc/help.txt"},
        {"isfname", "@,48-57,/,.,-,_,+,,,#,$,%,~,=", "@,48-57,/,.,-,_,+,,,#,$,%,~,="},
        {"isident", "@,48-57,_,192-255", "@,48-57,_,192-255"},
        {"iskeyword", "@,48-57,_", "@,48-57,_,192-255"},
        {"isprint", "@,161-255", "@,161-255"},
        {"jubinfo", "", "'20,<50,s10,h"},
        {"textmode", "0", "0"},
        // GNU make quotes the directories it enters as 'dir' these days.
        {"errorformat", kErrorFormat, kErrorFormat},
    };
    // Done after all parsing so that these values win over the ones from the lists. Only the
    // defaults are replaced; names, type, scope and flags stay as the lists gave them.
    for (auto &l : linux_defaults) {
        rows[l.name].first = l.first;
        rows[l.name].second = l.second;
    }
    return rows;
}

// Turns a table default into the text form that expected_row uses. The string bit in the flags
// decides which member is read. A null text counts as empty, and a boolean goes through number,
// giving "0" or "1".
std::string row_default(const opt_entry_rec &e, const opt_default_u &d)
{
    if (e.flags & OPT_STRING)
        return d.text != nullptr ? d.text : "";
    return std::to_string(d.number);
}

}  // namespace

// Checks the layout of the table: the number of rows up to the null name, the grouping of options
// by first letter, and the terminal codes in their listed order behind them.
TEST(OptionTable, RowCountsAndOrder)
{
    // The local name hides the opt_table that the lookup test further down uses directly.
    const opt_entry_rec *opt_table = opt_table_initial();
    int n = 0;
    while (opt_table[n].name != nullptr)
        ++n;
    // 356 options and 54 terminal codes; the row with the null name that ends the table is not
    // counted.
    EXPECT_EQ(n, 410);
    EXPECT_STREQ(opt_table[0].name, "aleph");
    // Letter groups in alphabetical order, then the terminal codes.
    for (int i = 1; i < OPT_OPTION_ROWS; ++i)
        EXPECT_LE(opt_table[i - 1].name[0], opt_table[i].name[0]) << opt_table[i].name;
    std::string terms = after(std::string(kTermCodes), "secure; empty defaults until a terminal is set): ");
    // Exactly two characters must follow "t_", of either case, so "t_AL" and "t_al" are separate
    // entries.
    std::regex q("\"(t_..)\"");
    int row = OPT_OPTION_ROWS;
    for (auto it = std::sregex_iterator(terms.begin(), terms.end(), q);
         it != std::sregex_iterator(); ++it, ++row) {
        // Fatal, so that a list longer than the table stops the test before a row past the end is
        // read. The opposite case, a list that is too short, shows in the check of row after the
        // loop.
        ASSERT_LT(row, OPT_ROWS);
        EXPECT_EQ(std::string(opt_table[row].name), std::string((*it)[1]));
        // The whole flag word is compared here, so any additional bit fails too, unlike the masked
        // comparison made for ordinary options.
        EXPECT_EQ(opt_table[row].flags, 0x46404u) << opt_table[row].name;
        EXPECT_EQ(opt_table[row].short_name, nullptr);
        EXPECT_NE(opt_table[row].value, nullptr);
    }
    EXPECT_EQ(row, OPT_ROWS);
    int no_short = 0;
    for (int i = 0; i < OPT_OPTION_ROWS; ++i)
        no_short += opt_table[i].short_name == nullptr;
    // Made up of 18 visible booleans, 3 numbers, 8 strings and 9 hidden options listed without a
    // short name. Adding an option without one changes this count.
    EXPECT_EQ(no_short, 38);
}

// Compares each option row with what build_expected read from the lists. Sizes are checked on both
// sides, so an option missing from the table is found as well as one missing from the lists.
TEST(OptionTable, EveryRowMatchesTheLists)
{
    const opt_entry_rec *opt_table = opt_table_initial();
    auto expected = build_expected();
    // 102 visible booleans, 60 numbers, 139 strings and 55 hidden options. Another size means that
    // a pattern missed an item, or that a scope or flag list named an option that has no entry of
    // its own.
    ASSERT_EQ(expected.size(), 356u);
    std::set<std::string> seen;
    for (int i = 0; i < OPT_OPTION_ROWS; ++i) {
        const opt_entry_rec &e = opt_table[i];
        // Puts the option's name into every failure message of this pass, since most of the checks
        // below do not print it.
        SCOPED_TRACE(e.name);
        // find is used because indexing would add an empty row for an unknown name; the fatal
        // check after it keeps the end iterator from being dereferenced.
        auto it = expected.find(e.name);
        ASSERT_NE(it, expected.end());
        const expected_row &x = it->second;
        seen.insert(x.name);
        EXPECT_EQ(std::string(e.short_name ? e.short_name : ""), x.short_name);
        uint32_t type = x.type == 'b' ? OPT_BOOL : x.type == 'n' ? OPT_NUM : OPT_STRING;
        // The low three bits hold the type. Comparing all of them also catches a row that carries
        // two types at once.
        EXPECT_EQ(e.flags & 0x7, type);
        EXPECT_EQ(e.scope, x.scope);
        // A hidden option is done once its names, type, scope and null value have been checked.
        if (x.hidden) {
            EXPECT_EQ(e.value, nullptr);
            continue;
        }
        EXPECT_NE(e.value, nullptr);
        // 0x2000 is the base for options that exist only per window, and OPT_VALUE_WIN_ONLY must
        // appear in those rows and no others. 'wrap' at 0x201C has the marker, while 'statusline'
        // at 0x3019 also has a global value and must not have it.
        bool win_only = (x.scope & 0xF000) == 0x2000;
        EXPECT_EQ(e.value == OPT_VALUE_WIN_ONLY, win_only);
        // The flags that the lists describe. Type bits are left out because they were compared
        // above, and bits outside this mask are not checked at all. A flag that gets a list of its
        // own has to be added here as well as in build_expected.
        const uint32_t checked = OPT_EXPAND | OPT_NODEFAULT | OPT_NO_MKRC | OPT_FIRST_DEF
                                 | OPT_RESET_CP | OPT_RCLR | OPT_COMMA | OPT_NODUP
                                 | OPT_FLAGLIST | OPT_SECURE | OPT_TRANSLATED | OPT_NOGLOB
                                 | OPT_NOWILD;
        // Equality works in both directions: a listed flag that the row lacks fails, and so does a
        // flag in the row that no list mentions.
        EXPECT_EQ(e.flags & checked, x.flags) << std::hex << (e.flags & checked) << " "
                                              << x.flags;
        // The default that applies without 'compatible', and with it.
        const opt_default_u &nocp = (e.flags & OPT_FIRST_DEF) ? e.default_first
                                                               : e.default_second;
        // For 'history', which lacks OPT_FIRST_DEF, this reads default_second and expects "20",
        // and the next line expects "0" in default_first. For 'tabstop', which has the flag, both
        // lines read default_first and expect "8".
        EXPECT_EQ(row_default(e, nocp), x.second);
        EXPECT_EQ(row_default(e, e.default_first), x.first);
    }
    // With 356 different names seen and 356 expected, each listed option has a row in the table.
    EXPECT_EQ(seen.size(), 356u);
}

// Looks options up by both kinds of name, first in chosen cases, then for the whole table, and
// finally with names that must not be found.
TEST(OptionTable, LookupByNameAndShortName)
{
    int ts = opt_find_index(reinterpret_cast<const char_u *>("tabstop"));
    ASSERT_GE(ts, 0);
    EXPECT_EQ(opt_find_index(reinterpret_cast<const char_u *>("ts")), ts);
    // Lookup is case-sensitive, and a name that is not found gives -1. The terminal codes depend
    // on this, as some of them differ only in case.
    EXPECT_EQ(opt_find_index(reinterpret_cast<const char_u *>("Tabstop")), -1);
    EXPECT_EQ(opt_find_index(reinterpret_cast<const char_u *>("t_zz")), -1);
    int al = opt_find_index(reinterpret_cast<const char_u *>("t_AL"));
    // The index is used on the table or in later calls, so a failed lookup must end the test here.
    ASSERT_GE(al, 0);
    EXPECT_NE(opt_find_index(reinterpret_cast<const char_u *>("t_al")), al);
    int anti = opt_find_index(reinterpret_cast<const char_u *>("anti"));
    ASSERT_GE(anti, 0);
    EXPECT_STREQ(opt_table[anti].name, "antialias");
    // A hidden option is found like any other; only its null value shows that it is hidden.
    EXPECT_EQ(opt_table[anti].value, nullptr);
    // 'term' and 'ttytype' are one value: the terminal name slot.
    int term = opt_find_index(reinterpret_cast<const char_u *>("term"));
    int tty = opt_find_index(reinterpret_cast<const char_u *>("tty"));
    EXPECT_EQ(opt_table[term].value, opt_table[tty].value);
    // The name takes the first slot of term_codes, the same array that the rows of the terminal
    // codes point into, so setting either option changes the other.
    EXPECT_EQ(opt_table[term].value, static_cast<void *>(&termout_state.term_codes[0]));
    EXPECT_TRUE(opt_is_term_option(al));
    EXPECT_FALSE(opt_is_term_option(ts));
    // The 'jubinfo' short name.
    EXPECT_EQ(opt_find_index(reinterpret_cast<const char_u *>("qo")),
              opt_find_index(reinterpret_cast<const char_u *>("jubinfo")));
    // The search ends with the group of the name's first letter: every row
    // is found by its names, and a letter without options finds nothing.
    for (int row = 0; opt_table[row].name != nullptr; ++row) {
        // A full name must lead back to its own row, which also rules out two rows with the same
        // name. This loop includes the terminal codes, as it runs to the null name.
        EXPECT_EQ(opt_find_index(reinterpret_cast<const char_u *>(opt_table[row].name)), row)
            << opt_table[row].name;
        const char *sn = opt_table[row].short_name;
        if (sn == nullptr)
            continue;
        // A short name need not lead back to the row it came from; it is enough that the row found
        // carries the word as its full or short name. The fatal check comes first because -1 must
        // not be used as an index.
        int found = opt_find_index(reinterpret_cast<const char_u *>(sn));
        ASSERT_GE(found, 0) << sn;
        EXPECT_TRUE(std::strcmp(opt_table[found].name, sn) == 0
                    || std::strcmp(opt_table[found].short_name, sn) == 0) << sn;
    }
    // The cases differ in where the search ends: no option starts with x, y or z, "wz" falls in a
    // letter group that does exist, and "t_" and "ty" are beginnings that must not be taken for a
    // complete name.
    for (const char *none : {"zz", "x", "yank", "wz", "t_", "ty"})
        EXPECT_EQ(opt_find_index(reinterpret_cast<const char_u *>(none)), -1) << none;
}
