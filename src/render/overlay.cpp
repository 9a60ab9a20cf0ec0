// SPDX-License-Identifier: GPL-3.0-or-later
// overlay.cpp: "Paused", the key table and M's notice over the current view.
#include "render/overlay.h"

#include "keys.h"
#include "mode.h"
#include "render/render.h"
#include "render/text.h"
#include "share.h"
#include "shell.h"

#include <GL/gl.h>

#include <cstring>
#include <string>

static const float PAUSE_VEIL = 0.5f;  // opacity of the black over a paused race
static const float TABLE_VEIL = 0.8f;  // and under the key table
static const float PAUSED_SIZE = 0.1f; // glyph cell in device units
static const float NOTICE_SIZE = 0.06f;
static const float NOTICE_Y = -0.75f;          // device units: low in the middle
static const float RESUME_Y = -0.17f;          // device units: under "Paused"
static const float SHARE_NOTICE_SIZE = 0.035f; // a path fits across
static const float SHARE_NOTICE_Y = -0.88f;    // device units: under M's notice
static const float TABLE_SIZE = 0.045f;        // glyph cell of the key table
static const float TABLE_LEFT = -0.95f;        // device units
static const float TABLE_TOP = 0.85f;
static const float TABLE_LINE = 1.6f;    // cells from one line to the next
static const float TABLE_GAP = 0.5f;     // cells more between two keys
static const int TABLE_TEXT_COLUMN = 15; // glyphs from the key to what it does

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

// One key: its name, then what it does in each mode, one line each; a key that
// does the same everywhere gets one line. Returns the y of the next key.
static float overlay_key_row(int index, float y)
{
    const KeyRow& row = KEY_TABLE[index];
    const float step = TABLE_LINE * TABLE_SIZE;
    const float textX = TABLE_LEFT + TABLE_TEXT_COLUMN * TEXT_ADVANCE * TABLE_SIZE;
    overlay_text(TABLE_SIZE, TABLE_LEFT, y, shell_key_label(index).c_str());
    if (!std::strcmp(row.intro, row.race) && !std::strcmp(row.race, row.editor)) {
        overlay_text(TABLE_SIZE, textX, y, row.race);
        return y - step - TABLE_GAP * TABLE_SIZE;
    }
    const char* modes[3][2] = {
        {"intro: ", row.intro}, {"race: ", row.race}, {"editor: ", row.editor}};
    for (const auto& m : modes) {
        if (!m[1][0])
            continue;
        overlay_text(TABLE_SIZE, textX, y, (std::string(m[0]) + m[1]).c_str());
        y -= step;
    }
    return y - TABLE_GAP * TABLE_SIZE;
}

// In the editor, the editor's keys alone, one line each: more of them than fit
// with the other modes' lines.
static float overlay_editor_key_row(int index, float y)
{
    const KeyRow& row = KEY_TABLE[index];
    if (!row.editor[0])
        return y;
    const float textX = TABLE_LEFT + TABLE_TEXT_COLUMN * TEXT_ADVANCE * TABLE_SIZE;
    overlay_text(TABLE_SIZE, TABLE_LEFT, y, shell_key_label(index).c_str());
    overlay_text(TABLE_SIZE, textX, y, row.editor);
    return y - TABLE_LINE * TABLE_SIZE;
}

static void overlay_key_table()
{
    hud_fade(TABLE_VEIL);
    glEnable(GL_TEXTURE_2D);
    bool editing = gameMode == GAME_MODE_EDITOR;
    overlay_centred(PAUSED_SIZE, TABLE_TOP, editing ? "Editor keys" : "Keys");
    float y = TABLE_TOP - 2 * PAUSED_SIZE;
    for (int i = 0; i < KEY_TABLE_ROWS; i++) {
        if (editing)
            y = overlay_editor_key_row(i, y);
        else if (!shell_key_row_editor_only(i))
            y = overlay_key_row(i, y);
    }
}

// An export's path or a refused race, above M's notice: it can be long.
static void overlay_share_notice()
{
    const char* notice = share_notice_now();
    if (!notice)
        return;
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    overlay_centred(SHARE_NOTICE_SIZE, SHARE_NOTICE_Y, notice);
}

void overlay_draw()
{
    const char* notice = shell_notice();
    bool shared = share_notice_now() != nullptr;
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
        overlay_centred(NOTICE_SIZE, RESUME_Y, shell_resume_text().c_str());
    }
    glColor4f(1, 1, 1, 1);
    if (notice)
        overlay_centred(NOTICE_SIZE, NOTICE_Y, notice);
    overlay_share_notice();
}
