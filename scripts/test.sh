#!/usr/bin/env bash
# Installs what is needed, builds the project normally and with
# AddressSanitizer + UndefinedBehaviorSanitizer, runs every test in both
# builds, compiles the Release configuration a user builds, and runs each
# fuzz target briefly on its seed corpus. Every build here treats warnings
# as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
scripts/install-deps.sh

# No include may point up the floors.
python3 scripts/check-layers.py

scripts/build.sh build -DTOV_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build -j"$jobs" --output-on-failure

scripts/build.sh build-asan -DTOV_WERROR=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DTOV_SANITIZE=ON -DTOV_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j"$jobs" --output-on-failure

# What a user or packager builds (tests and benchmarks included), compiled
# only: its tests are those run above.
scripts/build.sh build-release -DTOV_WERROR=ON -DCMAKE_BUILD_TYPE=Release

CC=clang CXX=clang++ scripts/build.sh build-fuzz -DTOV_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOV_FUZZ=ON
scripts/run-fuzz.sh build-fuzz "${FUZZ_SECONDS:-20}"
