#!/bin/sh
# Installs what is missing, builds and starts the game from the repository root
# (so the editor's dump lands in data/stg1.txt for the next build).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DZORVANE_TESTS=OFF -DZORVANE_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target zorvane
exec build/zorvane
