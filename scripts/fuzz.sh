#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default
# 60) from its seed folder fuzz/seeds/<target> and with its dictionary
# fuzz/dictionaries/<target>.dict, where there are. An input that crashes or
# hangs a target goes to fuzz/regressions/<target>/, which the ordinary test
# build replays. The server and bidictl are compiled too, so that clang's
# -Wthread-safety checks the lock annotations (as errors with BIDI_WERROR=ON).
# Usage: [BIDI_WERROR=ON] scripts/fuzz.sh [SECONDS]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$BIDI_ROOT"
seconds=${1:-60}
if [[ ! -f fuzz/CMakeLists.txt ]] || ! grep -rqs bidi_fuzz fuzz/*/CMakeLists.txt; then
  echo "no fuzz targets"
  exit 0
fi
CC=clang CXX=clang++ bidi_build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBIDI_FUZZ=ON \
  -DBIDI_WERROR="${BIDI_WERROR:-OFF}" -DBIDI_TESTS=OFF -- bidi_fuzz_all bidi-server bidictl
for exe in $(find build/fuzz/fuzz -maxdepth 2 -type f -name 'fuzz_*' -perm -u+x | sort); do
  name=$(basename "$exe")
  work=$(mktemp -d)
  seeds=() options=()
  [[ -d fuzz/seeds/$name ]] && seeds=(fuzz/seeds/$name)
  [[ -f fuzz/dictionaries/$name.dict ]] && options=(-dict="fuzz/dictionaries/$name.dict")
  echo "-- $name (${seconds}s)"
  "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 -print_final_stats=0 \
    "${options[@]}" "$work" "${seeds[@]}" 2>"$work.log" || { tail -50 "$work.log"; exit 1; }
  rm -rf "$work" "$work.log"
done
