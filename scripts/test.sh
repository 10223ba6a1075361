#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test:
#   1. AddressSanitizer + UndefinedBehaviorSanitizer build: all unit, e2e and
#      sample-corpus tests and the fuzz inputs replayed, then the 60 s soak;
#   2. ThreadSanitizer build: the tests labelled "tsan";
#   3. optimised build: the tests labelled "corpus" (every real PPD), and
#      the benchmarks are compiled;
#   4. clang libFuzzer build: each fuzz target for a short bounded run.
# Every build treats warnings as errors (BIDI_WERROR=ON); a user's own build
# only reports them. Exits non-zero on the first failure.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$BIDI_ROOT"
bidi_install_packages

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
ctest_args=(--output-on-failure -j "$(nproc)")

echo "== asan+ubsan build"
bidi_build build/asan -DCMAKE_BUILD_TYPE=Debug -DBIDI_SANITIZE=address -DBIDI_WERROR=ON
ctest --test-dir build/asan "${ctest_args[@]}" -LE 'corpus|soak'
# The soak test alone, so that it does not stretch the parallel run.
ctest --test-dir build/asan --output-on-failure -L soak

echo "== tsan build"
bidi_build build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBIDI_SANITIZE=thread -DBIDI_WERROR=ON -- bidi_tsan_tests
if ctest --test-dir build/tsan -N -L tsan | grep -q "Total Tests: [1-9]"; then
  ctest --test-dir build/tsan "${ctest_args[@]}" -L tsan
fi

echo "== optimised build"
# The build type a user builds with.
bidi_build build/release -DCMAKE_BUILD_TYPE=Release -DBIDI_WERROR=ON -DBIDI_BENCH=ON -- bidi_corpus_tests
# Benchmarks are compiled (not run) so that they cannot rot.
if cmake --build build/release --target help | grep -q '^bidi_benches:'; then
  cmake --build build/release -j "$(nproc)" --target bidi_benches
fi
if ctest --test-dir build/release -N -L corpus | grep -q "Total Tests: [1-9]"; then
  ctest --test-dir build/release "${ctest_args[@]}" -L corpus
fi

echo "== fuzz targets"
BIDI_WERROR=ON bash scripts/fuzz.sh 15
