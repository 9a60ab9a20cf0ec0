#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Regenerates every member of data/ with the generators in tools/ (gen_*.cpp).
# Each generator takes the output directory and writes the same bytes every run;
# gen_pictures also draws the launcher's icons into dist/icons.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DZORVANE_GENERATORS=ON >/dev/null
cmake --build build -j"$(nproc)" --target all >/dev/null
for gen in build/tools/gen_*; do
    [ -x "$gen" ] || continue
    echo "running $(basename "$gen")"
    "$gen" data
done
build/tools/gen_pictures --icons dist/icons
