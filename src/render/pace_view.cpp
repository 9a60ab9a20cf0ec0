// SPDX-License-Identifier: GPL-3.0-or-later
// pace_view.cpp: splits, the wrong-way warning, the best times and the finish's
// record news, drawn with the bitmap font.
#include "render/pace_view.h"

#include "app.h"
#include "core/pace.h"
#include "core/race.h"
#include "core/records.h"
#include "core/times.h"
#include "courses.h"
#include "render/text.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

static const float SMALL = 0.1f * 0.6666667f; // glyph side of the lap times
static const float TOP_ROW = 0.9f - SMALL;    // top-aligned with the race time
static const float BEST_LEFT = -0.95f;        // device units: the top left corner
static const float LAPS_RIGHT = 0.5133f;      // device units: just left of the lap list
static const float LAP_LIST_TOP = 0.8f;       // the lap list's rows hang below this
static const float WARNING_SIZE = 0.1f;       // glyph side of "Wrong way!"
static const float WARNING_Y = 0.3f;          // above the countdown's place
static const int WARNING_BLINK = 20;          // updates: shown for the first 12
static const int WARNING_BLINK_SHOWN = 12;
static const float NEWS_SIZE = 0.1f; // "New record!" and "First time set"
static const float NEWS_Y = 0.2f;
static const float OLD_Y = 0.2f - 1.2f * SMALL; // the old record under the news
static const int TEXT_SIZE = 64;

static const float AHEAD[4] = {0.4f, 1, 0.4f, 1}; // green: faster than the best
static const float BEHIND[4] = {1, 0.45f, 0.4f, 1};
static const float GOLD[4] = {1, 0.85f, 0.2f, 1};
// By Medal: none, gold, silver, bronze.
static const char* const MEDAL_TEXTS[] = {"", "Gold!", "Silver!", "Bronze!"};
const float MEDAL_COLOURS[4][4] = {
    {1, 1, 1, 1}, {1, 0.85f, 0.2f, 1}, {0.8f, 0.82f, 0.88f, 1}, {0.85f, 0.55f, 0.3f, 1}};
static const float MEDAL_GAP = 0.6f; // glyph cells between the news and the medal

// Width in device units of a text of glyphs of side k.
static float pace_view_width(const char* text, float k)
{
    size_t n = std::strlen(text);
    return n ? (TEXT_ADVANCE * float(n - 1) + 1) * k : 0;
}

static void pace_view_text(float k, float x, float y, const char* text, const float* colour)
{
    glColor4fv(colour);
    hud_text(k, x / k, y / k, text);
    glColor4f(1, 1, 1, 1);
}

static const float* pace_view_colour(const char* delta)
{
    return delta[0] == '-' ? AHEAD : BEHIND;
}

void pace_view_best_texts(char* race, char* lap, size_t size)
{
    bool judged = records.closed;
    float bestRace = judged ? records.course.bestRace : records.startBest;
    float bestLap = judged ? records.course.bestLap : records.startBestLap;
    race[0] = lap[0] = 0;
    if (bestRace > 0)
        std::snprintf(race, size, "Best %s", times_text_of(bestRace).c_str());
    if (bestLap > 0)
        std::snprintf(lap, size, "Lap %s", times_text_of(bestLap).c_str());
}

const char* pace_view_news()
{
    if (!race.finished || !records.closed)
        return "";
    if (records.startBest <= 0 && records.course.bestRace > 0)
        return "First time set";
    return records.beaten ? "New record!" : "";
}

// The time against the best run at the last sector line, for two seconds.
static void pace_view_split()
{
    if (pace.splitTime <= 0)
        return;
    char text[TEXT_SIZE];
    hud_lap_delta_text(text, sizeof text, pace.split, 0);
    pace_view_text(SMALL, -0.5f * pace_view_width(text, SMALL), TOP_ROW, text,
                   pace_view_colour(text));
}

static void pace_view_wrong_way()
{
    if (!pace.wrongWay.shown || frameIndex % WARNING_BLINK >= WARNING_BLINK_SHOWN)
        return;
    const char* text = "Wrong way!";
    pace_view_text(WARNING_SIZE, -0.5f * pace_view_width(text, WARNING_SIZE), WARNING_Y, text,
                   BEHIND);
}

void pace_view_draw_live()
{
    pace_view_split();
    pace_view_wrong_way();
}

static void pace_view_best()
{
    char best[TEXT_SIZE], lap[TEXT_SIZE];
    const float white[4] = {1, 1, 1, 1};
    pace_view_best_texts(best, lap, sizeof best);
    if (best[0])
        pace_view_text(SMALL, BEST_LEFT, TOP_ROW, best, white);
    if (lap[0])
        pace_view_text(SMALL, BEST_LEFT, TOP_ROW - SMALL, lap, white);
}

// Left of each listed lap, its difference to the same lap of the best race.
static void pace_view_lap_deltas()
{
    if (race.lap <= race.lapCount)
        return;
    for (int lap = 1; lap <= PACE_LAPS; lap++) {
        float delta;
        if (!pace_lap_delta(lap, &delta))
            continue;
        char text[TEXT_SIZE];
        hud_lap_delta_text(text, sizeof text, delta, 0);
        pace_view_text(SMALL, LAPS_RIGHT - pace_view_width(text, SMALL),
                       LAP_LIST_TOP - SMALL * float(lap), text, pace_view_colour(text));
    }
}

// "Old best 1'09\"345" in white and the gain in green after it, centred.
static void pace_view_old_record(float y, const char* what, float old, float now)
{
    char text[TEXT_SIZE], gain[TEXT_SIZE];
    std::snprintf(text, sizeof text, "%s %s ", what, times_text_of(old).c_str());
    hud_lap_delta_text(gain, sizeof gain, now, old);
    float left =
        -0.5f * (TEXT_ADVANCE * float(std::strlen(text)) * SMALL + pace_view_width(gain, SMALL));
    const float white[4] = {1, 1, 1, 1};
    pace_view_text(SMALL, left, y, text, white);
    pace_view_text(SMALL, left + TEXT_ADVANCE * float(std::strlen(text)) * SMALL, y, gain,
                   pace_view_colour(gain));
}

// The target a finished race beat: judged by the course's points, so an edited
// shipped course earns none.
static int pace_view_medal()
{
    if (!race.finished || !records.closed)
        return MEDAL_NONE;
    return courses_medal(courses_find_by_digest(records.course.digest), race.totalTime);
}

// "New record!" and the medal beside it in the medal's colour, centred together.
static void pace_view_news_lines()
{
    const char* news = pace_view_news();
    int medal = pace_view_medal();
    if (!news[0] && medal == MEDAL_NONE)
        return;
    const char* medalText = MEDAL_TEXTS[medal];
    float newsWidth = pace_view_width(news, NEWS_SIZE);
    float gap = news[0] && medal != MEDAL_NONE ? MEDAL_GAP * NEWS_SIZE : 0;
    float left = -0.5f * (newsWidth + gap + pace_view_width(medalText, NEWS_SIZE));
    if (news[0])
        pace_view_text(NEWS_SIZE, left, NEWS_Y, news, GOLD);
    if (medal != MEDAL_NONE)
        pace_view_text(NEWS_SIZE, left + newsWidth + gap, NEWS_Y, medalText, MEDAL_COLOURS[medal]);
    float y = OLD_Y;
    if (records.beaten & RECORD_RACE) {
        pace_view_old_record(y, "Old best", records.startBest, records.course.bestRace);
        y -= SMALL;
    }
    if (records.beaten & RECORD_LAP)
        pace_view_old_record(y, "Old lap", records.startBestLap, records.course.bestLap);
}

void pace_view_draw_records()
{
    pace_view_best();
    pace_view_lap_deltas();
    pace_view_news_lines();
}
