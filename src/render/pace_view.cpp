// SPDX-License-Identifier: GPL-3.0-or-later
// pace_view.cpp: splits, the wrong-way warning, the best times and the finish's
// record news, drawn with the bitmap font.
#include "render/pace_view.h"

#include "app.h"
#include "core/pace.h"
#include "core/times.h"
#include "courses.h"
#include "race_mode.h"
#include "player_records.h"
#include "render/text.h"
#include "share.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

static const float* const BEHIND = HUD_BEHIND;
static const float TARGETS_Y = -0.2f;    // device units: under "Press Accel to retry"
static const float FINISH_LINE = 1.4f;   // cells from one finish line to the next
static const float VERSUS_Y = 0.8f;      // "vs best" over the laps' differences
static const float VERSUS_RIGHT = 0.38f; // left of the race time
static const float GOLD[4] = {1, 0.85f, 0.2f, 1};
// By Medal: none, gold, silver, bronze.
static const char* const MEDAL_TEXTS[] = {"", "Gold!", "Silver!", "Bronze!"};
static const char* const MEDAL_NAMES[] = {"", "Gold", "Silver", "Bronze"};
const float MEDAL_COLOURS[4][4] = {
    {1, 1, 1, 1}, {1, 0.85f, 0.2f, 1}, {0.8f, 0.82f, 0.88f, 1}, {0.85f, 0.55f, 0.3f, 1}};
static const float MEDAL_GAP = 0.6f; // glyph cells between the news and the medal

static float pace_view_width(const char* text, float k)
{
    return text_width(text, k);
}

static void pace_view_text(float k, float x, float y, const char* text, const float* colour)
{
    hud_text_clear(k, x, y, text, colour);
}

// Width of a difference drawn with its triangle (hud_delta_clear).
static float pace_view_delta_width(const char* text, float k)
{
    return 0.8f * k + text_width(text, k);
}

std::string pace_view_gap_text(uint32_t ms)
{
    if (ms >= 60000)
        return times_text(ms);
    char text[32];
    std::snprintf(text, sizeof text, "%u\"%03u", ms / 1000, ms % 1000);
    return text;
}

std::string pace_view_medal_gap(int index, float raceTime)
{
    int medal = courses_medal(index, raceTime);
    if (index < 0 || medal == MEDAL_GOLD || raceTime <= 0)
        return "";
    // The next better medal: silver for bronze, bronze for none.
    int next = medal == MEDAL_NONE ? MEDAL_BRONZE : medal - 1;
    float target = courses.list[index].targets[next - MEDAL_GOLD];
    if (target <= 0)
        return "";
    uint32_t gap = times_ms(raceTime) - times_ms(target);
    return std::string(MEDAL_NAMES[next]) + " missed by " + pace_view_gap_text(gap);
}

std::string pace_view_verdict(float raceTime, uint32_t sentMs)
{
    uint32_t mine = times_ms(raceTime);
    if (mine == sentMs)
        return "Level with it";
    if (mine < sentMs)
        return "Beaten by " + pace_view_gap_text(sentMs - mine);
    return "Missed by " + pace_view_gap_text(mine - sentMs);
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
        std::snprintf(lap, size, "Best lap %s", times_text_of(bestLap).c_str());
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
    hud_versus_text(text, sizeof text, pace.split, "best");
    hud_delta_clear(SMALL, -0.5f * pace_view_delta_width(text, SMALL), TOP_ROW, pace.split, text);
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
    bool any = false;
    for (int lap = 1; lap <= PACE_LAPS; lap++) {
        float delta;
        if (!pace_lap_delta(lap, &delta))
            continue;
        char text[TEXT_SIZE];
        hud_lap_delta_text(text, sizeof text, delta, 0);
        hud_delta_clear(SMALL, LAPS_RIGHT - pace_view_delta_width(text, SMALL),
                        LAP_LIST_TOP - SMALL * float(lap), delta, text);
        any = true;
    }
    // What the column is against, over it.
    const float white[4] = {1, 1, 1, 1};
    if (any)
        pace_view_text(SMALL, VERSUS_RIGHT - pace_view_width("vs best", SMALL), VERSUS_Y, "vs best",
                       white);
}

// "Old best 1'09\"345" in white and the gain in green after it, centred.
static void pace_view_old_record(float y, const char* what, float old, float now)
{
    char text[TEXT_SIZE], gain[TEXT_SIZE];
    std::snprintf(text, sizeof text, "%s %s ", what, times_text_of(old).c_str());
    hud_lap_delta_text(gain, sizeof gain, now, old);
    float left = -0.5f * (TEXT_ADVANCE * float(std::strlen(text)) * SMALL +
                          pace_view_delta_width(gain, SMALL));
    const float white[4] = {1, 1, 1, 1};
    pace_view_text(SMALL, left, y, text, white);
    hud_delta_clear(SMALL, left + TEXT_ADVANCE * float(std::strlen(text)) * SMALL, y, now - old,
                    gain);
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

// After the finish, the course's targets in their colours, then how far the next
// medal was and, against a sent race, the verdict.
static void pace_view_goals()
{
    if (!race.finished || !records.closed)
        return;
    int index = courses_find_by_digest(records.course.digest);
    std::vector<std::string> lines;
    if (index >= 0 && courses.list[index].targets[0] > 0) {
        float x = 0, y = TARGETS_Y;
        std::string parts[3];
        for (int m = 0; m < 3; m++) {
            parts[m] = std::string(MEDAL_NAMES[m + 1]) + " " +
                       times_text_of(courses.list[index].targets[m]) + (m < 2 ? "  " : "");
            x -= 0.5f * TEXT_ADVANCE * float(parts[m].size()) * SMALL;
        }
        for (int m = 0; m < 3; m++) {
            pace_view_text(SMALL, x, y, parts[m].c_str(), MEDAL_COLOURS[m + 1]);
            x += TEXT_ADVANCE * float(parts[m].size()) * SMALL;
        }
        lines.push_back(pace_view_medal_gap(index, race.totalTime));
    }
    if (share_active())
        lines.push_back(pace_view_verdict(race.totalTime, share.race.raceMs));
    const float white[4] = {1, 1, 1, 1};
    float y = TARGETS_Y;
    for (const std::string& line : lines) {
        if (line.empty())
            continue;
        y -= FINISH_LINE * SMALL;
        pace_view_text(SMALL, -0.5f * pace_view_width(line.c_str(), SMALL), y, line.c_str(), white);
    }
}

void pace_view_draw_records()
{
    pace_view_best();
    pace_view_lap_deltas();
    pace_view_news_lines();
    pace_view_goals();
}
