#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages a command needs: "play" only what building and
# playing the game need, "test" (the default) also everything for the tests,
# benchmarks, asset generators, screenshots, fuzzing and the install checks; "web"
# what the browser build needs, "web-test" the browser its test plays the page in,
# "board" what building the world board server needs.
# Skips the work when everything is present already.
# Usage: scripts/install-deps.sh [play|test|web|web-test|board]
set -eu

PLAY="cmake g++ pkg-config libsdl1.2-dev libsdl-mixer1.2-dev libgl1-mesa-dev \
libglu1-mesa-dev libgl1-mesa-dri libminizip-dev zlib1g-dev libpng-dev libcurl4-openssl-dev \
nlohmann-json3-dev"
TEST="$PLAY libvorbis-dev libfreetype-dev fonts-dejavu-core libgtest-dev libbenchmark-dev \
libosmesa6-dev xvfb xauth xdotool libx11-dev clang libclang-rt-14-dev clang-format \
desktop-file-utils appstream man-db libcpp-httplib-dev libsqlite3-dev libpq-dev libssl-dev \
postgresql"
# The board's server libraries; PostgreSQL itself only where the tests run it.
BOARD="$PLAY libcpp-httplib-dev libsqlite3-dev libpq-dev libssl-dev"
WEB="emscripten dpkg-dev python3 cmake make nodejs nlohmann-json3-dev"
WEB_TEST="chromium nodejs"

case "${1:-test}" in
play) PACKAGES="$PLAY" ;;
test) PACKAGES="$TEST" ;;
web) PACKAGES="$WEB" ;;
web-test) PACKAGES="$WEB_TEST" ;;
board) PACKAGES="$BOARD" ;;
*) echo "usage: $0 [play|test|web|web-test|board]" >&2; exit 2 ;;
esac

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
