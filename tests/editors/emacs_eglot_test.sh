#!/usr/bin/env bash
# The Emacs lines of docs/editors.md in a real client: a batch Emacs with
# eglot runs emacs_eglot_check.el on a scratch copy of the example board,
# with ZENT's directory first in PATH.
# Usage: emacs_eglot_test.sh SOURCE_DIR ZENT
# Exit 77 (skipped) when Emacs or its eglot is not installed, unless
# ZENT_REQUIRE_EDITORS is set.
set -euo pipefail
source_dir=$1
zent=$2
skip() {
  [[ -n ${ZENT_REQUIRE_EDITORS:-} ]] && { echo "$1"; exit 1; }
  echo "$1: skipped"
  exit 77
}
command -v emacs >/dev/null || skip "emacs is not installed"
emacs --batch -q --eval '(require (quote eglot))' >/dev/null 2>&1 || skip "eglot is not installed"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source_dir"/examples/bbs "$work"/board
# The first elisp block of docs/editors.md.
sed -n '/^```elisp$/,/^```$/{/^```/d;p}' "$source_dir"/docs/editors.md >"$work"/lines.el
[[ -s $work/lines.el ]] || { echo "docs/editors.md has no elisp block"; exit 1; }
mkdir -p "$work/bin" "$work/home"
ln -s "$(realpath "$zent")" "$work/bin/zent"
status=0
PATH=$work/bin:$PATH HOME=$work/home BOARD=$work/board EDITOR_LINES=$work/lines.el \
  EGLOT_FAILURES=$work/failures timeout 120 emacs --batch -q \
  -l "$source_dir"/tests/editors/emacs_eglot_check.el </dev/null >"$work"/output 2>&1 || status=$?
if [[ -s $work/failures ]]; then
  cat "$work"/failures
  exit 1
fi
if ((status != 0)); then
  echo "emacs ended with status $status"
  cat "$work"/output
  exit 1
fi
echo "the server answered as expected (emacs, eglot)"
