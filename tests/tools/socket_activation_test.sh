#!/usr/bin/env bash
# bidi-server started through systemd-socket-activate, the way a service
# manager starts it: the first connect starts the server, calls succeed,
# the idle stop ends it while the manager keeps the socket, and the next
# connect starts it again. Handed-over sockets of the wrong kind are refused
# with one line and exit status 1.
# Usage: socket_activation_test.sh BIDI_SERVER BIDICTL SIM_LIBRARY SOURCE_DIR
set -euo pipefail
server=$1 bidictl=$2 sim=$3 source=$4
activate=$(command -v systemd-socket-activate) || { echo "systemd-socket-activate missing"; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# wait_for COMMAND...: runs COMMAND every 0.1 s until it succeeds, at most 10 s.
wait_for() {
  for _ in $(seq 100); do "$@" && return 0; sleep 0.1; done
  return 1
}

umask 022  # the activator then makes its sockets 0644
mkdir -m 700 "$work/run"
cp "$sim" "$work/libvxsim.so"
cp "$source/tests/fixtures/sim/printer.ppd" "$source/tests/fixtures/sim/printer.conf" "$work/"
export BIDI_RUNTIME_DIR=$work/run VXSIM_CONFIG=$work/printer.conf
export BIDI_TEST_SWEEP_MS=100 BIDI_TEST_IDLE_MS=800 BIDI_LIBRARY=
name="libvxsim:{01581BEB-3E9F-4a55-9C8B-E3EF66344B5E}"
endpoint=$work/run/$name
pass_env=(-E BIDI_RUNTIME_DIR -E VXSIM_CONFIG -E BIDI_TEST_SWEEP_MS -E BIDI_TEST_IDLE_MS -E PATH)
get_features() {
  "$bidictl" --endpoint "$1" --address 192.0.2.10 --ppd "$work/printer.ppd" get features
}

# The manager: it holds the socket and, twice, waits for a connection and
# runs the server on it (an inner activator that is handed the socket).
"$activate" -l "$endpoint" "${pass_env[@]}" -- bash -c '
  for round in 1 2; do
    bash -c "LISTEN_PID=\$\$ exec \"\$0\" \"\$@\"" "$0" "$@" || exit
    echo "round $round ended"
  done' "$activate" "${pass_env[@]}" "$server" "$work/libvxsim.so" >"$work/manager.log" 2>&1 &
pids+=($!)
manager=$!
wait_for test -S "$endpoint" || fail "the manager made no socket"
chmod 0600 "$endpoint"  # what SocketMode=0600 does

out=$("$bidictl" --endpoint "$name" session "$work/printer.ppd" 192.0.2.10 -- get features -- connected) \
  || fail "first calls: exit status $?: $(cat "$work/manager.log")"
grep -q '^\*MediaType=' <<<"$out" && grep -qx connected <<<"$out" || fail "first calls printed: $out"
wait_for grep -q "round 1 ended" "$work/manager.log" || fail "the server did not stop when idle"
[[ -S $endpoint ]] || fail "the socket file went with the server"
out=$(get_features "$name") || fail "call after the idle stop: exit status $?"
grep -q '^\*MediaType=' <<<"$out" || fail "call after the idle stop printed: $out"
wait_for grep -q "round 2 ended" "$work/manager.log" || fail "the restarted server did not stop"
wait "$manager" || fail "the manager ended with status $?"

# expect_refusal WHY ACTIVATOR_OPTIONS... -- TRIGGER...: the server must exit 1
# with one line on stderr containing WHY.
expect_refusal() {
  local why=$1; shift
  local options=()
  while [[ $1 != -- ]]; do options+=("$1"); shift; done
  shift
  "$activate" "${options[@]}" "${pass_env[@]}" "$server" "$work/libvxsim.so" \
    >"$work/refused.out" 2>"$work/refused.err" &
  local pid=$!
  pids+=($pid)
  local socket=${options[-1]}
  wait_for test -S "$socket" || fail "no socket for '$why'"
  "$@" >/dev/null 2>&1 || true
  local status=0
  wait "$pid" || status=$?
  local lines
  lines=$(grep -c '^bidi-server: ' "$work/refused.err" || true)
  [[ $status == 1 && $lines == 1 ]] && grep -q "$why" "$work/refused.err" \
    || fail "'$why': exit status $status, stderr: $(cat "$work/refused.err")"
  grep -v '^bidi-server: ' "$work/refused.err" | grep -qv -e '^Listening on' -e '^Communication attempt' \
    -e '^Execing' && fail "'$why': more on stderr: $(cat "$work/refused.err")"
  rm -f "$socket"
}
rm -f "$endpoint"
# Left with the activator's default mode, open to others.
expect_refusal "not 0600" -l "$endpoint" -- get_features "$name"
expect_refusal "is bound to" -l "$work/run/other" -- get_features other
expect_refusal "not a stream socket" -d -l "$endpoint" -- \
  python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM).sendto(b"x", sys.argv[1])' \
  "$endpoint"
echo "socket activation works"
