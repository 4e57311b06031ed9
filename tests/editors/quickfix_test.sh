#!/usr/bin/env bash
# zent --check's findings read by Vim's quickfix with its default
# 'errorformat': each entry opens the file as it is on the disk (a
# lower-case menus.znt, below the -C directory) at the finding's line and
# column. Usage: quickfix_test.sh SOURCE_DIR ZENT
# Exit 77 (skipped) when Vim is not installed, unless ZENT_REQUIRE_EDITORS
# is set.
set -euo pipefail
source_dir=$1
zent=$2
if ! command -v vim >/dev/null; then
  [[ -n ${ZENT_REQUIRE_EDITORS:-} ]] && { echo "vim is not installed"; exit 1; }
  echo "vim is not installed: skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/board"
cp -r "$source_dir"/examples/bbs/{DEFAULTS.ZNT,MACROS.ZNT,CONFIG.BBS,MENUS} "$work/board/"
# Line 7 holds two keywords, of which the second is lost.
awk '{ print } /^MENU:TOP/ { printf "TYPE=31 KEY=D\r\n" }' "$source_dir"/examples/bbs/MENUS.ZNT \
  >"$work/board/menus.znt"
cd "$work"
cat >check.vim <<VIM
cexpr system('$zent --check -C board')
let entry = getqflist()[0]
call writefile([bufname(entry.bufnr) . ':' . entry.lnum . ':' . entry.col . ':'
  \ . filereadable(bufname(entry.bufnr)) . ':' . getbufline(entry.bufnr, entry.lnum)[0]],
  \ '$work/entry')
qa!
VIM
vim -N -u NONE -i NONE -es -S check.vim </dev/null >/dev/null 2>&1 || true
want='board/menus.znt:7:1:1:TYPE=31 KEY=D'
got=$(cat entry 2>/dev/null || echo "no quickfix entry")
[[ $got == "$want" ]] || { echo "quickfix entry: '$got', not '$want'"; exit 1; }
echo "the quickfix entry opens board/menus.znt at 7:1"
