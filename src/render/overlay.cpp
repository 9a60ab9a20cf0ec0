// SPDX-License-Identifier: GPL-3.0-or-later
// overlay.cpp: "Paused", the key table and M's notice over the current view.
#include "render/overlay.h"

#include "course_list.h"
#include "input.h"
#include "keys.h"
#include "mode.h"
#include "render/render.h"
#include "render/text.h"
#include "share.h"
#include "render/world_view.h"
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
static const float TABLE_SIZE = 0.045f;  // glyph cell of the key table, at most
static const float TABLE_MARGIN = 0.05f; // device units kept clear inside the picture
static const float TABLE_TOP = 0.85f;    // device units: the title's baseline
static const float TABLE_LINE = 1.6f;    // cells from one line to the next
static const float TABLE_GAP = 0.5f;     // cells more between two keys
static const int TABLE_KEY_GAP = 2;      // glyph advances after the longest key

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

int overlay_table_lines(int row, bool editing, std::string lines[3])
{
    const KeyRow& k = KEY_TABLE[row];
    // What the keys do, named by the keys controls.conf gave.
    std::string intro = keys_text(k.intro, input_key_label);
    std::string race = keys_text(k.race, input_key_label);
    std::string editor = keys_text(k.editor, input_key_label);
    // The editor's table has more keys: what each does there alone, one line.
    if (editing) {
        lines[0] = editor;
        return editor.empty() ? 0 : 1;
    }
    if (shell_key_row_editor_only(row))
        return 0;
    if (intro == race && race == editor) {
        lines[0] = race;
        return 1;
    }
    const std::string* modes[3] = {&intro, &race, &editor};
    const char* names[3] = {"intro: ", "race: ", "editor: "};
    int n = 0;
    for (int m = 0; m < 3; m++)
        if (!modes[m]->empty())
            lines[n++] = names[m] + *modes[m];
    return n;
}

// From the first glyph's left edge to the last one's right, in cells.
static float overlay_cells(size_t glyphs)
{
    return glyphs ? TEXT_ADVANCE * float(glyphs - 1) + 1 : 0;
}

TableLayout overlay_table_layout(bool editing)
{
    size_t longestKey = 0, longestText = 0;
    int lines = 0, rows = 0;
    for (int i = 0; i < KEY_TABLE_ROWS; i++) {
        std::string text[3];
        int n = overlay_table_lines(i, editing, text);
        if (n == 0)
            continue;
        lines += n;
        rows++;
        longestKey = std::max(longestKey, shell_key_label(i).size());
        for (int j = 0; j < n; j++)
            longestText = std::max(longestText, text[j].size());
    }
    // One line a key needs no gap to tell the keys apart.
    float gap = editing ? 0 : TABLE_GAP;
    TableLayout t;
    t.top = TABLE_TOP - 2 * PAUSED_SIZE;
    float textColumn = TEXT_ADVANCE * float(longestKey + TABLE_KEY_GAP);
    float wide = textColumn + overlay_cells(longestText);
    float tall = TABLE_LINE * float(lines - 1) + gap * float(rows - 1);
    float room = 2 - 2 * TABLE_MARGIN;
    t.size = std::min({TABLE_SIZE, room / wide, (t.top + 1 - TABLE_MARGIN) / tall});
    t.keyX = -1 + TABLE_MARGIN;
    t.textX = t.keyX + textColumn * t.size;
    t.line = TABLE_LINE * t.size;
    t.gap = gap * t.size;
    return t;
}

static void overlay_key_table()
{
    hud_fade(TABLE_VEIL);
    glEnable(GL_TEXTURE_2D);
    bool editing = gameMode == GAME_MODE_EDITOR;
    overlay_centred(PAUSED_SIZE, TABLE_TOP, editing ? "Editor keys" : "Keys");
    TableLayout t = overlay_table_layout(editing);
    float y = t.top;
    for (int i = 0; i < KEY_TABLE_ROWS; i++) {
        std::string lines[3];
        int n = overlay_table_lines(i, editing, lines);
        if (n == 0)
            continue;
        overlay_text(t.size, t.keyX, y, shell_key_label(i).c_str());
        for (int j = 0; j < n; j++, y -= t.line)
            overlay_text(t.size, t.textX, y, lines[j].c_str());
        y -= t.gap;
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
