#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the built game as a player's copy: from a folder of its own under
# build/, never the source tree, so the editor's Dump of a shipped course saves a
# course of the player's and data/ stays as committed. A developer who means to
# change a shipped course gives --write-data first: the game then starts in the
# source tree and Dump writes the course's file in data/ for the next build.
# Other arguments go to the game; paths in them are read from where this was run.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
game=${ZORVANE_GAME:-$root/build/zorvane}
folder=$root/build/player
if [ "${1:-}" = "--write-data" ]; then
    shift
    folder=$root
fi
# A relative path that names a file here is made whole before the game moves.
n=$#
while [ "$n" -gt 0 ]; do
    arg=$1
    shift
    case $arg in
    /* | -*) ;;
    *) [ -e "$arg" ] && arg=$(pwd)/$arg ;;
    esac
    set -- "$@" "$arg"
    n=$((n - 1))
done
mkdir -p "$folder"
cd "$folder"
exec "$game" "$@"
