#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every figure of the frame-cost table, as ratios to the renderer's floors, from
# interleaved runs: each round runs, for each build folder in turn, the race along
# the centre line, the race scraping a wall, the black finish screen, the editor,
# the list of courses and their floors in the same window and pacing, and the
# off-screen frame benchmark; then min, median and max over the rounds.
#   bench/floors.sh [-r ROUNDS] [-s SECONDS] [BUILD_DIR...]   (default: 5, 10, build)
# Runs itself under Xvfb when there is no display.
set -eu
rounds=5
seconds=10
while getopts r:s: opt; do
    case $opt in
    r) rounds=$OPTARG ;;
    s) seconds=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s '-screen 0 640x480x24 -noreset' "$0" -r "$rounds" -s "$seconds" "$@"
fi
[ $# -gt 0 ] || set -- build
export SDL_AUDIODRIVER=dummy
results=$(mktemp)
trap 'rm -f "$results"' EXIT

# Prints "cpu-share mean-period p99-period" of one paced run.
paced() {
    "$1/bench/race_pacing" "$seconds" "$2" | awk '
        /^frame period/ { mean = $4; p99 = $7 + 0 }
        /^cpu share/ { cpu = $3 + 0 }
        END { print cpu, mean, p99 }'
}

# Prints the milliseconds from start to the game's first frame and an empty window's
# ("- -" for a build older than those scenes).
startup() {
    local game empty
    game=$("$1/bench/race_pacing" 0 startup 2>/dev/null | awk '{ print $4 }')
    empty=$("$1/bench/race_pacing" 0 empty 2>/dev/null | awk '{ print $4 }')
    echo "${game:--} ${empty:--}"
}

# Prints the processor milliseconds of a race frame, the floor and a long-course frame.
offscreen() {
    "$1/bench/bench_frame" --benchmark_format=csv \
        --benchmark_filter='BM_RaceFrame/|BM_OneQuadFloor|BM_RaceFrameLongCourse' 2>/dev/null |
        awk -F, '
        /BM_RaceFrame\// { race = $4 } /BM_OneQuadFloor/ { quad = $4 }
        /BM_RaceFrameLongCourse/ { long = $4 }
        END { print race, quad, long }'
}

for round in $(seq "$rounds"); do
    for build in "$@"; do
        read -r race mean p99 < <(paced "$build" race)
        read -r quad _ _ < <(paced "$build" quad)
        read -r black _ _ < <(paced "$build" black)
        read -r clear _ _ < <(paced "$build" clear)
        read -r scrape _ _ < <(paced "$build" scrape)
        read -r editor _ _ < <(paced "$build" editor)
        read -r list _ _ < <(paced "$build" list)
        read -r frame floor long < <(offscreen "$build")
        read -r game empty < <(startup "$build")
        echo "$build $race $quad $black $clear $mean $p99 $frame $floor $long $game $empty" \
            "$scrape $editor $list" >>"$results"
        echo "round $round, $build: racing $race%, scraping $scrape%, editor $editor%," \
            "list $list%, quad floor $quad%, black $black%," \
            "clear floor $clear%, period $mean ms (p99 $p99), frame $frame ms," \
            "floor $floor ms, 10,000 points $long ms, start-up $game ms, empty window $empty ms" >&2
    done
done

for build in "$@"; do
    echo "== $build ($rounds rounds of $seconds s; min, median, max)"
    awk -v b="$build" '$1 == b {
            n++; r1[n] = $2 / $3; r2[n] = $4 / $5; mean[n] = $6; p99[n] = $7
            r3[n] = $8 / $9; long[n] = $10; race[n] = $2; black[n] = $4
            if ($12 != "-") { game[n] = $11; empty[n] = $12; r4[n] = $11 / $12 }
            if ($13 != "") { r5[n] = $13 / $3; r6[n] = $14 / $3; r7[n] = $15 / $3 } }
        function sort(a, i, j, t) {
            for (i = 2; i <= n; i++)
                for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t } }
        function row(label, a, goal) {
            if (!(1 in a))
                return
            sort(a)
            printf "%-58s %7.2f %7.2f %7.2f   %s\n", label, a[1], a[int((n + 1) / 2)], a[n], goal }
        END {
            row("processor share scraping a wall / paced one-quad floor", r5, "goal <= 1.25")
            row("processor share racing / paced one-quad floor", r1, "goal <= 1.25")
            row("processor share in the editor / paced one-quad floor", r6, "")
            row("processor share, list of courses / paced one-quad floor", r7, "")
            row("processor share, fully black / paced clear floor", r2, "goal <= 1.2")
            row("race frame / one-quad floor, processor time, off-screen", r3, "goal <= 1.0")
            row("frame period mean while racing, ms", mean, "goal 16.0 to 16.2")
            row("frame period p99 while racing, ms", p99, "goal <= 17")
            row("processor share racing, % of a core", race, "")
            row("processor share fully black, % of a core", black, "")
            row("frame on a 10,000-point course, processor ms", long, "")
            row("start-up to the first frame on screen, ms", game, "")
            row("first frame of an empty window, ms", empty, "")
            row("start-up / first frame of an empty window", r4, "")
        }' "$results"
done
