#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One race, the same in every build: under node, the browser build's replay of
# the scripted drivers' tapes gives the hash of every update's state that the
# desktop's does (tests/race_hashes.txt, which the native suite checks too), and
# race files made by each build over the six shipped courses are replayed by the
# other with none refused. Prints the figures and times.
# Skipped (exit 77) when scripts/web.sh has not built build-web/race_cross.js.
# Usage: e2e_cross.sh ZORVANE_EXECUTABLE SOURCE_DIR TEST_TOOLS_DIR [RACES_EACH_WAY]
set -u
SOURCE="$2"
NATIVE="$3/race_cross"
WEB="$SOURCE/build-web/race_cross.js"
RACES="${4:-516}"
if [ ! -f "$WEB" ]; then
    echo "skipped: no browser build (run scripts/web.sh to build build-web/race_cross.js)"
    exit 77
fi
command -v node >/dev/null || "$SOURCE/scripts/install-deps.sh" web-test ||
    { echo "FAIL: cannot install node"; exit 1; }
export NODE_PATH=/usr/share/nodejs
OUT=$(mktemp -d)
trap '[ -n "${E2E_KEEP:-}" ] || rm -rf "$OUT"' EXIT
COURSES=()
for c in stg1 shipped_sweep shipped_needle shipped_long shipped_hills shipped_dash; do
    COURSES+=("$SOURCE/data/$c.txt")
done
fail() {
    echo "FAIL: $*"
    exit 1
}
seconds() { # command...: runs it, its output in $OUT/said, its seconds in $took
    local start rc ms
    start=$(date +%s%N)
    "$@" >"$OUT/said" 2>&1
    rc=$?
    ms=$((($(date +%s%N) - start) / 1000000))
    took=$((ms / 1000)).$(printf '%03d' $((ms % 1000)))
    return $rc
}

seconds node "$WEB" hashes "$SOURCE/tests/race_hashes.txt" "${COURSES[@]}" ||
    fail "the browser build's races differ from the table: $(grep -v ' ok$' "$OUT/said")"
echo "ok: the browser build replays every update of $(grep -c ' ok$' "$OUT/said") races to the table's hashes"

# Each build makes races of its own drivers (numbers apart), the other checks them.
mkdir -p "$OUT/native" "$OUT/web"
seconds "$NATIVE" make "$OUT/native" 0 "$RACES" "${COURSES[@]}" || fail "native races: $(cat "$OUT/said")"
echo "figure: $RACES races made natively in $took s"
seconds node "$WEB" make "$OUT/web" 1000000 "$RACES" "${COURSES[@]}" ||
    fail "browser build's races: $(cat "$OUT/said")"
echo "figure: $RACES races made by the browser build in $took s"
seconds node "$WEB" check "$OUT/native"
said=$(tail -n1 "$OUT/said")
[ "$said" = "$RACES races checked, 0 refused" ] ||
    fail "the browser build refuses native races: $(grep -v 'GL emulation' "$OUT/said" | head -20)"
echo "figure: the browser build replays the native races: $said ($took s)"
seconds "$NATIVE" check "$OUT/web"
said=$(tail -n1 "$OUT/said")
[ "$said" = "$RACES races checked, 0 refused" ] ||
    fail "the desktop refuses the browser build's races: $(head -20 "$OUT/said")"
echo "figure: the desktop replays the browser build's races: $said ($took s)"
echo "ok: $((2 * RACES)) races crossed between the builds, none refused"
