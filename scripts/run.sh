#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and playing need, builds the game alone and starts it
# from the repository root (so the editor's dump lands in data/stg1.txt for the
# next build). Arguments go to the game (see build/zorvane --help).
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh play
. scripts/build-options.sh
# shellcheck disable=SC2086
cmake -S . -B build $PLAY_OPTIONS >/dev/null
cmake --build build -j"$(nproc)" --target zorvane
exec build/zorvane "$@"
