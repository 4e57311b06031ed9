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
# A write to a server that a signal ended fails (EPIPE) instead of ending
# the script.
trap "" PIPE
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
# The whole text again, in a change.
change_menus() {
  notify textDocument/didChange "{\"textDocument\":{\"uri\":\"$uri\",\"version\":$1},\"contentChanges\":[{\"text\":\"$text\"}]}"
}
# A message of $2 bytes over the server's limit of 64 MB: the text of a
# change ($1 = change) or the parameters of a request ($1 = request).
oversized() {
  local start end
  if [[ $1 == change ]]; then
    start="{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didChange\",\"params\":{\"textDocument\":{\"uri\":\"$uri\",\"version\":$3},\"contentChanges\":[{\"text\":\""
    end='"}]}}'
  else
    start="{\"jsonrpc\":\"2.0\",\"id\":$3,\"method\":\"textDocument/hover\",\"params\":{\"pad\":\""
    end='"}}'
  fi
  local size=$((64 * 1024 * 1024 + $2))
  printf 'Content-Length: %d\r\n\r\n%s' $((${#start} + size + ${#end})) "$start"
  head -c "$size" /dev/zero | tr '\0' 'A'
  printf '%s' "$end"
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

# A document over the limit is told, its diagnostics cleared, and its whole
# text within the limit taken again; a request over it is answered.
{
  request 1 initialize
  open_menus 1
  oversized change 1 2
  oversized request 1 7
  change_menus 3
  request 2 shutdown null
  notify exit
} >oversized.in
status=$(serve oversized.in)
[[ $status == 0 ]] || fail "oversized: exit status $status: $(cat oversized.in.err)"
messages oversized.in.out >oversized.messages
told=$(grep -n '"method":"window/showMessage"' oversized.messages || true)
[[ $told == *'"type":1'* && $told == *"MENUS.ZNT ($work/MENUS.ZNT)"* && $told == *"64 MB"* ]] ||
  fail "oversized: not told: $told"
# What was shown for the document before it was told is cleared (before or
# after the message) ahead of the diagnostics of the change within the limit.
for_uri() { grep -n '"method":"textDocument/publishDiagnostics"' oversized.messages | grep -F "\"uri\":\"$uri\""; }
shown=$(head -n "${told%%:*}" oversized.messages | grep -n '"method":"textDocument/publishDiagnostics"' |
  grep -F "\"uri\":\"$uri\"" | grep -v -F '"diagnostics":[]' | tail -n 1 || true)
last=$(for_uri | tail -n 1)
cleared=$(for_uri | grep -F '"diagnostics":[]' |
  awk -F: -v after="${shown%%:*}" -v before="${last%%:*}" '$1 > after + 0 && $1 < before + 0' || true)
[[ -z $shown || -n $cleared ]] || fail "oversized: diagnostics not cleared"
grep -q '"error":{"code":-32600,"message":"a message of [0-9]* bytes, over the limit of 64 MB"},"id":7' \
  oversized.messages || fail "oversized: the request is not answered under its id"
expect_right_diagnostics oversized.in.out oversized

# Ten outlines cancelled as soon as asked: each is answered once, as
# cancelled or with its outline if that came first (which of the two is a
# matter of timing here; the server's unit tests hold the worker to see the
# cancellation), and the change after them is checked.
{
  request 1 initialize
  open_menus 1
  for id in $(seq 10 19); do
    request "$id" textDocument/documentSymbol "{\"textDocument\":{\"uri\":\"$uri\"}}"
    notify '$/cancelRequest' "{\"id\":$id}"
  done
  change_menus 2
  request 2 shutdown null
  notify exit
} >cancelled.in
status=$(serve cancelled.in)
[[ $status == 0 ]] || fail "cancelled: exit status $status: $(cat cancelled.in.err)"
for id in $(seq 10 19); do
  answers=$(messages cancelled.in.out | grep -c -E "\"id\":${id}[,}]" || true)
  [[ $answers == 1 ]] || fail "cancelled: outline $id answered $answers times"
done
expect_right_diagnostics cancelled.in.out cancelled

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
  open_menus 2 >&3 2>/dev/null || true
  exec 3>&-
  status=0
  wait "$pid" || status=$?
  case $signal in TERM) want=143 ;; HUP) want=129 ;; INT) want=255 ;; esac
  [[ $status == "$want" ]] || fail "SIG$signal: exit status $status, not $want"
  expect_right_diagnostics "signal-$signal.out" "SIG$signal"
  [[ ! -s "signal-$signal.err" ]] || fail "SIG$signal: $(cat "signal-$signal.err")"
done
echo "the server survived every hostile input"
