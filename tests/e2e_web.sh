#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The published browser page (build-web/site) in headless Chromium
# (tests/web/e2e_web.js): start screen, intro, countdown, driving, pausing, the
# picture filling the window, the editor's Dump kept across a page reload, touch
# controls, races sent by link and file and one sent back to the native game, a
# sent race raced to its finish, and the pages that cannot play. Installs
# Chromium when missing.
# Skipped (exit 77) when scripts/web.sh has not built build-web/site.
# Usage: e2e_web.sh ZORVANE_EXECUTABLE SOURCE_DIR TEST_TOOLS_DIR
set -u
SOURCE="$2"
SITE="$SOURCE/build-web/site"
if [ ! -f "$SITE/index.html" ] || [ ! -f "$SITE/zorvane.wasm" ]; then
    echo "skipped: no browser build (run scripts/web.sh to build build-web/site)"
    exit 77
fi
if ! command -v chromium >/dev/null || ! command -v node >/dev/null; then
    "$SOURCE/scripts/install-deps.sh" web-test || { echo "FAIL: cannot install chromium"; exit 1; }
fi
OUT=$(mktemp -d)
trap '[ -n "${E2E_KEEP:-}" ] || rm -rf "$OUT"' EXIT
echo "pictures in $OUT/shots"
# The player's own best to send from the page: a native race's records, which
# the page is given before the game starts.
if [ -x "$3/race_finish" ] &&
    XDG_DATA_HOME="$OUT/native" HOME="$OUT/home" "$3/race_finish" >/dev/null 2>&1; then
    ZORVANE_WEB_RECORDS=$(ls "$OUT"/native/zorvane/records-*.bin 2>/dev/null | head -n1)
    export ZORVANE_WEB_RECORDS
fi
# A ring course to race a sent race on to its finish, the page steering: its
# sent race and the player's own best, made natively by two drivers of their own.
RING="$OUT/Ring.txt"
awk 'BEGIN { for (i = 0; i < 24; i++) { a = 2 * 3.14159265358979 * i / 24
    printf "%.2f 0.00 %.2f 16.00 0.00 0 0 0 0\n", 60 * cos(a), 60 * sin(a) } }' >"$RING"
if [ -x "$3/race_finish" ] &&
    XDG_DATA_HOME="$OUT/ring-own" HOME="$OUT/home" "$3/race_finish" "$RING" >/dev/null &&
    XDG_DATA_HOME="$OUT/ring-sent" HOME="$OUT/home" \
        "$3/race_finish" --send "$OUT/Ring.zvrace" "$RING" 15 2 >/dev/null; then
    ZORVANE_WEB_RING_RECORDS=$(ls "$OUT"/ring-own/zorvane/records-*.bin 2>/dev/null | head -n1)
    export ZORVANE_WEB_RING_RECORDS ZORVANE_WEB_RING_RACE="$OUT/Ring.zvrace"
fi
export ZORVANE_NATIVE="$1"
# A private home: Chromium writes its caches there.
HOME="$OUT/home" timeout 600 node "$SOURCE/tests/web/e2e_web.js" "$SITE" "$SOURCE" "$OUT/shots"
