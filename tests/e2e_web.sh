#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The published browser page (build-web/site) in headless Chromium
# (tests/web/e2e_web.js): start screen, intro, countdown, driving, pausing, the
# picture filling the window, the editor's Dump kept across a page reload, touch
# controls, and the pages that cannot play. Installs Chromium when missing.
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
# A private home: Chromium writes its caches there.
HOME="$OUT/home" timeout 600 node "$SOURCE/tests/web/e2e_web.js" "$SITE" "$SOURCE" "$OUT/shots"
