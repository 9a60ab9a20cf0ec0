// screenshot.cpp: drives races off-screen (OSMesa, no window, no X) and writes
// PNGs of a few moments: the countdown, sparks on a wall, the fade after the
// finish, a race against the ghost of that finish, the editor and the intro's
// title card. The records those races make go to a scratch folder.
//   screenshot [OUTPUT_DIRECTORY]   (default "docs")
#include "app.h"
#include "assets/catalogue.h"
#include "editor.h"
#include "input.h"
#include "intro.h"
#include "race.h"
#include "render/render.h"
#include "render/sparks.h"
#include "stage.h"
#include "support/gl_offscreen.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

static const float FRAME_SECONDS = 0.016f;
static const float LOOK_AHEAD = 40;        // world units along the course
static const float STEER_DEADBAND = 0.02f; // rad
static const float PI = 3.14159265f;
static const int FRAME_LIMIT = 20000; // updates before a scene gives up

// Steers the nose at a point ahead on the course, at the given lateral offset.
static void autopilot(float lateral, bool accelerate)
{
    float px, py, pz, tx, ty, tz;
    stage_world_pos(race.distance, race.lateral, 0, &px, &py, &pz);
    stage_world_pos(race.distance + LOOK_AHEAD, lateral, 0, &tx, &ty, &tz);
    float err = std::atan2(-(tx - px), -(tz - pz)) - race.yaw;
    err = std::remainder(err, 2 * PI);
    Uint8* keys = SDL_GetKeyState(nullptr);
    keys[SDLK_SPACE] = accelerate;
    keys[SDLK_LEFT] = err > STEER_DEADBAND;
    keys[SDLK_RIGHT] = err < -STEER_DEADBAND;
}

static void frame()
{
    input_update();
    frameIndex++;
    race_step(FRAME_SECONDS);
    render_frame();
}

static int active_sparks()
{
    int n = 0;
    for (const Spark& s : sparks)
        n += s.active != 0;
    return n;
}

static void new_race()
{
    app_mode_reset();
    stage_load();
    race_enter();
    input_reset();
}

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

// Runs frames with the given driving until done() holds.
template <typename Drive, typename Done> static bool run_until(Drive drive, Done done)
{
    for (int i = 0; i < FRAME_LIMIT; i++) {
        if (done())
            return true;
        drive();
        frame();
    }
    std::fprintf(stderr, "screenshot: the scene never came\n");
    return false;
}

static bool shoot_countdown(const std::string& dir)
{
    new_race();
    return run_until([] { autopilot(0, false); }, [] { return race.clock >= -2.5f; }) &&
           save(dir, "race-countdown.png");
}

// Aims a little beyond the left wall and shoots while the machine glances off it.
static bool shoot_sparks(const std::string& dir)
{
    new_race();
    return run_until([] { autopilot(race.clock > 4 ? 24 : 0, true); },
                     [] { return active_sparks() >= 6; }) &&
           save(dir, "race-sparks.png");
}

// Three laps on the centre line, then halfway into the fade: the scene darkens
// behind the times.
static bool shoot_finish(const std::string& dir)
{
    new_race();
    return run_until([] { autopilot(0, true); }, [] { return race.sinceFinish >= 3.2f; }) &&
           save(dir, "race-finish.png");
}

// After shoot_finish (the editor shot between leaves no record): the next race starts a moment
// late, so its ghost leads it, and the best time shows under the race time.
static bool shoot_ghost(const std::string& dir)
{
    new_race();
    return run_until([] { autopilot(0, race.clock > 0.15f); }, [] { return race.clock >= 2.2f; }) &&
           save(dir, "race-ghost.png");
}

// The whole course from above, a point selected, a message fading in the corner.
static bool shoot_editor(const std::string& dir)
{
    new_race();
    app_mode_reset();
    editor_enter();
    editor.tool = TOOL_ADD;
    editor.pan[0] = -213; // the course's middle under the camera
    editor.pan[1] = -25;
    editor.panHeight = -120; // a little further away, so all of it fits
    editor.point = 20;
    editor.message = "Dumped...";
    editor.messageTime = 1.6f;
    for (int i = 0; i < 5; i++) {
        input_update();
        frameIndex++;
        editor_step(FRAME_SECONDS);
        render_frame();
    }
    return save(dir, "editor.png");
}

static bool shoot_intro(const std::string& dir)
{
    app_mode_reset();
    intro_enter();
    introClock = 14;
    render_frame();
    return save(dir, "intro-title.png");
}

int main(int argc, char** argv)
{
    std::string dir = argc > 1 ? argv[1] : "docs";
    char data[] = "/tmp/zorvane-screenshot-XXXXXX";
    if (!mkdtemp(data)) {
        std::fprintf(stderr, "screenshot: no scratch folder\n");
        return 1;
    }
    setenv("XDG_DATA_HOME", data, 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(22050, AUDIO_U8, 2, 1024) != 0) {
        std::fprintf(stderr, "screenshot: no audio: %s\n", SDL_GetError());
        return 1;
    }
    Mix_AllocateChannels(64);
    if (!gl_offscreen_begin(videoWidth, videoHeight)) {
        std::fprintf(stderr, "screenshot: no off-screen GL context\n");
        return 1;
    }
    app_gl_init();
    input_set_default_bindings();
    assets_load();
    bool ok = shoot_countdown(dir) && shoot_sparks(dir) && shoot_finish(dir) && shoot_editor(dir) &&
              shoot_ghost(dir) && shoot_intro(dir);
    std::string clear = std::string("rm -rf '") + data + "'";
    ok = std::system(clear.c_str()) == 0 && ok;
    Mix_CloseAudio();
    SDL_Quit();
    return ok ? 0 : 1;
}
