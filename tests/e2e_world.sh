#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game on a world board (--board). A board that is stopped, one that never
# answers and one that answers garbage: the list of courses' fetch and the best
# race's send each end in "World board unreachable" on stderr within the
# time-out, the game showing frames all the while, and the race not sent is kept
# in the data folder. A real board on 127.0.0.1 then takes that race at the next
# start, lists a scripted race finished with --board, and W races its best.
# Usage: e2e_world.sh ZORVANE_EXECUTABLE SOURCE_DIR TEST_TOOLS_DIR
set -u
GAME="$1"
SOURCE="$2"
TOOLS="$3"
. "$SOURCE/tests/support/e2e_lib.sh"
e2e_setup
# The course stands on end: held on the accelerator, the machine finishes.
COURSE="$E2E_DIR/tower.txt"
printf '0 0 0 30 0 0 0 0 0\n0 300 0 30 0 0 0 0 0\n' >"$COURSE"
DATA="$XDG_DATA_HOME/zorvane"
# The request's time-out and some for a loaded machine.
ANSWER_WITHIN=20

unreachable_lines() { grep -c "world board unreachable" "$E2E_DIR/game.log"; }
more_unreachable() { [ "$(unreachable_lines)" -gt "$1" ]; }
records_saved() { ls "$DATA"/records-*.bin >/dev/null 2>&1; }
pending() { ls "$DATA"/world-*.zvrace 2>/dev/null; }

# Notes the time of every new frame the game reports, until killed.
watch_frames() {
    local last=0 n
    while :; do
        n=$(e2e_frame_number)
        [ "$n" != "$last" ] && echo "$EPOCHREALTIME $n"
        last=$n
        sleep 0.05
    done
}
# The longest time in s between two frames noted in the file.
longest_gap() {
    awk 'NR > 1 { d = $1 - t; if (d > m) m = d } { t = $1 } END { printf "%.2f", m + 0 }' "$1"
}
# Waits (with the frames watched) for one more "unreachable" line than n; fails
# when the game stopped showing frames for a second and a half meanwhile.
expect_unreachable_live() { # n, what
    watch_frames >"$E2E_DIR/frames" &
    local watcher=$! start=$SECONDS
    e2e_wait "$2: world board unreachable" "$ANSWER_WITHIN" more_unreachable "$1"
    e2e_frames 2
    kill "$watcher"
    wait "$watcher" 2>/dev/null
    [ $((SECONDS - start)) -le "$ANSWER_WITHIN" ] || e2e_fail "$2: said after $((SECONDS - start)) s"
    local gap
    gap=$(longest_gap "$E2E_DIR/frames")
    awk -v g="$gap" 'BEGIN { exit !(g < 1.5) }' || e2e_fail "$2: no frame for $gap s"
    echo "ok: $2: unreachable said in $((SECONDS - start)) s, frames never stopped (longest gap $gap s)"
}

# One run against a failing board at URL: the list's fetch, then a finished
# race's send, each said; the race kept pending.
failing_board() { # kind, url
    rm -rf "$DATA"
    e2e_start "$GAME" --course "$COURSE" --board "$2"
    e2e_wait_window '^zorvane' 15 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"
    e2e_skip_intro
    local said
    said=$(unreachable_lines)
    e2e_key Tab
    e2e_wait_mode courses
    expect_unreachable_live "$said" "$1 board, the list's top ten"
    e2e_key Tab
    e2e_wait_mode race
    said=$(unreachable_lines)
    e2e_key_down space
    e2e_wait "the finish" 180 records_saved
    e2e_key_up space
    expect_unreachable_live "$said" "$1 board, the best race's send"
    [ -n "$(pending)" ] || e2e_fail "$1 board: the race not sent is not kept"
    local start=$SECONDS
    e2e_key Escape
    e2e_wait_exit 10
    [ "$E2E_RC" = 0 ] || e2e_fail "$1 board: exit code $E2E_RC: $(cat "$E2E_DIR/game.log")"
    [ $((SECONDS - start)) -le 5 ] || e2e_fail "$1 board: the game took $((SECONDS - start)) s to end"
    echo "ok: $1 board: the race is kept to send ($(basename "$(pending)")), the game ends at once"
}

# ---- Boards that fail ----------------------------------------------------------------
# Stopped: a port nothing listens on (taken and let go).
FREE_PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
failing_board stopped "http://127.0.0.1:$FREE_PORT"
for kind in silent garbage; do
    python3 "$SOURCE/tests/tools/bad_board.py" "$kind" "$E2E_DIR/$kind.port" &
    E2E_SERVERS="$E2E_SERVERS $!"
    e2e_wait "the $kind board" 20 test -s "$E2E_DIR/$kind.port"
    failing_board "$kind" "http://127.0.0.1:$(cat "$E2E_DIR/$kind.port")"
done

# ---- A real board ------------------------------------------------------------------
BOARD="$(dirname "$GAME")/board/zorvane-board"
if [ ! -x "$BOARD" ]; then
    echo "not run: no world board built at $BOARD; the real board's half is not counted as passed"
    exit 77
fi
KEPT=$(basename "$(pending)")
PORT=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
URL="http://127.0.0.1:$PORT"
"$BOARD" --listen "127.0.0.1:$PORT" --database "$E2E_DIR/board.sqlite" 2>"$E2E_DIR/board.log" &
E2E_SERVERS="$E2E_SERVERS $!"
board_up() { curl -fsS -o /dev/null "$URL/healthz" 2>/dev/null; }
e2e_wait "the board on $URL" 60 board_up
top_of() { curl -fsS "$URL/api/courses/$1/top"; }
KEPT_DIGEST=$(echo "$KEPT" | cut -d- -f2)
KEPT_MS=$(echo "$KEPT" | cut -d- -f3 | cut -d. -f1)

# The tower becomes a course of the player's, the one the game starts on (so the
# list of courses opens on it), and without records: the next finish is a best.
mkdir -p "$DATA/courses" "$XDG_CONFIG_HOME/zorvane"
cp "$COURSE" "$DATA/courses/tower.txt"
printf 'zorvane last course 1\nplayer tower\n' >"$XDG_CONFIG_HOME/zorvane/last-course"
rm -f "$DATA"/records-*.bin

# The race the failing boards could not take goes at the next start.
e2e_start "$GAME" --board "$URL" --name "Desk Top"
e2e_wait_window '^zorvane' 15 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"
e2e_wait "the kept race taken" 60 grep -q "the world board lists the race" "$E2E_DIR/game.log"
e2e_wait "the kept race's file removed" 30 test -z "$(pending)"
top_of "$KEPT_DIGEST" | grep -q "\"race_ms\":$KEPT_MS" ||
    e2e_fail "the kept race is not listed: $(top_of "$KEPT_DIGEST")"
echo "ok: the race kept while the board failed is sent at the next start and listed"

# A scripted race finished with --board is sent, placed and listed.
e2e_skip_intro
e2e_key_down space
placed_twice() { [ "$(grep -c "lists the race: World #" "$E2E_DIR/game.log")" -ge 2 ]; }
e2e_wait "the finish's place" 240 placed_twice
e2e_key_up space
top_of "$KEPT_DIGEST" | grep -q '"driver":"Desk Top"' ||
    e2e_fail "the finished race is not listed: $(top_of "$KEPT_DIGEST")"
echo "ok: a race finished with --board is placed ($(grep -o "World #[0-9]* of [0-9]*" "$E2E_DIR/game.log" | tail -n1)) and listed"

# The list of courses shows the board's rows, and W races the board's best: the
# race kept earlier, its driver unnamed.
e2e_key Tab
e2e_wait_mode courses
e2e_wait "the world top ten" 30 grep -q "top ten of course $KEPT_DIGEST: 2 race(s), the best by someone" \
    "$E2E_DIR/game.log"
e2e_key w
e2e_wait "the world's best raced" 60 grep -q "the world board: someone's race on tower, .* to beat" \
    "$E2E_DIR/game.log"
e2e_wait_mode race
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_RC" = 0 ] || e2e_fail "exit code $E2E_RC: $(cat "$E2E_DIR/game.log")"
echo "ok: the list shows the board's top ten and W races the board's best"
