// bench_frame.cpp: the work of one race frame without the pacing wait (input,
// race update, race view), on the software renderer at 640 x 480 off-screen.
// The median of repetitions is the figure to compare with the 16 ms frame:
//   bench_frame --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include "app.h"
#include "assets/catalogue.h"
#include "input.h"
#include "race.h"
#include "render/render.h"
#include "stage.h"
#include "support/gl_offscreen.h"

#include <GL/gl.h>
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{

const float FRAME_SECONDS = 0.016f;

// Holds the accelerator and steers back towards the centre line.
void drive()
{
    Uint8* keys = SDL_GetKeyState(nullptr);
    keys[SDLK_SPACE] = 1;
    keys[SDLK_LEFT] = race.lateral < -2;
    keys[SDLK_RIGHT] = race.lateral > 2;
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

// Assets loaded, a race entered and driven past the start signal.
void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_AUDIO);
    Mix_Init(MIX_INIT_OGG);
    Mix_OpenAudio(22050, AUDIO_U8, 2, 1024);
    Mix_AllocateChannels(64);
    gl_offscreen_begin(640, 480);
    app_gl_init();
    input_set_default_bindings();
    assets_load();
    app_mode_reset();
    stage_load();
    race_enter();
    input_reset();
    while (race.clock < 1)
        frame();
}

void BM_RaceFrame(benchmark::State& state)
{
    setup();
    for (auto _ : state)
        frame();
    state.counters["lap"] = race.lap;
}

} // namespace

BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK_MAIN();
