#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A race someone sent: `zorvane FILE.zvrace` goes straight to a race of its course
# with its ghost ahead in its warm colour and its time to beat, the course found
# among the listed ones by its points; G cycles the ghosts; a damaged copy is refused with
# one line, the game starting as usual and nothing written.
# Usage: e2e_share.sh ZORVANE_EXECUTABLE SOURCE_DIR TEST_TOOLS_DIR
set -u
GAME="$1"
TOOLS="$3"
. "$2/tests/support/e2e_lib.sh"
e2e_setup

# A real export: three laps of the shipped course.
RACE="$E2E_DIR/sent race.zvrace"
cp "$2/fuzz/inputs/fuzz_share/stg1-three-laps.zvrace" "$RACE"
cp "$RACE" "$E2E_DIR/damaged.zvrace"
printf '\377' | dd of="$E2E_DIR/damaged.zvrace" bs=1 seek=40 conv=notrunc status=none

shot() { # regions... : prints the regions' mean colours and brightest channels
    "$TOOLS/xshot" "$E2E_WINDOW" "$@"
}

e2e_start "$GAME" "$E2E_DIR/damaged.zvrace"
e2e_wait_window '^zorvane' 15 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"
e2e_wait_mode intro
[ "$(grep -c "damaged.zvrace: this race is damaged" "$E2E_DIR/game.log")" = 1 ] ||
    e2e_fail "a damaged race is not refused in one line: $(cat "$E2E_DIR/game.log")"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_RC" = "0" ] || e2e_fail "exit code $E2E_RC: $(cat "$E2E_DIR/game.log")"
[ ! -e "$XDG_DATA_HOME/zorvane/courses" ] || e2e_fail "a refused race left a course"
echo "ok: a damaged race file is refused in one line and the game starts as usual"

e2e_start "$GAME" "$RACE"
e2e_wait_window '^zorvane' 15 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"
e2e_wait_clock -2500 # past the fade in from black
grep -q "sent race.zvrace: .* to beat" "$E2E_DIR/game.log" ||
    e2e_fail "the race is not taken: $(cat "$E2E_DIR/game.log")"
# Its course is the shipped one, found by its points: no copy of it is made.
! ls "$XDG_DATA_HOME"/zorvane/courses/*.txt >/dev/null 2>&1 || e2e_fail "a shipped course copied"
# "To beat 1'..." at two-thirds size at the top left, under the best race and lap.
read -r r _ b max <<<"$(shot 16 56 220 72)"
[ "$max" -ge 150 ] && [ "$r" -gt "$b" ] || e2e_fail "no time to beat ($r $b $max)"
echo "ok: the race starts at once with its time to beat"

# The machine stands at the start while the sent ghost drives off. Paused a
# moment after the signal, G goes from both ghosts to the own (none here), to the
# sent one, to none: the sent ghost is there when the two hidden pictures agree
# and the shown one is warmer. A pause that came too late starts again (R).
ghost_band() { shot 290 150 400 215; }
found=""
for _ in $(seq 8); do
    e2e_wait_clock 500
    e2e_key p
    e2e_key g
    hidden=$(ghost_band)
    e2e_key g
    shown=$(ghost_band)
    e2e_key g
    hidden_again=$(ghost_band)
    e2e_key g
    read -r r _ b _ <<<"$shown"
    read -r r0 _ b0 _ <<<"$hidden"
    # Warm: it adds more red than blue to the road.
    if [ "$hidden" = "$hidden_again" ] && [ $((r - r0)) -gt $((b - b0)) ]; then
        found=1
        break
    fi
    e2e_key p
    e2e_key r
done
[ -n "$found" ] || e2e_fail "no sent ghost ahead of the start: $shown / $hidden"
echo "ok: the sent ghost drives ahead ($shown), G cycles it away ($hidden)"
"$TOOLS/xshot" "$E2E_WINDOW" --save "$E2E_DIR/sent-ghost.ppm" 0 0 1 1 >/dev/null

e2e_key Escape
e2e_wait_exit 10
[ "$E2E_RC" = "0" ] || e2e_fail "exit code $E2E_RC: $(cat "$E2E_DIR/game.log")"
! ls "$XDG_DATA_HOME"/zorvane/records-*.bin >/dev/null 2>&1 || e2e_fail "the import wrote records"
echo "ok: a sent race is raced against its ghost"
