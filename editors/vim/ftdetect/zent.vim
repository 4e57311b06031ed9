" The menu sources of a QuickBBS board, compiled by zent: DEFAULTS.ZNT,
" MACROS.ZNT and MENUS.ZNT, in any letter case.
autocmd BufNewFile,BufRead *.[zZ][nN][tT]
      \ if expand('<afile>:t') =~? '^\%(defaults\|macros\|menus\)\.znt$' |
      \   setfiletype zent |
      \ endif
