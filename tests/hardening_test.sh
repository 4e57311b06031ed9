#!/usr/bin/env bash
# A hardened program as Debian checks one: a position-independent
# executable, relocations read-only and bound at start-up, the stack
# protector and fortified functions in use, and no .comment section.
# Usage: hardening_test.sh PROGRAM. Exits 77 (skipped) without readelf.
set -uo pipefail
program=$1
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
grep -qE '__[a-z_]+_chk(@|$| )' <<<"$(grep -v __stack_chk_fail <<<"$symbols")" || fail "no fortified function"
! readelf -SW "$program" | grep -q '\.comment' || fail "has a .comment section"
exit $((failures > 0))
