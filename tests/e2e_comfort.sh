#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The player's comforts in the real game: P pauses a race (the whole picture, race
# time included, stands still for two seconds, darkened, with "Paused" in the
# middle) and P again drives on; F11 goes to the full screen and back with the
# textures intact; and a brake key remapped in controls.conf, in a scratch config
# home, is the key that holds the editor's tool chooser while the old one is not.
# Usage: e2e_comfort.sh ZORVANE_EXECUTABLE SOURCE_DIR TEST_TOOLS_DIR
set -u
GAME="$1"
TOOLS="$3"
. "$2/tests/support/e2e_lib.sh"
# A desktop larger than the window, so that the full screen can be told apart.
e2e_setup -screen 0 1024x768x24
mkdir -p "$E2E_DIR/work/data" "$XDG_CONFIG_HOME/zorvane"
# The player's way: the printed table with one line changed.
"$GAME" --print-controls | sed 's/^brake = key z/brake = key x/' >"$XDG_CONFIG_HOME/zorvane/controls.conf"
grep -q '^brake = key x' "$XDG_CONFIG_HOME/zorvane/controls.conf" ||
    e2e_fail "no brake line to change in: $("$GAME" --print-controls)"

shot() { # name, regions... : prints the regions' mean colours, keeps the picture
    "$TOOLS/xshot" "$E2E_WINDOW" --save "$E2E_DIR/$1.ppm" "${@:2}"
}
screen_shot() { # as shot, of the whole screen: the full-screen picture is not the window's
    "$TOOLS/xshot" root --save "$E2E_DIR/$1.ppm" "${@:2}"
}
mean() { # "R G B MAX": the mean of the three channels
    read -r r g b _ <<<"$1"
    echo $(((r + g + b) / 3))
}
geometry() { # the game window's size, "WxH"
    xdotool getwindowgeometry "$E2E_WINDOW" | awk '/Geometry:/ { print $2 }'
}
game_window() { # waits for the game's window after a mode change
    e2e_wait_window '^zorvane' 10 || e2e_fail "the game window went: $(cat "$E2E_DIR/game.log")"
}
sized() { # WxH: the game has shown a frame in a window of that size
    e2e_frame && [ "$E2E_SIZE" = "$1" ]
}
road_drawn() { # shooter, label: the road is drawn, textured, at the bottom middle
    local w h colour
    IFS=x read -r w h <<<"$(geometry)"
    colour=$("$1" "$2" $((w * 3 / 8)) $((h * 7 / 8)) $((w * 5 / 8)) "$h")
    read -r r g b _ <<<"$colour"
    for c in $r $g $b; do
        [ "$c" -ge 30 ] && [ "$c" -le 230 ] || e2e_fail "$2: no road ($colour)"
    done
    echo "ok: $2 ($colour)"
}

e2e_start "$GAME"
game_window
grep -q "controls.conf" "$E2E_DIR/game.log" && e2e_fail "controls.conf refused: $(cat "$E2E_DIR/game.log")"
e2e_skip_intro
e2e_wait_clock 0 # the fade in and the countdown
e2e_hold_race space 1500

# Pause: the machine still coasts, so only a stopped clock keeps the picture still.
shot moving1 0 0 1 1 >/dev/null
e2e_frames 3
shot moving2 0 0 1 1 >/dev/null
cmp -s "$E2E_DIR/moving1.ppm" "$E2E_DIR/moving2.ppm" && e2e_fail "the race stood still before the pause"
running=$(mean "$(shot running 0 240 640 480)")
e2e_key p
paused=$(shot paused1 0 240 640 480 280 220 360 260)
# Two seconds is what is checked here; the frames drawn meanwhile are what could move.
sleep 2
e2e_frames 10
shot paused2 0 0 1 1 >/dev/null
cmp -s "$E2E_DIR/paused1.ppm" "$E2E_DIR/paused2.ppm" ||
    e2e_fail "the picture moved during two seconds of pause"
echo "ok: two seconds of pause, the race time and the machine stood still"
read -r darkened <<<"$(mean "$(head -n1 <<<"$paused")")"
[ "$darkened" -lt "$running" ] || e2e_fail "the paused picture is not darker ($darkened, was $running)"
read -r _ _ _ max <<<"$(tail -n1 <<<"$paused")"
[ "$max" -ge 200 ] || e2e_fail "no \"Paused\" in the middle (brightest $max)"
echo "ok: paused picture darkened ($darkened, was $running), \"Paused\" in the middle"
e2e_key p
shot resumed1 0 0 1 1 >/dev/null
e2e_frames 3
shot resumed2 0 0 1 1 >/dev/null
cmp -s "$E2E_DIR/resumed1.ppm" "$E2E_DIR/resumed2.ppm" && e2e_fail "P did not resume the race"
echo "ok: P again drives on"

# Full screen and back: the window takes the whole desktop, then its old size.
[ "$(geometry)" = "640x480" ] || e2e_fail "the window is $(geometry), not 640x480"
e2e_key F11
e2e_wait "the full screen" 0 sized 1024x768
game_window
e2e_frames 2
[ "$(geometry)" = "1024x768" ] || e2e_fail "full screen is $(geometry), not the desktop's 1024x768"
echo "ok: F11 went to the full screen, 1024x768"
road_drawn screen_shot "full screen draws the race"
e2e_key F11
e2e_wait "the window again" 0 sized 640x480
game_window
e2e_frames 2
[ "$(geometry)" = "640x480" ] || e2e_fail "back from full screen the window is $(geometry)"
echo "ok: F11 again went back to the 640x480 window"
road_drawn shot "the window draws the race again"

# The remapped brake: Z no longer holds the tool chooser, X does (Up twice goes
# from Nop round to Dump, and C applies it).
e2e_key c
e2e_wait_mode editor
e2e_choose_tool Up 2
e2e_key c
[ -f "$E2E_DIR/work/data/stg1.txt" ] && e2e_fail "Z still chooses the editor's tool"
e2e_choose_tool Up 2 x
e2e_key c
[ -f "$E2E_DIR/work/data/stg1.txt" ] || e2e_fail "X, the remapped brake, did not choose Dump"
echo "ok: the brake remapped to X chooses the editor's tool, Z does not"

e2e_key Escape
e2e_wait_exit 10
[ "$E2E_RC" = "0" ] || e2e_fail "exit code $E2E_RC: $(cat "$E2E_DIR/game.log")"
echo "PASS"
