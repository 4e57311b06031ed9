" Vim syntax file
" Language: the menu sources of zent (DEFAULTS.ZNT, MACROS.ZNT, MENUS.ZNT)
"
" Keywords count in any letter case. TEXT=, DATA=, TYPE=, MENU:, ENDMENU,
" MACRO: and ENDMAC count at the start of a line; SEC=, HIF=, HIB=, FG=,
" BG=, KEY= and the flag sets anywhere in it, as zent reads them. A line with
" "@" and no "@@" is a macro call; "@@" is a literal "@".
if exists('b:current_syntax')
  finish
endif
syntax case ignore

syntax match zentComment /^\s*;.*$/
syntax match zentMenuStart /^menu:/ nextgroup=zentMenuName
syntax match zentMenuName /.*$/ contained
syntax match zentMenuEnd /^endmenu.*$/
syntax match zentMacroStart /^macro:/ nextgroup=zentMacroName
syntax match zentMacroName /.*$/ contained
syntax match zentMacroEnd /^\s*e\s*n\s*d\s*m\s*a\s*c\s*$/
syntax match zentKeyword /^\%(text\|data\|type\)=/
syntax match zentKeyword /\<\%(sec\|hif\|hib\|fg\|bg\|key\)=/ nextgroup=zentNumber
syntax match zentNumber /\s*[-+]\=\%(\d\+\|\$\x\+\)\s*$/ contained
syntax case match
syntax match zentFlagSet /\<[ABCD]=[-X]\{8}/
syntax case ignore
" A call: the name between "@" and ":", then the arguments.
syntax match zentCall /^\%(.*@@\)\@!.*\zs@[^@:]*:/ nextgroup=zentArguments
syntax region zentArguments start=/(/ end=/)/ contained contains=zentParameter
syntax match zentParameter /\$\d/
syntax match zentEscape /@@/

highlight default link zentComment Comment
highlight default link zentMenuStart Statement
highlight default link zentMenuEnd Statement
highlight default link zentMacroStart Statement
highlight default link zentMacroEnd Statement
highlight default link zentMenuName Identifier
highlight default link zentMacroName Function
highlight default link zentKeyword Keyword
highlight default link zentNumber Number
highlight default link zentFlagSet Constant
highlight default link zentCall Function
highlight default link zentArguments String
highlight default link zentParameter Special
highlight default link zentEscape SpecialChar

let b:current_syntax = 'zent'
