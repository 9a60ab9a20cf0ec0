// SPDX-License-Identifier: GPL-3.0-or-later
// race_clock.cpp: one race, driven by the same script at every update, through the
// game's own frame (app_frame_step) on a tick source stepped by a chosen frame
// period; prints the finish time at each period. The script reads the race and
// sets the keys just before each update samples them, so every update sees the
// same controls whatever the frames:
//   race_clock [PERIOD_MS | random]...   (default: 16 17 20 33 50 random)
// "random" draws each frame's period from 14 to 40 ms (a fixed seed). Drawn
// off-screen into one pixel.
#include "app.h"
#include "assets/catalogue.h"
#include "input.h"
#include "offscreen_game.h"
#include "platform.h"
#include "race_mode.h"
#include "stage_file.h"

#include <GL/gl.h>
#include <SDL/SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

static Uint32 ticks = 1000000;
static Uint32 bench_ticks()
{
    return ticks;
}

// Holds the accelerator and steers the nose at the centre line ahead. Called by
// input_update as the gamepad's refresh, before the controls are read: once per
// update.
static void script()
{
    const float lookAhead = 40;   // world units along the course
    const float deadband = 0.02f; // rad
    float px, py, pz, tx, ty, tz;
    stage_world_pos(race.distance, race.lateral, 0, &px, &py, &pz);
    stage_world_pos(race.distance + lookAhead, 0, 0, &tx, &ty, &tz);
    float error = std::remainder(std::atan2(-(tx - px), -(tz - pz)) - race.yaw, 6.2831853f);
    Uint8* keys = SDL_GetKeyState(nullptr);
    keys[SDLK_SPACE] = 1;
    keys[SDLK_LEFT] = error > deadband;
    keys[SDLK_RIGHT] = error < -deadband;
}

static Uint8 no_button(SDL_Joystick*, int)
{
    return 0;
}
static Sint16 no_axis(SDL_Joystick*, int)
{
    return 0;
}
static Uint8 no_hat(SDL_Joystick*, int)
{
    return 0;
}

// One race to the finish with frames this many ms apart (0: random 14 to 40).
static void race_at(int period)
{
    std::mt19937 random(20);
    std::uniform_int_distribution<int> randomPeriod(14, 40);
    std::srand(1);
    app_mode_reset();
    stage_load();
    race_enter();
    input_reset();
    int frames = 0;
    while (!race.finished && frames < 100000) {
        ticks += Uint32(period > 0 ? period : randomPeriod(random));
        app_frame_step();
        frames++;
    }
    char label[16];
    if (period > 0)
        std::snprintf(label, sizeof label, "%d ms", period);
    else
        std::snprintf(label, sizeof label, "14-40 ms");
    // The finish update's end on the race clock: the time as a step would give it.
    float stepEnd = race.clock - race.sinceFinish + 0.016f;
    std::printf("frame period %-8s finish %9.3f s (its update ends %5.1f ms later)  updates %6d"
                "  frames %6d\n",
                label, race.totalTime, (stepEnd - race.totalTime) * 1000, frameIndex, frames);
    std::fflush(stdout);
}

int main(int argc, char** argv)
{
    std::vector<std::string> periods(argv + 1, argv + argc);
    if (periods.empty())
        periods = {"16", "17", "20", "33", "50", "random"};
    bench_offscreen_game();
    assets_load();
    glViewport(0, 0, 1, 1);
    glScissor(0, 0, 1, 1);
    glEnable(GL_SCISSOR_TEST);
    platform_set_tick_source(bench_ticks);
    static int pad;
    joystickCalls = {script, no_button, no_axis, no_hat};
    input_attach_gamepad(reinterpret_cast<SDL_Joystick*>(&pad));
    for (const std::string& p : periods)
        race_at(p == "random" ? 0 : std::atoi(p.c_str()));
    return 0;
}
