#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole game as a player meets it: the intro skipped with Space, the race's
# countdown (heard one second apart), driving off, R bringing the countdown back,
# N hiding the minimap (and the choice kept at exit), the editor's tool chooser,
# Dump writing the course into the working directory, Game racing again, and the
# window's close request ending the game with 0.
# Usage: e2e_game.sh ZORVANE_EXECUTABLE SOURCE_DIR TEST_TOOLS_DIR
set -u
GAME="$1"
SOURCE="$2"
TOOLS="$3"
. "$SOURCE/tests/support/e2e_lib.sh"
e2e_setup
mkdir -p "$E2E_DIR/work/data"

# Paced near real time, so the beeps' spacing in the output follows the game's.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_DIR/audio.raw" SDL_DISKAUDIODELAY=44
e2e_start "$GAME"
e2e_wait_window '^zorvane' 15 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"

shot() { # name, regions... : prints the regions' mean colours, keeps the picture
    "$TOOLS/xshot" "$E2E_WINDOW" --save "$E2E_DIR/$1.ppm" "${@:2}"
}
# Passes when each channel of the mean colour ("R G B MAX") lies in [lo, hi].
within() { # label, "R G B MAX", lo, hi
    local r g b
    read -r r g b _ <<<"$2"
    for c in $r $g $b; do
        [ "$c" -ge "$3" ] && [ "$c" -le "$4" ] || e2e_fail "$1: colour $2 not within $3..$4"
    done
    echo "ok: $1 ($2)"
}
# Passes when some pixel of the region is bright: text drawn over a dark view.
bright() { # label, "R G B MAX"
    local max
    read -r _ _ _ max <<<"$2"
    [ "$max" -ge 200 ] || e2e_fail "$1: no bright pixel ($2)"
    echo "ok: $1 ($2)"
}

# Intro: the first press shows the title screen fully, white around its text.
e2e_key space
within "intro title screen is white" "$(shot intro 20 20 200 150)" 235 255
# More presses show the three pictures and start the race.
e2e_skip_intro
e2e_wait_clock -3000 # past the fade in from black
within "race sky is black" "$(shot race 0 0 640 120)" 0 25
within "race road is drawn below" "$(shot race 240 420 400 480)" 30 230
e2e_wait_clock 0 # through the countdown
e2e_hold_race space 3000

# The region's brightest channel against 200: text or the minimap's outline over
# the road, or not.
region_is() { # bright|dull, name, region...
    local max
    read -r _ _ _ max <<<"$(shot "${@:2}")"
    if [ "$1" = bright ]; then [ "$max" -ge 200 ]; else [ "$max" -lt 200 ]; fi
}
race_clock_below() { # ms
    e2e_frame && [ "$E2E_MODE" = race ] && [ "$E2E_CLOCK" -lt "$1" ]
}

# R: the race starts again from its countdown: the clock goes back before the
# start signal and the countdown's number shows.
e2e_key r
e2e_wait "the race again after R" 0 race_clock_below 0
e2e_wait_clock -2500 # "3"
bright "R brings the countdown back" "$(shot restart-countdown 288 168 352 216)"

# The minimap's outline is drawn in the bottom left corner until N hides it.
bright "the minimap is shown" "$(shot minimap 16 336 144 464)"
e2e_key n
e2e_wait "N to hide the minimap" 0 region_is dull no-minimap 16 336 144 464
echo "ok: N hides the minimap"

# Editor: C opens it; Z with Up twice goes from Nop round to Dump; C applies it.
e2e_key c
e2e_wait_mode editor
bright "editor shows the tool name at the top" "$(shot editor 310 0 360 12)"
e2e_choose_tool Up 2
# Dump's message lasts two seconds of game time: photographed while C is still
# held, since a loaded machine can take longer than that over the checks below.
e2e_key_down c
dumped=$(shot dumped 14 452 220 470)
e2e_key_up c
[ -f "$E2E_DIR/work/data/stg1.txt" ] || e2e_fail "Dump wrote no data/stg1.txt"
cmp -s "$E2E_DIR/work/data/stg1.txt" "$SOURCE/data/stg1.txt" ||
    e2e_fail "the dumped course differs from the shipped one"
echo "ok: Dump wrote the course into the working directory's data/"
bright "Dump shows its message at the bottom left" "$dumped"
# "Dumped..." ends before where "Dump failed!" goes on (e2e_faults checks that).
within "Dump's message is the short one" "$(shot dumped 112 452 136 470)" 0 10

# Game: Z with Down goes from Dump to Game; C races the course again.
e2e_choose_tool Down 1
e2e_key c
e2e_wait_clock -3000 # a new race, past its fade in
within "Game returns to a race" "$(shot race2 240 420 400 480)" 30 230

"$TOOLS/xclose" "$E2E_WINDOW" || e2e_fail "could not send the close request"
e2e_wait_exit 15
[ "$E2E_RC" = "0" ] || e2e_fail "exit code $E2E_RC after the close request: $(cat "$E2E_DIR/game.log")"
echo "ok: the close request ended the game with 0"
grep -qx "minimap = off" "$XDG_CONFIG_HOME/zorvane/prefs.conf" ||
    e2e_fail "the hidden minimap was not kept: $(cat "$XDG_CONFIG_HOME/zorvane/prefs.conf" 2>&1)"
echo "ok: the hidden minimap is kept for the next run"

# The countdown: three beeps, then the start signal, each about a second apart.
mapfile -t onsets < <("$TOOLS/audio_onsets" "$E2E_DIR/audio.raw" 22050)
[ "${#onsets[@]}" -ge 4 ] || e2e_fail "heard ${#onsets[@]} sounds, wanted at least 4: ${onsets[*]}"
for i in 1 2 3; do
    gap=$(awk "BEGIN { print ${onsets[$i]} - ${onsets[$((i - 1))]} }")
    awk "BEGIN { exit !($gap > 0.7 && $gap < 1.3) }" ||
        e2e_fail "sounds ${onsets[*]:0:4}: gap $i is $gap s, wanted about 1"
done
echo "ok: countdown heard at ${onsets[*]:0:4}"
echo "PASS"
