#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a newcomer sees and presses: a refused race file says why in the window,
# not only on stderr; U pressed at once after a held arrow takes the whole move
# back; edits left by Escape are offered back at the next opening of the editor;
# scripts/play.sh (what run.sh starts) leaves the repository as it was after a Dump.
# Usage: e2e_readable.sh ZORVANE_EXECUTABLE SOURCE_DIR TEST_TOOLS_DIR
set -u
GAME="$1"
SOURCE="$2"
TOOLS="$3"
. "$SOURCE/tests/support/e2e_lib.sh"
e2e_setup

shot() { # regions... : prints the regions' mean colours and brightest channels
    "$TOOLS/xshot" "$E2E_WINDOW" "$@"
}
quit() {
    e2e_key Escape
    e2e_wait_exit 10
    [ "$E2E_RC" = "0" ] || e2e_fail "exit code $E2E_RC: $(cat "$E2E_DIR/game.log")"
}
# Into the editor on the course raced at start.
open_editor() {
    e2e_wait_window '^zorvane' 15 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"
    e2e_skip_intro
    e2e_key c
    e2e_wait_mode editor
}

# ---- A refused race file, over the intro's white ------------------------------------
cp "$SOURCE/fuzz/inputs/fuzz_share/stg1-three-laps.zvrace" "$E2E_DIR/damaged.zvrace"
printf '\377' | dd of="$E2E_DIR/damaged.zvrace" bs=1 seek=40 conv=notrunc status=none
e2e_start "$GAME" "$E2E_DIR/damaged.zvrace"
e2e_wait_window '^zorvane' 15 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"
e2e_wait_mode intro
# The reason on a dark band at the bottom: the band darker than the white around
# it, the glyphs brighter than the band.
read -r r _ _ max <<<"$(shot 40 444 600 458)"
[ "$r" -lt 170 ] && [ "$max" -ge 200 ] || e2e_fail "no refusal to read at the bottom ($r $max)"
e2e_frames 60
read -r r _ _ max <<<"$(shot 40 444 600 458)"
[ "$r" -lt 170 ] && [ "$max" -ge 200 ] || e2e_fail "the refusal went within a second ($r $max)"
quit
echo "ok: the refused race's reason stands in the window over the intro"

# ---- U at once after a held move -------------------------------------------------
mkdir -p "$E2E_DIR/work/data"
DUMPED="$E2E_DIR/work/data/stg1.txt"
SHIPPED="$SOURCE/data/stg1.txt"
e2e_start "$GAME"
open_editor
e2e_key Right 60
# A tap, as a player gives it at once: down and up may reach the game between
# two of its updates.
xdotool key u 2>>"$E2E_DIR/xdotool.log"
e2e_frames 15
e2e_choose_tool Up 2 # from Nop round to Dump
e2e_key c
e2e_wait "Dump to write the course" 0 test -s "$DUMPED"
cmp -s "$DUMPED" "$SHIPPED" ||
    e2e_fail "U right after the move left: $(head -n1 "$DUMPED") (shipped $(head -n1 "$SHIPPED"))"
quit
echo "ok: U pressed at once after a held arrow takes the whole move back"

# ---- Edits left by Escape ---------------------------------------------------------
rm -rf "$E2E_DIR/work"
e2e_start "$GAME"
open_editor
e2e_key Right 60
quit
ls "$XDG_DATA_HOME"/zorvane/recovery-*.txt >/dev/null 2>&1 || e2e_fail "no edits kept at Escape"
e2e_start "$GAME"
open_editor
# The offer in yellow under the tool name.
read -r r g b max <<<"$(shot 100 34 540 48)"
[ "$max" -ge 200 ] && [ "$r" -gt "$b" ] && [ "$g" -gt "$b" ] || e2e_fail "no offer ($r $g $b $max)"
e2e_key Return
e2e_choose_tool Up 2
e2e_key c
COURSES="$XDG_DATA_HOME/zorvane/courses"
e2e_wait "Dump to save the restored edits" 0 test -s "$COURSES/Origin Circuit 2.txt"
! cmp -s "$COURSES/Origin Circuit 2.txt" "$SHIPPED" || e2e_fail "the edits were not restored"
read -r x _ <<<"$(head -n1 "$COURSES/Origin Circuit 2.txt")"
[ "$x" != "-0.30" ] || e2e_fail "point 0 is where it was: $(head -n1 "$COURSES/Origin Circuit 2.txt")"
quit
! ls "$XDG_DATA_HOME"/zorvane/recovery-*.txt >/dev/null 2>&1 || e2e_fail "the saved edits are still kept"
echo "ok: edits left by Escape come back with Return and go once saved"

# ---- Help texts follow controls.conf ------------------------------------------------
# The list's help line as strips of mean colours, with the defaults and remapped.
help_line() {
    local regions=()
    for x in $(seq 16 12 604); do regions+=("$x" 437 $((x + 12)) 448); done
    shot "${regions[@]}" | tr '\n' ' '
}
into_list() { # the accelerator's key
    e2e_wait_window '^zorvane' 15 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"
    for _ in $(seq 10); do
        e2e_in_mode intro || break
        e2e_key "$1"
    done
    e2e_wait_mode race
    e2e_key Tab
    e2e_frames 5
}
rm -rf "$XDG_DATA_HOME/zorvane" "$XDG_CONFIG_HOME/zorvane"
e2e_start "$GAME"
into_list space
defaults=$(help_line)
e2e_key Tab # the list closes, Escape then quits
quit
mkdir -p "$XDG_CONFIG_HOME/zorvane"
printf 'accelerate = key up\nbrake = key down\nup = key w\ndown = key s\n' \
    >"$XDG_CONFIG_HOME/zorvane/controls.conf"
e2e_start "$GAME"
into_list Up # the accelerator skips the intro
remapped=$(help_line)
[ "$remapped" != "$defaults" ] || e2e_fail "the list's help line names the same keys remapped"
# The keys it names work: S chooses the next course, Up races it.
e2e_key s
e2e_key Up
e2e_wait "the second course raced" 0 grep -q 'racing "Riverside Sweep"' "$E2E_DIR/game.log"
quit
rm -f "$XDG_CONFIG_HOME/zorvane/controls.conf"
echo "ok: the list's help line follows controls.conf, and the keys it names work"

# ---- scripts/play.sh: a player's copy -------------------------------------------------
TREE="$E2E_DIR/tree"
mkdir -p "$TREE/scripts" "$TREE/data"
cp "$SOURCE/scripts/play.sh" "$TREE/scripts/"
cp "$SOURCE/.gitignore" "$SHIPPED" "$TREE/" && mv "$TREE/stg1.txt" "$TREE/data/"
git -C "$TREE" init -q && git -C "$TREE" add -A &&
    git -C "$TREE" -c user.name=t -c user.email=t@t commit -qm tree || e2e_fail "no scratch repository"
rm -rf "$XDG_DATA_HOME/zorvane" "$XDG_CONFIG_HOME/zorvane" # the first course, as a newcomer's
e2e_start env ZORVANE_GAME="$GAME" "$TREE/scripts/play.sh"
open_editor
e2e_key Right 30
e2e_choose_tool Up 2
e2e_key c
e2e_wait "Dump to save a course of the player's" 0 test -s "$COURSES/Origin Circuit 2.txt"
quit
[ -z "$(git -C "$TREE" status --porcelain)" ] ||
    e2e_fail "play.sh changed the repository: $(git -C "$TREE" status --porcelain)"
echo "ok: play.sh's Dump saves a course of the player's and git status stays clean"
echo "PASS"
