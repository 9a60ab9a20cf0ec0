#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and playing need, builds the game alone and starts it as
# a player's copy (scripts/play.sh): Dump saves courses of the player's and the
# repository stays as it is. --write-data first lets Dump of a shipped course
# write its file in data/ on purpose. Other arguments go to the game (see
# build/zorvane --help; the manual page is build/zorvane.6).
set -eu
here=$(pwd)
cd "$(dirname "$0")/.."
scripts/install-deps.sh play
. scripts/build-options.sh
# shellcheck disable=SC2086
cmake -S . -B build $PLAY_OPTIONS >/dev/null
cmake --build build -j"$(nproc)" --target zorvane manual
root=$(pwd)
cd "$here"
exec "$root/scripts/play.sh" "$@"
