#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole game as a player meets it: the intro skipped with Space, the race's
# countdown (heard one second apart), driving off, R bringing the countdown back,
# the editor's tool chooser,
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

# Passes once the region's colour meets the test within the time: the game's
# moments come when they come on a busy machine.
wait_for() { # label, seconds, test (bright or dark), name, region...
    local label="$1" tries=$(($2 * 10)) test="$3" colour max mean
    for _ in $(seq $tries); do
        colour=$(shot "${@:4}")
        read -r r g b max <<<"$colour"
        mean=$(((r + g + b) / 3))
        if { [ "$test" = bright ] && [ "$max" -ge 200 ]; } || { [ "$test" = dark ] && [ "$mean" -le 12 ]; }; then
            echo "ok: $label ($colour)"
            return 0
        fi
        sleep 0.1
    done
    e2e_fail "$label: $colour"
}
# R: the race starts again, from the fade in from black and the countdown. The
# fade is dark for a few tenths of a second only: look while R is still held (the
# restart comes with the press, once).
e2e_key_down r
wait_for "R fades the race in again from black" 5 dark restart-fade 0 0 640 480
e2e_key_up r
wait_for "then counts down again" 8 bright restart-countdown 288 168 352 216

# Editor: C opens it; Z with Up twice goes from Nop round to Dump; C applies it.
e2e_key c
e2e_wait_mode editor
bright "editor shows the tool name at the top" "$(shot editor 310 0 360 12)"
e2e_choose_tool Up 2
e2e_key c
[ -f "$E2E_DIR/work/data/stg1.txt" ] || e2e_fail "Dump wrote no data/stg1.txt"
cmp -s "$E2E_DIR/work/data/stg1.txt" "$SOURCE/data/stg1.txt" ||
    e2e_fail "the dumped course differs from the shipped one"
echo "ok: Dump wrote the course into the working directory's data/"
bright "Dump shows its message at the bottom left" "$(shot dumped 14 452 220 470)"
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
