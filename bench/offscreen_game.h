// SPDX-License-Identifier: GPL-3.0-or-later
// offscreen_game.h: the game's audio and GL set-up without a window, for the
// benchmarks: SDL's dummy audio driver and an OSMesa context of the window's size.
#pragma once

#include "app.h"
#include "assets/sound.h"
#include "input.h"
#include "support/gl_offscreen.h"

#include <SDL/SDL.h>

#include <cstdlib>

#include <unistd.h>

// Once per process; later calls do nothing.
inline void bench_offscreen_game()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Finished races save records: into a scratch folder, not the user's.
    static char data[] = "/tmp/zorvane-bench-XXXXXX";
    if (mkdtemp(data))
        setenv("XDG_DATA_HOME", data, 1);
    SDL_Init(SDL_INIT_AUDIO);
    sound_open();
    gl_offscreen_begin(videoWidth, videoHeight);
    app_gl_init();
    input_set_default_bindings();
}
