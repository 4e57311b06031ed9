#!/usr/bin/env bash
# The Vim syntax file and file-type detection of editors/vim, checked in Vim
# in batch mode (or Neovim where Vim is missing) on a scratch copy of the
# example board. Usage: syntax_test.sh SOURCE_DIR
# Exit 77 (skipped) when neither editor is installed, unless
# ZENT_REQUIRE_EDITORS is set.
set -euo pipefail
source_dir=$1
if command -v vim >/dev/null; then
  editor=(vim -N -u NONE -i NONE -es)
elif command -v nvim >/dev/null; then
  editor=(nvim --headless --clean -es)
else
  [[ -n ${ZENT_REQUIRE_EDITORS:-} ]] && { echo "neither vim nor nvim is installed"; exit 1; }
  echo "neither vim nor nvim is installed: skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source_dir"/examples/bbs/{DEFAULTS.ZNT,MACROS.ZNT,CONFIG.BBS} "$work"/
cp "$source_dir"/examples/bbs/MENUS.ZNT "$work"/menus.znt
export BOARD=$work SYNTAX_FAILURES=$work/failures
status=0
"${editor[@]}" --cmd "set runtimepath^=$source_dir/editors/vim" -c 'filetype on' -c 'syntax on' \
  -S "$source_dir"/tests/editors/syntax_check.vim </dev/null >/dev/null 2>&1 || status=$?
if [[ -s $work/failures ]]; then
  cat "$work"/failures
  exit 1
fi
if ((status != 0)); then
  echo "${editor[0]} ended with status $status"
  exit 1
fi
echo "syntax groups as expected (${editor[0]})"
