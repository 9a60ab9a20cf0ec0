// SPDX-License-Identifier: GPL-3.0-or-later
// screenshot.cpp: drives races off-screen (OSMesa, no window, no X) and writes
// PNGs of a few moments: the countdown, sparks on a wall, the fade after the
// finish, the editor and the intro's title card. With --all it also writes the
// picture test's other moments (its references live in tests/pictures).
//   screenshot [--all] [OUTPUT_DIRECTORY]   (default "docs")
#include "assets/sound.h"
#include "support/gl_offscreen.h"
#include "support/picture_scenes.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static bool save(const std::string& dir, const char* name)
{
    std::string path = dir + "/" + name;
    if (!gl_offscreen_save_png(path.c_str())) {
        std::fprintf(stderr, "screenshot: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

int main(int argc, char** argv)
{
    bool all = argc > 1 && std::strcmp(argv[1], "--all") == 0;
    std::string dir = argc > 1 + all ? argv[1 + all] : "docs";
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || !sound_open()) {
        std::fprintf(stderr, "screenshot: no audio: %s\n", SDL_GetError());
        return 1;
    }
    if (!picture_scenes_begin()) {
        std::fprintf(stderr, "screenshot: no off-screen GL context\n");
        return 1;
    }
    bool ok = true;
    for (int i = 0; i < PICTURE_SCENE_COUNT && ok; i++) {
        const PictureScene& scene = PICTURE_SCENES[i];
        if (scene.shown || all)
            ok = scene.draw() && save(dir, scene.file);
    }
    Mix_CloseAudio();
    SDL_Quit();
    return ok ? 0 : 1;
}
