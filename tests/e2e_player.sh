#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game as a player runs it outside the source tree: the command line does
# what --help says, a missing sound device (or --mute) leaves a silent but whole
# game, and a shipped course edited and dumped is saved as a course of the
# player's, raced again at the next start.
# Usage: e2e_player.sh ZORVANE_EXECUTABLE SOURCE_DIR TEST_TOOLS_DIR
set -u
GAME="$1"
. "$2/tests/support/e2e_lib.sh"
e2e_setup
SAVED="$XDG_DATA_HOME/zorvane/courses/Origin Circuit 2.txt"

# ---- The command line: no window is opened, so no display is needed ----------
expect_exit() { # name, exit code, text on stdout, text on stderr, arguments...
    local name="$1" code="$2" out="$3" err="$4" rc
    shift 4
    (cd "$E2E_DIR" && DISPLAY=:999 "$GAME" "$@") >"$E2E_DIR/out" 2>"$E2E_DIR/err"
    rc=$?
    [ "$rc" = "$code" ] || e2e_fail "$name: exit code $rc, wanted $code: $(cat "$E2E_DIR/err")"
    if [ -n "$out" ]; then grep -qF -- "$out" "$E2E_DIR/out" || e2e_fail "$name: no '$out' on stdout"
    else [ ! -s "$E2E_DIR/out" ] || e2e_fail "$name: unexpected stdout: $(cat "$E2E_DIR/out")"; fi
    if [ -n "$err" ]; then grep -qF -- "$err" "$E2E_DIR/err" || e2e_fail "$name: no '$err' on stderr"
    else [ ! -s "$E2E_DIR/err" ] || e2e_fail "$name: unexpected stderr: $(cat "$E2E_DIR/err")"; fi
    echo "ok: $name"
}
expect_exit "--help" 0 "Usage: zorvane [OPTION]..." "" --help
expect_exit "--version" 0 "zorvane $(sed -n 's/^project(zorvane VERSION \([0-9.]*\).*/\1/p' "$2/CMakeLists.txt")" "" --version
expect_exit "--print-controls" 0 "brake = key z, button 1" "" --print-controls
expect_exit "unknown option" 2 "" "Usage: zorvane [OPTION]..." --bogus
expect_exit "missing argument" 2 "" "zorvane: --window needs WxH" --mute --window
expect_exit "a window too small" 2 "" "Usage: zorvane [OPTION]..." --window 1x1
expect_exit "-h" 0 "Usage: zorvane [OPTION]..." "" -h
expect_exit "missing course file" 2 "" "zorvane: cannot read the course $E2E_DIR/none.txt" \
    --course "$E2E_DIR/none.txt"

# ---- No sound device, and --mute ---------------------------------------------
# Starts the game in a folder with no data/, skips the intro into the race,
# drives for a while and quits with Escape; the log is $E2E_DIR/game.log.
play() { # name, arguments...
    local name="$1"
    shift
    e2e_start "$GAME" "$@"
    e2e_wait_window '^zorvane' 15 || e2e_fail "$name: no game window: $(cat "$E2E_DIR/game.log")"
    e2e_skip_intro
    e2e_wait_clock 0
    e2e_hold_race space 2000
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "$name: the game ended while racing: $(cat "$E2E_DIR/game.log")"
}
quit() { # name
    e2e_key Escape
    e2e_wait_exit 10
    [ "$E2E_RC" = "0" ] || e2e_fail "$1: exit code $E2E_RC: $(cat "$E2E_DIR/game.log")"
}
for args in "" "--mute"; do
    SDL_AUDIODRIVER=nosuchdriver play "no sound device $args" $args
    quit "no sound device $args"
    grep -q "^zorvane: SDL open audio error: .* (playing without sound)$" "$E2E_DIR/game.log" ||
        e2e_fail "no sound device $args: no warning: $(cat "$E2E_DIR/game.log")"
    echo "ok: no sound device $args: warned, raced, quit with 0"
done
play "--mute" --mute
quit "--mute"
! grep -q "audio error" "$E2E_DIR/game.log" || e2e_fail "--mute: $(cat "$E2E_DIR/game.log")"
echo "ok: --mute with a device"

# ---- The player's course survives a restart ----------------------------------
grep -qF 'zorvane: racing "Origin Circuit"; Dump writes a new course of yours' "$E2E_DIR/game.log" ||
    e2e_fail "no line naming the course and the dump: $(cat "$E2E_DIR/game.log")"
play "edit"
e2e_key c # the editor
e2e_wait_mode editor
e2e_choose_tool Down 3 # Nop to Del
e2e_key c
e2e_choose_tool Down 2 # Del to Dump
e2e_key c
quit "edit"
[ -f "$SAVED" ] || e2e_fail "Dump wrote no $SAVED: $(cat "$E2E_DIR/game.log")"
points=$(grep -c . "$SAVED")
[ "$points" = 63 ] || e2e_fail "the saved course has $points points, wanted 63 (one deleted)"
echo "ok: Dump saved the edited shipped course as a new course under XDG_DATA_HOME"

# Saves killed midway left temporary files: at start the old ones go, a fresh one
# whose writer still runs (this script stands for a running copy's save) stays.
STALE=("$SAVED.tmp.12345" "$XDG_DATA_HOME/zorvane/records-0123456789abcdef.bin.tmp.12345")
for f in "${STALE[@]}" "$SAVED.tmp.$$"; do echo "partial" >"$f"; done
touch -d '2 hours ago' "${STALE[@]}"
play "restart"
quit "restart"
grep -qF "zorvane: racing \"Origin Circuit 2\"; Dump writes $SAVED" "$E2E_DIR/game.log" ||
    e2e_fail "the saved course was not raced: $(cat "$E2E_DIR/game.log")"
echo "ok: the saved course is raced at the next start"
for f in "${STALE[@]}"; do [ ! -e "$f" ] || e2e_fail "the stale $f is still there"; done
[ -f "$SAVED.tmp.$$" ] || e2e_fail "a fresh temporary file was removed"
echo "ok: old temporary files of killed saves went at start, a fresh one stayed"

# A course file that gives no race: reported, the built-in course raced instead.
echo "1 2 3 4 5 6 7 8 9" >"$E2E_DIR/short.txt"
play "short course" --course "$E2E_DIR/short.txt"
quit "short course"
grep -qF "fewer than two course points" "$E2E_DIR/game.log" ||
    e2e_fail "short course: no report: $(cat "$E2E_DIR/game.log")"
[ "$(cat "$E2E_DIR/short.txt")" = "1 2 3 4 5 6 7 8 9" ] || e2e_fail "the short course was changed"
echo "ok: a course file too short to race is reported and left alone"
echo "PASS"
