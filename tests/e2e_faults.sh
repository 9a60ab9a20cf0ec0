#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up faults end with the right report and exit code; a close request on the
# window ends the game with 0.
# Usage: e2e_faults.sh ZORVANE_EXECUTABLE SOURCE_DIR TEST_TOOLS_DIR
set -u
GAME="$1"
XCLOSE="$3/xclose"
. "$2/tests/support/e2e_lib.sh"
e2e_setup

expect_report() { # name, expected exit code, expected text, command...
    local name="$1" code="$2" text="$3"
    shift 3
    local out rc
    out=$("$@" 2>&1)
    rc=$?
    [ "$rc" = "$code" ] || e2e_fail "$name: exit code $rc, wanted $code: $out"
    grep -qF "$text" <<<"$out" || e2e_fail "$name: no '$text' in: $out"
    echo "ok: $name"
}

# No X server at all: SDL_Init's video part fails first.
expect_report "no display" 1 "zorvane: SDL init system error:" \
    env DISPLAY=:999 "$GAME"

# An X server without GLX: the OpenGL window cannot be made.
e2e_xvfb -extension GLX
expect_report "no GLX" 1 "zorvane: SDL init video error:" env DISPLAY="$E2E_NEW_DISPLAY" "$GAME"

# Under a file-size limit smaller than the course, Dump fails and says so, and
# the game plays on: the limit's signal must not end it.
mkdir -p "$E2E_DIR/work/data"
echo "the player's old course" >"$E2E_DIR/work/data/stg1.txt"
e2e_start bash -c 'ulimit -f 1 && exec "$0"' "$GAME"
e2e_wait_window '^zorvane' 10 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"
e2e_skip_intro
e2e_key c # the editor
e2e_wait_mode editor
e2e_choose_tool Up 2 # from Nop round to Dump
e2e_key c
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the game ended during Dump: $(cat "$E2E_DIR/game.log")"
# "Dump failed!" reaches past where "Dumped..." ends (e2e_game checks that end).
shot=$("$(dirname "$XCLOSE")/xshot" "$E2E_WINDOW" 112 452 136 470)
read -r _ _ _ max <<<"$shot"
[ "$max" -ge 200 ] || e2e_fail "no \"Dump failed!\" at the bottom left ($shot)"
[ "$(cat "$E2E_DIR/work/data/stg1.txt")" = "the player's old course" ] ||
    e2e_fail "the failed Dump changed data/stg1.txt"
[ "$(ls -A "$E2E_DIR/work/data")" = "stg1.txt" ] ||
    e2e_fail "the failed Dump left files behind: $(ls -A "$E2E_DIR/work/data")"
"$XCLOSE" "$E2E_WINDOW" || e2e_fail "could not send the close request"
e2e_wait_exit 10
[ "$E2E_RC" = "0" ] || e2e_fail "exit code $E2E_RC after the failed Dump: $(cat "$E2E_DIR/game.log")"
echo "ok: Dump under a file-size limit"

# The window manager's close request ends the game cleanly.
e2e_start "$GAME"
e2e_wait_window '^zorvane' 10 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"
"$XCLOSE" "$E2E_WINDOW" || e2e_fail "could not send the close request"
e2e_wait_exit 10
[ "$E2E_RC" = "0" ] || e2e_fail "exit code $E2E_RC after the close request: $(cat "$E2E_DIR/game.log")"
echo "ok: close request"
echo "PASS"
