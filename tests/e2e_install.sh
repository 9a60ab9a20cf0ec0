#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# An install into a temporary DESTDIR: the expected files, a launcher and
# metainfo that validate, a manual page that formats cleanly, and the installed
# game starting from another folder, where Dump saves a course of the player's.
# Usage: e2e_install.sh ZORVANE_EXECUTABLE SOURCE_DIR TEST_TOOLS_DIR
set -u
GAME="$1"
BUILD=$(dirname "$GAME")
. "$2/tests/support/e2e_lib.sh"
e2e_setup
ROOT="$E2E_DIR/root"

DESTDIR="$ROOT" cmake --install "$BUILD" --prefix /usr >"$E2E_DIR/install.log" 2>&1 ||
    e2e_fail "cmake --install failed: $(cat "$E2E_DIR/install.log")"
expected="usr/bin/zorvane
usr/share/applications/zorvane.desktop
usr/share/icons/hicolor/128x128/apps/zorvane.png
usr/share/icons/hicolor/256x256/apps/zorvane.png
usr/share/icons/hicolor/48x48/apps/zorvane.png
usr/share/man/man6/zorvane.6
usr/share/metainfo/zorvane.metainfo.xml
usr/share/mime/packages/zorvane.xml"
# The world board's server and its unit come along when its libraries were found.
if [ -e "$BUILD/board/zorvane-board" ]; then
    expected=$(printf '%s\nusr/bin/zorvane-board\nusr/lib/systemd/system/zorvane-board.service\n' \
        "$expected" | LC_ALL=C sort)
fi
found=$(cd "$ROOT" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$found" = "$expected" ] || e2e_fail "installed files differ: $(diff <(echo "$expected") <(echo "$found"))"
echo "ok: the installed files"

for size in 48 128 256; do
    dims=$(od -An -tu1 -j16 -N8 "$ROOT/usr/share/icons/hicolor/${size}x$size/apps/zorvane.png" |
        awk '{print $3*256+$4 "x" $7*256+$8}')
    [ "$dims" = "${size}x$size" ] || e2e_fail "the ${size}px icon is $dims"
done
echo "ok: icons of 48, 128 and 256 pixels"
if [ -x "$BUILD/tools/gen_pictures" ]; then
    mkdir -p "$E2E_DIR/icons"
    "$BUILD/tools/gen_pictures" --icons "$E2E_DIR/icons" || e2e_fail "gen_pictures --icons"
    for f in "$2"/dist/icons/*.png; do
        cmp -s "$f" "$E2E_DIR/icons/$(basename "$f")" || e2e_fail "$f is not what gen_pictures draws"
    done
    echo "ok: the committed icons are what gen_pictures draws"
fi

desktop-file-validate "$ROOT/usr/share/applications/zorvane.desktop" ||
    e2e_fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$ROOT/usr/share/metainfo/zorvane.metainfo.xml" ||
    e2e_fail "appstreamcli validate"
version=$(sed -n 's/^project(zorvane VERSION \([0-9.]*\).*/\1/p' "$2/CMakeLists.txt")
grep -q "<release version=\"$version\"" "$ROOT/usr/share/metainfo/zorvane.metainfo.xml" ||
    e2e_fail "the metainfo has no release $version"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$ROOT/usr/share/man/man6/zorvane.6" 2>&1 >/dev/null)
[ -z "$warnings" ] || e2e_fail "the manual page: $warnings"
echo "ok: the launcher, the metainfo (release $version) and the manual page"

# The race file's type: a database built from the installed definition knows it
# by name and by its first bytes, and the launcher opens it.
mkdir -p "$E2E_DIR/mime/packages"
cp "$ROOT/usr/share/mime/packages/zorvane.xml" "$E2E_DIR/mime/packages/"
update-mime-database "$E2E_DIR/mime" >"$E2E_DIR/mime.log" 2>&1 ||
    e2e_fail "update-mime-database: $(cat "$E2E_DIR/mime.log")"
grep -q "application/x-zorvane-race:\*\.zvrace" "$E2E_DIR/mime/globs2" || e2e_fail "no *.zvrace glob"
grep -q "application/x-zorvane-race" "$E2E_DIR/mime/magic" || e2e_fail "no magic for race files"
grep -q "^MimeType=application/x-zorvane-race;" "$ROOT/usr/share/applications/zorvane.desktop" ||
    e2e_fail "the launcher does not open race files"
echo "ok: race files are a type of their own, opened by the game"

# The installed game, started from a folder with nothing of the game in it.
mkdir -p "$E2E_DIR/work"
[ "$("$ROOT/usr/bin/zorvane" --version)" = "zorvane $version" ] || e2e_fail "--version"
e2e_start "$ROOT/usr/bin/zorvane"
e2e_wait_window '^zorvane' 15 || e2e_fail "no game window: $(cat "$E2E_DIR/game.log")"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_RC" = "0" ] || e2e_fail "exit code $E2E_RC: $(cat "$E2E_DIR/game.log")"
grep -qF 'zorvane: racing "Origin Circuit"; Dump writes a new course of yours' "$E2E_DIR/game.log" ||
    e2e_fail "the installed game would not save a course of the player's: $(cat "$E2E_DIR/game.log")"
echo "ok: the installed game starts from another folder and quits with 0"
echo "PASS"
