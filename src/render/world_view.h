// SPDX-License-Identifier: GPL-3.0-or-later
// world_view.h: the world board on screen (world.h): the place a finish took,
// a course's world top ten in the list of courses, and the board's notice.
#pragma once

#include <cstddef>
#include <cstdint>

// Under "Press Accel to retry" once the race is finished: "World #12 of 340",
// the board's reason, or that the race is on its way.
void world_view_finish();
// The chosen course's world top ten, its heading's first corner at (x, y) in
// device units, rows of glyph cell k a pitch apart, each of at most glyphs glyphs
// (a driver's name cut to fit): "Fetching the world board..." until it comes.
void world_view_top(uint64_t digest, float x, float y, float k, float pitch, size_t glyphs);
// "World board unreachable" and the like, for a moment, low in the middle.
void world_view_notice();
