// SPDX-License-Identifier: GPL-3.0-or-later
// bench_tape.cpp: the tape of a three-lap race on the shipped course: what
// recording costs per update, its size once encoded (the "bytes" counter), and
// the time to encode, decode and replay it. Two drivers: the keyboard's arrows
// (steer ramps 0.1 per update, as most players have it) and a stick whose
// steer changes every update (the worst case for the size).
//   bench_tape --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include "input.h"
#include "offscreen_game.h"
#include "core/race.h"
#include "core/records.h"
#include "core/stage.h"
#include "core/tape.h"

#include <SDL/SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{

const float LOOK_AHEAD = 40;        // world units along the course
const float STEER_DEADBAND = 0.02f; // rad
const float STICK_GAIN = 4;         // steer per radian of heading error
const int UPDATE_LIMIT = 62 * 600;

float heading_error()
{
    float px, py, pz, tx, ty, tz;
    stage_world_pos(race.distance, race.lateral, 0, &px, &py, &pz);
    stage_world_pos(race.distance + LOOK_AHEAD, 0, 0, &tx, &ty, &tz);
    return std::remainder(std::atan2(-(tx - px), -(tz - pz)) - race.yaw, 6.2831853f);
}

// Space from a little before the start signal; the arrows or the stick steer
// at the centre line ahead.
void drive(bool stick)
{
    Uint8* keys = SDL_GetKeyState(nullptr);
    std::memset(keys, 0, SDLK_LAST);
    keys[SDLK_SPACE] = race.clock > -0.5f;
    float err = heading_error();
    if (!stick) {
        keys[SDLK_LEFT] = err > STEER_DEADBAND;
        keys[SDLK_RIGHT] = err < -STEER_DEADBAND;
    }
    input_update();
    if (stick)
        controls.steer = clampf(-1, -err * STICK_GAIN, 1);
}

// The tape of one whole race, as the records hook keeps it.
const std::vector<TapeStep>& three_laps(bool stick)
{
    static std::vector<TapeStep> tapes[2];
    std::vector<TapeStep>& tape = tapes[stick];
    if (!tape.empty())
        return tape;
    bench_offscreen_game();
    stage_load();
    race_enter();
    input_reset();
    for (int i = 0; i < UPDATE_LIMIT && !race.finished; i++) {
        drive(stick);
        race_step(UPDATE_STEP);
        tape.push_back(tape_step_of(controls));
    }
    return tape;
}

// What the records hook adds to every race update.
void BM_RecordOneUpdate(benchmark::State& state)
{
    const std::vector<TapeStep>& source = three_laps(false);
    std::vector<TapeStep> tape;
    size_t i = 0;
    for (auto _ : state) {
        controls = tape_controls(source[i]);
        tape.push_back(tape_step_of(controls));
        benchmark::DoNotOptimize(tape.back());
        if (++i == source.size()) {
            i = 0;
            tape.clear(); // a new race; keeps the vector's room, as a retry does
        }
    }
}

void BM_EncodeThreeLaps(benchmark::State& state)
{
    const std::vector<TapeStep>& tape = three_laps(state.range(0));
    size_t bytes = 0;
    for (auto _ : state)
        bytes = tape_encode(tape).size();
    state.counters["bytes"] = double(bytes);
    state.counters["updates"] = double(tape.size());
}

void BM_DecodeThreeLaps(benchmark::State& state)
{
    std::string bytes = tape_encode(three_laps(state.range(0)));
    std::vector<TapeStep> steps;
    for (auto _ : state)
        tape_decode(bytes, &steps, nullptr);
}

// --verify's work after reading the file.
void BM_ReplayThreeLaps(benchmark::State& state)
{
    const std::vector<TapeStep>& tape = three_laps(state.range(0));
    TapeResult result;
    for (auto _ : state)
        tape_replay(tape, &result);
    state.counters["finished"] = result.finished;
    state.counters["seconds"] = double(result.end.totalTime);
}

} // namespace

BENCHMARK(BM_RecordOneUpdate)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_EncodeThreeLaps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeThreeLaps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayThreeLaps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
