// SPDX-License-Identifier: GPL-3.0-or-later
// test_times.cpp: a race's time in whole milliseconds and as text, the one rule
// the HUD, the lists, the race file and its name share.
#include "core/times.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

TEST(Times, MillisecondsAreCutTowardsZeroNotRounded)
{
    struct Case {
        float t;
        uint32_t ms;
        const char* text;
    } cases[] = {
        {0, 0, "0'00\"000"},
        {83.456f, 83456, "1'23\"456"},
        {59.999f, 59999, "0'59\"999"},
        {60, 60000, "1'00\"000"},
        {600.5f, 600500, "10'00\"500"},
        {3599.5f, 3599500, "59'59\"500"},
        // A race of 2'47"916 and a fraction over half a millisecond: rounding
        // would send it as 2'47"917.
        {167.9169f, 167916, "2'47\"916"},
        {1.005f, 1004, "0'01\"004"}, // the float is a hair below 1.005
        {0.0009f, 0, "0'00\"000"},
        {-0.5f, 0, "0'00\"000"},
        {std::numeric_limits<float>::quiet_NaN(), 0, "0'00\"000"},
        {1e10f, UINT32_MAX, "71582'47\"295"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(times_ms(c.t), c.ms) << "t = " << c.t;
        EXPECT_EQ(times_text_of(c.t), c.text) << "t = " << c.t;
        EXPECT_EQ(times_text(c.ms), c.text) << "ms = " << c.ms;
    }
}

TEST(Times, AFileNameTakesItsOwnSecondsMark)
{
    EXPECT_EQ(times_text(167916, "''"), "2'47''916");
}

// The HUD's rule, from the float itself: minutes by the float constant
// 0.016666668, seconds by truncation, milliseconds as trunc(t x 1000) mod 1000,
// the products in double. Text from whole milliseconds must read the same for
// every float, the floats just under a whole minute and a whole second included.
TEST(Times, TheTextOfTheMillisecondsIsTheHudsTextOfTheFloat)
{
    auto hud = [](float t) {
        int minutes = int(double(t) * double(0.016666668f));
        int seconds = int(t) % 60;
        int millis = int(double(t) * double(1000.0f)) % 1000;
        char text[32];
        std::snprintf(text, sizeof text, "%d'%02d\"%03d", minutes, seconds, millis);
        return std::string(text);
    };
    for (int minute = 1; minute <= 60; minute++) {
        float edge = float(60 * minute);
        float t = edge;
        for (int i = 0; i < 2000; i++)
            t = std::nextafter(t, 0.0f);
        for (; t < std::nextafter(edge + 0.002f, 1e9f); t = std::nextafter(t, 1e9f))
            ASSERT_EQ(times_text_of(t), hud(t)) << "t = " << t;
    }
}
