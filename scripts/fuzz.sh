#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 20),
# seeded from data/ and from the regression inputs in fuzz/inputs/. Finds end the
# run with a non-zero exit and a crash file. Naming targets runs only those.
# Usage: scripts/fuzz.sh [SECONDS [TARGET...]]
set -eu
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-20}"
[ $# -gt 0 ] && shift
MAX_LEN=1048576
scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZORVANE_FUZZ=ON -DZORVANE_TESTS=OFF \
    -DZORVANE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)"

# A seed longer than -max_len would be cut before the target sees it.
seed() { # target, files...
    dir="build-fuzz/corpus/$1"
    shift
    mkdir -p "$dir"
    for f in "$@"; do
        [ -f "$f" ] || continue
        [ "$(wc -c <"$f")" -le "$MAX_LEN" ] || { echo "fuzz: seed $f is over $MAX_LEN bytes"; exit 1; }
        cp "$f" "$dir/"
    done
    return 0
}
# The whole data.zip is over the limit: a small archive of a few members opens.
mkdir -p build-fuzz/seeds
build-fuzz/tools/zippack build-fuzz/seeds/small.zip data/stg1.txt data/machine1.3ds \
    data/gatepoll.3ds data/flair.png
seed fuzz_stage data/*.txt fuzz/inputs/fuzz_stage/*
seed fuzz_model data/*.3ds fuzz/inputs/fuzz_model/*
seed fuzz_png data/*.png fuzz/inputs/fuzz_png/*
seed fuzz_archive build-fuzz/seeds/small.zip fuzz/inputs/fuzz_archive/*
# Records files of both versions and a tape, from a short race on a small course.
seed fuzz_records fuzz/inputs/fuzz_records/*
seed fuzz_tape fuzz/inputs/fuzz_tape/*
seed fuzz_prefs fuzz/inputs/fuzz_prefs/*

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0"
for target in build-fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    if [ $# -gt 0 ]; then
        case " $* " in *" $name "*) ;; *) continue ;; esac
    fi
    echo "fuzzing $name for ${SECONDS_EACH}s"
    mkdir -p "build-fuzz/corpus/$name" build-fuzz/crashes
    # The readers' own reports on stderr would only slow the run down.
    "$target" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -max_len="$MAX_LEN" \
        -close_fd_mask=2 -artifact_prefix=build-fuzz/crashes/ -print_final_stats=1 \
        "build-fuzz/corpus/$name" 2>&1 | grep -E '^(stat::number_of_executed_units|stat::average_exec_per_sec|==|SUMMARY|Done|#[0-9]+[[:space:]]+INITED)' || true
    [ -z "$(ls build-fuzz/crashes/ 2>/dev/null)" ] || { echo "fuzz: $name found a fault"; exit 1; }
done
