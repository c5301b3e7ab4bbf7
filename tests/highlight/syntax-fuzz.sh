# What the random highlighting checks share: the generated C headers and
# the script functions that keep and compare syntax ids.
# A header of the shape of a library's: comment blocks, conditional
# sections, declarations over two lines, defines with strings and numbers.
make_file() {  # SEED LINES NAME
  awk -v seed="$1" -v lines="$2" 'BEGIN {
    srand(seed); n = 0
    while (n < lines) {
      r = rand()
      if (r < 0.03) {
        k = int(rand() * 12)
        print "/* " w() " " w() " " w(); n++
        for (i = 0; i < k; i++) { print " * " w() " " w() " " w() " " w(); n++ }
        print " */"; n++
      } else if (r < 0.45) {
        print "#ifdef PNG_" toupper(w()) "_SUPPORTED"; n++
        k = 1 + int(rand() * 4)
        for (i = 0; i < k; i++) {
          print "PNG_EXPORT(" int(rand() * 300) ", int, png_get_" w() ", (png_const_structrp png_ptr,"
          print "    png_inforp info_ptr, char *" w() "));"; n += 2
        }
        print "#endif"; n++
      } else if (r < 0.6) {
        print "#define PNG_" toupper(w()) " " (rand() < 0.5 ? "0x" int(rand() * 9000) : "\"" w() " " w() "\""); n++
      } else if (r < 0.7) {
        print "typedef struct png_" w() " { int " w() "; char *" w() "; } png_" w() ";  // " w(); n++
      } else if (r < 0.705) {
        print "   int " w() " = " int(rand() * 100) "; /* " w() " */"; n++
      } else if (r < 0.9) {
        print ""; n++
      } else {
        print "extern const char *" w() " = \"" w() "\", c = " sprintf("%c", 39) "x" sprintf("%c", 39) ";"; n++
      }
    }
  }
  function w(   s, k, i) { k = 2 + int(rand() * 7); s = ""; for (i = 0; i < k; i++) s = s sprintf("%c", 97 + int(rand() * 26)); return s }' > "$3"
}
# The functions of the rc file: the ids of lines, breaking up what the C
# script reads differently after a sync, and the second run's fresh parse.
syntax_functions() {
  cat <<'EOF'
" The ids of a line's bytes, as runs "id*count".
function! LineIds(l)
  let s = '' | let last = -1 | let n = 0
  for c in range(1, len(getline(a:l)))
    let id = synID(a:l, c, 0)
    if id != last && n > 0 | let s .= last . '*' . n . ' ' | let n = 0 | endif
    let last = id | let n += 1
  endfor
  return n > 0 ? s . last . '*' . n : s
endfunction
function! Ids(top, bot)
  let r = [a:top . ' ' . a:bot . ' ' . get(b:, 'current_syntax', 'none')]
  for l in range(a:top, a:bot)
    call add(r, LineIds(l))
  endfor
  return r
endfunction
" A "/*" that follows a quote or "//" on its line becomes "/ *"; "*/*"
" becomes "*/ *" and "*//" "*/ /" (outside a comment its "*/" is an error
" that the parse of lines above the shown ones skips, so that it would see
" a "/*" or a "//").
function! Clean()
  let pat = '\("\|//\).\{-}\zs/\*\|\*/\zs[*/]'
  while search(pat, 'nw') > 0
    exe 'sil! %s#' . pat . '#\=len(submatch(0)) == 1 ? " " . submatch(0) : "/ *"#e'
  endwhile
endfunction
" The second run: the ids of every kept text, parsed from its start.
function! Fresh(steps)
  syntax sync fromstart
  for s in range(1, a:steps)
    if !filereadable('ids' . s) | break | endif
    let span = split(readfile('ids' . s)[0])
    sil %d _
    call setline(1, readfile('text' . s))
    syntax sync fromstart
    call writefile(Ids(span[0], span[1]), 'fresh' . s)
  endfor
endfunction
EOF
}
