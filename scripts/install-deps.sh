#!/bin/sh
# Installs every Debian 12 package needed to build, generate assets, run and test.
# Skips the work when everything is present already.
set -eu

PACKAGES="cmake g++ pkg-config libsdl1.2-dev libsdl-mixer1.2-dev libgl1-mesa-dev \
libglu1-mesa-dev libminizip-dev zlib1g-dev libpng-dev libvorbis-dev libfreetype-dev \
fonts-dejavu-core libgtest-dev libbenchmark-dev libosmesa6-dev xvfb xauth \
libgl1-mesa-dri xdotool libx11-dev clang libclang-rt-14-dev clang-format"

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
