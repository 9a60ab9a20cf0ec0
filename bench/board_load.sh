#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The world board under load, on SQLite and then on a private PostgreSQL cluster:
# 64 connections posting valid three-lap races for 30 s each (the arguments
# change both), against the bare replay check on the same cores.
# Usage: bench/board_load.sh [SECONDS [CONNECTIONS]] from the repository root,
# after building build/ with the board, the tests and the benchmarks.
set -eu
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-30}"
CONNECTIONS="${2:-64}"
export ZORVANE_SOURCE_DIR="$(pwd)" ZORVANE_BOARD="$(pwd)/build/board/zorvane-board"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
build/bench/board_load "$SECONDS_EACH" "$CONNECTIONS"
# shellcheck disable=SC2016
board/tests/with_postgresql.sh sh -c \
    'build/bench/board_load "$0" "$1" "$ZORVANE_BOARD_DATABASE"' "$SECONDS_EACH" "$CONNECTIONS"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
