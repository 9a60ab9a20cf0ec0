# SPDX-License-Identifier: GPL-3.0-or-later
# e2e_lib.sh: helpers for driving the real game under Xvfb with xdotool.
# Source it; call e2e_setup first. Needs Xvfb, xdotool and import-free tools only.
#
# On a busy machine a fixed sleep is what fails first, so the helpers wait for
# states instead: the game started by e2e_start reports each frame it shows
# (ZORVANE_REPORT, one line per frame: its number, window, size, mode, race
# clock, pause and the keys its update saw), and the helpers wait on those lines,
# on files and on pictures. A wait that never ends fails after E2E_PATIENCE
# seconds, a bound for a stuck game rather than a pace.

E2E_WINDOW=""
E2E_PID=""
E2E_PATIENCE="${E2E_PATIENCE:-120}"

e2e_fail() {
    echo "FAIL: $*" >&2
    [ -s "${E2E_REPORT:-}" ] && echo "the game's last frames: $(tail -n 3 "$E2E_REPORT")" >&2
    exit 1
}

E2E_SERVERS=""

# Starts an Xvfb with the extra arguments given and sets E2E_NEW_DISPLAY to it;
# the server goes on exit. -noreset: a server that resets when its last client
# leaves (our readiness probe) refuses connections while it does. Display numbers
# are drawn at random from a high range:
# other X servers on the machine (other test runs, xvfb-run -a) start low, and a
# server in another process namespace cannot see our lock files.
e2e_xvfb() {
    for _ in $(seq 20); do
        local display=":$((300 + RANDOM % 600))" pid
        Xvfb "$display" -screen 0 640x480x24 -nolisten tcp -noreset "$@" >>"$E2E_DIR/xvfb.log" 2>&1 &
        pid=$!
        local deadline=$((SECONDS + E2E_PATIENCE))
        while [ "$SECONDS" -lt "$deadline" ]; do
            kill -0 "$pid" 2>/dev/null || break
            if DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1; then
                E2E_SERVERS="$E2E_SERVERS $pid"
                E2E_NEW_DISPLAY="$display"
                return 0
            fi
            sleep 0.1
        done
        kill "$pid" 2>/dev/null
    done
    e2e_fail "Xvfb did not start: $(cat "$E2E_DIR/xvfb.log")"
}

# Starts a private Xvfb (given any extra server arguments) and a scratch working
# directory; both go on exit.
e2e_setup() {
    E2E_DIR=$(mktemp -d /tmp/zorvane-e2e-XXXXXX)
    E2E_REPORT="$E2E_DIR/report"
    trap e2e_cleanup EXIT
    e2e_xvfb "$@"
    export DISPLAY="$E2E_NEW_DISPLAY"
    export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
    # The player's files go to the scratch directory, never the real home.
    export HOME="$E2E_DIR/home" XDG_DATA_HOME="$E2E_DIR/home/.local/share" \
        XDG_CONFIG_HOME="$E2E_DIR/home/.config"
    mkdir -p "$HOME"
    # Under the sanitizers the game is checked for memory errors but not leaks:
    # it keeps its assets to the end by design, and the GL driver that the X
    # connection unloads at exit leaves allocations no stack can name. The unit
    # tests check our own code for leaks.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

e2e_cleanup() {
    [ -n "$E2E_PID" ] && kill "$E2E_PID" 2>/dev/null
    # shellcheck disable=SC2086
    [ -n "$E2E_SERVERS" ] && kill $E2E_SERVERS 2>/dev/null
    wait 2>/dev/null
    # E2E_KEEP keeps the pictures, the logs and the report to look at.
    if [ -n "${E2E_KEEP:-}" ]; then echo "kept $E2E_DIR"; else rm -rf "$E2E_DIR"; fi
}

# Starts the game in the scratch directory ($E2E_DIR/work when there is one); its
# output goes to $E2E_DIR/game.log and its frame report to $E2E_REPORT. The report
# goes through a pipe, so that a file-size limit on the game does not cut it.
e2e_start() {
    rm -f "$E2E_REPORT"
    (cd "$E2E_DIR/work" 2>/dev/null || cd "$E2E_DIR"; ZORVANE_REPORT=/dev/fd/3 exec "$@") \
        >"$E2E_DIR/game.log" 2>&1 3> >(exec cat >"$E2E_REPORT") &
    E2E_PID=$!
}

# True while the game started last runs.
e2e_running() {
    [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null
}

# Polls a command every twentieth of a second until it succeeds. Fails, naming
# what it waited for, when the game ends meanwhile or after E2E_PATIENCE seconds
# (or the seconds given, if more).
e2e_wait() { # what, seconds, command...
    local what="$1" seconds="$2"
    shift 2
    [ "$seconds" -ge "$E2E_PATIENCE" ] 2>/dev/null || seconds="$E2E_PATIENCE"
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        if [ -n "$E2E_PID" ] && ! e2e_running; then
            "$@" && return 0
            e2e_fail "the game ended while waiting for $what: $(cat "$E2E_DIR/game.log")"
        fi
        [ "$SECONDS" -lt "$deadline" ] ||
            e2e_fail "waited ${seconds}s for $what: $(cat "$E2E_DIR/game.log")" \
                "$(grep -v XGetInputFocus "$E2E_DIR/xdotool.log" 2>/dev/null)"
        sleep 0.05
    done
}

# ---- The frame report ------------------------------------------------------------
# Reads the last whole line of the report into E2E_FRAME (its number), E2E_SHOWN
# (the window), E2E_SIZE, E2E_MODE, E2E_CLOCK (ms of race clock), E2E_PAUSED and
# E2E_KEYS (",space,z," with commas around each name). False before the first.
e2e_frame() {
    local line last=""
    # read fails on a line still being written, so only whole lines count.
    while IFS= read -r line; do last="$line"; done < <(tail -n 2 "$E2E_REPORT" 2>/dev/null)
    [ -n "$last" ] || return 1
    read -r _ E2E_FRAME _ E2E_SHOWN _ E2E_SIZE _ E2E_MODE _ E2E_CLOCK _ E2E_KEYS _ E2E_PAUSED <<<"$last"
    E2E_KEYS=",$E2E_KEYS,"
}

# True once the report has a frame numbered n or later.
e2e_frame_reached() { # n
    e2e_frame && [ "$E2E_FRAME" -ge "$1" ]
}

# Waits until the game has shown n more frames than it had (at least 1).
e2e_frames() { # n
    e2e_frame || e2e_wait "the first frame" 0 e2e_frame
    e2e_wait "$1 more frames" 0 e2e_frame_reached $((E2E_FRAME + ${1:-1}))
}

e2e_in_mode() { # mode
    e2e_frame && [ "$E2E_MODE" = "$1" ]
}

# Waits until the game shows mode ("intro", "race" or "editor").
e2e_wait_mode() { # mode
    e2e_wait "the $1" 0 e2e_in_mode "$1"
}

e2e_clock_reached() { # ms
    e2e_frame && [ "$E2E_MODE" = race ] && [ "$E2E_CLOCK" -ge "$1" ]
}

# Waits until a race's clock reads ms or later (the start signal is at 0), and the
# frame showing it is on the screen.
e2e_wait_clock() { # ms
    e2e_wait "the race clock at $1 ms" 0 e2e_clock_reached "$1"
    e2e_frames 1
}

# ---- The window --------------------------------------------------------------------

# The named window shown last that matches the pattern, in E2E_WINDOW.
e2e_reported_window() { # pattern
    local name
    e2e_frame && [ "$E2E_SHOWN" != 0 ] || return 1
    name=$(xdotool getwindowname "$E2E_SHOWN" 2>/dev/null) || return 1
    [[ "$name" =~ $1 ]] || return 1
    E2E_WINDOW="$E2E_SHOWN"
}

# Waits until a window carrying a name matching $1 has shown a frame and sets
# E2E_WINDOW to it. The game started by e2e_start names the window it draws in;
# SDL makes a first window and replaces it, so a window found by its name alone
# may be one thrown away. For a game started otherwise: a visible window that has
# kept its id for a few tenths of a second.
e2e_wait_window() { # pattern, seconds
    local pattern="$1" seconds="${2:-10}" last="" same=0
    [ "$seconds" -ge "$E2E_PATIENCE" ] || seconds="$E2E_PATIENCE"
    local deadline=$((SECONDS + seconds))
    while [ "$SECONDS" -lt "$deadline" ]; do
        if [ -e "$E2E_REPORT" ]; then
            e2e_reported_window "$pattern" && return 0
        else
            local id
            id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | tail -n1)
            if [ -n "$id" ] && [ "$id" = "$last" ]; then
                same=$((same + 1))
                if [ $same -ge 3 ]; then
                    E2E_WINDOW="$id"
                    return 0
                fi
            else
                same=0
            fi
            last="$id"
        fi
        e2e_running || e2e_fail "the game ended early: $(cat "$E2E_DIR/game.log")"
        sleep 0.1
    done
    return 1
}

# ---- Keys --------------------------------------------------------------------------

# SDL's names of the keys xdotool presses for a key or a chord ("alt+Return"), as
# the report gives them.
e2e_key_names() { # key
    local part names=""
    for part in ${1//+/ }; do
        case "$part" in
        alt | Alt_L) part=left_alt ;;
        ctrl | Control_L) part=left_ctrl ;;
        shift | Shift_L) part=left_shift ;;
        Shift_R) part=right_shift ;;
        *) part="${part,,}" ;;
        esac
        names="$names $part"
    done
    echo "$names"
}

# True when a frame after frame from saw every key named down (with "down") or
# none of them (with "up"); its number goes to E2E_SEEN. Every frame counts: a key
# that changes the window is seen down in one frame only.
e2e_keys_seen() { # from, down|up, names...
    local from="$1" want="$2"
    shift 2
    E2E_SEEN=$(tail -n +$((from + 1)) "$E2E_REPORT" 2>/dev/null | awk -v want="$want" -v names="$*" '
        NF == 14 && $1 == "frame" {
            n = split(names, name, " ")
            ok = 1
            for (i = 1; i <= n; i++)
                if ((index("," $12 ",", "," name[i] ",") > 0) != (want == "down"))
                    ok = 0
            if (ok) { print $2; exit }
        }')
    [ -n "$E2E_SEEN" ]
}

e2e_keys_seen_or_gone() { # as e2e_keys_seen
    e2e_keys_seen "$@" || ! e2e_running
}

# The number of the last frame shown, 0 before the first.
e2e_frame_number() {
    e2e_frame && echo "$E2E_FRAME" || echo 0
}

# Presses a key and waits until the game has seen it down, in E2E_SEEN (the
# key-down may end the game: Escape).
e2e_key_down() { # key
    local names from
    names=$(e2e_key_names "$1")
    from=$(e2e_frame_number)
    xdotool keydown --window "$E2E_WINDOW" "$1" 2>>"$E2E_DIR/xdotool.log"
    [ -e "$E2E_REPORT" ] || { sleep 0.1; return 0; }
    # shellcheck disable=SC2086
    e2e_running && e2e_wait "the game to see $1 down" 0 e2e_keys_seen_or_gone "$from" down $names
    return 0
}

# Releases a key and waits until the game has seen it up.
e2e_key_up() { # key
    local names from
    names=$(e2e_key_names "$1")
    from=$(e2e_frame_number)
    xdotool keyup --window "$E2E_WINDOW" "$1" 2>>"$E2E_DIR/xdotool.log"
    [ -e "$E2E_REPORT" ] || { sleep 0.05; return 0; }
    # shellcheck disable=SC2086
    e2e_running && e2e_wait "the game to see $1 up" 0 e2e_keys_seen_or_gone "$from" up $names
    return 0
}

# Holds a key for frames updates (2 unless given), so the game's update sees it:
# a key pressed and released between two updates is never seen. Returns once the
# game has seen it released, so the picture on the screen shows what the key did.
# The key-up may find the window gone (Escape ends the game on the key-down). A
# hold with a decimal point is in seconds, as older scripts give it.
e2e_key() { # key, frames
    local frames="${2:-2}"
    [[ "$frames" == *.* ]] && frames=$(awk "BEGIN { print int($frames * 60 + 0.999) }")
    [ "$frames" -ge 2 ] || frames=2
    e2e_key_down "$1"
    if e2e_running && [ -e "$E2E_REPORT" ]; then
        e2e_wait "$1 held for $frames frames" 0 e2e_frame_reached $((E2E_SEEN + frames - 1))
    fi
    e2e_key_up "$1"
}

# Holds a key while the race clock runs for ms.
e2e_hold_race() { # key, ms
    e2e_frame || e2e_wait "the first frame" 0 e2e_frame
    local until=$((E2E_CLOCK + $2))
    e2e_key_down "$1"
    e2e_wait "the race clock at $until ms" 0 e2e_clock_reached "$until"
    e2e_key_up "$1"
}

# Space until the race starts: the intro's screens shown fully one by one, then
# the race. Returns once the race is on the screen.
e2e_skip_intro() {
    if [ ! -e "$E2E_REPORT" ]; then
        for _ in 1 2 3 4 5 6 7; do
            e2e_key space
            sleep 0.2
        done
        return 0
    fi
    # Seven presses when the intro's clock never passes a screen meanwhile.
    for _ in $(seq 10); do
        e2e_in_mode intro || break
        e2e_key space
    done
    e2e_wait_mode race
}

# Holds Z (or the brake's key given) and taps an arrow key n times: the editor's
# tool chooser. The arrows steer and pitch, which ramp by a tenth each update: a
# tap takes ten updates up and ten back to rest.
e2e_choose_tool() { # arrow, n, brake key
    e2e_key_down "${3:-z}"
    for _ in $(seq "$2"); do
        e2e_key "$1" 10
        [ -e "$E2E_REPORT" ] && e2e_frames 10
    done
    e2e_key_up "${3:-z}"
}

# Waits for the game to end and sets E2E_RC to its exit code ("timeout" if it
# did not end). Not in a subshell: only this shell can wait for the game.
e2e_wait_exit() {
    local seconds="${1:-10}"
    [ "$seconds" -ge "$E2E_PATIENCE" ] || seconds="$E2E_PATIENCE"
    E2E_RC="timeout"
    local deadline=$((SECONDS + seconds))
    while [ "$SECONDS" -lt "$deadline" ]; do
        if ! kill -0 "$E2E_PID" 2>/dev/null; then
            wait "$E2E_PID"
            E2E_RC=$?
            E2E_PID=""
            return 0
        fi
        sleep 0.1
    done
}
