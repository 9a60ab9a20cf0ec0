// SPDX-License-Identifier: GPL-3.0-or-later
// overlay.h: what the shell shows over every mode: a paused race darkened with
// "Paused", the key table, and the sound notice.
#pragma once

#include <string>
#include <vector>

// ---- The key table ------------------------------------------------------------
// Where F1's table goes, in device units of the 4:3 picture: the largest glyphs,
// up to a fixed size, at which every key and every line of what it does fit
// inside the picture's margins, whatever keys controls.conf gave.
struct TableLayout {
    float size;  // glyph cell
    float keyX;  // left edge of the keys' column
    float textX; // left edge of what they do: past the longest key
    float top;   // baseline of the first line
    float line;  // from one line's baseline to the next
    float gap;   // more between two keys
};
TableLayout overlay_table_layout(bool editing);
// The lines a row of the key table shows: what its key does in each mode
// ("race: steer"), or once when that is the same everywhere; in the editor's
// table what it does there. Returns how many, 0 for a row that table leaves out.
int overlay_table_lines(int row, bool editing, std::string lines[3]);

// A long notice (an export's path, a refusal) cut into lines of at most glyphs
// glyphs, after a space or a slash where one fits.
std::vector<std::string> overlay_wrap(const std::string& text, size_t glyphs);

// ---- Drawing ------------------------------------------------------------------

// Draws over the frame in normalised device coordinates; nothing at all when
// nothing is to be shown.
void overlay_draw();
