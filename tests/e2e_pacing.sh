#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The race clock counts updates, not frames: the real game, stopped and resumed
# from outside every few frames, finishes a race held on the accelerator in the
# same time as when it runs freely. The course stands on end (every segment
# vertical), so the machine's heading is the course's all the way round and no
# steering is needed. The time is read from the records file the finish writes.
# Usage: e2e_pacing.sh ZORVANE_EXECUTABLE SOURCE_DIR TEST_TOOLS_DIR
set -u
GAME="$1"
. "$2/tests/support/e2e_lib.sh"
e2e_setup
COURSE="$E2E_DIR/tower.txt"
printf '0 0 0 30 0 0 0 0 0\n0 300 0 30 0 0 0 0 0\n' >"$COURSE"

# Stops and resumes the game until it ends: about 50 ms of every 80 stopped.
stutter() {
    while kill -STOP "$1" 2>/dev/null; do
        sleep 0.05
        kill -CONT "$1" 2>/dev/null || break
        sleep 0.03
    done
}

# True once the finish has saved the records, in RECORDS.
records_saved() {
    RECORDS=$(ls "$XDG_DATA_HOME"/zorvane/records-*.bin 2>/dev/null | head -n1)
    [ -n "$RECORDS" ]
}

# One race from the start of the game to its finish; sets RACE_TIME to the race
# time (s) the finish saved. With "stutter", the game is stopped every few frames.
race_time() {
    rm -rf "$XDG_DATA_HOME/zorvane"
    e2e_start "$GAME" --course "$COURSE"
    e2e_wait_window '^zorvane' 15 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"
    e2e_skip_intro
    e2e_key_down space
    local stopper=""
    if [ "$1" = stutter ]; then
        stutter "$E2E_PID" &
        stopper=$!
    fi
    e2e_wait "the finish" 180 records_saved
    if [ -n "$stopper" ]; then
        kill "$stopper" 2>/dev/null
        wait "$stopper" 2>/dev/null
    fi
    kill -CONT "$E2E_PID" 2>/dev/null
    e2e_key_up space
    e2e_key Escape
    e2e_wait_exit 10
    [ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC: $(cat "$E2E_DIR/game.log")"
    # The best race time: the float after magic, version and digest.
    RACE_TIME=$(od -An -tf4 -j16 -N4 "$RECORDS" | tr -d ' ')
}

race_time free
free=$RACE_TIME
echo "ok: running freely, the race took $free s"
race_time stutter
slowed=$RACE_TIME
echo "ok: stopped and resumed every few frames, the race took $slowed s"
awk -v a="$free" -v b="$slowed" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(a > 0 && d <= a / 100) }' ||
    e2e_fail "the slowed race took $slowed s against $free s"
echo "ok: the same race time within 1%"
