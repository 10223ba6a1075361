#!/usr/bin/env bash
# The main job: installs what is missing, builds the optimised tree, compiles
# the sample printer's PPD into its option model and cache file, then runs the
# server against the simulated device library and talks to it over its RPC
# endpoint.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$BIDI_ROOT"
bidi_install_packages
bidi_build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
bin=build/release

work=$(mktemp -d)
server_pid=""
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp tests/fixtures/sim/printer.ppd tests/fixtures/sim/printer.conf "$work/"
export BIDI_RUNTIME_DIR="$work/run"
export VXSIM_CONFIG="$work/printer.conf"

echo "== the sample printer's PPD, compiled into its option model and cache file"
"$bin/tools/bidi-ppd/bidi-ppd" compile "$work/printer.ppd"
echo
echo "== the option model, read back from the cache file"
"$bin/tools/bidi-ppd/bidi-ppd" dump "$work/printer.ppd" | head -40
echo

echo "== bidi-server on the simulated device library (idle stop shortened to 3 s for the demo)"
BIDI_TEST_SWEEP_MS=500 BIDI_TEST_IDLE_MS=3000 \
  "$bin/tools/bidi_server/bidi-server" "$bin/devices/sim/libvxsim.so" &
server_pid=$!
for _ in $(seq 50); do
  [[ -S "$BIDI_RUNTIME_DIR/libvxsim:{01581BEB-3E9F-4a55-9C8B-E3EF66344B5E}" ]] && break
  sleep 0.1
done
echo "serving on $BIDI_RUNTIME_DIR/libvxsim:{01581BEB-3E9F-4a55-9C8B-E3EF66344B5E}"

echo "== a client opens the printer at 192.0.2.10 and connects it through the device library"
"$bin/tests/server/server_test_client" 192.0.2.10 </dev/null
echo "(the server printed 'Request to shutdown' when the client's connection was run down)"

echo "== a second server for the same library exits at once"
"$bin/tools/bidi_server/bidi-server" "$bin/devices/sim/libvxsim.so"
echo "second server exited with $?"

echo "== with no client left, the server stops itself once idle"
wait "$server_pid"
echo "server exited with $?"
server_pid=""
