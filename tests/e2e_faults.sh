#!/bin/bash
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

# The window manager's close request ends the game cleanly.
e2e_start "$GAME"
e2e_wait_window '^zorvane' 10 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"
sleep 0.5
"$XCLOSE" "$E2E_WINDOW" || e2e_fail "could not send the close request"
e2e_wait_exit 10
[ "$E2E_RC" = "0" ] || e2e_fail "exit code $E2E_RC after the close request: $(cat "$E2E_DIR/game.log")"
echo "ok: close request"
echo "PASS"
