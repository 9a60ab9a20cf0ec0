#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# core_alone.sh: the race core stands alone. No source under src/core includes
# a header from outside it but the system's own, nor any of SDL, OpenGL,
# emscripten, minizip or libpng; its library asks for none of the game's or
# those libraries' symbols; and a program linking it alone races a race, sends
# it and checks it.
# Usage: core_alone.sh SOURCE_DIR RACE_LIBRARY RACE_ALONE
set -u
source_dir=$1 library=$2 program=$3
core=$source_dir/src/core
faults=0

fault() {
    echo "core_alone: $*" >&2
    faults=$((faults + 1))
}

for file in "$core"/*.h "$core"/*.cpp; do
    while IFS= read -r line; do
        name=$(sed -E 's/^#include *[<"]([^>"]*)[>"].*/\1/' <<<"$line")
        case $line in
        *'"'*) [ -f "$core/$name" ] || fault "${file#$source_dir/}: $name is not the core's" ;;
        esac
        case $name in
        SDL* | SDL/* | GL/* | emscripten* | unzip.h | minizip/* | png.h)
            fault "${file#$source_dir/}: includes $name" ;;
        esac
    done < <(grep -E '^[[:space:]]*#[[:space:]]*include' "$file")
done

# Symbols the library needs from elsewhere: none of the game's or its libraries'.
foreign=$(nm -u --format=just-symbols "$library" 2>/dev/null | sort -u |
    grep -E '^(SDL_|Mix_|gl[A-Z]|glu|emscripten|unz|png_|platform_|sound_|sparks|archive_|input_|app_|render_|records_(read|write|path))')
[ -z "$foreign" ] || fault "the library needs: $(tr '\n' ' ' <<<"$foreign")"

"$program" "$source_dir/data/stg1.txt" || fault "a race raced with the core alone does not check"

[ "$faults" -eq 0 ]
