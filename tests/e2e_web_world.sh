#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The published page served by a real world board on 127.0.0.1 (--site), in
# headless Chromium (tests/web/e2e_world.js): a finished race is sent only after
# the player agreed on the start screen, and the page's top list shows it.
# Skipped (exit 77) without the browser build or the board.
# Usage: e2e_web_world.sh ZORVANE_EXECUTABLE SOURCE_DIR TEST_TOOLS_DIR
set -u
SOURCE="$2"
SITE="$SOURCE/build-web/site"
BOARD="$(dirname "$1")/board/zorvane-board"
if [ ! -f "$SITE/index.html" ] || [ ! -f "$SITE/zorvane.wasm" ]; then
    echo "skipped: no browser build (run scripts/web.sh to build build-web/site)"
    exit 77
fi
if [ ! -x "$BOARD" ]; then
    echo "skipped: no world board built at $BOARD"
    exit 77
fi
if ! command -v chromium >/dev/null || ! command -v node >/dev/null; then
    "$SOURCE/scripts/install-deps.sh" web-test || { echo "FAIL: cannot install chromium"; exit 1; }
fi
OUT=$(mktemp -d)
BOARD_PID=""
trap '[ -n "$BOARD_PID" ] && kill "$BOARD_PID" 2>/dev/null; wait 2>/dev/null; [ -n "${E2E_KEEP:-}" ] || rm -rf "$OUT"' EXIT
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
URL="http://127.0.0.1:$PORT"
"$BOARD" --listen "127.0.0.1:$PORT" --database "$OUT/board.sqlite" --site "$SITE" 2>"$OUT/board.log" &
BOARD_PID=$!
for _ in $(seq 600); do
    curl -fsS -o /dev/null "$URL/healthz" 2>/dev/null && break
    kill -0 "$BOARD_PID" 2>/dev/null || { echo "FAIL: the board ended: $(cat "$OUT/board.log")"; exit 1; }
    sleep 0.1
done
HOME="$OUT/home" timeout 600 node "$SOURCE/tests/web/e2e_world.js" "$URL" "$OUT"
