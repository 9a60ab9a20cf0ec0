// SPDX-License-Identifier: GPL-3.0-or-later
// bench_world.cpp: what the world board costs the frame. A race frame (input,
// race update, world_frame, race view) with no request in flight (0) against one
// with a best race's send always in flight (1) to a board on 127.0.0.1 that takes
// the connection and never answers, so the request stays open; run both in one
// run and compare the medians:
//   bench_world --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
// With ZORVANE_BOARD naming a real board (http://127.0.0.1:PORT), also the time
// from a finished race's send to its place coming back, each race under a new
// driver's name so that the board replays every one.
#include "app.h"
#include "assets/catalogue.h"
#include "race_mode.h"
#include "core/records.h"
#include "stage_file.h"
#include "input.h"
#include "offscreen_game.h"
#include "prefs.h"
#include "render/render.h"
#include "share.h"
#include "world.h"
#include "world_net.h"

#include <GL/gl.h>
#include <SDL/SDL.h>
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{

const float FRAME_SECONDS = 0.016f;
const float LOOK_AHEAD = 40;        // world units along the course
const float STEER_DEADBAND = 0.02f; // rad

// Holds the accelerator and steers at the centre line ahead.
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
    world_frame();
    render_frame();
    glFinish();
}

void start_race()
{
    app_mode_reset();
    stage_load();
    race_enter();
    input_reset();
    while (race.clock < 1)
        frame();
}

// A listener on 127.0.0.1 that never accepts: connections complete in its
// backlog and their requests wait for an answer that never comes. Its address.
std::string silent_board()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), size) != 0 || listen(s, 64) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        return "";
    return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
}

// A finished race on the built-in course, as a race file.
std::string finished_race()
{
    static std::string bytes;
    if (!bytes.empty())
        return bytes;
    start_race();
    while (!race.finished)
        frame();
    SharedRace r;
    if (share_race_to_send(&r))
        bytes = share_encode(r);
    return bytes;
}

void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    bench_offscreen_game();
    assets_load();
    prefs.minimapShown = 0;
}

// Race frames with no request (0) or a send always in flight (1).
void BM_RaceFrameWithBoard(benchmark::State& state)
{
    setup();
    std::string raceFile = finished_race(), board = silent_board();
    if (raceFile.empty() || board.empty()) {
        state.SkipWithError("no race file or no loopback listener");
        return;
    }
    world_start(board);
    // The finishes here are not the player's: only the request below is in flight.
    world_allow_sending(false);
    start_race();
    bool inFlight = state.range(0) != 0;
    int id = 0;
    for (auto _ : state) {
        if (inFlight && !world_net_busy())
            world_net_send(
                WorldRequest{--id, "POST", board + "/api/races", raceFile, WORLD_RACE_TYPE});
        frame();
        if (race.finished) {
            state.PauseTiming();
            start_race();
            state.ResumeTiming();
        }
    }
    state.counters["in_flight"] = world_net_busy() ? 1 : 0;
    world_stop();
    world_start("");
    world_allow_sending(true);
}

// From a race's send to its place: the board's whole answer over loopback.
void BM_FinishToPlace(benchmark::State& state)
{
    const char* board = std::getenv("ZORVANE_BOARD");
    if (!board || !board[0]) {
        state.SkipWithError("ZORVANE_BOARD names no board");
        return;
    }
    setup();
    SharedRace r;
    if (share_decode(finished_race(), &r) != SHARE_OK) {
        state.SkipWithError("no race file");
        return;
    }
    int n = 0;
    long placed = 0;
    std::string run = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    for (auto _ : state) {
        r.driverName = "bench " + run.substr(run.size() - 8) + " " + std::to_string(n++);
        world_net_send(WorldRequest{n, "POST", std::string(board) + "/api/races", share_encode(r),
                                    WORLD_RACE_TYPE});
        WorldAnswer a;
        while (!world_net_take(&a))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        std::string place;
        bool ok = world_read_place(a.body, &place);
        placed += ok ? 1 : 0;
        if (!ok && placed == 0 && n == 1)
            std::fprintf(stderr, "bench_world: HTTP %ld: %s\n", a.status,
                         a.status ? world_read_error(a.body).c_str() : a.error.c_str());
    }
    state.counters["placed"] = double(placed);
    world_net_stop();
}

} // namespace

BENCHMARK(BM_RaceFrameWithBoard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinishToPlace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

BENCHMARK_MAIN();
