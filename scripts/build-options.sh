# SPDX-License-Identifier: GPL-3.0-or-later
# build-options.sh: the CMake options each command configures build/ with, given
# in full every time so that what one command left in the cache never decides
# what the next one builds. Sourced by run.sh, test.sh and board.sh.
PLAY_OPTIONS="-DZORVANE_TESTS=OFF -DZORVANE_BENCH=OFF -DZORVANE_GENERATORS=OFF \
-DZORVANE_SCREENSHOT=OFF -DZORVANE_SANITIZE=OFF -DZORVANE_BOARD=OFF"
TEST_OPTIONS="-DZORVANE_TESTS=ON -DZORVANE_BENCH=ON -DZORVANE_GENERATORS=ON \
-DZORVANE_SCREENSHOT=ON -DZORVANE_SANITIZE=OFF -DZORVANE_BOARD=ON"
# The world board server alone (scripts/board.sh).
BOARD_OPTIONS="-DZORVANE_TESTS=OFF -DZORVANE_BENCH=OFF -DZORVANE_GENERATORS=OFF \
-DZORVANE_SCREENSHOT=OFF -DZORVANE_SANITIZE=OFF -DZORVANE_BOARD=ON"
