#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 20),
# seeded from data/. Finds end the run with a non-zero exit and a crash file.
# Usage: scripts/fuzz.sh [SECONDS]
set -eu
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-20}"
scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DZORVANE_FUZZ=ON -DZORVANE_TESTS=OFF \
    -DZORVANE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)"

seed() { # target, files...
    dir="build-fuzz/corpus/$1"
    shift
    mkdir -p "$dir"
    for f in "$@"; do [ -f "$f" ] && cp "$f" "$dir/"; done
    return 0
}
seed fuzz_stage data/*.txt
seed fuzz_model data/*.3ds
seed fuzz_png data/*.png
seed fuzz_archive build-fuzz/data.zip

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0"
for target in build-fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    echo "fuzzing $name for ${SECONDS_EACH}s"
    mkdir -p "build-fuzz/corpus/$name" build-fuzz/crashes
    "$target" -max_total_time="$SECONDS_EACH" -rss_limit_mb=2048 -max_len=1048576 \
        -artifact_prefix=build-fuzz/crashes/ -print_final_stats=1 \
        "build-fuzz/corpus/$name" 2>&1 | grep -E '^(stat::number_of_executed_units|==|SUMMARY|Done)' || true
    [ -z "$(ls build-fuzz/crashes/ 2>/dev/null)" ] || { echo "fuzz: $name found a fault"; exit 1; }
done
