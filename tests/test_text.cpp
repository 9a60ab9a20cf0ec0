// SPDX-License-Identifier: GPL-3.0-or-later
// test_text.cpp: the head-up display's texts, without pixels.
#include "core/race.h"
#include "render/text.h"

#include <gtest/gtest.h>

#include <string>

TEST(HudCountdown, NumbersThenGoForOneSecond)
{
    struct Case {
        float clock;
        const char* text; // "" when nothing shows
    } cases[] = {
        {-5, ""},  {-3.001f, ""},  {-3, "3"},  {-2.5f, "3"},    {-2, "2"}, {-1.5f, "2"},
        {-1, "1"}, {-0.001f, "1"}, {0, "Go!"}, {0.999f, "Go!"}, {1, ""},   {50, ""},
    };
    for (const Case& c : cases) {
        char out[16] = "junk";
        bool shown = hud_countdown_text(out, sizeof out, c.clock);
        EXPECT_EQ(std::string(out), c.text) << "clock " << c.clock;
        EXPECT_EQ(shown, c.text[0] != 0) << "clock " << c.clock;
    }
}

TEST(HudSpeed, RightAlignedKilometresPerHour)
{
    struct Case {
        float speed;
        const char* text;
    } cases[] = {{0, "   0"}, {0.1f, "  50"}, {2.0676f, "1034"}, {25, "12500"}};
    for (const Case& c : cases) {
        char out[16];
        hud_speed_text(out, sizeof out, c.speed);
        EXPECT_EQ(std::string(out), c.text) << "speed " << c.speed;
    }
}

TEST(HudTimes, ShownTimeAndListedLaps)
{
    struct Case {
        float clock;
        int lap;
        float shown;
        int listed;
    } cases[] = {
        {-4, 1, 0, 0},        // countdown: zero, no laps yet
        {12.5f, 1, 12.5f, 0}, // first lap
        {70, 2, 70, 1},       {140, 3, 140, 2},
        {200, 4, 190, 3}, // finished: the race time stops, all three laps listed
        {300, 6, 190, 3}, // laps driven on after the finish list nothing more
    };
    for (const Case& c : cases) {
        RaceState r{};
        r.clock = c.clock;
        r.lap = c.lap;
        r.lapCount = 3;
        r.totalTime = 190;
        EXPECT_FLOAT_EQ(hud_shown_time(r), c.shown) << "lap " << c.lap;
        EXPECT_EQ(hud_listed_laps(r), c.listed) << "lap " << c.lap;
    }
}

// "Lap 2/3" while the race runs: nothing in the countdown nor after the finish.
TEST(HudLapCounter, TheLapBeingDrivenWhileRacing)
{
    struct Case {
        float clock;
        int lap;
        const char* text;
    };
    const Case cases[] = {
        {-2, 1, ""}, {0, 1, "Lap 1/3"}, {30, 2, "Lap 2/3"}, {60, 3, "Lap 3/3"}, {70, 4, ""},
    };
    for (const Case& c : cases) {
        RaceState r = {};
        r.clock = c.clock;
        r.lap = c.lap;
        r.lapCount = 3;
        char text[32];
        EXPECT_EQ(hud_lap_counter_text(text, sizeof text, r), c.text[0] != 0) << c.clock;
        EXPECT_STREQ(text, c.text) << c.clock;
    }
}

// Each difference says what it is against, its sign first.
TEST(HudVersus, SignTimeAndWhatItIsAgainst)
{
    char text[64];
    hud_versus_text(text, sizeof text, -0.412f, "best lap");
    EXPECT_STREQ(text, "-0'00\"412 vs best lap");
    hud_versus_text(text, sizeof text, 1.5f, "ghost");
    EXPECT_STREQ(text, "+0'01\"500 vs ghost");
}
