// SPDX-License-Identifier: GPL-3.0-or-later
// gl_offscreen.h: an off-screen OpenGL context (OSMesa) for tests without X.
#pragma once

#include <cstdint>
#include <vector>

// Creates (once) and makes current a width x height RGBA context with a depth
// buffer; returns false when OSMesa is unavailable.
bool gl_offscreen_begin(int width = 640, int height = 480);
// The colour buffer, rows from the top, 4 bytes per pixel.
std::vector<uint8_t> gl_offscreen_pixels();
// The pixel at (x, y), y counted from the top, as 0xRRGGBB.
uint32_t gl_offscreen_rgb(int x, int y);
// Writes the colour buffer to a PNG file (for looking at a failing test).
bool gl_offscreen_save_png(const char* path);
