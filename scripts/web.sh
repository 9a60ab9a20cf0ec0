#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the game for the browser: build-web/zorvane.html with its .js and .wasm.
# Installs Debian's emscripten and chromium when missing, builds zlib, minizip and
# libpng for the browser from Debian's own sources once (build-web/deps), then the
# game. Play it with: python3 -m http.server -d build-web, then open
# http://127.0.0.1:8000/zorvane.html
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
OUT="$ROOT/build-web"
DEPS="$OUT/deps"
JOBS=$(nproc)

# The mirror and suite the machine's apt already uses, for a deb-src line.
debian_mirror() {
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        uri=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources | head -n1)
        suite=$(sed -n 's/^Suites: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources | head -n1)
    else
        line=$(grep -h '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            grep -v security | head -n1)
        uri=$(echo "$line" | sed 's/^deb *\(\[[^]]*\] *\)\?//' | cut -d' ' -f1)
        suite=$(echo "$line" | sed 's/^deb *\(\[[^]]*\] *\)\?//' | cut -d' ' -f2)
    fi
    echo "deb-src [trusted=yes] ${uri:-http://deb.debian.org/debian} ${suite:-bookworm} main"
}

# Debian's source of PACKAGE unpacked under $SRC, with apt's own configuration,
# state and cache left untouched.
fetch_source() {
    apt_dir="$SRC/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
    opts="-o Dir::Etc::SourceList=$apt_dir/sources.list -o Dir::Etc::SourceParts=$apt_dir/parts
-o Dir::State::Lists=$apt_dir/lists -o Dir::Cache=$apt_dir/cache -o APT::Sandbox::User=root"
    if [ ! -f "$apt_dir/updated" ]; then
        debian_mirror >"$apt_dir/sources.list"
        # shellcheck disable=SC2086
        apt-get $opts update -qq
        touch "$apt_dir/updated"
    fi
    # shellcheck disable=SC2086
    (cd "$SRC" && apt-get $opts source -qq "$1" >/dev/null)
}

build_deps() {
    [ -f "$DEPS/built" ] && return 0
    SRC="$OUT/deps-src"
    rm -rf "$DEPS" "$SRC"
    mkdir -p "$SRC" "$DEPS/include/minizip" "$DEPS/lib"
    fetch_source zlib
    fetch_source libpng1.6
    zlib=$(find "$SRC" -maxdepth 1 -type d -name 'zlib-*' | head -n1)
    png=$(find "$SRC" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n1)

    (cd "$zlib" && emconfigure ./configure --static --prefix="$DEPS" >/dev/null &&
        emmake make -j"$JOBS" libz.a >/dev/null && emmake make install >/dev/null)

    mini="$zlib/contrib/minizip"
    for f in ioapi unzip zip; do
        emcc -O2 -I"$DEPS/include" -DNOCRYPT -DNOUNCRYPT -c "$mini/$f.c" -o "$SRC/mz_$f.o"
        cp "$mini/$f.h" "$DEPS/include/minizip/"
    done
    emar rcs "$DEPS/lib/libminizip.a" "$SRC"/mz_*.o

    emcmake cmake -S "$png" -B "$SRC/png-build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$DEPS" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_INCLUDE_DIR="$DEPS/include" -DZLIB_LIBRARY="$DEPS/lib/libz.a" \
        -DCMAKE_POLICY_DEFAULT_CMP0074=NEW >/dev/null
    cmake --build "$SRC/png-build" -j"$JOBS" >/dev/null
    cmake --install "$SRC/png-build" >/dev/null
    touch "$DEPS/built"
}

"$ROOT/scripts/install-deps.sh" web
# Debian's emscripten runs node scripts that need Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs
build_deps
emcmake cmake -S . -B "$OUT" -DCMAKE_BUILD_TYPE=Release -DZORVANE_WEB_DEPS="$DEPS" >/dev/null
cmake --build "$OUT" -j"$JOBS"
ls -l "$OUT/zorvane.html" "$OUT/zorvane.js" "$OUT/zorvane.wasm"
