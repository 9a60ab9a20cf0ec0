// SPDX-License-Identifier: GPL-3.0-or-later
// text.cpp: bitmap text, and the texts and marks drawn with it.
#include "render/text.h"

#include "assets/catalogue.h"
#include "core/race.h"
#include "core/times.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

static const int FONT_GRID = 16;        // glyph cells per row and per column
static const float COUNTDOWN_FROM = -3; // s: the first number shows from here
static const float GO_SHOWN_FOR = 1;    // s after the start signal

static const float OUTLINE_OPACITY = 0.85f; // of the dark outline of the game's own texts

static const float DELTA_MARK = 0.5f;     // cells: the triangle before a difference
static const float DELTA_MARK_GAP = 0.3f; // cells between it and the text

static const int TEXT_BATCH_MAX = 128; // glyphs sent as one batch; longer texts go one by one

// The glyph's cell in the font picture: left, right, bottom, top.
static void text_cell(unsigned char c, float* s0, float* s1, float* t0, float* t1)
{
    *s0 = float(c % FONT_GRID) / FONT_GRID;
    *s1 = float(c % FONT_GRID + 1) / FONT_GRID;
    *t0 = float(c / FONT_GRID) / FONT_GRID;
    *t1 = float(c / FONT_GRID + 1) / FONT_GRID;
}

// One draw per glyph, moved along by the modelview.
static void text_draw_glyphs(const unsigned char* text)
{
    for (const unsigned char* c = text; *c; c++) {
        float s0, s1, t0, t1;
        text_cell(*c, &s0, &s1, &t0, &t1);
        glBegin(GL_QUADS);
        glTexCoord2f(s0, t1);
        glVertex2d(0, 0);
        glTexCoord2f(s1, t1);
        glVertex2d(1, 0);
        glTexCoord2f(s1, t0);
        glVertex2d(1, 1);
        glTexCoord2f(s0, t0);
        glVertex2d(0, 1);
        glEnd();
        glTranslatef(TEXT_ADVANCE, 0, 0);
    }
}

// Under an identity projection, a modelview that only scales x and y and
// translates takes a cell corner (0 or 1, 0 or 1, 0, 1) to the translation plus
// 0 or the scale: one rounded sum, the same however the GL orders the products.
static bool text_corners_exact(const float* modelview, const float* projection)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float* m = modelview;
    return std::equal(identity, identity + 16, projection) && m[1] == 0 && m[2] == 0 && m[3] == 0 &&
           m[4] == 0 && m[6] == 0 && m[7] == 0 &&
           std::all_of(m + 8, m + 12, [](float v) { return std::isfinite(v); });
}

float text_pen_x(float scale, float x, size_t glyphs)
{
    // The GL's translation sums the products of the matrix's first row with
    // (TEXT_ADVANCE, 0, 0, 1) from the left: the zero terms add nothing.
    float advance = scale * TEXT_ADVANCE;
    for (size_t i = 0; i < glyphs; i++)
        x = advance + x;
    return x;
}

// All glyphs as one draw, at the very positions the per-glyph draws give: each
// glyph's origin follows from the one matrix read, as the GL's own translations
// would move it, and the modelview ends where the per-glyph draws leave it.
static void text_draw_batch(const unsigned char* text, size_t length, const float* m)
{
    float origin[TEXT_BATCH_MAX + 1];
    origin[0] = m[12];
    for (size_t i = 0; i < length; i++)
        origin[i + 1] = text_pen_x(m[0], origin[i], 1);
    float y0 = m[13], y1 = m[5] + m[13], z = m[14], w = m[15];
    glPushMatrix();
    glLoadIdentity();
    glBegin(GL_QUADS);
    for (size_t i = 0; i < length; i++) {
        float s0, s1, t0, t1;
        text_cell(text[i], &s0, &s1, &t0, &t1);
        float x0 = origin[i], x1 = m[0] + origin[i];
        glTexCoord2f(s0, t1);
        glVertex4f(x0, y0, z, w);
        glTexCoord2f(s1, t1);
        glVertex4f(x1, y0, z, w);
        glTexCoord2f(s1, t0);
        glVertex4f(x1, y1, z, w);
        glTexCoord2f(s0, t0);
        glVertex4f(x0, y1, z, w);
    }
    glEnd();
    glPopMatrix();
    float end[16];
    std::copy(m, m + 16, end);
    end[12] = origin[length];
    glLoadMatrixf(end);
}

void text_draw(const char* text)
{
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texFont);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    // Bytes above 127 fall in the lower half of the picture, which holds no glyphs.
    const unsigned char* glyphs = (const unsigned char*)text;
    size_t length = std::strlen(text);
    float modelview[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // The same pixels from one draw instead of one per glyph: each draw costs the
    // renderer its own set-up.
    if (length > 0 && length <= size_t(TEXT_BATCH_MAX) && text_corners_exact(modelview, projection))
        text_draw_batch(glyphs, length, modelview);
    else
        text_draw_glyphs(glyphs);
}

bool hud_countdown_text(char* out, size_t size, float clock)
{
    if (clock >= COUNTDOWN_FROM && clock < 0) {
        std::snprintf(out, size, "%d", int(std::ceil(-clock)));
        return true;
    }
    if (clock >= 0 && clock < GO_SHOWN_FOR) {
        std::snprintf(out, size, "Go!");
        return true;
    }
    if (size)
        out[0] = 0;
    return false;
}

void hud_speed_text(char* out, size_t size, float speed)
{
    std::snprintf(out, size, "%4.0f", speed * 500);
}

float hud_shown_time(const RaceState& r)
{
    if (r.lap - 1 >= r.lapCount)
        return r.totalTime;
    return r.clock >= 0 ? r.clock : 0;
}

int hud_listed_laps(const RaceState& r)
{
    int listed = std::min(r.lap, r.lapCount + 1) - 1;
    int stored = int(sizeof r.lapTimes / sizeof r.lapTimes[0]);
    return std::clamp(listed, 0, stored);
}

void hud_lap_delta_text(char* out, size_t size, float lapTime, float bestLap)
{
    float delta = lapTime - bestLap;
    std::snprintf(out, size, "%c%s", delta < 0 ? '-' : '+',
                  times_text_of(std::fabs(delta)).c_str());
}

bool hud_lap_counter_text(char* out, size_t size, const RaceState& r)
{
    bool racing = r.clock >= 0 && r.lap >= 1 && r.lap <= r.lapCount;
    if (size)
        out[0] = 0;
    if (racing)
        std::snprintf(out, size, "Lap %d/%d", r.lap, r.lapCount);
    return racing;
}

void hud_versus_text(char* out, size_t size, float delta, const char* against)
{
    char sign[48];
    hud_lap_delta_text(sign, sizeof sign, delta, 0);
    std::snprintf(out, size, "%s vs %s", sign, against);
}

void hud_text(float k, float tx, float ty, const char* text)
{
    glPushMatrix();
    glScalef(k, k, 1);
    glTranslatef(tx, ty, 0);
    text_draw(text);
    glPopMatrix();
}

float text_width(const char* text, float k)
{
    size_t n = std::strlen(text);
    return n ? (TEXT_ADVANCE * float(n - 1) + 1) * k : 0;
}

void hud_text_clear(float k, float x, float y, const char* text, const float* colour)
{
    // One pixel of the picture in device units, whatever the window's size.
    GLint view[4];
    glGetIntegerv(GL_VIEWPORT, view);
    float px = 2.0f / float(std::max(view[2], 1)), py = 2.0f / float(std::max(view[3], 1));
    const float around[4][2] = {{-px, 0}, {px, 0}, {0, -py}, {0, py}};
    glColor4f(0, 0, 0, colour[3] * OUTLINE_OPACITY);
    for (const auto& d : around)
        hud_text(k, (x + d[0]) / k, (y + d[1]) / k, text);
    glColor4fv(colour);
    hud_text(k, x / k, y / k, text);
    glColor4f(1, 1, 1, 1);
}

const float HUD_AHEAD[4] = {0.4f, 1, 0.4f, 1};
const float HUD_BEHIND[4] = {1, 0.45f, 0.4f, 1};

// A triangle in a box of side k at (x, y), its point up or down.
static void hud_triangle(float k, float x, float y, bool up, float grow)
{
    float tip = up ? y + k : y, base = up ? y : y + k;
    float dir = up ? 1 : -1;
    glBegin(GL_TRIANGLES);
    glVertex2f(x - grow, base - dir * grow);
    glVertex2f(x + k + grow, base - dir * grow);
    glVertex2f(x + 0.5f * k, tip + dir * grow * 2);
    glEnd();
}

float hud_delta_clear(float k, float x, float y, float delta, const char* text)
{
    bool ahead = delta < 0;
    const float* colour = ahead ? HUD_AHEAD : HUD_BEHIND;
    float mark = DELTA_MARK * k;
    GLint view[4];
    glGetIntegerv(GL_VIEWPORT, view);
    float py = 2.0f / float(std::max(view[3], 1)); // one pixel: the triangle's outline
    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 0, OUTLINE_OPACITY);
    hud_triangle(mark, x, y + 0.25f * k, ahead, py);
    glColor4fv(colour);
    hud_triangle(mark, x, y + 0.25f * k, ahead, 0);
    float textX = x + mark + DELTA_MARK_GAP * k;
    hud_text_clear(k, textX, y, text, colour);
    return textX + text_width(text, k) - x;
}

void hud_rect(float x0, float y0, float x1, float y1, const float* colour)
{
    glDisable(GL_TEXTURE_2D);
    glColor4fv(colour);
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
    glColor4f(1, 1, 1, 1);
}

void hud_band(float x0, float y0, float x1, float y1, float alpha)
{
    const float black[4] = {0, 0, 0, alpha};
    hud_rect(x0, y0, x1, y1, black);
}

void hud_fade(float alpha)
{
    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 0, alpha);
    glBegin(GL_QUADS);
    glVertex2i(-1, -1);
    glVertex2i(1, -1);
    glVertex2i(1, 1);
    glVertex2i(-1, 1);
    glEnd();
    glColor4f(1, 1, 1, 1);
}
