#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real game starts under Xvfb, shows its frame rate in the caption and ends
# with exit code 0 on Escape.
# Usage: e2e_shell.sh ZORVANE_EXECUTABLE SOURCE_DIR
set -u
GAME="$1"
. "$2/tests/support/e2e_lib.sh"
e2e_setup
e2e_start "$GAME"
e2e_wait_window '^zorvane' 10 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"
e2e_wait_window '^zorvane: [0-9]+ fps$' 2 || e2e_fail "the caption never showed the frame rate"
name=$(xdotool getwindowname "$E2E_WINDOW")
echo "caption: $name"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_RC" = "0" ] || e2e_fail "exit code $E2E_RC after Escape: $(cat "$E2E_DIR/game.log")"
echo "PASS"
