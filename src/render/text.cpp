// SPDX-License-Identifier: GPL-3.0-or-later
// text.cpp: bitmap text and the head-up display.
#include "render/text.h"

#include "app.h"
#include "assets/catalogue.h"
#include "core/times.h"
#include "race_mode.h"
#include "player_records.h"
#include "prefs.h"
#include "render/machine.h"
#include "render/pace_view.h"
#include "render/world_view.h"
#include "share.h"
#include "shell.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

static const int FONT_GRID = 16;                   // glyph cells per row and per column
static const int HUD_TEXT_SIZE = 256;              // bytes of every formatted HUD text
static const float COUNTDOWN_FROM = -3;            // s: the first number shows from here
static const float GO_SHOWN_FOR = 1;               // s after the start signal
static const float FINISH_FADE_FROM = 2;           // s after the finish
static const float RETRY_PROMPT_FROM = 5;          // s after the finish: also when Accel retries
static const int RETRY_BLINK_PERIOD = 20;          // updates
static const int RETRY_BLINK_HIDDEN = 10;          // shown while frameIndex mod period exceeds this
static const float START_FADE_UNTIL = -3.5f;       // s of race clock
static const float SMALL_TEXT = 0.1f * 0.6666667f; // glyph side of the lap times
static const float CLEAR_UNIT_GAP = 0.02f;         // device units between the speed and km/h
static const float UNDER_BANNER_LEFT = -0.35f;     // device units: the laps-to-go banner's left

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

// A text item of the race's own (the countdown, the speed, the times): as
// specified, or outlined with hud = clear.
static void hud_item(float k, float tx, float ty, const char* text)
{
    if (!prefs.hudClear) {
        hud_text(k, tx, ty, text);
        return;
    }
    const float white[4] = {1, 1, 1, 1};
    hud_text_clear(k, k * tx, k * ty, text, white);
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

void hud_band(float x0, float y0, float x1, float y1, float alpha)
{
    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 0, alpha);
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
    glColor4f(1, 1, 1, 1);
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

static void hud_countdown()
{
    // "Paused" stands where "Go!" fades.
    if (shell.paused)
        return;
    char text[HUD_TEXT_SIZE];
    if (!hud_countdown_text(text, sizeof text, race.clock))
        return;
    if (race.clock < 0)
        hud_item(0.2f, -0.5f, 0.5f, text);
    else
        hud_item(0.2f, -1, -0.5f, text);
}

static void hud_laps_to_go()
{
    if (race.lapBannerTime <= 0)
        return;
    char text[HUD_TEXT_SIZE];
    std::snprintf(text, sizeof text, "%d laps to go!", race.lapCount - race.lap + 1);
    hud_item(0.1f, -3.5f, 0.5f, text);
}

static void hud_speed()
{
    char text[HUD_TEXT_SIZE];
    hud_speed_text(text, sizeof text, race.speed);
    if (prefs.hudClear) {
        // The unit as large as the lap times, after the number.
        const float white[4] = {1, 1, 1, 1};
        hud_text_clear(0.1f, 0.5f, -0.9f, text, white);
        float unitX = 0.5f + text_width(text, 0.1f) + CLEAR_UNIT_GAP;
        hud_text_clear(SMALL_TEXT, unitX, -0.9f, "km/h", white);
        return;
    }
    glPushMatrix();
    glScalef(0.1f, 0.1f, 1);
    glTranslatef(5, -9, 0);
    text_draw(text);
    glTranslatef(0.5f, 0.2f, 0);
    glScalef(0.5f, 0.5f, 1);
    text_draw("km/h");
    glPopMatrix();
}

// The race time, and under it at two-thirds size the laps completed so far.
static void hud_times_clear()
{
    const float white[4] = {1, 1, 1, 1};
    std::string time = times_text_of(hud_shown_time(race));
    hud_text_clear(0.1f, 0.4f, 0.8f, time.c_str(), white);
    int listed = hud_listed_laps(race);
    for (int i = 0; i < listed; i++) {
        std::string lap = times_text_of(race.lapTimes[i]);
        hud_text_clear(SMALL_TEXT, 0.4f + 2 * SMALL_TEXT, 0.8f - SMALL_TEXT * float(i + 1),
                       lap.c_str(), white);
    }
}

static void hud_times()
{
    if (prefs.hudClear) {
        hud_times_clear();
        return;
    }
    glPushMatrix();
    glScalef(0.1f, 0.1f, 1);
    glTranslatef(4, 8, 0);
    glPushMatrix();
    text_draw(times_text_of(hud_shown_time(race)).c_str());
    glPopMatrix();
    glScalef(0.6666667f, 0.6666667f, 0);
    glTranslatef(2, 0, 0);
    int listed = hud_listed_laps(race);
    for (int i = 0; i < listed; i++) {
        glTranslatef(0, -1, 0);
        glPushMatrix();
        text_draw(times_text_of(race.lapTimes[i]).c_str());
        glPopMatrix();
    }
    glPopMatrix();
}

// The lap just completed against the best lap, under the banner.
static void hud_lap_delta()
{
    int done = race.lap - 2;
    if (race.lapBannerTime <= 0 || records.course.bestLap <= 0 || done < 0 || done > 2)
        return;
    char text[HUD_TEXT_SIZE];
    float delta = race.lapTimes[done] - records.course.bestLap;
    hud_versus_text(text, sizeof text, delta, "best lap");
    hud_delta_clear(SMALL_TEXT, UNDER_BANNER_LEFT, -0.6f * SMALL_TEXT, delta, text);
}

// Over the speed at the bottom right, while the race runs.
static const float LAP_COUNTER_X = 0.5f;   // device units: the speed's left edge
static const float LAP_COUNTER_Y = -0.75f; // above the speed's digits
static void hud_lap_counter()
{
    char text[HUD_TEXT_SIZE];
    if (!hud_lap_counter_text(text, sizeof text, race))
        return;
    const float white[4] = {1, 1, 1, 1};
    hud_text_clear(SMALL_TEXT, LAP_COUNTER_X, LAP_COUNTER_Y, text, white);
}

// The imported race's time, under the best race and lap at the top left.
static const float TO_BEAT_LEFT = -0.95f;               // device units
static const float TO_BEAT_TOP = 0.9f - 3 * SMALL_TEXT; // two rows under the best race's
static const size_t TO_BEAT_NAME_GLYPHS = 20;           // of the driver's name, to the clock
static void hud_to_beat()
{
    if (!share_active())
        return;
    // From the whole milliseconds the race file claims, not a float of them.
    char text[HUD_TEXT_SIZE];
    std::string time = times_text(share.race.raceMs), driver = share.race.driverName;
    if (driver.size() > TO_BEAT_NAME_GLYPHS)
        driver = driver.substr(0, TO_BEAT_NAME_GLYPHS - 3) + "...";
    if (driver.empty())
        std::snprintf(text, sizeof text, "To beat %s", time.c_str());
    else
        std::snprintf(text, sizeof text, "To beat %s by %s", time.c_str(), driver.c_str());
    const float tint[4] = {GHOST_SENT_TINT[0], GHOST_SENT_TINT[1], GHOST_SENT_TINT[2], 1};
    hud_text_clear(SMALL_TEXT, TO_BEAT_LEFT, TO_BEAT_TOP, text, tint);
}

// At each lap's end, how far ahead of the chased ghost (green) or behind it.
static void hud_ghost_gap()
{
    float gap;
    if (!share_lap_gap(&gap))
        return;
    char text[HUD_TEXT_SIZE];
    hud_versus_text(text, sizeof text, gap, "ghost");
    hud_delta_clear(SMALL_TEXT, UNDER_BANNER_LEFT, -1.8f * SMALL_TEXT, gap, text);
}

// The finish fade's opacity: from nothing at FINISH_FADE_FROM to black 2 s later.
static float hud_finish_fade()
{
    return std::min((race.sinceFinish - FINISH_FADE_FROM) * 0.5f, 1.0f);
}

bool hud_scene_hidden()
{
    return race.sinceFinish > FINISH_FADE_FROM && hud_finish_fade() == 1.0f;
}

// "Press Accel to retry": with hud = clear larger, outlined and centred.
static void hud_retry_prompt()
{
    const char* text = "Press Accel to retry";
    if (!prefs.hudClear) {
        hud_text(0.05f, -6, 0, text);
        return;
    }
    const float white[4] = {1, 1, 1, 1};
    hud_text_clear(TEXT_READABLE, -0.5f * text_width(text, TEXT_READABLE), 0, text, white);
}

void hud_draw()
{
    if (hud_scene_hidden()) {
        // The black the fade would lay over everything is the cleared picture.
        glColor4f(1, 1, 1, 1);
    } else {
        hud_countdown();
        hud_laps_to_go();
        hud_lap_delta();
        hud_ghost_gap();
        pace_view_draw_live();
        hud_speed();
        hud_lap_counter();
        if (race.sinceFinish > FINISH_FADE_FROM)
            hud_fade(hud_finish_fade());
    }
    if (race.sinceFinish > RETRY_PROMPT_FROM &&
        frameIndex % RETRY_BLINK_PERIOD > RETRY_BLINK_HIDDEN)
        hud_retry_prompt();
    world_view_finish();
    hud_times();
    pace_view_draw_records();
    hud_to_beat();
    if (race.clock < START_FADE_UNTIL)
        hud_fade(1 - (race.clock + 5) * 0.6666667f);
}
