#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The browser build in headless Chromium (tests/web/e2e_web.js): intro, countdown,
# driving, the editor's Dump kept across a page reload. Skipped (exit 77) when
# scripts/web.sh has not built build-web/zorvane.html.
# Usage: e2e_web.sh ZORVANE_EXECUTABLE SOURCE_DIR TEST_TOOLS_DIR
set -u
SOURCE="$2"
WEB="$SOURCE/build-web"
if [ ! -f "$WEB/zorvane.html" ] || [ ! -f "$WEB/zorvane.wasm" ]; then
    echo "skipped: no browser build (run scripts/web.sh to build build-web/zorvane.html)"
    exit 77
fi
for tool in node chromium; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/web.sh installs it)"; exit 1; }
done
OUT=$(mktemp -d)
trap '[ -n "${E2E_KEEP:-}" ] || rm -rf "$OUT"' EXIT
echo "pictures in $OUT/shots"
# A private home: Chromium writes its caches there.
HOME="$OUT/home" timeout 300 node "$SOURCE/tests/web/e2e_web.js" "$WEB" "$SOURCE" "$OUT/shots"
