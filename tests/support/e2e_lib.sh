# SPDX-License-Identifier: GPL-3.0-or-later
# e2e_lib.sh: helpers for driving the real game under Xvfb with xdotool.
# Source it; call e2e_setup first. Needs Xvfb, xdotool and import-free tools only.

E2E_WINDOW=""
E2E_PID=""

e2e_fail() {
    echo "FAIL: $*" >&2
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
        for _ in $(seq 100); do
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
    rm -rf "$E2E_DIR"
}

# Starts the game in the scratch directory; its output goes to $E2E_DIR/game.log.
e2e_start() {
    (cd "$E2E_DIR/work" 2>/dev/null || cd "$E2E_DIR"; exec "$@") >"$E2E_DIR/game.log" 2>&1 &
    E2E_PID=$!
}

# Waits until one window has carried a name matching $1 for a few tenths of a
# second (SDL may replace its first window when the GL mode is set).
e2e_wait_window() {
    local pattern="$1" seconds="${2:-10}" last="" same=0
    for _ in $(seq $((seconds * 10))); do
        local id
        id=$(xdotool search --name "$pattern" 2>/dev/null | tail -n1)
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
        kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the game ended early: $(cat "$E2E_DIR/game.log")"
        sleep 0.1
    done
    return 1
}

# Holds a key for a few frames so the game's update sees it. The key-up may find
# the window gone (Escape ends the game on the key-down).
e2e_key() {
    xdotool keydown --window "$E2E_WINDOW" "$1"
    sleep "${2:-0.08}"
    xdotool keyup --window "$E2E_WINDOW" "$1" 2>/dev/null
    sleep 0.05
}

# Seven Space presses: the five intro screens shown fully, then the race.
e2e_skip_intro() {
    for _ in 1 2 3 4 5 6 7; do
        e2e_key space
        sleep 0.2
    done
}

# Holds Z and taps an arrow key n times: the editor's tool chooser.
e2e_choose_tool() { # arrow, n
    xdotool keydown --window "$E2E_WINDOW" z
    sleep 0.1
    for _ in $(seq "$2"); do
        e2e_key "$1" 0.15
        sleep 0.15
    done
    xdotool keyup --window "$E2E_WINDOW" z
    sleep 0.2
}

# Waits for the game to end and sets E2E_RC to its exit code ("timeout" if it
# did not end). Not in a subshell: only this shell can wait for the game.
e2e_wait_exit() {
    local seconds="${1:-10}"
    E2E_RC="timeout"
    for _ in $(seq $((seconds * 10))); do
        if ! kill -0 "$E2E_PID" 2>/dev/null; then
            wait "$E2E_PID"
            E2E_RC=$?
            E2E_PID=""
            return 0
        fi
        sleep 0.1
    done
}
