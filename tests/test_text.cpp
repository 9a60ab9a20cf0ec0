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
