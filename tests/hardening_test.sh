#!/usr/bin/env bash
# A hardened program as Debian checks one: a position-independent
# executable, relocations read-only and bound at start-up, the stack
# protector in use, fortified functions where the build optimises (FORTIFIED
# is ON; at -O0 there are none to be had), the control-flow protection marks
# (IBT, SHSTK) where COMPILER links them into a program at all (their start
# files carry them too), and no .comment section.
# Usage: hardening_test.sh PROGRAM FORTIFIED COMPILER. Exits 77 (skipped)
# without readelf.
set -uo pipefail
program=$1
fortified=$2
compiler=$3
command -v readelf >/dev/null || { echo "readelf is not installed: skipped"; exit 77; }
failures=0
fail() {
  echo "$program: $*"
  failures=$((failures + 1))
}
readelf -h "$program" | grep -q 'Type: *DYN' || fail "not a position-independent executable"
readelf -lW "$program" | grep -q GNU_RELRO || fail "no read-only relocations (relro)"
readelf -dW "$program" | grep -qE 'BIND_NOW|FLAGS_1.*NOW' || fail "relocations not bound at start-up (now)"
symbols=$(readelf --dyn-syms -W "$program")
grep -q __stack_chk_fail <<<"$symbols" || fail "no stack protector"
fortify=$(grep -v __stack_chk_fail <<<"$symbols" | grep -cE '__[a-z_]+_chk(@|$| )')
case $fortified in
  ON) ((fortify > 0)) || fail "no fortified function" ;;
  *) echo "not optimised: fortified functions not checked" ;;
esac
! readelf -SW "$program" | grep -q '\.comment' || fail "has a .comment section"

# The marks of an empty program linked as this one is.
marks() { readelf -nW "$1" | grep -oE 'x86 feature: .*' | grep -oE 'IBT|SHSTK' | sort | tr '\n' ' '; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo 'int main() { return 0; }' >"$scratch/empty.cc"
if "$compiler" -fcf-protection -fPIE -pie "$scratch/empty.cc" -o "$scratch/empty" 2>/dev/null; then
  expected=$(marks "$scratch/empty")
  if [[ -n $expected ]]; then
    [[ $(marks "$program") == "$expected" ]] || fail "control-flow protection marks '$(marks "$program")', not '$expected'"
  else
    echo "the toolchain's start files carry no control-flow protection marks: not checked"
  fi
fi
exit $((failures > 0))
