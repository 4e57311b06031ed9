#!/usr/bin/env bash
# The language server in a real client: a headless Neovim runs
# nvim_lsp_check.lua on a scratch copy of the example board.
# Usage: nvim_lsp_test.sh SOURCE_DIR ZENT
# Exit 77 (skipped) when Neovim is not installed, unless ZENT_REQUIRE_EDITORS
# is set.
set -euo pipefail
source_dir=$1
zent=$2
if ! command -v nvim >/dev/null; then
  [[ -n ${ZENT_REQUIRE_EDITORS:-} ]] && { echo "nvim is not installed"; exit 1; }
  echo "nvim is not installed: skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source_dir"/examples/bbs "$work"/board
export BOARD=$work/board ZENT=$zent LSP_FAILURES=$work/failures XDG_STATE_HOME=$work/state \
  XDG_CACHE_HOME=$work/cache
status=0
timeout 120 nvim --headless --clean -c "luafile $source_dir/tests/editors/nvim_lsp_check.lua" \
  </dev/null >"$work"/output 2>&1 || status=$?
if [[ -s $work/failures ]]; then
  cat "$work"/failures
  exit 1
fi
if ((status != 0)); then
  echo "nvim ended with status $status"
  cat "$work"/output
  exit 1
fi
echo "the server answered as expected (nvim)"
