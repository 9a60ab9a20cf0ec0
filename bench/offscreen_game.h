// offscreen_game.h: the game's audio and GL set-up without a window, for the
// benchmarks: SDL's dummy audio driver and an OSMesa context of the window's size.
#pragma once

#include "app.h"
#include "assets/sound.h"
#include "input.h"
#include "support/gl_offscreen.h"

#include <SDL/SDL.h>

#include <cstdlib>

// Once per process; later calls do nothing.
inline void bench_offscreen_game()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_AUDIO);
    sound_open();
    gl_offscreen_begin(videoWidth, videoHeight);
    app_gl_init();
    input_set_default_bindings();
}
