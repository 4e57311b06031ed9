#!/usr/bin/env bash
# zent --lsp under input and signals that no editor sends: after each kind of
# hostile input the server still answers, and the diagnostics it publishes
# for a source with a known error are still the right ones.
#
# Usage: lsp_hostile_test.sh ZENT
set -euo pipefail
export LC_ALL=C
zent=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A board: MenuPath MENUS\ at offset 355 of CONFIG.BBS.
head -c 9711 /dev/zero >CONFIG.BBS
printf '\006MENUS\\' | dd of=CONFIG.BBS bs=1 seek=355 conv=notrunc status=none
mkdir MENUS
printf 'SEC=10\r\n' >DEFAULTS.ZNT
printf 'MACRO:GOTO\r\nTYPE=1\r\nTEXT=$0\r\nDATA=$1\r\nENDMAC\r\n' >MACROS.ZNT
printf 'MENU:TOP\r\nTEXT=Top\r\nENDMENU\r\n' >MENUS.ZNT
uri="file://$work/MENUS.ZNT"
# The text opened: line 3 (from 0) has no keyword.
text='MENU:TOP\r\nTEXT=Top\r\n@GOTO:(Back,TOP)\r\nNO KEYWORD HERE\r\nENDMENU\r\n'

frame() { printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"; }
request() { frame "{\"jsonrpc\":\"2.0\",\"id\":$1,\"method\":\"$2\",\"params\":${3:-{\}}}"; }
notify() { frame "{\"jsonrpc\":\"2.0\",\"method\":\"$1\",\"params\":${2:-{\}}}"; }
open_menus() {
  notify textDocument/didOpen "{\"textDocument\":{\"uri\":\"$uri\",\"languageId\":\"zent\",\"version\":$1,\"text\":\"$text\"}}"
}
# The messages the server wrote, one a line.
messages() { tr -d '\r' <"$1" | sed -E 's/Content-Length: [0-9]+$//' | grep '^{' || true; }

# The last diagnostics published for MENUS.ZNT in output $1 are the one
# finding that zent --check gives for the same text.
expect_right_diagnostics() {
  local last
  last=$(messages "$1" | grep '"method":"textDocument/publishDiagnostics"' | grep -F "\"uri\":\"$uri\"" | tail -n 1)
  [[ -n $last ]] || fail "$2: nothing published for MENUS.ZNT"
  [[ $last == *'"code":"no-keyword"'* && $last == *'"start":{"character":0,"line":3}'* ]] ||
    fail "$2: wrong diagnostics: $last"
  [[ $last != *'"code":"file"'* ]] || fail "$2: a file finding: $last"
  mkdir -p check
  cp CONFIG.BBS DEFAULTS.ZNT MACROS.ZNT check/
  mkdir -p check/MENUS
  printf "$text" >check/MENUS.ZNT
  local shown
  shown=$(cd check && "$zent" --check 2>&1 || true)
  [[ $shown == *"MENUS.ZNT:4:1: error: "*"[no-keyword]"* && $shown == *"1 error, 0 warnings"* ]] ||
    fail "$2: the check differs: $shown"
}

# Runs a whole session on input file $1; the output in $1.out.
serve() {
  local status=0
  timeout 60 "$zent" --lsp <"$1" >"$1.out" 2>"$1.err" || status=$?
  echo "$status"
}

deep=$(head -c 200000 /dev/zero | tr '\0' '[')$(head -c 200000 /dev/zero | tr '\0' ']')
cases=(deep-params deep-id signed-length)
for name in "${cases[@]}"; do
  {
    case $name in
      deep-params) frame "{\"jsonrpc\":\"2.0\",\"id\":9,\"method\":\"initialize\",\"params\":$deep}" ;;
      deep-id) frame "{\"jsonrpc\":\"2.0\",\"id\":$deep,\"method\":\"initialize\"}" ;;
      signed-length) printf 'Content-Length: +2\r\n\r\n{}' ;;
    esac
    request 1 initialize
    open_menus 1
    request 2 shutdown null
    notify exit
  } >"$name.in"
  status=$(serve "$name.in")
  [[ $status == 0 ]] || fail "$name: exit status $status: $(cat "$name.in.err")"
  expect_right_diagnostics "$name.in.out" "$name"
done

# SIGTERM, SIGHUP and SIGINT end the server as they end a run: by the
# signal (143, 129) or with the status of a break (255), and no check is
# published as failed.
mkfifo input
for signal in TERM HUP INT; do
  "$zent" --lsp <input >"signal-$signal.out" 2>"signal-$signal.err" &
  pid=$!
  exec 3>input
  { request 1 initialize; open_menus 1; } >&3
  for _ in $(seq 600); do
    messages "signal-$signal.out" | grep -q publishDiagnostics && break
    sleep 0.1
  done
  kill -s "$signal" "$pid"
  # Input that comes after the signal is never read; its end then comes
  # too, so that a server that missed the signal ends all the same.
  open_menus 2 >&3 || true
  exec 3>&-
  status=0
  wait "$pid" || status=$?
  case $signal in TERM) want=143 ;; HUP) want=129 ;; INT) want=255 ;; esac
  [[ $status == "$want" ]] || fail "SIG$signal: exit status $status, not $want"
  expect_right_diagnostics "signal-$signal.out" "SIG$signal"
  [[ ! -s "signal-$signal.err" ]] || fail "SIG$signal: $(cat "signal-$signal.err")"
done
echo "the server survived every hostile input"
