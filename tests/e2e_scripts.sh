#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The test command after the play command: run.sh leaves build/ configured without
# tests; test.sh must still build and run them, and a run that finds no test must
# fail rather than pass.
# Usage: e2e_scripts.sh ZORVANE_EXECUTABLE SOURCE_DIR TEST_TOOLS_DIR
set -u
SOURCE="$2"
. "$SOURCE/tests/support/e2e_lib.sh"
e2e_setup
. "$SOURCE/scripts/build-options.sh"
BUILD="$E2E_DIR/build"

grep -q '^\. scripts/build-options.sh$' "$SOURCE/scripts/run.sh" &&
    grep -q 'cmake -S . -B build $PLAY_OPTIONS' "$SOURCE/scripts/run.sh" ||
    e2e_fail "run.sh does not configure with PLAY_OPTIONS"
grep -q 'FLAGS="$TEST_OPTIONS' "$SOURCE/scripts/test.sh" && grep -q 'cmake -S . -B "$BUILD" $FLAGS' "$SOURCE/scripts/test.sh" ||
    e2e_fail "test.sh does not configure with TEST_OPTIONS"
grep -q '^ctest .*--no-tests=error' "$SOURCE/scripts/test.sh" ||
    e2e_fail "test.sh's ctest passes when it finds no test"

# shellcheck disable=SC2086
cmake -S "$SOURCE" -B "$BUILD" $PLAY_OPTIONS >"$E2E_DIR/cmake.log" 2>&1 ||
    e2e_fail "configuring as run.sh does: $(cat "$E2E_DIR/cmake.log")"
(cd "$BUILD" && ctest --no-tests=error) >/dev/null 2>&1 &&
    e2e_fail "ctest --no-tests=error passed in a build without tests"
echo "ok: as run.sh leaves it, the build has no test and ctest fails"

# shellcheck disable=SC2086
cmake -S "$SOURCE" -B "$BUILD" $TEST_OPTIONS >"$E2E_DIR/cmake.log" 2>&1 ||
    e2e_fail "configuring as test.sh does: $(cat "$E2E_DIR/cmake.log")"
count=$(cd "$BUILD" && ctest -N --no-tests=error | sed -n 's/^Total Tests: //p')
[ "${count:-0}" -gt 0 ] || e2e_fail "test.sh's options on run.sh's build find no test"
echo "ok: test.sh's options on the same build find $count tests"

# fuzz.sh's seeds: the tests hand over their real and bad files for each target
# that reads a player's file, and each such target says the bound it reads under.
SEEDS="$E2E_DIR/seeds"
for test in test_records test_input test_stage; do
    (cd "$E2E_DIR" && ZORVANE_SOURCE_DIR="$SOURCE" ZORVANE_FUZZ_SEEDS="$SEEDS" "$3/$test" >"$E2E_DIR/$test.log" 2>&1) ||
        e2e_fail "$test: $(tail -n 20 "$E2E_DIR/$test.log")"
done
for target in fuzz_records fuzz_controls fuzz_stage; do
    n=$(ls "$SEEDS/$target" 2>/dev/null | wc -l)
    [ "$n" -ge 10 ] || e2e_fail "$target has $n seeds from the tests"
    grep -q 'LLVMFuzzerInitialize' "$SOURCE/fuzz/$target.cpp" ||
        e2e_fail "$target does not say the bound it reads under"
done
grep -rlq '^version = 1$' "$SEEDS/fuzz_controls" || e2e_fail "no controls.conf as the game prints it"
grep -q 'ZORVANE_FUZZ_SEEDS' "$SOURCE/scripts/fuzz.sh" && grep -q -- '-max_len="$limit"' "$SOURCE/scripts/fuzz.sh" ||
    e2e_fail "fuzz.sh does not seed from the tests or give each target its bound"
echo "ok: the tests seed the fuzzers: $(ls "$SEEDS/fuzz_records" | wc -l) records files," \
    "$(ls "$SEEDS/fuzz_controls" | wc -l) controls texts, $(ls "$SEEDS/fuzz_stage" | wc -l) courses"
echo "PASS"
