// text.h: bitmap text and the race's head-up display.
#pragma once

#include <cstddef>

constexpr float TEXT_ADVANCE = 0.6f; // pen advance per glyph, in cell units

// Draws text from the current origin, one 1 x 1 cell per glyph, in the current
// colour; leaves the modelview advanced past it.
void text_draw(const char* text);

// "%d'%02d\"%03d" minutes, seconds and milliseconds of t seconds.
void hud_format_time(char* out, size_t size, float t);
// The overlay of the race, in normalised device coordinates.
void hud_draw();
