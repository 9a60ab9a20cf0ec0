// SPDX-License-Identifier: GPL-3.0-or-later
// hud.cpp: the race's head-up display, drawn over the race in normalised device
// coordinates from the bitmap text and the views of the splits and the world.
#include "render/hud.h"

#include "app.h"
#include "core/race.h"
#include "core/times.h"
#include "player_records.h"
#include "prefs.h"
#include "race_mode.h"
#include "render/machine.h"
#include "render/pace_view.h"
#include "render/text.h"
#include "render/world_view.h"
#include "share.h"
#include "shell.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

static const int HUD_TEXT_SIZE = 256;              // bytes of every formatted HUD text
static const float FINISH_FADE_FROM = 2;           // s after the finish
static const float RETRY_PROMPT_FROM = 5;          // s after the finish: also when Accel retries
static const int RETRY_BLINK_PERIOD = 20;          // updates
static const int RETRY_BLINK_HIDDEN = 10;          // shown while frameIndex mod period exceeds this
static const float START_FADE_UNTIL = -3.5f;       // s of race clock
static const float SMALL_TEXT = 0.1f * 0.6666667f; // glyph side of the lap times
static const float CLEAR_UNIT_GAP = 0.02f;         // device units between the speed and km/h
static const float UNDER_BANNER_LEFT = -0.35f;     // device units: the laps-to-go banner's left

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
