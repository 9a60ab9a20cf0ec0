// SPDX-License-Identifier: GPL-3.0-or-later
// test_app.cpp: the update clock, the mode reset and the shell's reports.
#include "app.h"
#include "intro.h"
#include "platform.h"
#include "race.h"
#include "render/sparks.h"
#include "stage.h"
#include "support/mixer_log.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

Uint32 fakeTicks = 0;
Uint32 fake_ticks()
{
    return fakeTicks;
}

struct AppClock : ::testing::Test {
    void SetUp() override
    {
        platform_set_tick_source(fake_ticks);
    }
    void TearDown() override
    {
        platform_set_tick_source(nullptr);
        gameMode = 0;
    }
};

} // namespace

TEST_F(AppClock, FirstUpdateAfterAResetMeasuresFromTheReset)
{
    gameMode = GAME_MODE_INTRO;
    introClock = 0;
    fakeTicks = 5000;
    app_update(); // long after whatever came before
    fakeTicks = 9000;
    app_mode_reset(); // a slow load happened before this
    EXPECT_EQ(frameIndex, 0);
    fakeTicks = 9040;
    introClock = 0;
    app_update();
    EXPECT_EQ(frameIndex, 1);
    EXPECT_NEAR(introClock, 0.040f, 1e-6);
    fakeTicks = 9056;
    app_update();
    EXPECT_EQ(frameIndex, 2);
    EXPECT_NEAR(introClock, 0.056f, 1e-6);
}

TEST_F(AppClock, TimeStepStaysSmallAcrossTheTickWrap)
{
    gameMode = GAME_MODE_INTRO;
    fakeTicks = 0xFFFFFFF0u;
    app_mode_reset();
    fakeTicks = 0x00000010u; // 32 ms later, after the wrap
    introClock = 0;
    app_update();
    EXPECT_NEAR(introClock, 0.032f, 1e-6);
}

TEST_F(AppClock, UnknownModeUpdatesNothingButTheCounter)
{
    gameMode = 0;
    app_mode_reset();
    introClock = 1;
    fakeTicks += 16;
    app_update();
    EXPECT_EQ(frameIndex, 1);
    EXPECT_EQ(introClock, 1);
}

TEST_F(AppClock, ResetClearsSparksAndHaltsTheMusic)
{
    for (Spark& s : sparks)
        s.active = 1;
    mixer_log_clear();
    app_mode_reset();
    for (const Spark& s : sparks)
        EXPECT_EQ(s.active, 0);
    EXPECT_EQ(mixer_log_count("Mix_HaltMusic"), 1);
    EXPECT_EQ(mixer_log_count("Mix_PlayChannelTimed"), 0);
}

TEST_F(AppClock, FramePacingWaitsSixteenMillisecondsFromTheTurnStart)
{
    // A tick source that advances 1 ms per read: the wait must end at start + 16.
    static Uint32 t;
    t = 1000;
    platform_set_tick_source([]() { return t++; });
    app_wait_frame(1000);
    EXPECT_GE(t, 1016u);
    EXPECT_LE(t, 1018u);
    // A late frame does not wait at all.
    t = 2000;
    app_wait_frame(1900);
    EXPECT_LE(t, 2002u);
}

TEST(AppReports, FatalNamesTheStepAndExitsWithOne)
{
    EXPECT_EXIT(
        {
            SDL_SetError("No available video device");
            app_fatal("init video");
        },
        testing::ExitedWithCode(1), "^zorvane: SDL init video error: No available video device\n$");
}

// A race the course refuses ends the game with the reason, once, instead of
// asking again every update on a black screen.
TEST_F(AppClock, ACourseThatCannotBeRacedEndsTheGameWithOne)
{
    const char* const said[] = {
        "zorvane: the course cannot be raced: it has 0 point(s) and a race needs 2\n",
        "zorvane: the course cannot be raced: it has 1 point(s) and a race needs 2\n",
        "zorvane: the course cannot be raced: its points all lie in one place\n",
    };
    for (int points : {0, 1, 2}) {
        stage.points.assign(size_t(points), StagePoint{});
        stage.count = points;
        stage_derive();
        gameMode = GAME_MODE_INTRO;
        appExitCode = -1;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(app_change_mode(MODE_CHANGE_RACE)) << points;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), said[points]);
        EXPECT_EQ(appExitCode, 1);
        EXPECT_EQ(gameMode, GAME_MODE_INTRO);
    }
    appExitCode = -1;
}

TEST(AppReports, CaptionTimerTakesTheFrameCount)
{
    frameCount = 42;
    EXPECT_EQ(app_fps_timer(1000, nullptr), 1000u);
    EXPECT_EQ(frameCount.load(), 0);
}
