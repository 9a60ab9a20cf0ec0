#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Where a paced frame's processor time goes: perf samples of bench/race_pacing in
# one scene, after start-up, split between the renderer's llvmpipe threads and
# the game's main thread, and inside the main thread by library.
#   bench/frame_profile.sh [-s SECONDS] [-c SCENE] [BUILD_DIR...]   (default: 10, scrape, build)
# Mesa's swrast_dri.so has no symbols: the split stops at the library.
# Runs itself under Xvfb when there is no display.
set -eu
seconds=10
scene=scrape
while getopts s:c: opt; do
    case $opt in
    s) seconds=$OPTARG ;;
    c) scene=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s '-screen 0 640x480x24 -noreset' "$0" -s "$seconds" -c "$scene" "$@"
fi
[ $# -gt 0 ] || set -- build
export SDL_AUDIODRIVER=dummy
data=$(mktemp)
trap 'rm -f "$data"' EXIT
startupMs=3000 # left out: loading, the shader compiles of the first frames

for build in "$@"; do
    perf record -q -F 999 -D "$startupMs" -o "$data" -- \
        "$build/bench/race_pacing" $((seconds + startupMs / 1000)) "$scene" </dev/null >/dev/null
    samples=$(perf report -i "$data" -n --stdio --sort comm 2>/dev/null |
        awk '!/^#/ && NF >= 3 { n += $2 } END { print n }')
    echo "== $build, $scene, $samples samples at 999 a second, $(cut -d' ' -f1-3 /proc/loadavg) load"
    perf report -i "$data" --no-children --sort comm,dso --stdio 2>/dev/null | awk '
        /^#/ || NF < 3 { next }
        {
            share = $1 + 0; comm = $2; dso = $3
            if (comm ~ /^llvmpipe/) { pipe += share; next }
            if (comm != "race_pacing") { other += share; next }
            main += share
            if (dso ~ /kernel/) part["kernel"] += share
            else if (dso ~ /^libc\./) part["libc (copies and allocation)"] += share
            else if (dso ~ /swrast_dri|libglapi|libGLX|libGL\./) part["GL driver"] += share
            else if (dso ~ /libLLVM/) part["shader compiles"] += share
            else if (dso ~ /JIT/) part["shader code"] += share
            else if (dso == "race_pacing") part["game code"] += share
            else if (dso ~ /libX|libxcb|SDL/) part["X and SDL"] += share
            else part["other libraries"] += share
        }
        END {
            printf "%-40s %6.1f%%\n", "llvmpipe threads", pipe
            printf "%-40s %6.1f%%\n", "main thread", main
            n = split("kernel,libc (copies and allocation),GL driver,shader compiles," \
                      "shader code,X and SDL,game code,other libraries", order, ",")
            for (i = 1; i <= n; i++)
                printf "  %-38s %6.1f%%\n", order[i], part[order[i]]
            if (other > 0)
                printf "%-40s %6.1f%%\n", "other threads", other
        }'
done
