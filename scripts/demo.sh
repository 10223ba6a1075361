#!/usr/bin/env bash
# The main job: installs what is missing, builds the optimised tree, compiles
# the sample printer's PPD into its option model and cache file, then talks to
# the server through bidictl, which starts it on the simulated device library:
# the data sets the sample printer reports, a discovery and a PPD fetch. Last,
# the same session against a real IPP printer (ippeveprinter on the loopback
# interface) served by libvxipp.so, when that fixture can start.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$BIDI_ROOT"
bidi_install_packages
bidi_build build/release -DCMAKE_BUILD_TYPE=Release
bin=build/release

work=$(mktemp -d)
cleanup() { rm -rf "$work"; }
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

# Servers that bidictl starts inherit this: idle stop shortened to 3 s.
export BIDI_TEST_SWEEP_MS=500 BIDI_TEST_IDLE_MS=3000
library="$bin/devices/sim/libvxsim.so"
endpoint="$BIDI_RUNTIME_DIR/libvxsim:{01581BEB-3E9F-4a55-9C8B-E3EF66344B5E}"
bidictl() { "$bin/tools/bidictl/bidictl" --library "$library" "$@"; }
# Runs bidictl, showing its command line and a non-zero exit status.
show() {
  echo "\$ bidictl $(printf '%q ' "$@")"
  bidictl "$@" || echo "(exit status $?)"
}

echo "== bidictl finds no server and starts bidi-server on the simulated device library"
show open "$work/printer.ppd" 192.0.2.10
echo "serving on $endpoint"
echo

echo "== one session on the printer at 192.0.2.10, VP \"secure\": the device's features and"
echo "   installables, its defaults, e-mail readiness and the two VP attribute lists"
show session "$work/printer.ppd" 192.0.2.10 secure -- connected -- connected 192.0.2.10 \
  -- get features -- get defaults -- get email -- get vp1 -- get vp2
echo

echo "== the second printer (192.0.2.11) is not ready for e-mail notification"
show --address 192.0.2.11 --ppd "$work/printer.ppd" get email
echo

echo "== defaults and e-mail readiness as JSON"
echo "\$ bidictl --json --address 192.0.2.10 --ppd $work/printer.ppd get defaults,email | python3 -m json.tool"
bidictl --json --address 192.0.2.10 --ppd "$work/printer.ppd" get defaults,email | python3 -m json.tool \
  || echo "(exit status $?)"
echo

echo "== an unreachable printer opens, but does not connect"
show --address 192.0.2.200 connected
echo

echo "== a discovery, then the printer's own PPD fetched to a file"
show discover "" "" 0
show --address 192.0.2.10 --ppd "$work/printer.ppd" getppd "$work/fetched.ppd"
echo "the fetched file: $(wc -l <"$work/fetched.ppd") lines, $(grep -m1 '^\*ModelName' "$work/fetched.ppd")"
echo

echo "== a second server for the same library exits at once"
"$bin/tools/bidi_server/bidi-server" "$library"
echo "second server exited with $?"
echo

echo "== with no client left, the server stops itself once idle"
for _ in $(seq 100); do
  [[ -S "$endpoint" ]] || break
  sleep 0.1
done
[[ -S "$endpoint" ]] && echo "server still serving" || echo "server stopped"
echo

echo "== a real IPP printer: ippeveprinter on the loopback interface, served by libvxipp.so"
fixture=tests/devices/ipp/ipp_fixture.sh
if bash "$fixture" start "$work/ipp" 2>"$work/ipp-fixture.log"; then
  trap 'bash "$fixture" stop "$work/ipp"; cleanup' EXIT
  uri=$(<"$work/ipp/uri")
  library="$bin/devices/ipp/libvxipp.so"
  printf '[printer %s]\nppd %s\n' "$uri" "$work/printer.ppd" >"$work/vxipp.conf"
  export VXIPP_CONFIG="$work/vxipp.conf"
  echo "the printer: $uri, named through the sample PPD ($VXIPP_CONFIG)"
  show session "$work/printer.ppd" "$uri" "$uri" -- connected \
    -- get features -- get defaults -- get email -- get vp1 -- get vp2
  show discover "fixture" "" 3000
  show --address "$uri" getppd "$work/ipp-printer.ppd"
  echo "the fetched PPD (the configured one): $(grep -m1 '^\*NickName' "$work/ipp-printer.ppd")"
  "$bin/tools/bidi-ppd/bidi-ppd" compile "$work/ipp-printer.ppd" | head -1
else
  echo "skipped: the IPP fixture cannot start ($(tail -1 "$work/ipp-fixture.log"))"
fi
