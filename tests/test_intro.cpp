// SPDX-License-Identifier: GPL-3.0-or-later
// test_intro.cpp: the intro's skip rule and its hand-over to the race.
#include "app.h"
#include "input.h"
#include "intro.h"
#include "race_mode.h"
#include "core/stage.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

static const float DT = 0.016f; // s, one update

static void update(float dt, bool press)
{
    controls = Controls{};
    controls.held[BIND_ACCEL] = press;
    controls.pressed[BIND_ACCEL] = press;
    app_change_mode(intro_step(dt));
}

class Intro : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        input_reset();
        // The race may only start on a stage the intro itself loaded.
        stage.points.clear();
        stage.count = 0;
        stage.totalLength = 0;
        app_mode_reset();
        intro_enter();
    }
    void TearDown() override
    {
        input_reset();
    }
};

TEST_F(Intro, FivePressesShowTheFiveScreensFully)
{
    const float shown[] = {1, 4, 7, 10, 13};
    for (float expected : shown) {
        update(DT, true);
        EXPECT_EQ(introClock, expected);
        EXPECT_EQ(gameMode, GAME_MODE_INTRO);
    }
}

TEST_F(Intro, PressesJumpOrStartTheRace)
{
    struct Case {
        float clock, dt;
        bool press;
        float expected; // clock afterwards, or negative for "the race has started"
    };
    const Case cases[] = {
        {13.5f, 0, true, 16},     {16.2f, 0, true, -1}, {4, 0, true, 4},    {16, 0, true, 16},
        {0, DT, true, 1},         {10, 0, true, 10},    {17, 0, false, 17}, {16.99f, DT, false, -1},
        {16.9f, 0, false, 16.9f}, {17.5f, 0, true, -1},
    };
    for (const Case& k : cases) {
        SetUp();
        introClock = k.clock;
        update(k.dt, k.press);
        if (k.expected < 0) {
            EXPECT_EQ(gameMode, GAME_MODE_RACE) << k.clock;
            EXPECT_GE(stage.count, 2) << "the stage is loaded before the race";
        } else {
            EXPECT_EQ(gameMode, GAME_MODE_INTRO) << k.clock;
            EXPECT_FLOAT_EQ(introClock, k.expected) << k.clock;
        }
    }
}

TEST_F(Intro, WithoutKeysTheRaceStartsOnTheFirstUpdatePastSeventeen)
{
    float before = 0;
    int updates = 0;
    while (gameMode == GAME_MODE_INTRO && updates < 2000) {
        before = introClock;
        update(DT, false);
        updates++;
    }
    ASSERT_EQ(gameMode, GAME_MODE_RACE);
    EXPECT_LE(before, 17.0f);
    EXPECT_GT(introClock, 17.0f);
    EXPECT_EQ(frameIndex, 0) << "the mode was reset";
    EXPECT_GE(stage.count, 2);
}

TEST_F(Intro, HoldingTheAcceleratorSkipsOnce)
{
    input_set_default_bindings();
    Uint8* keys = SDL_GetKeyState(nullptr);
    keys[SDLK_SPACE] = 1;
    for (int i = 0; i < 10; i++) {
        input_update();
        app_change_mode(intro_step(DT));
    }
    keys[SDLK_SPACE] = 0;
    EXPECT_NEAR(introClock, 1 + 9 * DT, 1e-4);
}
