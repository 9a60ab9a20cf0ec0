// SPDX-License-Identifier: GPL-3.0-or-later
// test_app.cpp: the fixed update step and its frames, the mode reset and the
// shell's reports.
#include "app.h"
#include "input.h"
#include "intro.h"
#include "platform.h"
#include "race_mode.h"
#include "render/sparks.h"
#include "render/view.h"
#include "shell.h"
#include "core/stage.h"
#include "support/mixer_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// A race on a course of its own, held at rest: its clock counts the updates.
struct Frames : AppClock {
    void SetUp() override
    {
        AppClock::SetUp();
        const char* course = "0 0 0 20 0 0 0 0 0\n"
                             "0 0 -500 20 0 0 0 0 0\n"
                             "-200 0 -500 20 0 0 0 0 0\n"
                             "-200 0 0 20 0 0 0 0 0\n";
        stage_parse(course, std::strlen(course));
        std::memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
        input_set_default_bindings();
        input_reset();
        shell = ShellState{};
    }
    void TearDown() override
    {
        std::memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
        shell = ShellState{};
        AppClock::TearDown();
    }
    void enter_race(Uint32 at)
    {
        fakeTicks = at;
        app_mode_reset();
        ASSERT_TRUE(race_enter());
    }
    // One frame this many ms after the last: the updates it ran.
    int frame(Uint32 period)
    {
        fakeTicks += period;
        return app_run_updates(fakeTicks);
    }
};

// The race's own float sum of n steps from the entry.
float clock_after(int updates)
{
    float clock = -5;
    for (int i = 0; i < updates; i++)
        clock = clock + UPDATE_STEP;
    return clock;
}

TEST_F(Frames, EachFrameRunsTheUpdatesItsTimeHolds)
{
    const std::vector<Uint32> steady16(6, 16), steady33(17, 33), steady8(6, 8);
    std::vector<Uint32> stall(10, 16);
    stall.push_back(5000);
    stall.insert(stall.end(), 3, 16);
    struct Sequence {
        const char* name;
        Uint32 start; // ms of the tick counter at the race's entry
        std::vector<Uint32> periods;
        std::vector<int> updates; // per frame
        Uint32 owed;              // ms the updates lead the last frame
    } sequences[] = {
        {"steady 16", 100000, steady16, {1, 1, 1, 1, 1, 1}, 0},
        // A step ahead at once, then two a frame until the lead is spent.
        {"steady 33", 100000, steady33, {3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3}, 15},
        {"alternating 16 and 17",
         100000,
         {16, 17, 16, 17, 16, 17, 16, 17, 16, 17},
         {1, 2, 1, 1, 1, 1, 1, 1, 1, 1},
         11},
        // A 120 Hz display: every other frame draws between two updates.
        {"steady 8", 100000, steady8, {1, 0, 1, 0, 1, 0}, 0},
        // Eight updates, the rest of the stall dropped, then on as before.
        {"a 5 s stall", 100000, stall, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 8, 1, 1, 1}, 0},
        {"across the tick counter's wrap", 0xFFFFFFD0u, steady16, {1, 1, 1, 1, 1, 1}, 0},
    };
    for (const Sequence& seq : sequences) {
        enter_race(seq.start);
        int total = 0;
        for (size_t i = 0; i < seq.periods.size(); i++) {
            int ran = frame(seq.periods[i]);
            EXPECT_EQ(ran, seq.updates[i]) << seq.name << ", frame " << i;
            total += ran;
        }
        EXPECT_EQ(frameIndex, total) << seq.name;
        EXPECT_EQ(race.clock, clock_after(total)) << seq.name;
        EXPECT_EQ(simulatedTicks - fakeTicks, seq.owed) << seq.name;
        EXPECT_EQ(view.blend, 1 - float(seq.owed) / 16) << seq.name;
    }
}

TEST_F(Frames, ThePauseOwesNothingAndTheModeChangeStartsOnTheNextFrame)
{
    enter_race(100000);
    frame(16);
    // Paused half a step into a frame, for a long while.
    ASSERT_EQ(frame(24), 2);
    shell.paused = 1;
    EXPECT_EQ(frame(5000), 0);
    EXPECT_EQ(view.blend, 1);
    shell.paused = 0;
    EXPECT_EQ(frame(16), 1);
    EXPECT_EQ(frame(16), 1);
    EXPECT_EQ(frameIndex, 5);

    // The edit key during a late frame's catch-up: the editor is entered and the
    // rest of the frame's time dropped; its first update comes with the next frame.
    SDL_GetKeyState(nullptr)[SDLK_c] = 1;
    EXPECT_EQ(frame(64), 1);
    EXPECT_EQ(gameMode, GAME_MODE_EDITOR);
    EXPECT_EQ(frameIndex, 0);
    EXPECT_EQ(view.blend, 1);
    SDL_GetKeyState(nullptr)[SDLK_c] = 0;
    EXPECT_EQ(frame(16), 1);
    EXPECT_EQ(frameIndex, 1);
}

// The controls are sampled before each update: a press is seen by one update of a
// frame that runs several, the steering ramps per update, and a frame that runs
// none keeps both for the next.
TEST_F(Frames, ControlsAreSampledPerUpdate)
{
    enter_race(100000);
    race.clock = 1; // racing
    Uint8* keys = SDL_GetKeyState(nullptr);
    keys[SDLK_SPACE] = 1;
    keys[SDLK_RIGHT] = 1;
    float yaw = race.yaw;
    ASSERT_EQ(frame(40), 3);
    EXPECT_EQ(controls.held[BIND_ACCEL], 1);
    EXPECT_EQ(controls.pressed[BIND_ACCEL], 0) << "the press belongs to the first update";
    EXPECT_FLOAT_EQ(controls.steer, 0.3f);
    // Each update turned by its own steer: 0.1, 0.2 and 0.3 of full lock.
    EXPECT_NEAR(race.yaw, yaw - 0.6f * 0.07f, 1e-6);
    EXPECT_EQ(race.flarePulse, (0.5f - UPDATE_STEP) - UPDATE_STEP) << "flared by the first update";

    keys[SDLK_SPACE] = 0;
    ASSERT_EQ(frame(2), 0);
    keys[SDLK_SPACE] = 1;
    ASSERT_EQ(frame(2), 0);
    ASSERT_EQ(frame(12), 1);
    EXPECT_EQ(controls.pressed[BIND_ACCEL], 0) << "released and held again between updates";
    keys[SDLK_SPACE] = 0;
    ASSERT_EQ(frame(16), 1);
    keys[SDLK_SPACE] = 1;
    ASSERT_EQ(frame(4), 0);
    EXPECT_EQ(controls.held[BIND_ACCEL], 0);
    ASSERT_EQ(frame(8), 1);
    EXPECT_EQ(controls.pressed[BIND_ACCEL], 1);
    EXPECT_FLOAT_EQ(controls.steer, 0.6f);
}

// ---- The old rule against the fixed step, frames 16 ms apart -------------------

// A round course of twelve points, 300 units across, where a driver finishes
// quickly and can reach the walls.
void load_round_course()
{
    std::string text;
    for (int i = 0; i < 12; i++) {
        double a = i * 3.14159265358979 / 6;
        char line[96];
        std::snprintf(line, sizeof line, "%.2f 0 %.2f 20 0 0 0 0 0\n", 150 * std::cos(a) - 150,
                      -150 * std::sin(a));
        text += line;
    }
    stage_parse(text.c_str(), text.size());
}

// Steers at a point ahead, now and then beyond the left wall to scrape it; lets go
// of the accelerator now and then, which retries a finished race.
void drive(int frame)
{
    float target = frame / 150 % 3 == 1 ? 30 : 0; // world units from the centre line
    float px, py, pz, tx, ty, tz;
    stage_world_pos(race.distance, race.lateral, 0, &px, &py, &pz);
    stage_world_pos(race.distance + 40, target, 0, &tx, &ty, &tz);
    float error = std::remainder(std::atan2(-(tx - px), -(tz - pz)) - race.yaw, 6.2831853f);
    Uint8* keys = SDL_GetKeyState(nullptr);
    keys[SDLK_SPACE] = frame % 200 != 0;
    keys[SDLK_LEFT] = error > 0.02f;
    keys[SDLK_RIGHT] = error < -0.02f;
}

// What a frame leaves for the drawing and the next frame. The times are left out:
// the fixed step times the start line within the update.
struct FrameState {
    RaceState race;
    Spark sparks[SPARK_COUNT];
    Controls controls;
    int frameIndex;
    size_t sounds;
};

FrameState frame_state()
{
    FrameState f;
    f.race = race;
    std::memset(f.race.lapTimes, 0, sizeof f.race.lapTimes);
    f.race.totalTime = f.race.lapStartClock = 0;
    // A free slot's other fields mean nothing.
    for (int i = 0; i < SPARK_COUNT; i++)
        f.sparks[i] = sparks[i].active ? sparks[i] : Spark{};
    f.controls = controls;
    f.frameIndex = frameIndex;
    f.sounds = mixerLog.size();
    return f;
}

// The rule before the fixed step: one update per frame, its dt the time since the
// previous update or the reset.
struct MeasuredStep {
    Uint32 last;
    void frame()
    {
        input_update();
        frameIndex++;
        float dt = float(fakeTicks - last) * 0.001f;
        last = fakeTicks;
        ModeChange change = race_step(dt);
        app_change_mode(change);
        if (change != MODE_CHANGE_NONE)
            last = fakeTicks;
    }
};

TEST_F(Frames, SixteenMillisecondFramesRaceAsTheMeasuredStepDid)
{
    const int FRAMES = 10000;
    load_round_course();
    std::vector<FrameState> measured;
    std::vector<MixerCall> measuredSounds;
    {
        std::srand(7);
        enter_race(100000);
        mixer_log_clear();
        MeasuredStep rule{fakeTicks};
        for (int i = 0; i < FRAMES; i++) {
            drive(i);
            fakeTicks += 16;
            rule.frame();
            measured.push_back(frame_state());
        }
        measuredSounds = mixerLog;
    }
    std::srand(7);
    std::memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
    input_reset();
    enter_race(200000);
    mixer_log_clear();
    int finishes = 0, scraped = 0, wasFinished = 0;
    for (int i = 0; i < FRAMES; i++) {
        drive(i);
        ASSERT_EQ(frame(16), 1) << "frame " << i;
        ASSERT_EQ(view.blend, 1) << "frame " << i;
        FrameState now = frame_state();
        const FrameState& then = measured[size_t(i)];
        ASSERT_EQ(std::memcmp(&now.race, &then.race, sizeof now.race), 0) << "frame " << i;
        ASSERT_EQ(std::memcmp(now.sparks, then.sparks, sizeof now.sparks), 0) << "frame " << i;
        ASSERT_EQ(std::memcmp(&now.controls, &then.controls, sizeof now.controls), 0) << i;
        ASSERT_EQ(now.frameIndex, then.frameIndex) << "frame " << i;
        ASSERT_EQ(now.sounds, then.sounds) << "frame " << i;
        finishes += race.finished && !wasFinished;
        wasFinished = race.finished;
        scraped += raceSounds.scrapeChannel >= 0;
    }
    ASSERT_EQ(mixerLog.size(), measuredSounds.size());
    for (size_t i = 0; i < mixerLog.size(); i++) {
        EXPECT_EQ(mixerLog[i].function, measuredSounds[i].function) << i;
        EXPECT_EQ(mixerLog[i].handle, measuredSounds[i].handle) << i;
        EXPECT_EQ(mixerLog[i].channel, measuredSounds[i].channel) << i;
    }
    // The drive covered what matters: walls, finishes and a retry.
    EXPECT_GE(finishes, 2);
    EXPECT_GT(scraped, 100);
}

// ---- Drawing between two updates ------------------------------------------------

// Frames 8 ms apart: every other one falls halfway through a step and draws the
// machine halfway; the others draw the race exactly as it stands.
TEST_F(Frames, FramesBetweenUpdatesDrawTheRaceBetweenThem)
{
    load_round_course();
    enter_race(100000);
    Uint8* keys = SDL_GetKeyState(nullptr);
    keys[SDLK_SPACE] = 1;
    keys[SDLK_LEFT] = 1;
    int halves = 0;
    while (race.clock < 3) {
        float before = race.distance;
        int ran = frame(8);
        RaceSnapshot drawn = view_race();
        if (view.blend == 1) {
            EXPECT_EQ(drawn.distance, race.distance);
            EXPECT_EQ(drawn.yaw, race.yaw);
            EXPECT_EQ(drawn.lightTurn, float(frameIndex));
            continue;
        }
        ASSERT_EQ(ran, 1);
        ASSERT_EQ(view.blend, 0.5f);
        halves++;
        EXPECT_NEAR(drawn.lateral, (view.before.lateral + race.lateral) / 2, 1e-4);
        EXPECT_NEAR(drawn.lightTurn, float(frameIndex) - 0.5f, 1e-4);
        // Not across the start line (nor from behind it, at the entry).
        if (before >= 0 && race.distance >= before) {
            EXPECT_NEAR(drawn.distance, (before + race.distance) / 2, 1e-3);
        }
    }
    EXPECT_GT(halves, 200);
}

TEST(View, AnglesTurnTheShortWayAndTheDistanceRunsOnAcrossTheLine)
{
    stage.totalLength = 1000;
    race = RaceState{};
    struct Case {
        const char* what;
        float before, now, blend, expected;
        float RaceSnapshot::*field;
    } cases[] = {
        {"distance over the line", 999, 1, 0.25f, 999.5f, &RaceSnapshot::distance},
        {"distance just past it", 999, 1, 0.75f, 0.5f, &RaceSnapshot::distance},
        {"a new race's first update, from behind the line", -30, 970, 0.5f, 970,
         &RaceSnapshot::distance},
        {"travel across half a turn", 3.1f, -3.1f, 0.5f, 3.1f + 0.5f * (6.2831853f - 6.2f),
         &RaceSnapshot::moveAngle},
        {"a nose many turns round set to the course's heading", 19.9f, 1.05f, 0.5f,
         19.9f + 0.5f * std::remainder(1.05f - 19.9f, 6.2831853f), &RaceSnapshot::yaw},
        {"lateral, plainly", -4, 6, 0.25f, -1.5f, &RaceSnapshot::lateral},
    };
    for (const Case& c : cases) {
        view_reset();
        view.before.*c.field = c.before;
        race.distance = race.moveAngle = race.yaw = race.lateral = 0;
        if (c.field == &RaceSnapshot::distance)
            race.distance = c.now;
        else if (c.field == &RaceSnapshot::moveAngle)
            race.moveAngle = c.now;
        else if (c.field == &RaceSnapshot::yaw)
            race.yaw = c.now;
        else
            race.lateral = c.now;
        view_set_blend(c.blend);
        EXPECT_NEAR(view_race().*c.field, c.expected, 1e-3) << c.what;
    }
    view_reset();
}

TEST_F(AppClock, UnknownModeUpdatesNothingButTheCounter)
{
    gameMode = 0;
    app_mode_reset();
    introClock = 1;
    EXPECT_TRUE(app_update());
    EXPECT_EQ(frameIndex, 1);
    EXPECT_EQ(introClock, 1);
}

TEST_F(AppClock, EveryModeAdvancesByTheStep)
{
    gameMode = GAME_MODE_INTRO;
    fakeTicks = 9000;
    app_mode_reset();
    introClock = 0;
    fakeTicks += 40; // a slow frame: its time is more updates, never a longer one
    EXPECT_EQ(app_run_updates(fakeTicks), 3);
    EXPECT_EQ(introClock, UPDATE_STEP + UPDATE_STEP + UPDATE_STEP);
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
