#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 20).
# Each starts from real files and the tests' tables of bad ones (the test build
# hands them over as it runs, ZORVANE_FUZZ_SEEDS), from data/ and from the
# regression inputs in fuzz/inputs/, and takes inputs up to the bound under which
# the game reads its file (the target says it; 1 MB for the archive's members).
# Finds end the run with a non-zero exit and a crash file. Naming targets runs
# only those.
# Usage: scripts/fuzz.sh [SECONDS [TARGET...]]
set -eu
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-20}"
[ $# -gt 0 ] && shift
ARCHIVE_MAX_LEN=1048576
scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZORVANE_FUZZ=ON -DZORVANE_TESTS=OFF -DZORVANE_BOARD=OFF \
    -DZORVANE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)"

# The tests' real and bad files: the test build writes them as its tests run.
. scripts/build-options.sh
# shellcheck disable=SC2086
cmake -S . -B build $TEST_OPTIONS >/dev/null
cmake --build build -j"$(nproc)" --target test_records test_input test_stage test_share
SEEDS="$(pwd)/build-fuzz/seeds"
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
rm -rf "$SEEDS"
SOURCE=$(pwd)
for test in test_records test_input test_stage test_share; do
    (cd build/tests && HOME="$SCRATCH" ZORVANE_FUZZ_SEEDS="$SEEDS" SDL_AUDIODRIVER=dummy \
        ZORVANE_SOURCE_DIR="$SOURCE" "./$test" >"$SCRATCH/$test.log" 2>&1) ||
        { echo "fuzz: $test failed"; cat "$SCRATCH/$test.log"; exit 1; }
done

# The longest input a target takes: the bound its file is read under.
max_len() { # target
    FUZZ_PRINT_MAX_LEN=1 "$1" -runs=0 2>/dev/null | grep -E '^[0-9]+$' || echo "$ARCHIVE_MAX_LEN"
}
# A file of ours longer than -max_len would be cut before the target sees it; the
# tests' files over the bound (made to check it) are left out.
seed() { # target, max_len, files...
    dir="build-fuzz/corpus/$1"
    limit="$2"
    shift 2
    mkdir -p "$dir"
    for f in "$@"; do
        [ -f "$f" ] || continue
        if [ "$(wc -c <"$f")" -gt "$limit" ]; then
            case "$f" in "$SEEDS"/*) continue ;; esac
            echo "fuzz: seed $f is over $limit bytes"
            exit 1
        fi
        cp "$f" "$dir/"
    done
    return 0
}
# The whole data.zip is over the limit: a small archive of a few members opens.
mkdir -p build-fuzz/seeds-zip
build-fuzz/tools/zippack build-fuzz/seeds-zip/small.zip data/stg1.txt data/machine1.3ds \
    data/gatepoll.3ds data/flair.png

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0"
for target in build-fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    if [ $# -gt 0 ]; then
        case " $* " in *" $name "*) ;; *) continue ;; esac
    fi
    limit=$(max_len "$target")
    case "$name" in
    fuzz_stage) seed "$name" "$limit" data/*.txt ;;
    fuzz_model) seed "$name" "$limit" data/*.3ds ;;
    fuzz_png) seed "$name" "$limit" data/*.png ;;
    fuzz_archive) seed "$name" "$limit" build-fuzz/seeds-zip/small.zip ;;
    esac
    seed "$name" "$limit" "$SEEDS/$name"/* fuzz/inputs/"$name"/*
    echo "fuzzing $name for ${SECONDS_EACH}s, inputs up to $limit bytes," \
        "from $(ls "build-fuzz/corpus/$name" | wc -l) seeds"
    mkdir -p build-fuzz/crashes
    # The readers' own reports on stderr would only slow the run down.
    "$target" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -max_len="$limit" \
        -close_fd_mask=2 -artifact_prefix=build-fuzz/crashes/ -print_final_stats=1 \
        "build-fuzz/corpus/$name" 2>&1 | grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|==|SUMMARY|Done|#[0-9]+[[:space:]]+INITED)' || true
    [ -z "$(ls build-fuzz/crashes/ 2>/dev/null)" ] || { echo "fuzz: $name found a fault"; exit 1; }
done
