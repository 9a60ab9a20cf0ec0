// SPDX-License-Identifier: GPL-3.0-or-later
// overlay.cpp: "Paused", the key table and M's notice over the current view.
#include "render/overlay.h"

#include "course_list.h"
#include "input.h"
#include "keys.h"
#include "mode.h"
#include "render/render.h"
#include "render/text.h"
#include "render/world_view.h"
#include "share.h"
#include "shell.h"
#include "world.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

static const float PAUSE_VEIL = 0.5f;         // opacity of the black over a paused race
static const float TABLE_VEIL = 0.8f;         // and under the key table
static const float PAUSED_SIZE = 0.1f;        // glyph cell in device units
static const float NOTICE_Y = 0.5f;           // device units: above the countdown, off the machine
static const float RESUME_Y = -0.17f;         // device units: under "Paused"
static const float SHARE_NOTICE_Y = -0.9f;    // device units: the last line's baseline
static const float SHARE_NOTICE_LINE = 1.3f;  // cells from one line to the next
static const size_t SHARE_NOTICE_GLYPHS = 50; // a line's glyphs at most: within the picture
static const float SHARE_NOTICE_BAND = 0.6f;  // opacity of the black behind it
static const float WHITE[4] = {1, 1, 1, 1};
static const float TABLE_MARGIN = 0.05f;      // device units kept clear inside the picture
static const float TABLE_TOP = 0.85f;         // device units: the title's lower edge
static const float TABLE_UNDER_TITLE = 0.14f; // device units from it to the first line's
static const float TABLE_LINE = 1.25f;       // cells from one line to the next: the bands part keys
static const int TABLE_KEY_GAP = 2;          // glyph advances after the longest key
static const float TABLE_SIZE_STEP = 0.001f; // device units: the layout's search
static const float TABLE_SMALLEST = 0.02f;   // glyph cell below which it stops shrinking
static const size_t TABLE_GLYPHS_LEAST = 12; // of a text line: fewer wrap word by word
static const float TABLE_BAND = 0.08f;       // opacity of the white behind every other key
static const float TABLE_KEY[4] = {1, 0.88f, 0.55f, 1}; // the keys apart from what they do

// Text of glyphs of side k with its first corner at (x, y).
static void overlay_text(float k, float x, float y, const char* text)
{
    hud_text(k, x / k, y / k, text);
}

// Centred across the picture.
static void overlay_centred(float k, float y, const char* text)
{
    float cells = TEXT_ADVANCE * float(std::strlen(text) - 1) + 1;
    overlay_text(k, -0.5f * cells * k, y, text);
}

// The game's own texts: readable, outlined, centred.
static void overlay_clear_centred(float y, const std::string& text)
{
    float k = TEXT_READABLE;
    hud_text_clear(k, -0.5f * text_width(text.c_str(), k), y, text.c_str(), WHITE);
}

std::vector<std::string> overlay_wrap(const std::string& text, size_t glyphs)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (text.size() - from > glyphs) {
        // Broken after the last space or slash that fits, else where it must.
        size_t cut = text.find_last_of(" /", from + glyphs - 1);
        cut = cut == std::string::npos || cut < from ? from + glyphs : cut + 1;
        // A space that breaks the line is not drawn at its end.
        size_t end = text[cut - 1] == ' ' ? cut - 1 : cut;
        lines.push_back(text.substr(from, end - from));
        from = cut;
    }
    lines.push_back(text.substr(from));
    return lines;
}

std::string overlay_table_text(int row, int mode)
{
    const KeyRow& k = KEY_TABLE[row];
    const char* text = mode == GAME_MODE_EDITOR  ? k.editor
                       : mode == GAME_MODE_INTRO ? k.intro
                                                 : k.race;
    return keys_text(text, input_key_label);
}

std::vector<std::string> overlay_table_row(int row, int mode, const TableLayout& t)
{
    std::string text = overlay_table_text(row, mode);
    if (text.empty())
        return {};
    return overlay_wrap(text, std::max<size_t>(t.glyphs, 1));
}

// How many glyphs fit from x to the picture's right margin at glyph cell k.
static size_t overlay_glyphs_to_margin(float x, float k)
{
    float cells = (1 - TABLE_MARGIN - x) / k;
    return cells < 1 ? 0 : size_t((cells - 1) / TEXT_ADVANCE + 1.001f);
}

// The table at glyph cell k: where its columns go and how many lines it takes.
static TableLayout overlay_table_at(int mode, float k, size_t longestKey, int* lines)
{
    TableLayout t;
    t.size = k;
    t.keyX = -1 + TABLE_MARGIN;
    t.textX = t.keyX + TEXT_ADVANCE * float(longestKey + TABLE_KEY_GAP) * k;
    t.top = TABLE_TOP - TABLE_UNDER_TITLE;
    t.line = TABLE_LINE * k;
    t.glyphs = overlay_glyphs_to_margin(t.textX, k);
    *lines = 0;
    for (int i = 0; i < KEY_TABLE_ROWS; i++)
        *lines += int(overlay_table_row(i, mode, t).size());
    return t;
}

TableLayout overlay_table_layout(int mode)
{
    size_t longestKey = 0;
    for (int i = 0; i < KEY_TABLE_ROWS; i++)
        if (!overlay_table_text(i, mode).empty())
            longestKey = std::max(longestKey, shell_key_label(i).size());
    // Wrapping makes the height a step function of the size: smaller steps down
    // until every line is above the margin.
    TableLayout t;
    for (float k = TEXT_READABLE;; k -= TABLE_SIZE_STEP) {
        int lines = 0;
        t = overlay_table_at(mode, k, longestKey, &lines);
        float bottom = t.top - t.line * float(std::max(lines - 1, 0));
        bool fits = t.glyphs >= TABLE_GLYPHS_LEAST && bottom >= -1 + TABLE_MARGIN;
        if (fits || k - TABLE_SIZE_STEP < TABLE_SMALLEST)
            return t;
    }
}

// A faint band behind every other key, so that a wrapped line reads as its key's.
static void overlay_table_band(const TableLayout& t, float y, size_t lines)
{
    float pad = 0.5f * (t.line - t.size);
    float x0 = t.keyX - pad, x1 = 1 - TABLE_MARGIN + pad;
    float y0 = y - pad - t.line * float(lines - 1), y1 = y + t.size + pad;
    const float faint[4] = {1, 1, 1, TABLE_BAND};
    hud_rect(x0, y0, x1, y1, faint);
    glEnable(GL_TEXTURE_2D);
}

static void overlay_key_table()
{
    hud_fade(TABLE_VEIL);
    glEnable(GL_TEXTURE_2D);
    int mode = gameMode;
    overlay_centred(PAUSED_SIZE, TABLE_TOP, mode == GAME_MODE_EDITOR ? "Editor keys" : "Keys");
    TableLayout t = overlay_table_layout(mode);
    float y = t.top;
    int shown = 0;
    for (int i = 0; i < KEY_TABLE_ROWS; i++) {
        std::vector<std::string> lines = overlay_table_row(i, mode, t);
        if (lines.empty())
            continue;
        if (shown++ % 2)
            overlay_table_band(t, y, lines.size());
        hud_text_clear(t.size, t.keyX, y, shell_key_label(i).c_str(), TABLE_KEY);
        for (const std::string& line : lines) {
            hud_text_clear(t.size, t.textX, y, line.c_str(), WHITE);
            y -= t.line;
        }
    }
}

// An export's path or a refused race, above M's notice: it can be long.
static void overlay_share_notice()
{
    const char* notice = share_notice_now();
    // The list of courses says it in its own place.
    if (!notice || courseList.shown)
        return;
    // On a dark band: it may come over the intro's white.
    std::vector<std::string> lines = overlay_wrap(notice, SHARE_NOTICE_GLYPHS);
    float line = SHARE_NOTICE_LINE * TEXT_READABLE;
    float top = SHARE_NOTICE_Y + line * float(lines.size() - 1) + TEXT_READABLE;
    hud_band(-1, SHARE_NOTICE_Y - 0.5f * TEXT_READABLE, 1, top + 0.5f * TEXT_READABLE,
             SHARE_NOTICE_BAND);
    for (size_t i = 0; i < lines.size(); i++)
        overlay_clear_centred(SHARE_NOTICE_Y + line * float(lines.size() - 1 - i), lines[i]);
}

void overlay_draw()
{
    const char* notice = shell_notice();
    bool shared = share_notice_now() != nullptr || world_notice_now() != nullptr;
    if (!shell.paused && !shell.tableShown && !notice && !shared)
        return;
    render_overlay_space();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (shell.tableShown) {
        overlay_key_table();
    } else if (shell.paused) {
        hud_fade(PAUSE_VEIL);
        overlay_centred(PAUSED_SIZE, -0.5f * PAUSED_SIZE, "Paused");
        overlay_clear_centred(RESUME_Y, shell_pause_text());
    }
    glColor4f(1, 1, 1, 1);
    if (notice)
        overlay_clear_centred(NOTICE_Y, notice);
    overlay_share_notice();
    world_view_notice();
}
