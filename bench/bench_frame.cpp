// SPDX-License-Identifier: GPL-3.0-or-later
// bench_frame.cpp: the work of one race frame without the pacing wait (input,
// race update, race view), on the software renderer at 640 x 480 off-screen.
// The median of repetitions is the figure to compare with the 16 ms frame:
//   bench_frame --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// Beside it: the floor (one full-screen textured quad with depth test), and a race
// frame on a generated course of 10,000 points, and a frame of the list of
// courses with 200 of the player's. Processor time counts the
// renderer's threads too.
#include "app.h"
#include "assets/catalogue.h"
#include "course_list.h"
#include "courses.h"
#include "floor.h"
#include "input.h"
#include "offscreen_game.h"
#include "player_records.h"
#include "prefs.h"
#include "race_mode.h"
#include "render/render.h"
#include "render/sparks.h"
#include "render/view.h"
#include "stage_file.h"
#include "support/gl_offscreen.h"

#include <GL/gl.h>
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

const float FRAME_SECONDS = 0.016f;

const float LOOK_AHEAD = 40;        // world units along the course
const float STEER_DEADBAND = 0.02f; // rad

// Holds the accelerator and steers the nose at the centre line ahead, as a
// player would: the frames are those of a race being driven.
void drive()
{
    float px, py, pz, tx, ty, tz;
    stage_world_pos(race.distance, race.lateral, 0, &px, &py, &pz);
    stage_world_pos(race.distance + LOOK_AHEAD, 0, 0, &tx, &ty, &tz);
    float err = std::remainder(std::atan2(-(tx - px), -(tz - pz)) - race.yaw, 6.2831853f);
    Uint8* keys = SDL_GetKeyState(nullptr);
    keys[SDLK_SPACE] = 1;
    keys[SDLK_LEFT] = err > STEER_DEADBAND;
    keys[SDLK_RIGHT] = err < -STEER_DEADBAND;
}

void frame()
{
    drive();
    input_update();
    frameIndex++;
    race_step(FRAME_SECONDS);
    render_frame();
    glFinish(); // the software renderer works lazily: count its work in this frame
}

// A new race driven past its start signal.
void start_race()
{
    app_mode_reset();
    stage_load();
    race_enter();
    input_reset();
    while (race.clock < 1)
        frame();
}

// Assets loaded once, off-screen, with the dummy audio driver.
void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    bench_offscreen_game();
    assets_load();
    start_race();
}

// Racing frames only: after the finish a new race starts, off the clock.
void race_frames(benchmark::State& state)
{
    int races = 0;
    for (auto _ : state) {
        frame();
        if (race.finished) {
            state.PauseTiming();
            start_race();
            races++;
            state.ResumeTiming();
        }
    }
    state.counters["finishes"] = races;
}

// The run is recorded for a ghost, but no ghost is drawn, nor the minimap.
void BM_RaceFrame(benchmark::State& state)
{
    setup();
    records.ghostShown = 0;
    prefs.minimapShown = 0;
    race_frames(state);
}

// A race to race against: the ghost of a race finished beforehand, off the clock.
void race_against_a_ghost()
{
    setup();
    if (records.course.ghost.empty()) {
        while (!race.finished)
            frame();
    }
    start_race();
}

// The same race, with that ghost hidden (0) or drawn (1), the minimap hidden:
// both start from the start line and drive alike, so the pair differs by the
// ghost alone, which keeps close to the machine, in view. Both time the splits.
void BM_RaceFrameGhost(benchmark::State& state)
{
    race_against_a_ghost();
    records.ghostShown = int(state.range(0));
    prefs.minimapShown = 0;
    race_frames(state);
}

// The race with the ghost drawn and the minimap hidden (0) or shown (1), with
// both dots on it.
void BM_RaceFrameMinimap(benchmark::State& state)
{
    race_against_a_ghost();
    records.ghostShown = 1;
    prefs.minimapShown = int(state.range(0));
    race_frames(state);
}

// Race frames drawn where the frame falls: on the update's step (0) or halfway
// between the last two updates (1), the machine, camera, ghost and light carried
// between them. The pair differs by the drawing between updates alone.
void BM_RaceFrameBetweenUpdates(benchmark::State& state)
{
    setup();
    records.ghostShown = 1;
    float blend = state.range(0) ? 0.5f : 1.0f;
    int races = 0;
    for (auto _ : state) {
        drive();
        input_update();
        view_note_update();
        frameIndex++;
        race_step(FRAME_SECONDS);
        view_set_blend(blend);
        render_frame();
        glFinish();
        if (race.finished) {
            state.PauseTiming();
            start_race();
            races++;
            state.ResumeTiming();
        }
    }
    view_reset();
    state.counters["finishes"] = races;
}

// What the drawing between updates adds to a frame by itself: the race to draw.
void BM_ViewRace(benchmark::State& state)
{
    setup();
    view_note_update();
    race_step(FRAME_SECONDS);
    view_set_blend(0.5f);
    for (auto _ : state)
        benchmark::DoNotOptimize(view_race());
    view_reset();
}

// The renderer's floor: a clear and one textured quad over the whole picture.
void BM_OneQuadFloor(benchmark::State& state)
{
    setup();
    for (auto _ : state) {
        bench_floor_quad();
        glFinish();
    }
}

int sparks_active()
{
    int n = 0;
    for (const Spark& s : sparks)
        n += s.active != 0;
    return n;
}

// Race frames with the accelerator held and no steering: the machine runs into
// the first wall and scrapes along it in sparks, as a newcomer races. Waits for
// the first spark, off the clock.
void BM_ScrapeFrame(benchmark::State& state)
{
    setup();
    records.ghostShown = 0;
    prefs.minimapShown = 0;
    start_race();
    Uint8* keys = SDL_GetKeyState(nullptr);
    auto scrape = [keys] {
        keys[SDLK_SPACE] = 1;
        keys[SDLK_LEFT] = keys[SDLK_RIGHT] = 0;
        input_update();
        frameIndex++;
        race_step(FRAME_SECONDS);
        render_frame();
        glFinish();
    };
    for (int i = 0; i < 2000 && sparks_active() == 0; i++)
        scrape();
    int sparked = 0;
    for (auto _ : state) {
        scrape();
        sparked += sparks_active() > 0;
    }
    state.counters["sparked"] = benchmark::Counter(sparked, benchmark::Counter::kAvgIterations);
    start_race();
}

// The drawing alone of one scraping frame, redrawn: the same sparks every time,
// as many as the first 300 updates of scraping show at once.
void BM_ScrapeDraw(benchmark::State& state)
{
    setup();
    records.ghostShown = 0;
    prefs.minimapShown = 0;
    start_race();
    Uint8* keys = SDL_GetKeyState(nullptr);
    keys[SDLK_LEFT] = keys[SDLK_RIGHT] = 0;
    int most = 0;
    for (int i = 0; i < 300; i++) {
        keys[SDLK_SPACE] = 1;
        input_update();
        frameIndex++;
        race_step(FRAME_SECONDS);
        most = std::max(most, sparks_active());
    }
    for (int i = 0; i < 300 && sparks_active() < most; i++) {
        input_update();
        frameIndex++;
        race_step(FRAME_SECONDS);
    }
    for (auto _ : state) {
        render_frame();
        glFinish();
    }
    state.counters["sparks"] = sparks_active();
    start_race();
}

// The finish screen once the fade has left nothing of the scene.
void BM_BlackFrame(benchmark::State& state)
{
    setup();
    records.ghostShown = 0;
    start_race();
    while (race.sinceFinish < 4.5f)
        frame();
    std::memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
    input_reset();
    for (auto _ : state) {
        input_update();
        frameIndex++;
        race_step(FRAME_SECONDS);
        render_frame();
        glFinish();
    }
    start_race();
}

// The black screen's floor: a clear.
void BM_ClearFloor(benchmark::State& state)
{
    setup();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
    }
}

// A generated course: 10,000 points round a circle, 10 world units apart, as a
// hand-made or generated course might have.
void long_course()
{
    const int points = 10000;
    const double radius = points * 10 / 6.283185307179586;
    std::string text;
    char line[128];
    for (int i = 0; i < points; i++) {
        double a = 6.283185307179586 * i / points;
        std::snprintf(line, sizeof line, "%.2f 0 %.2f 20 0 0 0 0 0\r\n", radius * (std::cos(a) - 1),
                      -radius * std::sin(a));
        text += line;
    }
    stage_parse(text.c_str(), text.size());
}

// Race frames on the long course, from a little after the start.
void BM_RaceFrameLongCourse(benchmark::State& state)
{
    setup();
    app_mode_reset();
    long_course();
    race_enter();
    input_reset();
    while (race.clock < 1) { // updates alone: the drawing would take minutes here
        drive();
        input_update();
        frameIndex++;
        race_step(FRAME_SECONDS);
    }
    for (auto _ : state)
        frame();
    start_race(); // the shipped course again for whatever runs next
}

// The list of courses with 200 of the player's besides the shipped ones, each
// with records, scrolled a row down every other frame (round to the top at the end):
// every frame draws new rows and reads a records file it has not read yet.
void BM_CourseListFrame(benchmark::State& state)
{
    setup();
    char home[] = "/tmp/zorvane-bench-courses-XXXXXX";
    if (!mkdtemp(home)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const char* oldData = std::getenv("XDG_DATA_HOME");
    std::string restore = oldData ? oldData : "";
    setenv("XDG_DATA_HOME", home, 1);
    courses_start(false);
    std::string text;
    stage_load();
    stage_format(&text, nullptr);
    for (int i = 0; i < 200; i++) {
        // Each its own points, so each its own records.
        stage.points[1].x = float(i) * 0.01f;
        stage_format(&text, nullptr);
        char name[64];
        std::snprintf(name, sizeof name, "My course number %03d, a long name", i);
        int index = courses_add_player(name, text, nullptr);
        if (index >= 0) {
            CourseRecords r{courses.list[index].digest, 60 + float(i) * 0.1f, 19, {}, {}};
            records_write(r, nullptr);
        }
    }
    stage_load();
    gameMode = GAME_MODE_RACE;
    course_list_open();
    Uint8* keys = SDL_GetKeyState(nullptr);
    for (auto _ : state) {
        keys[SDLK_DOWN] = !keys[SDLK_DOWN];
        if (courseList.selected == int(courses.list.size()) - 1)
            courseList.selected = 0;
        frameIndex++;
        course_list_step();
        render_frame();
        glFinish();
    }
    state.counters["courses"] = double(courses.list.size());
    keys[SDLK_DOWN] = 0;
    course_list_close();
    restore.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", restore.c_str(), 1);
    std::string rm = std::string("rm -rf '") + home + "'";
    if (std::system(rm.c_str()) != 0)
        state.SkipWithError("scratch folder left behind");
    courses.list.clear();
    start_race();
}

} // namespace

BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMillisecond)->MinTime(2)->MeasureProcessCPUTime();
BENCHMARK(BM_OneQuadFloor)->Unit(benchmark::kMillisecond)->MinTime(2)->MeasureProcessCPUTime();
BENCHMARK(BM_ScrapeFrame)->Unit(benchmark::kMillisecond)->MinTime(2)->MeasureProcessCPUTime();
BENCHMARK(BM_ScrapeDraw)->Unit(benchmark::kMillisecond)->MinTime(2)->MeasureProcessCPUTime();
BENCHMARK(BM_BlackFrame)->Unit(benchmark::kMillisecond)->MinTime(2)->MeasureProcessCPUTime();
BENCHMARK(BM_ClearFloor)->Unit(benchmark::kMillisecond)->MinTime(2)->MeasureProcessCPUTime();
BENCHMARK(BM_RaceFrameLongCourse)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_RaceFrameGhost)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_RaceFrameMinimap)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_RaceFrameBetweenUpdates)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_ViewRace)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CourseListFrame)->Unit(benchmark::kMillisecond)->MinTime(2)->MeasureProcessCPUTime();
BENCHMARK_MAIN();
