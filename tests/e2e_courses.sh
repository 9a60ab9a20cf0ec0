#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The list of courses as a player meets it: Tab opens it over the race, Down and
# Space race the second course (the picture is another course's), a finished race
# there keeps its record, and the next start is on that course, with its best
# time in the list.
# Usage: e2e_courses.sh ZORVANE_EXECUTABLE SOURCE_DIR TEST_TOOLS_DIR
set -u
GAME="$1"
SOURCE="$2"
TOOLS="$3"
. "$SOURCE/tests/support/e2e_lib.sh"
e2e_setup
mkdir -p "$E2E_DIR/work"
SECOND="Riverside Sweep"

shot() { # name, regions... : prints the regions' mean colours, keeps the picture
    "$TOOLS/xshot" "$E2E_WINDOW" --save "$E2E_DIR/$1.ppm" "${@:2}"
}
brightest() { # "R G B MAX"
    local max
    read -r _ _ _ max <<<"$1"
    echo "$max"
}

e2e_start "$GAME"
e2e_wait_window '^zorvane' 15 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"
e2e_skip_intro
e2e_wait_clock -2000 # past the fade in, the machine standing at the start
shot first 0 0 640 480 >/dev/null

# The list: its title at the top left, a row per course.
e2e_key Tab
e2e_wait_mode courses
e2e_frames 2
[ "$(brightest "$(shot list 16 16 130 44)")" -ge 200 ] || e2e_fail "the list shows no title"
echo "ok: Tab opens the list of courses"
e2e_key Down
e2e_key space
e2e_wait_mode race
e2e_wait_clock -2000
grep -qF "zorvane: racing \"$SECOND\"" "$E2E_DIR/game.log" ||
    e2e_fail "Space did not race the second course: $(cat "$E2E_DIR/game.log")"
shot second 0 0 640 480 >/dev/null
# The same course at the same moment differs in a few pixels (the countdown, the
# light's marker); another course in most.
differing=$(cmp -l "$E2E_DIR/first.ppm" "$E2E_DIR/second.ppm" | wc -l)
total=$(stat -c %s "$E2E_DIR/first.ppm")
[ $((differing * 4)) -gt "$total" ] ||
    e2e_fail "the second course looks like the first: $differing of $total bytes differ"
echo "ok: Down and Space race the second course ($differing of $total bytes differ)"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_RC" = "0" ] || e2e_fail "exit code $E2E_RC: $(cat "$E2E_DIR/game.log")"

# A race finished on that course by the scripted driver keeps its record there.
read -r TIME _ <<<"$("$TOOLS/race_finish" "$SOURCE/data/shipped_sweep.txt")" ||
    e2e_fail "the scripted race did not finish"
echo "ok: a race on the second course finished in $TIME s"

e2e_start "$GAME"
e2e_wait_window '^zorvane' 15 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"
grep -qF "zorvane: racing \"$SECOND\"" "$E2E_DIR/game.log" ||
    e2e_fail "the next start is not on the course raced last: $(cat "$E2E_DIR/game.log")"
echo "ok: the next start is on the course raced last"
e2e_skip_intro
e2e_wait_clock -2000
e2e_key Tab
e2e_wait_mode courses
e2e_frames 2
# The second line of each row: a time in white on the second course's, "no time
# yet" in grey on the first's.
first_row=$(brightest "$(shot list-again 70 90 190 101)")
second_row=$(brightest "$(shot list-again 70 138 190 149)")
[ "$second_row" -ge 200 ] && [ "$first_row" -lt 200 ] ||
    e2e_fail "the list does not show the second course's time (rows: $first_row, $second_row)"
echo "ok: the list shows the second course's best time"
e2e_key Escape
e2e_wait_mode race
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_RC" = "0" ] || e2e_fail "exit code $E2E_RC: $(cat "$E2E_DIR/game.log")"
echo "ok: Escape leaves the list, then ends the game"
echo "PASS"
