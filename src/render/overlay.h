// SPDX-License-Identifier: GPL-3.0-or-later
// overlay.h: what the shell shows over every mode: a paused race darkened with
// "Paused", the key table, and the sound notice.
#pragma once

#include <string>
#include <vector>

// ---- The key table ------------------------------------------------------------
// F1 shows what each key does in the mode the player is in, one row a key, in
// the keys controls.conf gave; a text too long for its column wraps under itself.
// Where it goes, in device units of the 4:3 picture: the largest glyphs, up to
// TEXT_READABLE, at which every line fits inside the picture's margins.
struct TableLayout {
    float size;    // glyph cell
    float keyX;    // left edge of the keys' column
    float textX;   // left edge of what they do: past the longest key
    float top;     // lower edge of the first line's glyphs
    float line;    // from one line to the next below
    size_t glyphs; // of what a key does on one line, at most
};
// What row's key does in mode's table (GameMode), in the keys in force; "" for
// a row that table leaves out.
std::string overlay_table_text(int row, int mode);
TableLayout overlay_table_layout(int mode);
// The lines of row's text in a table so laid out; none for a row it leaves out.
std::vector<std::string> overlay_table_row(int row, int mode, const TableLayout& t);

// A long notice (an export's path, a refusal) cut into lines of at most glyphs
// glyphs, after a space or a slash where one fits.
std::vector<std::string> overlay_wrap(const std::string& text, size_t glyphs);

// ---- Drawing ------------------------------------------------------------------

// Draws over the frame in normalised device coordinates; nothing at all when
// nothing is to be shown.
void overlay_draw();
