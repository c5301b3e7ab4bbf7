// The option variables: the global value of every option, the other names
// some values are read under, and the state derived from option values.
#pragma once

#include "core.h"

struct regprog_rec;

// The option variables: the global value of every option, one member per
// option. Until start-up gives the defaults they hold the defaults that
// apply without 'compatible'. The option table points at the members.
// A global, not a member: its address is what marks a string option as
// not allocated, and the option table's rows point at it from start-up.
extern char_u opt_empty_value[1];  // the value of an empty string option
struct option_globals_rec {
    int32_t p_al = 224;   // 'aleph'
    int16_t p_ari = 0;   // 'allowrevins'
    int16_t p_akm = 0;   // 'altkeymap'
    int16_t p_acd = 0;   // 'autochdir'
    int16_t p_ai = 0;   // 'autoindent'
    int16_t p_ar = 0;   // 'autoread'
    int16_t p_aw = 0;   // 'autowrite'
    int16_t p_awa = 0;   // 'autowriteall'
    char_u *p_bg = const_cast<char_u *>(reinterpret_cast<const char_u *>("light"));   // 'background'
    char_u *p_bs = opt_empty_value;   // 'backspace'
    int16_t p_bk = 0;   // 'backup'
    char_u *p_bkc = const_cast<char_u *>(reinterpret_cast<const char_u *>("auto"));   // 'backupcopy'
    char_u *p_bdir = const_cast<char_u *>(reinterpret_cast<const char_u *>(".,~/tmp,~/"));   // 'backupdir'
    char_u *p_bex = const_cast<char_u *>(reinterpret_cast<const char_u *>("~"));   // 'backupext'
    char_u *p_bsk = opt_empty_value;   // 'backupskip'
    int16_t p_bin = 0;   // 'binary'
    char_u *p_brk = const_cast<char_u *>(reinterpret_cast<const char_u *>(" \t!@*-+;:,./?"));   // 'breakat'
    char_u *p_bsdir = const_cast<char_u *>(reinterpret_cast<const char_u *>("last"));   // 'browsedir'
    char_u *p_bh = opt_empty_value;   // 'bufhidden'
    int16_t p_bl = 1;   // 'buflisted'
    char_u *p_bt = opt_empty_value;   // 'buftype'
    char_u *p_cd = const_cast<char_u *>(reinterpret_cast<const char_u *>(",,"));   // 'cdpath'
    char_u *p_cedit = const_cast<char_u *>(reinterpret_cast<const char_u *>("\006"));   // 'cedit'
    int16_t p_cin = 0;   // 'cindent'
    char_u *p_cink = const_cast<char_u *>(reinterpret_cast<const char_u *>("0{,0},0),:,0#,!^F,o,O,e"));   // 'cinkeys'
    char_u *p_cino = opt_empty_value;   // 'cinoptions'
    char_u *p_cinw = const_cast<char_u *>(reinterpret_cast<const char_u *>("if,else,while,do,for,switch"));   // 'cinwords'
    char_u *p_cb = opt_empty_value;   // 'clipboard'
    int32_t p_ch = 1;   // 'cmdheight'
    int32_t p_cwh = 7;   // 'cmdwinheight'
    int32_t p_co = 80;   // 'columns'
    char_u *p_com = const_cast<char_u *>(reinterpret_cast<const char_u *>("s1:/*,mb:*,ex:*/,://,b:#,:%,:XCOMM,n:>,fb:-"));   // 'comments'
    char_u *p_cms = const_cast<char_u *>(reinterpret_cast<const char_u *>("/*%s*/"));   // 'commentstring'
    int16_t p_cp = 0;   // 'compatible'
    char_u *p_cpt = const_cast<char_u *>(reinterpret_cast<const char_u *>(".,w,b,u,t,i"));   // 'complete'
    char_u *p_cfu = opt_empty_value;   // 'completefunc'
    char_u *p_cot = const_cast<char_u *>(reinterpret_cast<const char_u *>("menu,preview"));   // 'completeopt'
    int16_t p_cf = 0;   // 'confirm'
    int16_t p_ci = 0;   // 'copyindent'
    char_u *p_cpo = const_cast<char_u *>(reinterpret_cast<const char_u *>("aABceFs"));   // 'cpoptions'
    char_u *p_debug = opt_empty_value;   // 'debug'
    char_u *p_def = const_cast<char_u *>(reinterpret_cast<const char_u *>("^\\s*#\\s*define"));   // 'define'
    char_u *p_dict = opt_empty_value;   // 'dictionary'
    char_u *p_dex = opt_empty_value;   // 'diffexpr'
    char_u *p_dip = const_cast<char_u *>(reinterpret_cast<const char_u *>("filler"));   // 'diffopt'
    int16_t p_dg = 0;   // 'digraph'
    char_u *p_dir = const_cast<char_u *>(reinterpret_cast<const char_u *>(".,~/tmp,/var/tmp,/tmp"));   // 'directory'
    char_u *p_dy = opt_empty_value;   // 'display'
    char_u *p_ead = const_cast<char_u *>(reinterpret_cast<const char_u *>("both"));   // 'eadirection'
    int16_t p_ed = 0;   // 'edcompatible'
    int16_t p_eol = 1;   // 'endofline'
    int16_t p_ea = 1;   // 'equalalways'
    char_u *p_ep = opt_empty_value;   // 'equalprg'
    int16_t p_eb = 0;   // 'errorbells'
    char_u *p_ef = const_cast<char_u *>(reinterpret_cast<const char_u *>("errors.err"));   // 'errorfile'
    char_u *p_efm = const_cast<char_u *>(reinterpret_cast<const char_u *>("%*[^\"]\"%f\"%*\\D%l: %m,\"%f\"%*\\D%l: %m,%-G%f:%l: (Each undeclared identifier is reported only once,%-G%f:%l: for each function it appears in.),%f:%l:%c:%m,%f(%l):%m,%f:%l:%m,\"%f\"\\, line %l%*\\D%c%*[^ ] %m,%D%*\\a[%*\\d]: Entering directory %*[`']%f',%X%*\\a[%*\\d]: Leaving directory %*[`']%f',%D%*\\a: Entering directory %*[`']%f',%X%*\\a: Leaving directory %*[`']%f',%DMaking %*\\a in %f,%f|%l| %m"));   // 'errorformat'
    int16_t p_ek = 1;   // 'esckeys'
    char_u *p_ei = opt_empty_value;   // 'eventignore'
    int16_t p_et = 0;   // 'expandtab'
    int16_t p_ex = 0;   // 'exrc'
    char_u *p_ff = const_cast<char_u *>(reinterpret_cast<const char_u *>("unix"));   // 'fileformat'
    char_u *p_ffs = const_cast<char_u *>(reinterpret_cast<const char_u *>("unix,dos"));   // 'fileformats'
    char_u *p_ft = opt_empty_value;   // 'filetype'
    char_u *p_fcs = const_cast<char_u *>(reinterpret_cast<const char_u *>("vert:|,fold:-"));   // 'fillchars'
    int16_t p_fk = 0;   // 'fkmap'
    char_u *p_fcl = opt_empty_value;   // 'foldclose'
    int32_t p_fdls = -1;   // 'foldlevelstart'
    char_u *p_fdo = const_cast<char_u *>(reinterpret_cast<const char_u *>("block,hor,mark,percent,quickfix,search,tag,undo"));   // 'foldopen'
    char_u *p_fex = opt_empty_value;   // 'formatexpr'
    char_u *p_flp = const_cast<char_u *>(reinterpret_cast<const char_u *>("^\\s*\\d\\+[\\]:.)}\\t ]\\s*"));   // 'formatlistpat'
    char_u *p_fo = const_cast<char_u *>(reinterpret_cast<const char_u *>("tcq"));   // 'formatoptions'
    char_u *p_fp = opt_empty_value;   // 'formatprg'
    int16_t p_gd = 0;   // 'gdefault'
    char_u *p_gfm = const_cast<char_u *>(reinterpret_cast<const char_u *>("%f:%l:%m,%f:%l%m,%f  %l%m"));   // 'grepformat'
    char_u *p_gp = const_cast<char_u *>(reinterpret_cast<const char_u *>("grep -n "));   // 'grepprg'
    char_u *p_gcr = const_cast<char_u *>(reinterpret_cast<const char_u *>("n-v-c:block-Cursor/lCursor,ve:ver35-Cursor,o:hor50-Cursor,i-ci:ver25-Cursor/lCursor,r-cr:hor20-Cursor/lCursor,sm:block-Cursor-blinkwait175-blinkoff150-blinkon175"));   // 'guicursor'
    char_u *p_gfn = opt_empty_value;   // 'guifont'
    char_u *p_go = const_cast<char_u *>(reinterpret_cast<const char_u *>("egmrLtT"));   // 'guioptions'
    int16_t p_guipty = 1;   // 'guipty'
    char_u *p_hf = const_cast<char_u *>(reinterpret_cast<const char_u *>("$JUBRUNTIME/doc/help.txt"));   // 'helpfile'
    int32_t p_hh = 20;   // 'helpheight'
    char_u *p_hlg = opt_empty_value;   // 'helplang'
    int16_t p_hid = 0;   // 'hidden'
    char_u *p_hl = const_cast<char_u *>(reinterpret_cast<const char_u *>("8:SpecialKey,@:NonText,d:Directory,e:ErrorMsg,i:IncSearch,l:Search,m:MoreMsg,M:ModeMsg,n:LineNr,r:Question,s:StatusLine,S:StatusLineNC,c:VertSplit,t:Title,v:Visual,V:VisualNOS,w:WarningMsg,W:WildMenu,f:Folded,F:FoldColumn,A:DiffAdd,C:DiffChange,D:DiffDelete,T:DiffText,>:SignColumn,-:Conceal,B:SpellBad,P:SpellCap,R:SpellRare,L:SpellLocal,+:Pmenu,=:PmenuSel,x:PmenuSbar,X:PmenuThumb,*:TabLine,#:TabLineSel,_:TabLineFill,!:CursorColumn,.:CursorLine"));   // 'highlight'
    int32_t p_hi = 20;   // 'history'
    int16_t p_hk = 0;   // 'hkmap'
    int16_t p_hkp = 0;   // 'hkmapp'
    int16_t p_hls = 0;   // 'hlsearch'
    int16_t p_icon = 0;   // 'icon'
    char_u *p_iconstring = opt_empty_value;   // 'iconstring'
    int16_t p_ic = 0;   // 'ignorecase'
    int32_t p_imi = 0;   // 'iminsert'
    int32_t p_ims = 0;   // 'imsearch'
    char_u *p_inc = const_cast<char_u *>(reinterpret_cast<const char_u *>("^\\s*#\\s*include"));   // 'include'
    char_u *p_inex = opt_empty_value;   // 'includeexpr'
    int16_t p_is = 0;   // 'incsearch'
    char_u *p_inde = opt_empty_value;   // 'indentexpr'
    char_u *p_indk = const_cast<char_u *>(reinterpret_cast<const char_u *>("0{,0},:,0#,!^F,o,O,e"));   // 'indentkeys'
    int16_t p_inf = 0;   // 'infercase'
    int16_t p_im = 0;   // 'insertmode'
    char_u *p_isf = const_cast<char_u *>(reinterpret_cast<const char_u *>("@,48-57,/,.,-,_,+,,,#,$,%,~,="));   // 'isfname'
    char_u *p_isi = const_cast<char_u *>(reinterpret_cast<const char_u *>("@,48-57,_,192-255"));   // 'isident'
    char_u *p_isk = const_cast<char_u *>(reinterpret_cast<const char_u *>("@,48-57,_,192-255"));   // 'iskeyword'
    char_u *p_isp = const_cast<char_u *>(reinterpret_cast<const char_u *>("@,161-255"));   // 'isprint'
    int16_t p_js = 1;   // 'joinspaces'
    char_u *p_qo = const_cast<char_u *>(reinterpret_cast<const char_u *>("'20,<50,s10,h"));   // 'jubinfo'
    char_u *p_key = opt_empty_value;   // 'key'
    char_u *p_kmp = opt_empty_value;   // 'keymap'
    char_u *p_km = opt_empty_value;   // 'keymodel'
    char_u *p_kp = const_cast<char_u *>(reinterpret_cast<const char_u *>(":help"));   // 'keywordprg'
    char_u *p_lmap = opt_empty_value;   // 'langmap'
    char_u *p_lm = opt_empty_value;   // 'langmenu'
    int32_t p_ls = 1;   // 'laststatus'
    int16_t p_lz = 0;   // 'lazyredraw'
    int32_t p_lines = 24;   // 'lines'
    int32_t p_lsp = 0;   // 'linespace'
    int16_t p_lisp = 0;   // 'lisp'
    char_u *p_lw = const_cast<char_u *>(reinterpret_cast<const char_u *>("defun,define,defmacro,set!,lambda,if,case,let,flet,let*,letrec,do,do*,define-syntax,let-syntax,letrec-syntax,destructuring-bind,defpackage,defparameter,defstruct,deftype,defvar,do-all-symbols,do-external-symbols,do-symbols,dolist,dotimes,ecase,etypecase,eval-when,labels,macrolet,multiple-value-bind,multiple-value-call,multiple-value-prog1,multiple-value-setq,prog1,progv,typecase,unless,unwind-protect,when,with-input-from-string,with-open-file,with-open-stream,with-output-to-string,with-package-iterator,define-condition,handler-bind,handler-case,restart-bind,restart-case,with-simple-restart,store-value,use-value,muffle-warning,abort,continue,with-slots,with-slots*,with-accessors,with-accessors*,defclass,defmethod,print-unreadable-object"));   // 'lispwords'
    char_u *p_lcs = const_cast<char_u *>(reinterpret_cast<const char_u *>("eol:$"));   // 'listchars'
    int16_t p_lpl = 1;   // 'loadplugins'
    int16_t p_magic = 1;   // 'magic'
    char_u *p_mef = opt_empty_value;   // 'makeef'
    char_u *p_mp = const_cast<char_u *>(reinterpret_cast<const char_u *>("make"));   // 'makeprg'
    char_u *p_mps = const_cast<char_u *>(reinterpret_cast<const char_u *>("(:),{:},[:]"));   // 'matchpairs'
    int32_t p_mat = 5;   // 'matchtime'
    int32_t p_mfd = 100;   // 'maxfuncdepth'
    int32_t p_mmd = 1000;   // 'maxmapdepth'
    int32_t p_mm = 256;   // 'maxmem'
    int32_t p_mmp = 1000;   // 'maxmempattern'
    int32_t p_mmt = 5120;   // 'maxmemtot'
    int32_t p_mis = 25;   // 'menuitems'
    char_u *p_msm = const_cast<char_u *>(reinterpret_cast<const char_u *>("460000,2000,500"));   // 'mkspellmem'
    int16_t p_ml = 1;   // 'modeline'
    int32_t p_mls = 5;   // 'modelines'
    int16_t p_ma = 1;   // 'modifiable'
    int16_t p_mod = 0;   // 'modified'
    int16_t p_more = 1;   // 'more'
    char_u *p_mouse = opt_empty_value;   // 'mouse'
    int16_t p_mousef = 0;   // 'mousefocus'
    int16_t p_mh = 1;   // 'mousehide'
    char_u *p_mousem = const_cast<char_u *>(reinterpret_cast<const char_u *>("popup"));   // 'mousemodel'
    char_u *p_mouses = const_cast<char_u *>(reinterpret_cast<const char_u *>("i-r:beam,s:updown,sd:udsizing,vs:leftright,vd:lrsizing,m:no,ml:up-arrow,v:rightup-arrow"));   // 'mouseshape'
    int32_t p_mouset = 500;   // 'mousetime'
    char_u *p_nf = const_cast<char_u *>(reinterpret_cast<const char_u *>("octal,hex"));   // 'nrformats'
    char_u *p_ofu = opt_empty_value;   // 'omnifunc'
    char_u *p_opfunc = opt_empty_value;   // 'operatorfunc'
    char_u *p_para = const_cast<char_u *>(reinterpret_cast<const char_u *>("IPLPPPQPP LIpplpipbp"));   // 'paragraphs'
    int16_t p_paste = 0;   // 'paste'
    char_u *p_pt = opt_empty_value;   // 'pastetoggle'
    char_u *p_pex = opt_empty_value;   // 'patchexpr'
    char_u *p_pm = opt_empty_value;   // 'patchmode'
    char_u *p_pa = const_cast<char_u *>(reinterpret_cast<const char_u *>(".,,"));   // 'path'
    int16_t p_pi = 0;   // 'preserveindent'
    int32_t p_pvh = 12;   // 'previewheight'
    char_u *p_pdev = opt_empty_value;   // 'printdevice'
    char_u *p_pexpr = opt_empty_value;   // 'printexpr'
    char_u *p_pfn = const_cast<char_u *>(reinterpret_cast<const char_u *>("Courier_New:h10"));   // 'printfont'
    char_u *p_pheader = const_cast<char_u *>(reinterpret_cast<const char_u *>("%<%f%h%m%=Page %N"));   // 'printheader'
    char_u *p_popt = opt_empty_value;   // 'printoptions'
    int16_t p_prompt = 1;   // 'prompt'
    int32_t p_ph = 0;   // 'pumheight'
    char_u *p_qe = const_cast<char_u *>(reinterpret_cast<const char_u *>("\\"));   // 'quoteescape'
    int16_t p_ro = 0;   // 'readonly'
    int16_t p_remap = 1;   // 'remap'
    int32_t p_report = 2;   // 'report'
    int16_t p_ri = 0;   // 'revins'
    int16_t p_ru = 0;   // 'ruler'
    char_u *p_ruf = opt_empty_value;   // 'rulerformat'
    char_u *p_rtp = const_cast<char_u *>(reinterpret_cast<const char_u *>("$HOME/jubfiles,$JUB/jubfiles,$JUBRUNTIME,$JUB/jubfiles/after,$HOME/jubfiles/after"));   // 'runtimepath'
    int32_t p_sj = 1;   // 'scrolljump'
    int32_t p_so = 0;   // 'scrolloff'
    char_u *p_sbo = const_cast<char_u *>(reinterpret_cast<const char_u *>("ver,jump"));   // 'scrollopt'
    char_u *p_sect = const_cast<char_u *>(reinterpret_cast<const char_u *>("SHNHH HUnhsh"));   // 'sections'
    int16_t p_secure = 0;   // 'secure'
    char_u *p_sel = const_cast<char_u *>(reinterpret_cast<const char_u *>("inclusive"));   // 'selection'
    char_u *p_slm = opt_empty_value;   // 'selectmode'
    char_u *p_ssop = const_cast<char_u *>(reinterpret_cast<const char_u *>("blank,buffers,curdir,folds,help,options,tabpages,winsize"));   // 'sessionoptions'
    char_u *p_sh = const_cast<char_u *>(reinterpret_cast<const char_u *>("sh"));   // 'shell'
    char_u *p_shcf = const_cast<char_u *>(reinterpret_cast<const char_u *>("-c"));   // 'shellcmdflag'
    char_u *p_sp = const_cast<char_u *>(reinterpret_cast<const char_u *>("2>&1| tee"));   // 'shellpipe'
    char_u *p_shq = opt_empty_value;   // 'shellquote'
    char_u *p_srr = const_cast<char_u *>(reinterpret_cast<const char_u *>(">%s 2>&1"));   // 'shellredir'
    int16_t p_ssl = 0;   // 'shellslash'
    int16_t p_stmp = 1;   // 'shelltemp'
    char_u *p_sxq = opt_empty_value;   // 'shellxquote'
    int16_t p_sr = 0;   // 'shiftround'
    int32_t p_sw = 8;   // 'shiftwidth'
    char_u *p_shm = const_cast<char_u *>(reinterpret_cast<const char_u *>("filnxtToO"));   // 'shortmess'
    char_u *p_sbr = opt_empty_value;   // 'showbreak'
    int16_t p_sc = 1;   // 'showcmd'
    int16_t p_sft = 0;   // 'showfulltag'
    int16_t p_sm = 0;   // 'showmatch'
    int16_t p_smd = 1;   // 'showmode'
    int32_t p_stal = 1;   // 'showtabline'
    int32_t p_ss = 0;   // 'sidescroll'
    int32_t p_siso = 0;   // 'sidescrolloff'
    int16_t p_scs = 0;   // 'smartcase'
    int16_t p_si = 0;   // 'smartindent'
    int16_t p_sta = 0;   // 'smarttab'
    int32_t p_sts = 0;   // 'softtabstop'
    char_u *p_spc = const_cast<char_u *>(reinterpret_cast<const char_u *>("[.?!]\\_[\\])'\"\t ]\\+"));   // 'spellcapcheck'
    char_u *p_spf = opt_empty_value;   // 'spellfile'
    char_u *p_spl = const_cast<char_u *>(reinterpret_cast<const char_u *>("en"));   // 'spelllang'
    char_u *p_sps = const_cast<char_u *>(reinterpret_cast<const char_u *>("best"));   // 'spellsuggest'
    int16_t p_sb = 0;   // 'splitbelow'
    int16_t p_spr = 0;   // 'splitright'
    int16_t p_sol = 1;   // 'startofline'
    char_u *p_stl = opt_empty_value;   // 'statusline'
    char_u *p_su = const_cast<char_u *>(reinterpret_cast<const char_u *>(".bak,~,.o,.h,.info,.swp,.obj"));   // 'suffixes'
    char_u *p_sua = opt_empty_value;   // 'suffixesadd'
    int16_t p_swf = 1;   // 'swapfile'
    char_u *p_sws = const_cast<char_u *>(reinterpret_cast<const char_u *>("fsync"));   // 'swapsync'
    char_u *p_swb = opt_empty_value;   // 'switchbuf'
    int32_t p_smc = 3000;   // 'synmaxcol'
    char_u *p_syn = opt_empty_value;   // 'syntax'
    char_u *p_tal = opt_empty_value;   // 'tabline'
    int32_t p_tpm = 10;   // 'tabpagemax'
    int32_t p_ts = 8;   // 'tabstop'
    int16_t p_tbs = 1;   // 'tagbsearch'
    int32_t p_tl = 0;   // 'taglength'
    int16_t p_tr = 1;   // 'tagrelative'
    char_u *p_tag = const_cast<char_u *>(reinterpret_cast<const char_u *>("./tags,tags"));   // 'tags'
    int16_t p_tgst = 1;   // 'tagstack'
    int16_t p_terse = 0;   // 'terse'
    int16_t p_ta = 1;   // 'textauto'
    int16_t p_tx = 0;   // 'textmode'
    int32_t p_tw = 0;   // 'textwidth'
    char_u *p_tsr = opt_empty_value;   // 'thesaurus'
    int16_t p_top = 0;   // 'tildeop'
    int16_t p_to = 1;   // 'timeout'
    int32_t p_tm = 1000;   // 'timeoutlen'
    int16_t p_title = 0;   // 'title'
    int32_t p_titlelen = 85;   // 'titlelen'
    char_u *p_titleold = const_cast<char_u *>(reinterpret_cast<const char_u *>("Thanks for flying Jub"));   // 'titleold'
    char_u *p_titlestring = opt_empty_value;   // 'titlestring'
    char_u *p_tb = const_cast<char_u *>(reinterpret_cast<const char_u *>("icons,tooltips"));   // 'toolbar'
    int16_t p_ttimeout = 0;   // 'ttimeout'
    int32_t p_ttm = -1;   // 'ttimeoutlen'
    int16_t p_tbi = 1;   // 'ttybuiltin'
    int16_t p_tf = 0;   // 'ttyfast'
    int32_t p_tsl = 999;   // 'ttyscroll'
    int32_t p_ul = 100;   // 'undolevels'
    int32_t p_uc = 200;   // 'updatecount'
    int32_t p_ut = 4000;   // 'updatetime'
    int32_t p_vbs = 0;   // 'verbose'
    char_u *p_vfile = opt_empty_value;   // 'verbosefile'
    char_u *p_vdir = const_cast<char_u *>(reinterpret_cast<const char_u *>("$JUB/jubfiles/view"));   // 'viewdir'
    char_u *p_vop = const_cast<char_u *>(reinterpret_cast<const char_u *>("folds,options,cursor"));   // 'viewoptions'
    char_u *p_ve = opt_empty_value;   // 'virtualedit'
    int16_t p_vb = 0;   // 'visualbell'
    int16_t p_warn = 1;   // 'warn'
    int16_t p_wiv = 0;   // 'weirdinvert'
    char_u *p_ww = const_cast<char_u *>(reinterpret_cast<const char_u *>("b,s"));   // 'whichwrap'
    int32_t p_wc = 9;   // 'wildchar'
    int32_t p_wcm = 0;   // 'wildcharm'
    char_u *p_wig = opt_empty_value;   // 'wildignore'
    int16_t p_wmnu = 0;   // 'wildmenu'
    char_u *p_wim = const_cast<char_u *>(reinterpret_cast<const char_u *>("full"));   // 'wildmode'
    char_u *p_wop = opt_empty_value;   // 'wildoptions'
    char_u *p_wak = const_cast<char_u *>(reinterpret_cast<const char_u *>("menu"));   // 'winaltkeys'
    int32_t p_wi = 0;   // 'window'
    int32_t p_wh = 1;   // 'winheight'
    int32_t p_wmh = 1;   // 'winminheight'
    int32_t p_wmw = 1;   // 'winminwidth'
    int32_t p_wiw = 20;   // 'winwidth'
    int32_t p_wm = 0;   // 'wrapmargin'
    int16_t p_ws = 1;   // 'wrapscan'
    int16_t p_write = 1;   // 'write'
    int16_t p_wa = 0;   // 'writeany'
    int16_t p_wb = 1;   // 'writebackup'
    int32_t p_wd = 0;   // 'writedelay'
};
extern option_globals_rec opt_global;

inline char_u *&p_jubinfo = opt_global.p_qo;  // the name other subsystems use

// Other names under which some option values are read.
inline int16_t &p_confirm = opt_global.p_cf;
inline int32_t &p_verbose = opt_global.p_vbs;

// 'scrolloff' and 'sidescrolloff' as the views count with them: no context
// below 0 and none larger than a screen can be (which is the same as
// "keep the cursor in the middle"), so that sums with them stay small.
inline int opt_scrolloff(void)
{
    return opt_global.p_so < 0 ? 0 : opt_global.p_so > SCREEN_MAX_LINES ? SCREEN_MAX_LINES : (int)opt_global.p_so;
}
inline int opt_sidescrolloff(void)
{
    return opt_global.p_siso < 0 ? 0 : opt_global.p_siso > SCREEN_MAX_COLUMNS ? SCREEN_MAX_COLUMNS : (int)opt_global.p_siso;
}

// --- Derived state ------------------------------------------------------

// What the option code keeps beside the option values: the values its
// setters derive from them (flag bits of the value lists, the characters
// of 'listchars' and 'fillchars', the 'breakat' and 'langmap' tables, the
// ruler and showcmd columns) and the values 'paste' and 'binary' put aside
// to give back when they are reset.
struct opt_derived_rec {
    uint16_t backupcopy_flags = 0, display_flags = 0, foldopen_flags = 0, sessionoptions_flags = 0,
        viewoptions_flags = 0, toolbar_flags = 0, virtualedit_flags = 0;
    int16_t keymodel_startsel = 0, keymodel_stopsel = 0;
    int16_t cedit_key = -1;
    int16_t title_icon_format_flags = 0;
    int16_t clip_use_unnamed = 0, clip_autoselect = 0, clip_autoselect_modeless = 0;
    regprog_rec *clip_exclude_prog = nullptr;
    int16_t wildmode_flags[4] = {};
    char_u breakat_table[256] = {};
    // For every byte the byte 'langmap' says it stands for; it translates
    // nothing until its setter builds the table.
    byte_map_rec langmap_chars = byte_map_shifted(0, -1, 0);
    int16_t listchar_eol = '$', listchar_extends = 0, listchar_nbsp = 0, listchar_precedes = 0,
        listchar_tab1 = 0, listchar_tab2 = 0, listchar_trail = 0, listchar_conceal = 0;
    int16_t fillchars_status = ' ', fillchars_status_nc = ' ', fillchars_vert = '|',
        fillchars_fold = '-', fillchars_diff = '-';
    int16_t ruler_column = 0, showcmd_column = 0;
    int16_t ruler_width = 0;

    // Global copies kept by the 'binary' and 'paste' setters.
    int16_t paste_was_on = 0;
    int32_t textwidth_binary_save_g = 0, textwidth_paste_save_g = 0, wrapmargin_binary_save_g = 0,
        wrapmargin_paste_save_g = 0, softtabstop_paste_save_g = 0;
    int16_t autoindent_paste_save_g = 0, expandtab_binary_save_g = 0, modeline_binary_save_g = 0;
};
extern opt_derived_rec opt_derived;

// Puts every member of opt_derived back to its start-up value (the
// 'clipboard' exclude pattern is not freed): for a clean start, before the
// option defaults are set.
void opt_derived_reset(void);

// Bits of foldopen_flags, one for each item of 'foldopen' in the order of
// its value list.
inline constexpr uint16_t FDO_ALL = 0x001, FDO_BLOCK = 0x002, FDO_HOR = 0x004, FDO_MARK = 0x008,
                          FDO_PERCENT = 0x010, FDO_QUICKFIX = 0x020, FDO_SEARCH = 0x040,
                          FDO_TAG = 0x080, FDO_INSERT = 0x100, FDO_UNDO = 0x200, FDO_JUMP = 0x400;

// Bits of the value lists.
constexpr uint16_t BKC_YES = 0x01, BKC_AUTO = 0x02, BKC_NO = 0x04, BKC_BREAKSYMLINK = 0x08,
                   BKC_BREAKHARDLINK = 0x10;
constexpr uint16_t DY_LASTLINE = 0x01, DY_UHEX = 0x02;
constexpr uint16_t VE_BLOCK = 0x01, VE_INSERT = 0x02, VE_ALL = 0x04, VE_ONEMORE = 0x08;
constexpr uint16_t TOOLBAR_TEXT = 0x01, TOOLBAR_ICONS = 0x02, TOOLBAR_TOOLTIPS = 0x04,
                   TOOLBAR_HORIZ = 0x08;
