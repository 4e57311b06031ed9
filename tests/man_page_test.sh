#!/usr/bin/env bash
# A manual page is clean roff and describes what its program does: groff
# finds nothing to warn about, the page has the sections of its kind, and
# when PROGRAM is given, the options that PROGRAM --help lists are exactly
# the items of the page's OPTIONS section, and every environment variable
# and exit code of --help is an item of ENVIRONMENT and EXIT STATUS. The
# page is dated by the heading of its version in CHANGELOG.
# Usage: man_page_test.sh PAGE CHANGELOG [PROGRAM]. Exits 77 (skipped)
# without groff.
set -uo pipefail
page=$1
changelog=$2
program=${3:-}
if ! command -v groff >/dev/null; then
  echo "groff is not installed: skipped"
  exit 77
fi
failures=0
fail() {
  echo "$page: $*"
  failures=$((failures + 1))
}

warnings=$(groff -man -ww -z "$page" 2>&1)
[[ -z $warnings ]] || fail "groff warns:"$'\n'"$warnings"

# .TH NAME SECTION DATE "zent VERSION" ...
date=$(sed -nE '1s/^\.TH [^ ]+ [^ ]+ ([^ ]+) .*/\1/p' "$page")
version=$(sed -nE '1s/^\.TH .*"zent ([^"]+)".*/\1/p' "$page")
dated=$(sed -nE "s/^## ${version//./\\.} \(([0-9-]+)\)$/\1/p" "$changelog")
[[ -n $dated ]] || fail "CHANGELOG has no dated heading for version '$version'"
[[ $date == "$dated" ]] || fail "dated $date, not $dated as version $version in CHANGELOG"

case $page in
  *.1) sections=(NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES "SEE ALSO") ;;
  *) sections=(NAME SYNOPSIS DESCRIPTION FILES ENVIRONMENT EXAMPLES "SEE ALSO") ;;
esac
for name in "${sections[@]}"; do
  grep -qxE "\.SH \"?$name\"?" "$page" || fail "no section $name"
done
[[ -n $program ]] || exit $((failures > 0))

# The tags of the .TP items of one section, with \- as - and no font escapes.
tags() {
  awk -v name="$1" '
    /^\.SH/ { sub(/^\.SH +/, ""); gsub(/"/, ""); inside = ($0 == name); next }
    inside && /^\.TP/ { tag = 1; next }
    inside && tag { print; tag = 0 }' "$page" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g'
}
# The lines of one block of --help, from its title line to the next empty
# line, each cut to its first column (up to two blanks in a row).
help=$("$program" --help) || fail "$program --help failed"
block() {
  awk -v name="$1" '$0 == name { inside = 1; next } /^$/ { inside = 0 } inside' <<<"$help" |
    sed -E 's/^ +//; s/  .*//'
}
option_names() { grep -oE '(^|[ ",])--?[A-Za-z0-9][A-Za-z0-9-]*' | sed -E 's/^[ ",]//' | sort -u; }

help_options=$(block Options: | option_names)
page_options=$(tags OPTIONS | option_names)
[[ -n $help_options ]] || fail "$program --help lists no option"
for option in $help_options; do
  grep -qxF -- "$option" <<<"$page_options" || fail "OPTIONS has no item for $option"
done
for option in $page_options; do
  grep -qxF -- "$option" <<<"$help_options" || fail "OPTIONS describes $option, which --help does not list"
done

page_variables=$(tags ENVIRONMENT | grep -oE '[A-Z][A-Z_]+')
for variable in $(block Environment:); do
  grep -qxF -- "$variable" <<<"$page_variables" || fail "ENVIRONMENT has no item for $variable"
done

# Exit codes: "0", "64", "2-5, 100, 101" at the start of a line of the block.
page_codes=$(tags "EXIT STATUS")
for item in $(block "Exit status:" | grep -oE '^[0-9]+([-, ]+[0-9]+)*' | tr -d ' ' | tr ',' ' '); do
  if [[ $item == *-* ]]; then codes=$(seq "${item%-*}" "${item#*-}"); else codes=$item; fi
  for code in $codes; do
    grep -qxF -- "$code" <<<"$page_codes" || fail "EXIT STATUS has no item for $code"
  done
done
exit $((failures > 0))
