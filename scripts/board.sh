#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the world board needs, builds it and starts it on 127.0.0.1:8080
# with board.sqlite in the current folder. Arguments go to the board (see
# build/board/zorvane-board --help); Ctrl-C or SIGTERM stops it cleanly.
set -eu
HERE=$(pwd)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/install-deps.sh" board
. "$ROOT/scripts/build-options.sh"
# shellcheck disable=SC2086
cmake -S "$ROOT" -B "$ROOT/build" $BOARD_OPTIONS >/dev/null
cmake --build "$ROOT/build" -j"$(nproc)" --target zorvane-board
cd "$HERE"
exec "$ROOT/build/board/zorvane-board" "$@"
