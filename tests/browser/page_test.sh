#!/usr/bin/env bash
# The page of unzent --html in a real browser: the example board compiled in
# a scratch copy, decompiled, and its page loaded from its file by
# page_check.js in a headless Chromium, driven by puppeteer-core at the
# version of package-lock.json (installed into BUILD_DIR/browser, its npm
# cache in $ZENT_BROWSER_CACHE, ~/.cache/zent-browser by default; the
# browser is never downloaded).
# Usage: page_test.sh SOURCE_DIR BUILD_DIR [--screenshot FILE.png]
# Exit 77 (skipped) when chromium, node or npm is not installed, unless
# ZENT_REQUIRE_EDITORS is set.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
shift 2
screenshot=
if [[ ${1:-} == --screenshot ]]; then screenshot=$(realpath -m "$2"); fi
for tool in chromium node npm; do
  if ! command -v "$tool" >/dev/null; then
    [[ -n ${ZENT_REQUIRE_EDITORS:-} ]] && { echo "$tool is not installed"; exit 1; }
    echo "$tool is not installed: skipped"
    exit 77
  fi
done

export npm_config_cache=${ZENT_BROWSER_CACHE:-$HOME/.cache/zent-browser}/npm \
  npm_config_update_notifier=false PUPPETEER_SKIP_DOWNLOAD=1
harness=$build_dir/browser
if ! cmp -s "$source_dir/tests/browser/package-lock.json" "$harness/.installed-lock.json" 2>/dev/null; then
  rm -rf "$harness/node_modules" "$harness/.installed-lock.json"
  mkdir -p "$harness"
  cp "$source_dir/tests/browser/package.json" "$source_dir/tests/browser/package-lock.json" "$harness/"
  if ! (cd "$harness" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error >/dev/null); then
    # No registry to reach (a package build, an offline machine).
    [[ -n ${ZENT_REQUIRE_EDITORS:-} ]] && { echo "npm ci failed"; exit 1; }
    echo "the npm packages could not be installed: skipped"
    exit 77
  fi
  cp "$source_dir/tests/browser/package-lock.json" "$harness/.installed-lock.json"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$source_dir/examples/bbs" "$work/board"
(cd "$work/board" && "$build_dir/zent" >/dev/null && "$build_dir/unzent" >/dev/null 2>&1 &&
  "$build_dir/unzent" --html >"$work/page.html")
PAGE=$work/page.html MENUS=$work/board/MENUS.ZNT CHROMIUM=$(command -v chromium) \
  SCREENSHOT=${screenshot:-$work/page.png} NODE_PATH=$harness/node_modules \
  timeout 180 node "$source_dir/tests/browser/page_check.js"
