// SPDX-License-Identifier: GPL-3.0-or-later
// test_pace.cpp: the wrong-way rule, the sector lines of a recorded run, and the
// splits of whole races against the ghost of an earlier one.
#include "core/pace.h"

#include "app.h"
#include "core/stage.h"
#include "courses.h"
#include "core/times.h"
#include "input.h"
#include "player_records.h"
#include "race_mode.h"
#include "render/pace_view.h"
#include "render/text.h"
#include "support/mixer_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

const float DT = 0.016f;

struct Travel {
    int updates;
    float along; // world units per update along the course, minus against it
    float speed; // world units per update
};

// Runs of updates in order from rest; the warning's state after the last.
WrongWay wrong_way_after(const std::vector<Travel>& runs)
{
    WrongWay w{0, 0};
    for (const Travel& r : runs)
        for (int i = 0; i < r.updates; i++)
            w = pace_wrong_way(w, r.along, r.speed, DT);
    return w;
}

} // namespace

TEST(WrongWay, HalfASecondAgainstTheCourseAtSpeedUntilTurnedRound)
{
    struct Case {
        const char* what;
        std::vector<Travel> runs;
        int shown;
    };
    const Case cases[] = {
        {"backwards for 0.64 s", {{40, -1, 1}}, 1},
        {"backwards for 0.48 s", {{30, -1, 1}}, 0},
        {"backwards, just past half a second", {{32, -1, 1}}, 1},
        {"forwards", {{100, 1.5f, 1.5f}}, 0},
        {"pushed back by a wall, then on",
         {{10, -0.3f, 0.3f}, {1, 0.2f, 0.2f}, {25, -0.3f, 0.3f}},
         0},
        {"crawling backwards", {{200, -0.04f, 0.04f}}, 0},
        {"backwards, then crawling on backwards", {{40, -1, 1}, {50, -0.01f, 0.01f}}, 1},
        {"backwards, then standing", {{40, -1, 1}, {50, 0, 0}}, 1},
        {"backwards, then turned round", {{40, -1, 1}, {1, 0.05f, 0.3f}}, 0},
        {"sideways across the road", {{100, 0, 1}}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrong_way_after(c.runs).shown, c.shown) << c.what;
}

// A run of 10 world units per update from 30 units before the line of a course
// of 1000: the lines are 250 units apart, the fourth is the start line.
TEST(SectorLines, ARecordedRunReachesEachLineBetweenTwoSamples)
{
    const float length = 1000;
    std::vector<GhostSample> run;
    for (int i = 1; i <= 320; i++) {
        float travelled = -30 + 10.0f * float(i);
        float distance = std::fmod(travelled + 3 * length, length);
        run.push_back(GhostSample{DT * float(i), distance, 0, 0, 0, 10});
    }
    float lines[PACE_LINES];
    ASSERT_EQ(pace_run_lines(run, length, lines, PACE_LINES), PACE_LINES);
    for (int n = 1; n <= PACE_LINES; n++) {
        // Line n lies 250 n + 30 units on: (25 n + 3) updates.
        EXPECT_NEAR(lines[n - 1], DT * (25 * n + 3), 1e-4) << "line " << n;
    }
    // A run that stops short reaches fewer lines.
    run.resize(180);
    EXPECT_EQ(pace_run_lines(run, length, lines, PACE_LINES), 7);
}

// Backing over the start line takes the progress back a lap, and forward over it
// again brings it on; a line counts when it is first reached.
TEST(SectorLines, BackOverTheStartLineCountsBack)
{
    const float length = 1000;
    const float distances[] = {980, 995, 5, 260, 240, 10, 998, 2, 251, 270};
    std::vector<GhostSample> run;
    for (float d : distances)
        run.push_back(GhostSample{float(run.size()), d, 0, 0, 0, 1});
    std::vector<float> progress = pace_run_progress(run, length);
    const float want[] = {-20, -5, 5, 260, 240, 10, -2, 2, 251, 270};
    for (size_t i = 0; i < run.size(); i++)
        EXPECT_EQ(progress[i], want[i]) << "sample " << i;
    float lines[PACE_LINES];
    ASSERT_EQ(pace_run_lines(run, length, lines, PACE_LINES), 1);
    EXPECT_NEAR(lines[0], 3 - 10.0f / 255, 1e-5) << "first reached between 5 and 260";
}

TEST(Splits, AtEachLineAgainstTheBestRunShownForTwoSeconds)
{
    const float length = 1000;
    // The best run: 10 units per update from the start signal.
    std::vector<GhostSample> best;
    for (int i = 1; i <= 400; i++) {
        float distance = std::fmod(-30 + 10.0f * float(i) + length, length);
        best.push_back(GhostSample{DT * float(i), distance, 0, 0, 0, 10});
    }
    for (int attempt = 0; attempt < 2; attempt++) { // the second is a retry
        pace_race_enter(best, length, -30, -5);
        EXPECT_EQ(pace.lineCount, 0);
        EXPECT_EQ(pace.splitTime, 0);
        float clock = -5, progress = -30;
        // The countdown, standing, then 8 units per update: behind at every line.
        for (; clock + DT < 0; clock += DT)
            pace_race_step(clock + DT, progress, 0, 0, DT);
        clock = 0; // the start signal
        float split1 = 0;
        for (int i = 1; i <= 40; i++) {
            clock += DT;
            progress += 8;
            pace_race_step(clock, progress, 8, 8, DT);
            if (pace.lineCount == 1 && split1 == 0)
                split1 = pace.split;
        }
        // Line 1 at 280 units: 35 updates against 28.
        EXPECT_NEAR(split1, 7 * DT, 1e-4) << "attempt " << attempt;
        EXPECT_GT(pace.splitTime, 0);
        for (int i = 0; i < 130; i++) {
            clock += DT;
            pace_race_step(clock, progress, 0, 0, DT); // standing after line 1
        }
        EXPECT_EQ(pace.splitTime, 0) << "gone after two seconds";
        EXPECT_EQ(pace.lineCount, 1);
    }
}

// What the finish says of the records, and the best times shown: those the race
// began with until it is judged, then those it left.
TEST(RecordsNews, FirstTimeNewRecordOrNothing)
{
    struct Case {
        const char* what;
        float startBest, startLap; // s; the records as the race began
        float bestRace, bestLap;   // s; the records after the finish
        int beaten;
        const char* news;
        const char* best;
        const char* lap;
    };
    const Case cases[] = {
        {"first finish", 0, 0, 68.3255f, 22.4805f, 0, "First time set", "Best 1'08\"325",
         "Best lap 0'22\"480"},
        {"a new record", 69.3455f, 22.4805f, 68.3255f, 22.4805f, RECORD_RACE, "New record!",
         "Best 1'08\"325", "Best lap 0'22\"480"},
        {"only a lap record", 68.3255f, 22.4805f, 68.3255f, 21.9005f, RECORD_LAP, "New record!",
         "Best 1'08\"325", "Best lap 0'21\"900"},
        {"slower", 68.3255f, 22.4805f, 68.3255f, 22.4805f, 0, "", "Best 1'08\"325",
         "Best lap 0'22\"480"},
    };
    RecordsState saved = records;
    for (const Case& c : cases) {
        records.startBest = c.startBest;
        records.startBestLap = c.startLap;
        records.course.bestRace = c.bestRace;
        records.course.bestLap = c.bestLap;
        records.beaten = c.beaten;
        char best[64], lap[64];
        race.finished = 0;
        records.closed = 0;
        EXPECT_STREQ(pace_view_news(), "") << c.what << ": not finished";
        pace_view_best_texts(best, lap, sizeof best);
        char want[64] = "";
        if (c.startBest > 0)
            std::snprintf(want, sizeof want, "Best %s", times_text_of(c.startBest).c_str());
        EXPECT_STREQ(best, want) << c.what << ": the best as the race began";
        race.finished = 1;
        records.closed = 1;
        EXPECT_STREQ(pace_view_news(), c.news) << c.what;
        pace_view_best_texts(best, lap, sizeof best);
        EXPECT_STREQ(best, c.best) << c.what;
        EXPECT_STREQ(lap, c.lap) << c.what;
    }
    race.finished = 0;
    records = saved;
}

// ---- Whole races ----------------------------------------------------------------

namespace
{

// A circle of 48 points, radius 100: about 628 units a lap, 40 wide.
void load_circle()
{
    std::string text;
    char line[128];
    for (int i = 0; i < 48; i++) {
        double a = 6.283185307179586 * i / 48;
        std::snprintf(line, sizeof line, "%.2f 0 %.2f 20 0 0 0 0 0\n", 100 * (std::cos(a) - 1),
                      -100 * std::sin(a));
        text += line;
    }
    stage_parse(text.c_str(), text.size());
}

// Steers at the centre line ahead; the accelerator held from `from` seconds.
void drive(float from)
{
    float mx, my, mz, tx, ty, tz;
    stage_world_pos(race.distance, race.lateral, 0, &mx, &my, &mz);
    stage_world_pos(race.distance + 25, 0, 0, &tx, &ty, &tz);
    float error = std::remainder(std::atan2(-(tx - mx), -(tz - mz)) - race.yaw, 6.2831853f);
    controls.held[BIND_ACCEL] = race.clock >= from;
    controls.steer = clampf(-1, -error * 4, 1);
}

// One race to its finish; the splits seen at each line.
std::vector<float> race_to_finish(float from)
{
    std::vector<float> splits;
    app_mode_reset();
    EXPECT_TRUE(race_enter());
    for (int i = 0; i < 20000 && !race.finished; i++) {
        int crossed = pace.lineCount;
        drive(from);
        race_step(DT);
        if (pace.lineCount > crossed && pace.splitTime == PACE_SPLIT_SHOWN)
            splits.push_back(pace.split);
    }
    EXPECT_EQ(race.finished, 1);
    return splits;
}

} // namespace

// The same driving twice is level with the ghost at every line and every lap;
// starting late is behind by about the delay at every line.
TEST(Splits, WholeRacesAgainstTheGhostOfTheFirst)
{
    load_circle();
    std::remove(records_path(records_digest()).c_str());
    records.loaded = 0;
    controls = Controls{};
    EXPECT_TRUE(race_to_finish(0).empty()) << "no best run, no splits";
    ASSERT_FALSE(records.course.ghost.empty());

    std::vector<float> level = race_to_finish(0);
    ASSERT_EQ(level.size(), size_t(PACE_LINES));
    for (int n = 0; n < PACE_LINES; n++)
        EXPECT_EQ(level[n], 0) << "line " << n + 1;
    for (int lap = 1; lap <= PACE_LAPS; lap++) {
        float delta = 1;
        ASSERT_TRUE(pace_lap_delta(lap, &delta));
        EXPECT_EQ(delta, 0) << "lap " << lap;
    }

    std::vector<float> late = race_to_finish(0.5f);
    ASSERT_EQ(late.size(), size_t(PACE_LINES));
    for (int n = 0; n < PACE_LINES; n++)
        EXPECT_NEAR(late[n], 0.5f, 0.05f) << "line " << n + 1;
    float delta = 0;
    ASSERT_TRUE(pace_lap_delta(1, &delta));
    EXPECT_NEAR(delta, 0.5f, 0.05f) << "the first lap holds the late start";
    ASSERT_TRUE(pace_lap_delta(2, &delta));
    EXPECT_NEAR(delta, 0, 0.02f) << "the second lap is driven alike";
    mixer_log_clear();
}

// ---- The finish's goals ------------------------------------------------------------

// The gap to the next medal missed, and the verdict against a sent race, in
// whole milliseconds as the HUD shows them.
TEST(PaceView, MedalGapAndVerdict)
{
    std::vector<Course> saved = courses.list;
    Course c = {};
    c.name = "Targets";
    c.targets[0] = 53, c.targets[1] = 55.5f, c.targets[2] = 60;
    courses.list = {c};
    struct Gap {
        float time;
        const char* text;
    };
    const Gap gaps[] = {
        {52.0f, ""},                            // gold earned: nothing missed
        {54.2045f, "Gold missed by 1\"204"},    // silver
        {59.0f, "Silver missed by 3\"500"},     // bronze
        {75.0f, "Bronze missed by 15\"000"},    // none
        {130.5f, "Bronze missed by 1'10\"500"}, // over a minute
    };
    for (const Gap& g : gaps)
        EXPECT_EQ(pace_view_medal_gap(0, g.time), g.text) << g.time;
    courses.list[0].targets[0] = courses.list[0].targets[1] = courses.list[0].targets[2] = 0;
    EXPECT_EQ(pace_view_medal_gap(0, 75), "") << "a course of the player's has no targets";
    EXPECT_EQ(pace_view_medal_gap(-1, 75), "") << "an unlisted course";
    courses.list = saved;

    struct Verdict {
        float time;
        uint32_t sent;
        const char* text;
    };
    const Verdict verdicts[] = {
        {67.1215f, 68325, "Beaten by 1\"204"},
        {82.7375f, 68325, "Missed by 14\"412"},
        {68.3255f, 68325, "Level with it"},
    };
    for (const Verdict& v : verdicts)
        EXPECT_EQ(pace_view_verdict(v.time, v.sent), v.text) << v.time;
}
