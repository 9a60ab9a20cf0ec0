#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Records across runs: a race finished by a scripted driver (the game's own race
# and records code, headless) leaves its records in the data home; the game
# started again in that home shows the best time at the top left and the
# ghost driving off from the start, and G hides the ghost.
# Usage: e2e_records.sh ZORVANE_EXECUTABLE SOURCE_DIR TEST_TOOLS_DIR
set -u
GAME="$1"
TOOLS="$3"
. "$2/tests/support/e2e_lib.sh"
e2e_setup

read -r TIME SAMPLES <<<"$("$TOOLS/race_finish")" || e2e_fail "the scripted race did not finish"
ls "$XDG_DATA_HOME"/zorvane/records-*.bin >/dev/null 2>&1 || e2e_fail "no records file was written"
echo "ok: a finished race ($TIME s, $SAMPLES ghost samples) saved its records"

# --verify replays the kept race without a display: its time, then a damaged copy.
RECORDS=$(ls "$XDG_DATA_HOME"/zorvane/records-*.bin)
(cd "$E2E_DIR" && DISPLAY=:999 "$GAME" --verify "$RECORDS") >"$E2E_DIR/verify.out" 2>&1 ||
    e2e_fail "--verify refused the saved race: $(cat "$E2E_DIR/verify.out")"
grep -qF "$TIME s replayed, $TIME s recorded: the same time" "$E2E_DIR/verify.out" ||
    e2e_fail "--verify: $(cat "$E2E_DIR/verify.out")"
cp "$RECORDS" "$E2E_DIR/damaged.bin"
printf '\377' | dd of="$E2E_DIR/damaged.bin" bs=1 seek=40 conv=notrunc status=none
(cd "$E2E_DIR" && DISPLAY=:999 "$GAME" --verify damaged.bin) >"$E2E_DIR/verify.out" 2>&1
rc=$?
[ "$rc" = 1 ] || e2e_fail "--verify of a damaged file: exit code $rc: $(cat "$E2E_DIR/verify.out")"
echo "ok: --verify confirms the saved time and refuses a damaged copy"

shot() { # regions... : prints the regions' mean colours and brightest channels
    "$TOOLS/xshot" "$E2E_WINDOW" "$@"
}

e2e_start "$GAME"
e2e_wait_window '^zorvane' 15 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"
e2e_skip_intro
e2e_wait_clock -2500 # past the fade in from black
# "Best 1'..." at two-thirds size, top left from (-0.95, 0.83) up to 0.9: pixels 16
# on, 24 to 40 down.
read -r _ _ _ max <<<"$(shot 16 24 200 40)"
[ "$max" -ge 200 ] || e2e_fail "no best time at the top left (brightest $max)"
echo "ok: the best time shows at the top left"

# The machine stands at the start while the ghost drives off; the race is paused
# just after the signal, with the ghost over or a little ahead of the machine, so
# that the picture stands still. Hidden, shown, hidden again: the ghost is there
# when the two hidden pictures agree and the shown one differs. The band stops
# above G's notice, which differs too.
ghost_band() { shot 200 60 440 340; }
is_paused() { e2e_frame && [ "$E2E_PAUSED" = 1 ]; }
e2e_wait_clock 0
e2e_key p
e2e_wait "the pause" 0 is_paused
e2e_frames 2
found=""
e2e_key g
e2e_frames 2
hidden=$(ghost_band)
e2e_key g
e2e_frames 2
shown=$(ghost_band)
e2e_key g
e2e_frames 2
hidden_again=$(ghost_band)
[ "$hidden" = "$hidden_again" ] && [ "$shown" != "$hidden" ] && found=1
[ -n "$found" ] || e2e_fail "no ghost ahead of the start: $shown / $hidden"
echo "ok: the ghost drives ahead ($shown), G hides it ($hidden)"
"$TOOLS/xshot" "$E2E_WINDOW" --save "$E2E_DIR/ghost.ppm" 0 0 1 1 >/dev/null

e2e_key Escape
e2e_wait_exit 10
[ "$E2E_RC" = "0" ] || e2e_fail "exit code $E2E_RC: $(cat "$E2E_DIR/game.log")"
! grep -q "records" "$E2E_DIR/game.log" || e2e_fail "the records were refused: $(cat "$E2E_DIR/game.log")"
echo "ok: records and ghost raced again at the next start"
