#!/usr/bin/env bash
# The packages are dated by CHANGELOG.md outside a git checkout: the epoch of
# the newest dated version at midnight UTC, and the Debian changelog made
# from it names that day, both as date(1) computes them.
# Usage: package_dates_test.sh CMAKE SOURCE_DIR
set -euo pipefail
cmake=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
day=$(sed -nE 's/^## [^ ]+ \(([0-9]{4}-[0-9]{2}-[0-9]{2})\)$/\1/p' "$source/CHANGELOG.md" | head -1)
[[ -n $day ]] || { echo "CHANGELOG.md has no dated version heading"; exit 1; }
cat >"$scratch/dates.cmake" <<EOF
include("$source/cmake/debian_changelog.cmake")
zent_changelog_epoch("$source/CHANGELOG.md" epoch)
message(STATUS "epoch=\${epoch}")
zent_debian_changelog("$source/CHANGELOG.md" zent "A Maintainer <a@example.org>" "$scratch/changelog")
EOF
epoch=$("$cmake" -P "$scratch/dates.cmake" | sed -n 's/^-- epoch=//p')
expected=$(date -u -d "$day" +%s)
[[ $epoch == "$expected" ]] || { echo "epoch of $day: $epoch, not $expected"; exit 1; }
signed=" -- A Maintainer <a@example.org>  $(LC_ALL=C date -u -d "$day" '+%a, %d %b %Y') 00:00:00 +0000"
grep -qxF -- "$signed" "$scratch/changelog" || { echo "no line '$signed' in:"; cat "$scratch/changelog"; exit 1; }
# Every line of the changelog within 80 columns; every entry signed.
! awk 'length > 80' "$scratch/changelog" | grep -q . || { echo "changelog lines over 80 columns"; exit 1; }
[[ $(grep -c '^zent (' "$scratch/changelog") == $(grep -c '^ -- ' "$scratch/changelog") ]] ||
  { echo "an entry without its signature"; exit 1; }
