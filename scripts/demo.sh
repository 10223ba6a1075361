#!/usr/bin/env bash
# The main job: installs what is missing, builds the optimised tree and runs
# the server against the simulated device library on the sample printer.
# Until the server is complete it shows what the finished subsystems do.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$BIDI_ROOT"
bidi_install_packages
bidi_build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [[ -x demo/run.sh ]]; then
  exec demo/run.sh build/release
fi
echo "== no end-to-end demo yet; running the unit tests of what exists"
ctest --test-dir build/release --output-on-failure -j "$(nproc)" -LE corpus
