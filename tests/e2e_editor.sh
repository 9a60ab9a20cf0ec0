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

e2e_start "$GAME"
e2e_wait_window '^zorvane' 15 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"

dumped_is_shipped() { cmp -s "$DUMPED" "$SHIPPED"; }
dumped_differs() { [ -f "$DUMPED" ] && ! cmp -s "$DUMPED" "$SHIPPED"; }
# The pointer to (x, y) in the window, seen by the game's next frames.
pointer_to() { # x, y
    xdotool mousemove --window "$E2E_WINDOW" "$1" "$2" 2>>"$E2E_DIR/xdotool.log"
    e2e_frames 2
}

# Into the race, then C opens the editor.
e2e_skip_intro
e2e_key c
e2e_wait_mode editor
# Z with Up twice: from Nop round to Dump. C dumps the course as it is.
e2e_choose_tool Up 2
e2e_key c
e2e_wait "Dump to write the shipped course" 0 dumped_is_shipped
echo "ok: Dump of the course as opened"

# The opened view fits the whole course: point 0, the start, shows left of the
# middle at about (138, 219). Press near it, drag 60 right and 42 down, release.
pointer_to 140 221
xdotool mousedown 1 2>>"$E2E_DIR/xdotool.log"
e2e_frames 2
for step in 1 2 3 4 5 6; do
    pointer_to $((140 + 10 * step)) $((221 + 7 * step))
done
xdotool mouseup 1 2>>"$E2E_DIR/xdotool.log"
e2e_frames 2
e2e_key c
e2e_wait "Dump to write the dragged course" 0 dumped_differs
first=$(head -n1 "$DUMPED" | tr -d '\r')
echo "ok: the drag moved point 0 to: $first"
read -r x y z _ <<<"$first"
[ "$x $z" != "-0.30 0.00" ] || e2e_fail "point 0 did not move"
[ "$y" = "0.00" ] || e2e_fail "point 0 left the ground: $first"

# U undoes the drag; Dump writes the shipped course again.
e2e_key u
e2e_key c
e2e_wait "Dump to write the shipped course after the undo" 0 dumped_is_shipped
echo "ok: undo, then Dump: the file equals the shipped course"

"$TOOLS/xclose" "$E2E_WINDOW" || e2e_fail "could not send the close request"
e2e_wait_exit 15
[ "$E2E_RC" = "0" ] || e2e_fail "exit code $E2E_RC after the close request"
echo "PASS"
