// SPDX-License-Identifier: GPL-3.0-or-later
// test_race.cpp: mode entries, the handling figures, countdown, walls, laps, the
// finish and retry, and a whole race driven by a small script.
#include "race_mode.h"

#include "app.h"
#include "assets/archive.h"
#include "assets/catalogue.h"
#include "editor.h"
#include "input.h"
#include "intro.h"
#include "platform.h"
#include "player_records.h"
#include "render/sparks.h"
#include "stage_file.h"
#include "support/mixer_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace
{

const float DT = 0.016f;
const float PI = 3.14159265f;

// The catalogue is not loaded in tests: distinct fake handles tell sounds apart.
Mix_Chunk* const COUNTDW = reinterpret_cast<Mix_Chunk*>(0x1010);
Mix_Chunk* const COUNTGO = reinterpret_cast<Mix_Chunk*>(0x1020);
Mix_Chunk* const LAP = reinterpret_cast<Mix_Chunk*>(0x1030);
Mix_Chunk* const CLEAR2 = reinterpret_cast<Mix_Chunk*>(0x1040);
Mix_Chunk* const SPARK = reinterpret_cast<Mix_Chunk*>(0x1050);
Mix_Music* const MUSIC = reinterpret_cast<Mix_Music*>(0x1060);

// A long straight through the start line (segments 4 and 0 both head along -z),
// closed by a narrow loop far away; the road is 40 wide.
const char* const STRAIGHT_COURSE = "0 0 0 20 0 0 0 0 0\n"
                                    "0 0 -5000 20 0 0 0 0 0\n"
                                    "-200 0 -5000 20 0 0 0 0 0\n"
                                    "-200 0 5000 20 0 0 0 0 0\n"
                                    "0 0 5000 20 0 0 0 0 0\n";

// A small course that climbs and falls, with a different road width at every
// point: segment lengths are 3D (50, 40, 50, 40; 160 on the ground).
const char* const SLOPED_COURSE = "0 0 0 10 0 0 0 0 0\n"
                                  "0 30 -40 30 0 0 0 0 0\n"
                                  "40 30 -40 20 0 0 0 0 0\n"
                                  "40 0 0 15 0 0 0 0 0\n";

Uint32 fixed_ticks()
{
    return 1000;
}

void load(const char* text)
{
    stage_parse(text, std::strlen(text));
}

class Race : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        soundCountdw = COUNTDW;
        soundCountgo = COUNTGO;
        soundLap = LAP;
        soundClear2 = CLEAR2;
        soundSpark = SPARK;
        music = MUSIC;
        texSpark[0] = 101;
        texSpark[1] = 102;
        texSpark[2] = 103;
        platform_set_tick_source(fixed_ticks);
        std::memset(&controls, 0, sizeof controls);
        load(STRAIGHT_COURSE);
        app_mode_reset();
        ASSERT_TRUE(race_enter());
        mixer_log_clear();
    }
    // Skips the countdown and the start signal: the machine stands on the line,
    // racing.
    void start_racing()
    {
        race.clock = 1;
        race.distance = 0;
        race.lineCrossings = 1;
    }
    // One update with these controls held (and Accel pressed if asked).
    void step(bool accel, float steer = 0, float dt = DT)
    {
        controls.held[BIND_ACCEL] = accel;
        controls.steer = steer;
        app_change_mode(race_step(dt));
    }
};

} // namespace

// ---- Mode entries -------------------------------------------------------------

TEST_F(Race, EnterSetsTheStartState)
{
    EXPECT_EQ(gameMode, GAME_MODE_RACE);
    EXPECT_EQ(race.clock, -5);
    EXPECT_EQ(race.distance, -30);
    EXPECT_EQ(race.lap, 1);
    EXPECT_EQ(race.lineCrossings, 1);
    EXPECT_EQ(race.lapCount, 3);
    EXPECT_EQ(race.scraping, 0);
    EXPECT_EQ(raceSounds.scrapeChannel, -1);
    EXPECT_EQ(race.yaw, 0);
    EXPECT_EQ(race.moveAngle, 0);

    // The first update puts the machine 30 units before the line.
    step(false);
    EXPECT_EQ(race.distance, stage.totalLength - 30);
    EXPECT_EQ(race.lineCrossings, 0);
}

TEST_F(Race, EnterRefusesACourseOfFewerThanTwoPointsOrOfNoLength)
{
    for (const char* course :
         {"", "0 0 0 20 0 0 0 0 0\n", "5 0 5 20 0 0 0 0 0\n5 0 5 20 0 0 0 0 0\n"}) {
        load(course);
        gameMode = GAME_MODE_EDITOR;
        race.clock = 42;
        race.distance = 7;
        EXPECT_FALSE(race_enter());
        EXPECT_EQ(gameMode, GAME_MODE_EDITOR);
        EXPECT_EQ(race.clock, 42);
        EXPECT_EQ(race.distance, 7);

        // A race left running on such a course moves nothing and can still be left.
        gameMode = GAME_MODE_RACE;
        step(true, 1);
        EXPECT_EQ(race.distance, 7);
        controls.pressed[BIND_EDIT] = 1;
        app_change_mode(race_step(DT));
        EXPECT_EQ(gameMode, GAME_MODE_EDITOR);
        controls.pressed[BIND_EDIT] = 0;
    }
}

TEST_F(Race, OtherModeEntries)
{
    editor.point = 9;
    editor.tool = TOOL_ADD;
    editor.message = "Dumped...";
    editor_enter();
    EXPECT_EQ(gameMode, GAME_MODE_EDITOR);
    EXPECT_EQ(editor.point, 0);
    EXPECT_EQ(editor.tool, TOOL_ADD);
    EXPECT_EQ(editor.message, nullptr);

    introClock = 3;
    intro_enter();
    EXPECT_EQ(gameMode, GAME_MODE_INTRO);
    EXPECT_EQ(introClock, 0);
}

// ---- Handling figures ---------------------------------------------------------

TEST_F(Race, AcceleratingFromRest)
{
    start_racing();
    const float expected[] = {0.020791f, 0.041375f, 0.061754f};
    for (float e : expected) {
        step(true);
        EXPECT_NEAR(race.speed, e, 0.0000005);
    }
    for (int i = 0; i < 1500; i++)
        step(true);
    EXPECT_NEAR(race.speed, 2.0676f, 0.00005);
    EXPECT_NEAR(race.lateral, 0, 1e-4);
}

TEST_F(Race, BrakeAndDragAtSpeedTwo)
{
    struct Case {
        bool brake;
        float speed; // after the update
    };
    const Case cases[] = {
        {false, 1.9799f}, // drag alone
        {true, 1.91962f}, // the brake takes 2 to 1.9391, then drag
    };
    for (const Case& c : cases) {
        start_racing();
        race.speed = 2;
        controls.held[BIND_BRAKE] = c.brake;
        step(false);
        EXPECT_NEAR(race.speed, c.speed, 0.000005) << "brake " << c.brake;
        EXPECT_NEAR(race.distance, c.speed, 0.000005) << "brake " << c.brake;
    }
}

TEST_F(Race, SteeringTurnsTheNoseAndTheTravelFollows)
{
    start_racing();
    race.speed = 1;
    step(false, 1);
    EXPECT_FLOAT_EQ(race.yaw, -0.07f);
    // Travel swings about half way toward the nose, and the skid costs more than
    // drag alone (1 to 0.98995).
    EXPECT_NEAR(race.moveAngle, -0.07f * 0.5f, 0.01);
    EXPECT_LT(race.speed, 0.9895f);
    EXPECT_GT(race.bank, 0);
    EXPECT_LE(race.bank, 0.3f);
}

// The drawn roll: gain with steer and speed, relaxation toward level, the limit.
TEST_F(Race, BankFollowsSteerAndSpeedRelaxesAndStopsAtTheLimit)
{
    struct Case {
        float speed, steer, bank; // before the update
        float expected;
    };
    const Case cases[] = {
        {1, 1, 0, 0.03f},        // 0.1 gained, 0.07 relaxed
        {1, -1, 0, -0.03f},      // the other way
        {0.5f, 1, 0.1f, 0.08f},  // half the gain at half the speed
        {0, 0, -0.2f, -0.13f},   // relaxing from the right
        {0, 0, 0.05f, 0},        // relaxing never swings past level
        {2, 1, 0.25f, 0.3f},     // 0.38 held at the limit
        {2, -1, -0.29f, -0.3f},  // and on the other side
        {0.2f, -1, 0.1f, 0.01f}, // steering back against the roll
    };
    for (const Case& c : cases) {
        SetUp();
        start_racing();
        race.speed = c.speed;
        race.bank = c.bank;
        step(false, c.steer);
        EXPECT_NEAR(race.bank, c.expected, 1e-6)
            << "speed " << c.speed << " steer " << c.steer << " bank " << c.bank;
    }
}

// A skid (nose away from travel) costs speed three times over; the travel swings
// toward the nose.
TEST_F(Race, SkidFigures)
{
    struct Case {
        float speed, noseOff; // rad the nose points left of the travel
        float speed1, moveAngle1;
    };
    const Case cases[] = {
        {1, 0.5f, 0.898041427f, 0.25f},
        {2, -0.2f, 1.95024812f, -0.1f},
        {0.5f, 1.2f, 0.242136925f, 0.6f},
    };
    for (const Case& c : cases) {
        SetUp();
        start_racing();
        race.speed = c.speed;
        race.yaw = c.noseOff;
        step(false);
        EXPECT_NEAR(race.speed, c.speed1, 2e-6) << c.speed << " " << c.noseOff;
        EXPECT_NEAR(race.moveAngle, c.moveAngle1, 2e-6) << c.speed << " " << c.noseOff;
    }
}

// The update that carries the clock over 0: steering still waits (it is judged
// before the clock moves), thrust and the flare already count (after).
TEST_F(Race, TheStartSignalUpdateThrustsButDoesNotSteer)
{
    struct Case {
        float clock; // before the update
        bool steers, thrusts;
    };
    const Case cases[] = {
        {-0.02f, false, false}, // still before 0 afterwards
        {-0.008f, false, true}, // carried over 0
        {0, true, true},
    };
    for (const Case& c : cases) {
        SetUp();
        race.distance = 0;
        race.clock = c.clock;
        controls.pressed[BIND_ACCEL] = 1;
        step(true, 1);
        EXPECT_EQ(race.yaw != 0, c.steers) << c.clock;
        EXPECT_EQ(race.speed > 0, c.thrusts) << c.clock;
        EXPECT_EQ(race.flarePulse, c.thrusts ? 0.5f : 0) << c.clock;
    }
}

// The swell of the engine flare: half a second from each press once racing,
// running down with the clock.
TEST_F(Race, EngineFlarePulse)
{
    struct Case {
        float clock, pulse; // before the update
        bool pressed;
        float expected;
    };
    const Case cases[] = {
        {1, 0, true, 0.5f},   {1, 0.3f, true, 0.5f}, {1, 0.5f, false, 0.5f - DT},
        {1, 0.01f, false, 0}, {-2, 0, true, 0},      {-2, 0.2f, false, 0.2f - DT},
    };
    for (const Case& c : cases) {
        SetUp();
        start_racing();
        race.clock = c.clock;
        race.flarePulse = c.pulse;
        controls.pressed[BIND_ACCEL] = c.pressed;
        step(c.pressed);
        EXPECT_FLOAT_EQ(race.flarePulse, c.expected)
            << "clock " << c.clock << " pulse " << c.pulse << " pressed " << c.pressed;
    }
}

// ---- Countdown ----------------------------------------------------------------

TEST_F(Race, CountdownSounds)
{
    // Steering and Accel are ignored during the countdown.
    std::vector<float> beepClocks;
    while (race.clock < 0.05f) {
        size_t before = mixerLog.size();
        step(true, 1);
        if (race.clock < 0) {
            EXPECT_EQ(race.yaw, 0);
            EXPECT_EQ(race.bank, 0);
            EXPECT_EQ(race.speed, 0);
        }
        for (size_t i = before; i < mixerLog.size(); i++)
            if (mixerLog[i].handle == COUNTDW)
                beepClocks.push_back(race.clock);
        if (mixer_log_count("Mix_PlayChannelTimed", COUNTGO) == 1 && before < mixerLog.size()) {
            ASSERT_EQ(mixerLog.size(), before + 2);
            EXPECT_EQ(mixerLog[before].handle, COUNTGO);
            EXPECT_EQ(mixerLog[before].loops, 0);
            EXPECT_EQ(mixerLog[before + 1].function, "Mix_PlayMusic");
            EXPECT_EQ(mixerLog[before + 1].handle, MUSIC);
            EXPECT_EQ(mixerLog[before + 1].loops, -1);
            EXPECT_GE(race.clock, 0);
            EXPECT_LT(race.clock, DT);
        }
    }
    ASSERT_EQ(beepClocks.size(), 3u);
    for (int k = 0; k < 3; k++) {
        EXPECT_GE(beepClocks[k], -3.0f + k);
        EXPECT_LT(beepClocks[k], -3.0f + k + DT);
    }
    EXPECT_EQ(mixer_log_count("Mix_PlayChannelTimed"), 4);
    EXPECT_EQ(mixer_log_count("Mix_PlayMusic"), 1);
}

// A clock just below the whole second k whose float sum with dt rounds exactly
// onto k, although the exact sum is past it.
static float clock_rounding_onto(int k, float dt)
{
    float c = float(k) - dt;
    while (double(c) + double(dt) <= double(k))
        c = std::nextafter(c, 1.0f);
    return c;
}

static int countdown_sounds()
{
    return mixer_log_count("Mix_PlayChannelTimed", COUNTDW) +
           mixer_log_count("Mix_PlayChannelTimed", COUNTGO);
}

TEST_F(Race, EachWholeSecondSoundsOnceWhateverTheRounding)
{
    // Frame times whose sums round onto these seconds; near 0 the float sum is
    // exact and cannot round onto it.
    struct Case {
        int second, ms;
    };
    const Case cases[] = {{-3, 17}, {-2, 17}, {-1, 15}, {-1, 33}, {0, 16}, {0, 17}};
    for (const Case& k : cases) {
        float dt = float(k.ms) * 0.001f;
        float rounding = clock_rounding_onto(k.second, dt);
        if (k.second < 0) {
            ASSERT_EQ(rounding + dt, float(k.second)) << k.second << " " << k.ms;
        }
        for (float clock : {std::nextafter(rounding, -9.0f), rounding,
                            std::nextafter(rounding, 9.0f), float(k.second) - dt / 2}) {
            SetUp();
            race.clock = clock;
            step(false, 0, dt);
            step(false, 0, dt);
            EXPECT_EQ(countdown_sounds(), 1) << k.second << " " << k.ms << " " << clock;
            EXPECT_EQ(mixer_log_count("Mix_PlayMusic"), k.second == 0 ? 1 : 0) << clock;
        }
    }
}

TEST_F(Race, AFrameSequenceOfSixteenAndSeventeenMillisecondsBeepsThreeTimes)
{
    // Recorded frame times (0: 16 ms, 1: 17 ms) under which one beep once sounded
    // twice.
    const char* const frames =
        "01111101111101011110111000000000101011000100101010000110110111101010"
        "01100111101011010111100011100000110101110011000011001010000001010001"
        "01000010010100001101111101001011001000001010110000111001100011011111"
        "01111110010101011110111001100010110101101011100111100011101010001011"
        "01011100101001101011001111000100001111011111000001110001101101101001"
        "100111000000011010100000";
    for (const char* f = frames; *f; f++)
        step(false, 0, float(*f == '1' ? 17 : 16) * 0.001f);
    EXPECT_GE(race.clock, 0);
    EXPECT_EQ(mixer_log_count("Mix_PlayChannelTimed", COUNTDW), 3);
    EXPECT_EQ(mixer_log_count("Mix_PlayChannelTimed", COUNTGO), 1);
}

TEST_F(Race, ALongUpdatePlaysOneBeep)
{
    race.clock = -3.5f;
    step(false, 0, 2.0f);
    EXPECT_EQ(race.clock, -1.5f);
    EXPECT_EQ(mixer_log_count("Mix_PlayChannelTimed", COUNTDW), 1);
    EXPECT_EQ(mixerLog.size(), 1u);
}

// ---- Walls --------------------------------------------------------------------

TEST_F(Race, ScrapingAWall)
{
    struct Case {
        const char* side;
        float yaw;     // nose into the wall
        float lateral; // where the wall holds the machine
        float sparkX;  // road edge in world x (the course heads along -z)
    };
    const Case cases[] = {
        {"left", 0.5f, 19, -20},
        {"right", -0.5f, -19, 20},
    };
    for (const Case& c : cases) {
        SetUp();
        start_racing();
        mixerNextChannel = 7;
        race.speed = 1.5f;
        race.yaw = race.moveAngle = c.yaw;
        int contact = 0;
        for (int i = 0; i < 200 && contact < 20; i++) {
            sparks_clear();
            step(true);
            if (race.lateral != c.lateral)
                continue;
            contact++;
            ASSERT_EQ(sparks[0].active, 1) << c.side;
            EXPECT_NEAR(sparks[0].x, c.sparkX, 0.0001) << c.side;
            EXPECT_NEAR(sparks[0].z, -race.distance, 0.01) << c.side;
            EXPECT_EQ(sparks[0].age, 0) << c.side;
            EXPECT_TRUE(sparks[0].texture >= 101 && sparks[0].texture <= 103) << c.side;
            EXPECT_EQ(sparks[1].active, 0) << c.side;
        }
        ASSERT_EQ(contact, 20) << c.side;
        EXPECT_EQ(race.scraping, 1) << c.side;
        EXPECT_EQ(raceSounds.scrapeChannel, 7) << c.side;
        ASSERT_EQ(mixer_log_count("Mix_PlayChannelTimed"), 1) << c.side;
        EXPECT_EQ(mixerLog[0].handle, SPARK) << c.side;
        EXPECT_EQ(mixerLog[0].loops, -1) << c.side;

        // Turned away from the wall: the loop stops on the first clear update.
        race.yaw = race.moveAngle = -c.yaw;
        step(true);
        EXPECT_NE(race.lateral, c.lateral) << c.side;
        EXPECT_EQ(race.scraping, 0) << c.side;
        EXPECT_EQ(raceSounds.scrapeChannel, -1) << c.side;
        step(true);
        ASSERT_EQ(mixer_log_count("Mix_HaltChannel"), 1) << c.side;
        EXPECT_EQ(mixerLog.back().channel, 7) << c.side;
    }
}

// Backing into a wall loses speed by the angle of impact, whichever way round.
TEST_F(Race, BackingIntoAWallKeepsSpeedPositive)
{
    start_racing();
    race.distance = 100;
    race.lateral = 18.9f;
    race.speed = 1;
    race.yaw = race.moveAngle = PI - 0.5f; // backwards and to the left
    step(false);
    EXPECT_EQ(race.lateral, 19);
    // |cos(pi - 0.5)| of the speed after drag.
    EXPECT_NEAR(race.speed, 0.868806779f, 2e-6);
    EXPECT_LT(race.distance, 100);
}

// On a course of different widths the walls are those of the segment driven on:
// its first point's width, less one.
TEST_F(Race, WallsFollowTheWidthOfTheSegmentDrivenOn)
{
    struct Case {
        float distance; // on the sloped course
        float wall;     // lateral where the left wall holds the machine
    };
    const Case cases[] = {{10, 9}, {60, 29}, {100, 19}, {150, 14}};
    for (const Case& c : cases) {
        SetUp();
        load(SLOPED_COURSE);
        start_racing();
        race.distance = c.distance;
        race.lateral = c.wall - 0.1f;
        race.speed = 1;
        const StagePoint& p = stage.points[stage_segment_at(c.distance)];
        const StagePoint& q = stage.points[(stage_segment_at(c.distance) + 1) % stage.count];
        race.yaw = race.moveAngle = std::atan2(-(q.x - p.x), -(q.z - p.z)) + 0.5f;
        step(false);
        EXPECT_EQ(race.lateral, c.wall) << c.distance;
    }
}

// A sloped course: laps and distances are measured along the climb.
TEST_F(Race, SlopedSegmentsAreMeasuredInThreeDimensions)
{
    load(SLOPED_COURSE);
    EXPECT_FLOAT_EQ(stage.totalLength, 180);
    EXPECT_FLOAT_EQ(stage.points[0].segLength, 50);
    EXPECT_FLOAT_EQ(stage.points[1].endDistance, 90);
    EXPECT_EQ(stage_segment_at(49.9f), 0);
    EXPECT_EQ(stage_segment_at(50.1f), 1);
    EXPECT_EQ(stage_segment_at(179.9f), 3);
    float x, y, z;
    stage_world_pos(25, 0, 0, &x, &y, &z); // half way up the first climb
    EXPECT_NEAR(x, 0, 1e-5);
    EXPECT_NEAR(y, 15, 1e-5);
    EXPECT_NEAR(z, -20, 1e-5);
    stage_world_pos(105, 0, 2, &x, &y, &z); // on the way down, 2 above the road
    EXPECT_NEAR(x, 40, 1e-5);
    EXPECT_NEAR(y, 30 - 0.3f * 30 + 2, 1e-4);
    EXPECT_NEAR(z, -40 + 0.3f * 40, 1e-4);

    // A lap of the climb takes 180 units of distance, not the 160 on the ground.
    start_racing();
    race.distance = 179;
    race.speed = 2;
    race.yaw = race.moveAngle = PI / 2; // along the last segment, towards -x
    step(false);
    EXPECT_EQ(race.lineCrossings, 2);
    EXPECT_NEAR(race.distance, 179 + race.speed - 180, 1e-3);
}

TEST_F(Race, AHeadOnHitStopsAndABusyMixerIsAskedAgain)
{
    start_racing();
    race.lateral = 18.5f;
    race.speed = 1;
    race.yaw = race.moveAngle = PI / 2;
    mixerNextChannel = -1;
    step(false);
    EXPECT_EQ(race.lateral, 19);
    EXPECT_NEAR(race.speed, 0, 1e-6);
    EXPECT_EQ(raceSounds.scrapeChannel, -1);
    race.speed = 1;
    mixerNextChannel = 3;
    step(false);
    EXPECT_EQ(raceSounds.scrapeChannel, 3);
    EXPECT_EQ(mixer_log_count("Mix_PlayChannelTimed", SPARK), 2);
}

TEST_F(Race, LeavingForTheEditorStopsTheScrapeAndTheMusic)
{
    start_racing();
    race.scraping = 1;
    raceSounds.scrapeChannel = 4;
    sparks[3].active = 1;
    controls.pressed[BIND_EDIT] = 1;
    step(true);
    EXPECT_EQ(gameMode, GAME_MODE_EDITOR);
    EXPECT_EQ(raceSounds.scrapeChannel, -1);
    ASSERT_EQ(mixerLog.size(), 2u);
    EXPECT_EQ(mixerLog[0].function, "Mix_HaltChannel");
    EXPECT_EQ(mixerLog[0].channel, 4);
    EXPECT_EQ(mixerLog[1].function, "Mix_HaltMusic");
    EXPECT_EQ(sparks[3].active, 0);
    EXPECT_EQ(frameIndex, 0);
}

// ---- Laps, finish and retry ---------------------------------------------------

TEST_F(Race, ShuttlingOverTheStartLineCountsNoLap)
{
    start_racing();
    race.speed = 3;
    race.distance = stage.totalLength - 1;
    race.lineCrossings = 0;
    step(false);
    EXPECT_EQ(race.lineCrossings, 1);
    race.yaw = race.moveAngle = PI; // backwards
    race.speed = 3;
    step(false);
    EXPECT_EQ(race.lineCrossings, 0);
    EXPECT_GT(race.distance, stage.totalLength - 5);
    race.yaw = race.moveAngle = 0;
    race.speed = 3;
    step(false);
    EXPECT_EQ(race.lineCrossings, 1);
    EXPECT_EQ(race.lap, 1);
    EXPECT_TRUE(mixerLog.empty());
}

TEST_F(Race, CompletingLaps)
{
    struct Case {
        int lap; // lap being completed
        Mix_Chunk* sound;
        float banner;
        int finished;
    };
    const Case cases[] = {
        {1, LAP, 3, 0},
        {2, LAP, 3, 0},
        {3, CLEAR2, 0, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        start_racing();
        race.clock = 100;
        race.lapStartClock = 70;
        race.lap = race.lineCrossings = c.lap;
        race.distance = stage.totalLength - 1;
        race.speed = 3;
        step(false);
        std::string lap = "lap " + std::to_string(c.lap);
        EXPECT_EQ(race.lap, c.lap + 1) << lap;
        // Drag leaves 2.969699 of the 3 units: the line came after 1 of them.
        float crossed = 100 + DT * (1 / 2.969699f);
        EXPECT_NEAR(race.lapTimes[c.lap - 1], crossed - 70, 1e-5) << lap;
        EXPECT_NEAR(race.lapStartClock, crossed, 1e-5) << lap;
        EXPECT_EQ(race.lapBannerTime, c.banner) << lap;
        EXPECT_EQ(race.finished, c.finished) << lap;
        ASSERT_EQ(mixer_log_count("Mix_PlayChannelTimed"), 1) << lap;
        EXPECT_EQ(mixerLog[0].handle, c.sound) << lap;
        EXPECT_EQ(mixerLog[0].loops, 0) << lap;
        if (c.finished) {
            // The music stops in the same update.
            ASSERT_EQ(mixerLog.size(), 2u);
            EXPECT_EQ(mixerLog[1].function, "Mix_HaltMusic");
            EXPECT_NEAR(race.totalTime, crossed, 1e-5);
            EXPECT_EQ(race.sinceFinish, DT);
        } else {
            EXPECT_EQ(mixerLog.size(), 1u) << lap;
        }
    }

    // Laps after the finish are driven on the centre line and change no time.
    float total = race.totalTime;
    float lapTimes[3] = {race.lapTimes[0], race.lapTimes[1], race.lapTimes[2]};
    mixer_log_clear();
    race.lateral = 5;
    race.yaw = race.moveAngle = 0;
    race.speed = 3;
    race.distance = stage.totalLength - 1;
    step(false, 1);
    EXPECT_EQ(race.lap, 5);
    EXPECT_EQ(race.lateral, 0);
    EXPECT_EQ(race.yaw, race.moveAngle);
    EXPECT_GT(race.speed, 2.98f); // Accel is not held: it accelerates by itself
    EXPECT_EQ(race.totalTime, total);
    EXPECT_EQ(std::memcmp(race.lapTimes, lapTimes, sizeof lapTimes), 0);
    EXPECT_TRUE(mixerLog.empty());
}

// A lap ends where the line lies within the update's travel, not at its end.
TEST_F(Race, TheLineIsTimedWithinTheUpdate)
{
    struct Case {
        float before; // world units from the line at the update's start
        float speed;  // world units per update at its start
        float share;  // of the update's step before the line
    } cases[] = {
        {0.5f, 3, 0.5f / 2.969699f},
        {1, 3, 1 / 2.969699f},
        {2.5f, 3, 2.5f / 2.969699f},
        {0.25f, 0.5f, 0.25f / 0.4950124f},
    };
    for (const Case& c : cases) {
        SetUp();
        start_racing();
        race.clock = 50;
        race.lapStartClock = 20;
        race.distance = stage.totalLength - c.before;
        race.speed = c.speed;
        step(false);
        ASSERT_EQ(race.lap, 2) << c.before;
        // Near the line a distance is good to a few thousandths of a unit.
        EXPECT_NEAR(race.lapTimes[0], 30 + DT * c.share, 3e-5) << c.before;
    }
}

// After the finish the machine is put on the centre line heading along the
// course, but this update's travel still follows the heading it had.
TEST_F(Race, AfterTheFinishTheTravelIsProjectedBeforeTheHeadingIsSet)
{
    start_racing();
    race.finished = 1;
    race.lap = race.lineCrossings = 4;
    race.distance = 100;
    race.lateral = 5;
    race.speed = 1;
    race.yaw = race.moveAngle = 0.6f;
    step(false);
    EXPECT_EQ(race.moveAngle, 0);
    EXPECT_EQ(race.yaw, 0);
    EXPECT_EQ(race.lateral, 0);
    EXPECT_NEAR(race.distance - 100, race.speed * std::cos(0.6f), 1e-5);
}

TEST_F(Race, AccelRetriesOnlyFiveSecondsAfterTheFinish)
{
    struct Case {
        float sinceFinish; // before the update
        bool pressed;
        bool retries;
    };
    // 4.99 + dt is past 5; from 5 - dt the sum lands on 5 itself, not past it.
    const Case cases[] = {
        {4.9f, true, false},   {4.99f, false, false}, {4.99f, true, true},
        {4.975f, true, false}, {5 - DT, true, false}, {4.986f, true, true},
    };
    for (const Case& c : cases) {
        SetUp();
        start_racing();
        race.finished = 1;
        race.lap = race.lineCrossings = 4;
        race.clock = 120;
        race.sinceFinish = c.sinceFinish;
        sparks[0].active = 1;
        controls.pressed[BIND_ACCEL] = c.pressed;
        step(true);
        controls.pressed[BIND_ACCEL] = 0;
        std::string where = "sinceFinish " + std::to_string(c.sinceFinish);
        EXPECT_EQ(race.finished, c.retries ? 0 : 1) << where;
        EXPECT_EQ(race.clock, c.retries ? -5 : 120 + DT) << where;
        EXPECT_EQ(sparks[0].active, c.retries ? 0 : 1) << where;
        EXPECT_EQ(mixer_log_count("Mix_HaltMusic"), c.retries ? 1 : 0) << where;
    }
}

// R at any moment of a race gives the race the retry gives, and the race left
// behind saves nothing, even on the update it would have finished.
TEST_F(Race, RestartClearsTheRaceAsTheRetryDoes)
{
    struct Case {
        const char* moment;
        float clock;
        int lap;        // also the line crossings
        float distance; // world units; stage length minus this when negative
        int scrape;     // channel of a playing scrape sound, -1 for none
        int finished;
    };
    const Case cases[] = {
        {"countdown", -2.5f, 1, -30, -1, 0},
        {"racing against a wall", 40, 2, 500, 4, 0},
        {"about to finish", 100, 3, -1, -1, 0},
        {"just finished", 101, 4, 20, -1, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        platform_finish_off_frame(); // an earlier test's finish, saved off the frame
        std::remove(records_path(records_digest()).c_str());
        start_racing();
        race.clock = c.clock;
        race.lap = race.lineCrossings = c.lap;
        race.distance = c.distance < 0 ? stage.totalLength + c.distance : c.distance;
        race.speed = 3;
        race.scraping = c.scrape >= 0;
        raceSounds.scrapeChannel = c.scrape;
        race.finished = c.finished;
        race.sinceFinish = c.finished ? 0.5f : 0;
        sparks[2].active = 1;
        RaceState moment = race;
        app_change_mode(MODE_CHANGE_RACE); // the retry, from the same moment
        RaceState retried = race;

        race = moment;
        raceSounds.scrapeChannel = c.scrape;
        sparks[2].active = 1;
        frameIndex = 7;
        mixer_log_clear();
        controls.restart = 1;
        step(true);
        controls.restart = 0;
        EXPECT_EQ(std::memcmp(&race, &retried, sizeof race), 0) << c.moment;
        EXPECT_EQ(gameMode, GAME_MODE_RACE) << c.moment;
        EXPECT_EQ(sparks[2].active, 0) << c.moment;
        EXPECT_EQ(frameIndex, 0) << c.moment;
        EXPECT_EQ(mixer_log_count("Mix_HaltMusic"), 1) << c.moment;
        EXPECT_EQ(mixer_log_count("Mix_HaltChannel"), c.scrape >= 0 ? 1 : 0) << c.moment;
        EXPECT_EQ(mixer_log_count("Mix_PlayChannelTimed"), 0) << c.moment;
        EXPECT_TRUE(records.run.empty()) << c.moment;
        EXPECT_EQ(records.closed, 0) << c.moment;
        EXPECT_NE(access(records_path(records_digest()).c_str(), F_OK), 0) << c.moment;
    }
}

// ---- A whole race -------------------------------------------------------------

namespace
{

float wrap_angle(float a)
{
    while (a > PI)
        a -= 2 * PI;
    while (a < -PI)
        a += 2 * PI;
    return a;
}

// Holds Accel and steers the nose toward a point on the centre line ahead.
void drive_one_update()
{
    const float LOOK_AHEAD = 25; // world units
    const float GAIN = 4;        // steer per radian of heading error
    float mx, my, mz, tx, ty, tz;
    stage_world_pos(race.distance, race.lateral, 0, &mx, &my, &mz);
    stage_world_pos(race.distance + LOOK_AHEAD, 0, 0, &tx, &ty, &tz);
    float want = std::atan2(-(tx - mx), -(tz - mz));
    float error = wrap_angle(want - race.yaw);
    bool wasHeld = controls.held[BIND_ACCEL];
    controls.held[BIND_ACCEL] = 1;
    controls.pressed[BIND_ACCEL] = !wasHeld;
    controls.steer = clampf(-1, -error * GAIN, 1);
}

} // namespace

TEST_F(Race, AWholeRaceOnTheShippedCourse)
{
    // stage_load ends the program on a missing member: make that a plain failure.
    unzFile archive = archive_open();
    unsigned long length = 0;
    char* member = archive_read_file(archive, "stg1.txt", &length);
    archive_close(archive);
    ASSERT_NE(member, nullptr) << "the archive has no stg1.txt";
    std::free(member);
    stage_load();
    app_mode_reset();
    ASSERT_TRUE(race_enter());
    EXPECT_NEAR(race.yaw, std::atan2(-0.3f, 72.5f), 1e-7);
    EXPECT_NEAR(race.yaw, -0.0041, 0.00005);
    mixer_log_clear();

    const int UPDATE_LIMIT = 62 * 300; // five minutes of play
    int updates = 0;
    while (!race.finished && updates < UPDATE_LIMIT) {
        drive_one_update();
        app_change_mode(race_step(DT));
        updates++;
        ASSERT_EQ(gameMode, GAME_MODE_RACE);
        ASSERT_GE(race.distance, 0);
        ASSERT_LT(race.distance, stage.totalLength);
    }
    ASSERT_EQ(race.finished, 1) << "no finish after " << updates << " updates";
    EXPECT_EQ(race.lap, 4);
    float sum = 0;
    for (int k = 0; k < 3; k++) {
        // A lap at full speed takes about 2104 / 2.07 / 62.5 = 16 s.
        EXPECT_GT(race.lapTimes[k], 15) << "lap " << k + 1;
        EXPECT_LT(race.lapTimes[k], 40) << "lap " << k + 1;
        sum += race.lapTimes[k];
    }
    EXPECT_NEAR(sum, race.totalTime, 0.001);
    // The finish line was crossed during the last update.
    EXPECT_LE(race.totalTime, race.clock);
    EXPECT_GT(race.totalTime, race.clock - DT);
    EXPECT_EQ(mixer_log_count("Mix_PlayChannelTimed", LAP), 2);
    EXPECT_EQ(mixer_log_count("Mix_PlayChannelTimed", CLEAR2), 1);
    EXPECT_EQ(mixerLog.back().function, "Mix_HaltMusic");
}
