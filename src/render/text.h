// SPDX-License-Identifier: GPL-3.0-or-later
// text.h: bitmap text, and the texts and marks the head-up display and the
// game's own screens draw with it.
#pragma once

#include <cstddef>

struct RaceState;

constexpr float TEXT_ADVANCE = 0.6f; // pen advance per glyph, in cell units

// Draws text from the current origin, one 1 x 1 cell per glyph, in the current
// colour; leaves the modelview advanced past it.
void text_draw(const char* text);

// The pen's x after that many glyphs from x, under a modelview whose x scale is
// scale and whose other first-row terms are 0: where as many glTranslatef calls of
// TEXT_ADVANCE leave the matrix's x translation.
float text_pen_x(float scale, float x, size_t glyphs);

// The countdown number or "Go!" for a race clock; false (and "") when neither shows.
bool hud_countdown_text(char* out, size_t size, float clock);
// The speed readout's number, "%4.0f" of km/h; "km/h" is drawn after it.
void hud_speed_text(char* out, size_t size, float speed);
// The time shown at the top right: 0 before the start, the clock while racing,
// the race time once finished.
float hud_shown_time(const RaceState& r);
// How many lap times are listed under it: the laps completed in this race.
int hud_listed_laps(const RaceState& r);
// A lap time against the best lap: "-" and the gain when faster, else "+" and
// the loss, in the race time's format ("-0'00\"412").
void hud_lap_delta_text(char* out, size_t size, float lapTime, float bestLap);
// "Lap 2/3": the lap being driven while the race runs; false (and "") before the
// start signal and after the finish.
bool hud_lap_counter_text(char* out, size_t size, const RaceState& r);
// A difference with what it is against: "-0'00\"412 vs best lap".
void hud_versus_text(char* out, size_t size, float delta, const char* against);
// One text item: glyphs of side k, the first one's corner at (k tx, k ty).
void hud_text(float k, float tx, float ty, const char* text);
// ---- The game's own texts ------------------------------------------------------
// The list, notices, splits, differences and the lap counter are readable at the
// default window: a glyph cell of at least this, device units (a digit 8.5 px high
// at 640x480), drawn over a dark outline of the same glyphs.
constexpr float TEXT_READABLE = 0.06f;
// Width in device units of a text of glyphs of side k.
float text_width(const char* text, float k);
// Text of glyphs of side k, its first corner at (x, y) in device units, in
// colour over a one-pixel dark outline; leaves the colour opaque white.
void hud_text_clear(float k, float x, float y, const char* text, const float* colour);
// A difference drawn so that colour is not its only cue: a triangle before it,
// pointing up when ahead (delta < 0, green) and down when behind (red), then
// the text, all outlined. Returns the width drawn, device units.
float hud_delta_clear(float k, float x, float y, float delta, const char* text);
// Green when ahead, red when behind.
extern const float HUD_AHEAD[4];
extern const float HUD_BEHIND[4];
// A flat rectangle in colour, corners (x0, y0) and (x1, y1); leaves texturing off
// and the colour opaque white.
void hud_rect(float x0, float y0, float x1, float y1, const float* colour);
// A dark band behind a notice, so that it reads on the intro's white as well.
void hud_band(float x0, float y0, float x1, float y1, float alpha);
// Black over the whole picture with this opacity; leaves texturing off and the
// colour opaque white.
void hud_fade(float alpha);
