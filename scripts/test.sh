#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds and runs every test headless (Xvfb, dummy audio).
# With --sanitize the build uses AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
. scripts/build-options.sh
BUILD=build
FLAGS="$TEST_OPTIONS"
if [ "${1:-}" = "--sanitize" ]; then
    BUILD=build-asan
    FLAGS="$TEST_OPTIONS -DZORVANE_SANITIZE=ON -DZORVANE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
    export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
# shellcheck disable=SC2086
cmake -S . -B "$BUILD" $FLAGS
cmake --build "$BUILD" -j"$(nproc)"
cd "$BUILD"
# A run that finds no test is a failure, not a pass.
ctest --output-on-failure --no-tests=error -j"$(nproc)"
