// SPDX-License-Identifier: GPL-3.0-or-later
// world_view.cpp: the world board's place, top ten and notice drawn.
#include "render/world_view.h"

#include "core/times.h"
#include "course_list.h"
#include "race_mode.h"
#include "render/text.h"
#include "world.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static const float PLACE_SIZE = 0.06f;     // device units: a glyph's cell
static const float PLACE_Y = -0.14f;       // under the retry prompt
static const size_t WORLD_RANK_GLYPHS = 3; // " 1 " before a row's time
static const float NOTICE_Y = -0.71f;      // above an export's notice at the bottom
// In the list: at its left edge under its rows, clear of the top ten and the
// message, in up to two lines of the rows' width.
static const float NOTICE_LIST_X = -0.95f;
static const float NOTICE_LIST_Y = -0.55f; // the first line's lower edge
static const size_t NOTICE_LIST_GLYPHS = 26;
static const float NOTICE_LINE = 1.25f; // cells from one line to the next
static const float NOTICE_BAND = 0.6f;  // opacity of the black behind it

static const float WHITE[4] = {1, 1, 1, 1};
static const float DIM[4] = {0.6f, 0.6f, 0.65f, 1};
static const float GOLD[4] = {1, 0.85f, 0.3f, 1};

static void world_view_text(float k, float x, float y, const std::string& text, const float* colour)
{
    glColor4fv(colour);
    hud_text(k, x / k, y / k, text.c_str());
}

static void world_view_centred(float k, float y, const std::string& text, const float* colour)
{
    float cells = TEXT_ADVANCE * float(text.size() - 1) + 1;
    world_view_text(k, -0.5f * cells * k, y, text, colour);
}

void world_view_finish()
{
    if (!race.finished || world.place.empty())
        return;
    world_view_centred(PLACE_SIZE, PLACE_Y, world.place, GOLD);
    glColor4f(1, 1, 1, 1);
}

// A line or two of the top ten's place, outlined as the list's texts are.
static float world_view_say(const char* text, float x, float y, float k, float pitch, size_t glyphs)
{
    for (const std::string& line : course_list_wrap(text, glyphs, 2)) {
        hud_text_clear(k, x, y, line.c_str(), DIM);
        y -= pitch;
    }
    return y;
}

void world_view_top(uint64_t digest, float x, float y, float k, float pitch, size_t glyphs)
{
    hud_text_clear(k, x, y, "World top ten", WHITE);
    const WorldTop* top = world_top(digest);
    y -= pitch;
    if (!top || top->state == WORLD_TOP_FETCHING || top->state == WORLD_TOP_NONE) {
        world_view_say(WORLD_FETCHING, x, y, k, pitch, glyphs);
        return;
    }
    if (top->state == WORLD_TOP_FAILED) {
        world_view_say(WORLD_UNREACHABLE, x, y, k, pitch, glyphs);
        return;
    }
    if (top->rows.empty()) {
        world_view_say("no world time yet", x, y, k, pitch, glyphs);
        return;
    }
    for (size_t i = 0; i < top->rows.size(); i++, y -= pitch) {
        const WorldRow& r = top->rows[i];
        std::string time = times_text(r.raceMs);
        // The driver's name takes what the rank and the time leave of the line.
        size_t used = WORLD_RANK_GLYPHS + time.size() + 1;
        size_t room = glyphs > used ? glyphs - used : 0;
        std::string driver = course_list_fit(r.driver.empty() ? "-" : r.driver, room);
        char text[96];
        std::snprintf(text, sizeof text, "%2d %s %s", int(i + 1), time.c_str(), driver.c_str());
        hud_text_clear(k, x, y, text, i == 0 ? GOLD : WHITE);
    }
}

void world_view_notice()
{
    const char* notice = world_notice_now();
    if (!notice)
        return;
    // Readable over the race or the list, as the game's other notices are.
    float k = TEXT_READABLE;
    std::vector<std::string> lines = {notice};
    float x = NOTICE_LIST_X, y = NOTICE_LIST_Y;
    if (courseList.shown)
        lines = course_list_wrap(notice, NOTICE_LIST_GLYPHS, 2);
    else
        x = -0.5f * text_width(notice, k), y = NOTICE_Y;
    float width = 0, last = y - NOTICE_LINE * k * float(lines.size() - 1);
    for (const std::string& line : lines)
        width = std::max(width, text_width(line.c_str(), k));
    hud_band(x - 0.5f * k, last - 0.5f * k, x + width + 0.5f * k, y + 1.5f * k, NOTICE_BAND);
    for (const std::string& line : lines) {
        hud_text_clear(k, x, y, line.c_str(), WHITE);
        y -= NOTICE_LINE * k;
    }
}
