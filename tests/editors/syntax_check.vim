" Run by syntax_test.sh on a scratch copy of the example board: the file
" type of each source and the syntax group at a few places, each place found
" by its text. Failures are written to $SYNTAX_FAILURES; the run ends with
" :cquit when there is one.
let s:failures = []

function! s:Expect(file, line_text, part, group) abort
  " Read each file once: Vim keeps the syntax of a buffer read again stale.
  if expand('%:p') !=# fnamemodify(a:file, ':p')
    execute 'silent edit ' . fnameescape(a:file)
  endif
  if &filetype !=# 'zent'
    call add(s:failures, a:file . ': file type "' . &filetype . '", not zent')
    return
  endif
  let l:line = search('\V' . escape(a:line_text, '\'), 'cw')
  if l:line == 0
    call add(s:failures, a:file . ': no line with "' . a:line_text . '"')
    return
  endif
  let l:column = stridx(getline(l:line), a:part, stridx(getline(l:line), a:line_text)) + 1
  let l:name = synIDattr(synID(l:line, l:column, 1), 'name')
  if l:name !=# a:group
    call add(s:failures, printf('%s:%d:%d "%s": %s, not %s', a:file, l:line, l:column,
          \ a:part, l:name ==# '' ? 'no group' : l:name, a:group))
  endif
endfunction

let s:board = $BOARD
" MENUS.ZNT is copied as menus.znt: file names count in any letter case.
for [s:file, s:line, s:part, s:group] in [
      \ ['menus.znt', '; The main menu', 'main', 'zentComment'],
      \ ['menus.znt', 'MENU:TOP', 'MENU:', 'zentMenuStart'],
      \ ['menus.znt', 'MENU:TOP', 'TOP', 'zentMenuName'],
      \ ['menus.znt', '@GOTO:(M,', 'GOTO', 'zentCall'],
      \ ['menus.znt', '@GOTO:(M,', 'MESSAGES', 'zentArguments'],
      \ ['menus.znt', 'TEXT=Questions', 'TEXT=', 'zentKeyword'],
      \ ['menus.znt', 'TEXT=Questions', '@@', 'zentEscape'],
      \ ['menus.znt', 'TEXT=Questions', 'Write', ''],
      \ ['menus.znt', 'ENDMENU', 'ENDMENU', 'zentMenuEnd'],
      \ ['MACROS.ZNT', 'MACRO:GOTO', 'GOTO', 'zentMacroName'],
      \ ['MACROS.ZNT', 'TEXT=$0', '$0', 'zentParameter'],
      \ ['MACROS.ZNT', ' HIF=15', '15', 'zentNumber'],
      \ ['MACROS.ZNT', 'A=X-------', 'X-------', 'zentFlagSet'],
      \ ['MACROS.ZNT', 'ENDMAC', 'ENDMAC', 'zentMacroEnd'],
      \ ['DEFAULTS.ZNT', 'SEC=10', 'SEC=', 'zentKeyword'],
      \ ]
  call s:Expect(s:board . '/' . s:file, s:line, s:part, s:group)
endfor

if !empty(s:failures)
  call writefile(s:failures, $SYNTAX_FAILURES)
  cquit
endif
qall!
