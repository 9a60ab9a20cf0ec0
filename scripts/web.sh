#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the game for the browser and puts the files to publish, and nothing else,
# in build-web/site/: index.html, zorvane.js, zorvane.wasm, the data archive
# zorvane.zip, the music (music.ogg, fetched after the start), favicon.png,
# preview.png and .gz copies for servers that send those.
# Installs Debian's emscripten when missing (not a browser: the test installs
# one), builds zlib, minizip and libpng for the browser from Debian's own sources,
# signatures checked, once (build-web/deps), then the game. Play it with:
#   python3 -m http.server -b 127.0.0.1 -d build-web/site
# and open http://127.0.0.1:8000/
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
OUT="$ROOT/build-web"
DEPS="$OUT/deps"
SITE="$OUT/site"
JOBS=$(nproc)
# The emscripten the build is made for (Debian 12's): others differ in the SDL and
# GL emulation the game's browser fixes rely on.
EMSCRIPTEN_WANTED=3.1.6
# The address the page is published at, ending in "/": the link preview's page and
# picture. Whoever publishes the page sets it; the default only holds the place.
PAGE_URL=${ZORVANE_PAGE_URL:-https://example.org/zorvane/play/}

# A deb-src line for the mirror, suite and keyring the machine's apt already uses:
# apt checks the sources' signatures against that keyring as for any package.
debian_mirror() {
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        file=/etc/apt/sources.list.d/debian.sources
        uri=$(sed -n 's/^URIs: *//p' "$file" | head -n1)
        suite=$(sed -n 's/^Suites: *\([^ ]*\).*/\1/p' "$file" | head -n1)
        signed=$(sed -n 's/^Signed-By: *//p' "$file" | head -n1)
    else
        line=$(grep -h '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            grep -v security | head -n1)
        uri=$(echo "$line" | sed 's/^deb *\(\[[^]]*\] *\)\?//' | cut -d' ' -f1)
        suite=$(echo "$line" | sed 's/^deb *\(\[[^]]*\] *\)\?//' | cut -d' ' -f2)
        signed=$(echo "$line" | sed -n 's/.*signed-by=\([^] ]*\).*/\1/p')
    fi
    [ -n "${signed:-}" ] && [ -f "$signed" ] && keyring=$signed
    echo "deb-src [signed-by=$keyring] ${uri:-http://deb.debian.org/debian} ${suite:-bookworm} main"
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

check_emscripten() {
    found=$(emcc --version 2>/dev/null | sed -n '1s/.*) \([0-9][0-9.]*\).*/\1/p')
    [ "$found" = "$EMSCRIPTEN_WANTED" ] && return 0
    [ -n "${ZORVANE_ANY_EMSCRIPTEN:-}" ] && return 0
    echo "scripts/web.sh: emcc is emscripten ${found:-(not found)}, and this build is made for" \
        "$EMSCRIPTEN_WANTED (Debian 12's package emscripten). Install that one, or set" \
        "ZORVANE_ANY_EMSCRIPTEN=1 to try this one anyway." >&2
    exit 1
}

# The folder to publish, made anew: the page, its code, the archive and the icons,
# each text or code file with a .gz copy. Times are kept, so that a server's
# Last-Modified stays the same for a file that did not change.
publish() {
    rm -rf "$SITE.new"
    mkdir -p "$SITE.new"
    # The link preview's addresses are absolute: where the page is published.
    sed "s|@PAGE_URL@|$PAGE_URL|g" "$OUT/zorvane.html" >"$SITE.new/index.html"
    touch -r "$OUT/zorvane.html" "$SITE.new/index.html"
    cp -p "$OUT/zorvane.js" "$OUT/zorvane.wasm" "$SITE.new/"
    cp -p "$OUT/page.zip" "$SITE.new/zorvane.zip"
    cp -p "$OUT/music.ogg" "$SITE.new/music.ogg"
    cp -p "$ROOT/dist/icons/zorvane-48.png" "$SITE.new/favicon.png"
    cp -p "$ROOT/docs/race-ghost.png" "$SITE.new/preview.png"
    for f in index.html zorvane.js zorvane.wasm; do
        gzip -9 -n -c "$SITE.new/$f" >"$SITE.new/$f.gz"
        touch -r "$SITE.new/$f" "$SITE.new/$f.gz"
    done
    rm -rf "$SITE"
    mv "$SITE.new" "$SITE"
}

"$ROOT/scripts/install-deps.sh" web
check_emscripten
# Debian's emscripten runs node scripts that need Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs
build_deps
emcmake cmake -S . -B "$OUT" -DCMAKE_BUILD_TYPE=Release -DZORVANE_WEB_DEPS="$DEPS" >/dev/null
cmake --build "$OUT" -j"$JOBS"
publish
ls -l "$SITE"
