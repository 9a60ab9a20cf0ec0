#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The editor with the mouse: a point of the course dragged and the course dumped
# (the file is no longer the shipped one), the drag undone with U and the course
# dumped again: the file is the shipped course again, byte for byte.
# Usage: e2e_editor.sh ZORVANE_EXECUTABLE SOURCE_DIR TEST_TOOLS_DIR
set -u
GAME="$1"
SOURCE="$2"
TOOLS="$3"
. "$SOURCE/tests/support/e2e_lib.sh"
e2e_setup
mkdir -p "$E2E_DIR/work/data"
DUMPED="$E2E_DIR/work/data/stg1.txt"
SHIPPED="$SOURCE/data/stg1.txt"

export SDL_AUDIODRIVER=dummy
e2e_start "$GAME"
e2e_wait_window '^zorvane' 15 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"

# Waits for a command to succeed.
wait_for() { # what, command...
    e2e_wait "$1 (data/: $(ls "$E2E_DIR/work/data"))" 0 "${@:2}"
}
# The tool name at the top and, unlike the race, no road along the bottom: the
# fitted view leaves a dark margin there.
editor_shown() {
    local name bottom
    read -r _ _ _ name <<<"$("$TOOLS/xshot" "$E2E_WINDOW" 310 0 360 12)"
    read -r _ _ _ bottom <<<"$("$TOOLS/xshot" "$E2E_WINDOW" 0 466 640 480)"
    [ "$name" -ge 200 ] && [ "$bottom" -le 25 ]
}
dumped_is_shipped() { cmp -s "$DUMPED" "$SHIPPED"; }
dumped_differs() { [ -f "$DUMPED" ] && ! cmp -s "$DUMPED" "$SHIPPED"; }

# Holds Z and taps Up n times, each tap long enough for the smoothed pitch to pass
# the chooser's threshold and to fall back below it, however slow the frames.
choose_tool_up() { # n
    e2e_choose_tool Up "$1"
}

# Into the race, then C opens the editor (its tool name at the top).
e2e_skip_intro
e2e_key c
wait_for "the editor did not open" editor_shown
# Z with Up twice: from Nop round to Dump. C dumps the course as it is.
choose_tool_up 2
e2e_key c
wait_for "Dump wrote no copy of the shipped course" dumped_is_shipped
echo "ok: Dump of the course as opened"

# The opened view fits the whole course: point 0, the start, shows left of the
# middle at about (138, 219). Press near it, drag 60 right and 40 down, release.
xdotool mousemove --window "$E2E_WINDOW" 140 221
e2e_frames 2
xdotool mousedown 1
e2e_frames 2
for step in 1 2 3 4 5 6; do
    xdotool mousemove --window "$E2E_WINDOW" $((140 + 10 * step)) $((221 + 7 * step))
    e2e_frames 2
done
xdotool mouseup 1
e2e_frames 2
e2e_key c
wait_for "the dragged course was not dumped" dumped_differs
first=$(head -n1 "$DUMPED" | tr -d '\r')
echo "ok: the drag moved point 0 to: $first"
read -r x y z _ <<<"$first"
[ "$x $z" != "-0.30 0.00" ] || e2e_fail "point 0 did not move"
[ "$y" = "0.00" ] || e2e_fail "point 0 left the ground: $first"

# U undoes the drag; Dump writes the shipped course again.
e2e_key u
e2e_key c
wait_for "after the undo the dump is not the shipped course" dumped_is_shipped
echo "ok: undo, then Dump: the file equals the shipped course"

"$TOOLS/xclose" "$E2E_WINDOW" || e2e_fail "could not send the close request"
e2e_wait_exit 15
[ "$E2E_RC" = "0" ] || e2e_fail "exit code $E2E_RC after the close request"
echo "PASS"
