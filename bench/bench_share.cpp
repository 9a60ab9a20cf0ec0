// SPDX-License-Identifier: GPL-3.0-or-later
// bench_share.cpp: a three-lap race on the shipped course as a race file and as
// a link (their sizes in the "bytes" counter), and the processor time of the
// check an import runs: decoding and replaying it, for that race and for the
// worst a file may carry (the longest course text, a tape that never finishes).
//   bench_share --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include "core/race.h"
#include "core/records.h"
#include "core/stage.h"
#include "core/times.h"
#include "input.h"
#include "offscreen_game.h"
#include "share.h"

#include <SDL/SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{

const float LOOK_AHEAD = 40;        // world units along the course
const float STEER_DEADBAND = 0.02f; // rad
const int UPDATE_LIMIT = 62 * 600;

// The arrows steer at the centre line ahead; Space from just before the start.
void drive()
{
    Uint8* keys = SDL_GetKeyState(nullptr);
    std::memset(keys, 0, SDLK_LAST);
    keys[SDLK_SPACE] = race.clock > -0.5f;
    float px, py, pz, tx, ty, tz;
    stage_world_pos(race.distance, race.lateral, 0, &px, &py, &pz);
    stage_world_pos(race.distance + LOOK_AHEAD, 0, 0, &tx, &ty, &tz);
    float err = std::remainder(std::atan2(-(tx - px), -(tz - pz)) - race.yaw, 6.2831853f);
    keys[SDLK_LEFT] = err > STEER_DEADBAND;
    keys[SDLK_RIGHT] = err < -STEER_DEADBAND;
    input_update();
}

// One whole race on the shipped course, as the finish screen exports it.
const SharedRace& three_laps()
{
    static SharedRace r;
    if (!r.tape.empty())
        return r;
    bench_offscreen_game();
    stage_load();
    race_enter();
    input_reset();
    for (int i = 0; i < UPDATE_LIMIT && !race.finished; i++) {
        drive();
        race_step(UPDATE_STEP);
        r.tape.push_back(tape_step_of(controls));
    }
    r.courseName = "stg1";
    r.driverName = "A driver";
    r.courseText = share_course_text();
    TapeResult result;
    tape_replay(r.tape, &result);
    r.raceMs = times_ms(result.end.totalTime);
    for (int i = 0; i < SHARE_LAPS; i++)
        r.lapMs[i] = times_ms(result.end.lapTimes[i]);
    return r;
}

// The most a race file lets through: course text to its bound, in short lines
// (the segment search walks them all), and a tape of idle updates to its bound.
SharedRace worst_case()
{
    SharedRace r = three_laps();
    r.courseText.clear();
    for (int i = 0; r.courseText.size() + 40 < SHARE_COURSE_MAX_BYTES; i++) {
        float a = 6.2831853f * float(i) / 3000;
        r.courseText += std::to_string(int(5000 * std::cos(a))) + " 0 " +
                        std::to_string(int(5000 * std::sin(a))) + " 20 0 0 0 0 0\n";
    }
    r.tape.assign(TAPE_MAX_UPDATES, TapeStep{1, 0, 0, 0});
    return r;
}

void BM_ExportedSize(benchmark::State& state)
{
    const SharedRace& r = three_laps();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = state.range(0) ? share_link_encode(r).size() : share_encode(r).size();
    state.counters["bytes"] = double(bytes);
    state.counters["updates"] = double(r.tape.size());
}

// What importing costs once the file is read: decoding it and the replay check.
void BM_ImportCheck(benchmark::State& state)
{
    const SharedRace r = state.range(0) ? worst_case() : three_laps();
    std::string bytes = share_encode(r);
    ShareFault fault = SHARE_OK;
    for (auto _ : state) {
        SharedRace read;
        fault = share_decode(bytes, &read);
        if (!fault)
            fault = share_check(read);
    }
    state.counters["fault"] = double(fault);
    state.counters["bytes"] = double(bytes.size());
}

} // namespace

BENCHMARK(BM_ExportedSize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_MAIN();
