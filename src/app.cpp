// SPDX-License-Identifier: GPL-3.0-or-later
// app.cpp: start-up, main loop and frame pacing.
#include "app.h"

#include "assets/catalogue.h"
#include "assets/sound.h"
#include "display.h"
#include "editor.h"
#include "input.h"
#include "intro.h"
#include "platform.h"
#include "race.h"
#include "records.h"
#include "render/render.h"
#include "render/sparks.h"
#include "settings.h"
#include "shell.h"
#include "stage.h"

#include <GL/gl.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int videoWidth = 640;
int videoHeight = 480;
int videoBpp = 0;
int videoFullscreen = 0;

int frameIndex = 0;
Uint32 lastTicks = 0;
std::atomic<int> frameCount{0};
int appExitCode = -1;

// The timer thread leaves the count here and the main thread sets the caption:
// Xlib is not safe to call from two threads.
static std::atomic<int> pendingFps{-1};

// The wait's naps in its last millisecond, while it watches for the tick.
static const std::chrono::microseconds WAIT_NAP(200);

static FILE* reportFile = nullptr;    // the frame report, null when not asked for
static long reportFrames = 0;         // frames reported
static bool reportPressed[SDLK_LAST]; // keys pressed this frame, down or not now

void app_fatal(const char* label)
{
    char text[1024];
    std::snprintf(text, sizeof text, "SDL %s error: %s", label, SDL_GetError());
    platform_message_box("zorvane", text);
    std::exit(1);
}

void app_gl_init()
{
    glShadeModel(GL_SMOOTH);
    glFrontFace(GL_CCW);
    glClearColor(0, 0, 0, 0.5f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

Uint32 app_fps_timer(Uint32 interval, void*)
{
    pendingFps.store(frameCount.exchange(0));
    return interval;
}

static void app_update_caption()
{
    int fps = pendingFps.exchange(-1);
    if (fps < 0)
        return;
    char caption[256];
    std::snprintf(caption, sizeof caption, "zorvane: %d fps", fps);
    SDL_WM_SetCaption(caption, nullptr);
}

static void app_open_window()
{
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0)
        app_fatal("init system");
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    if (!info)
        app_fatal("get bpp");
    videoWidth = settings.windowWidth;
    videoHeight = settings.windowHeight;
    videoBpp = info->vfmt->BitsPerPixel;
    videoFullscreen = settings.fullscreen;
    input_set_default_bindings();
    input_load_controls();
    input_open_gamepad();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_WM_SetCaption("zorvane", nullptr);
    if (!display_open(videoFullscreen, videoWidth, videoHeight))
        app_fatal("init video");
    app_gl_init();
}

// Without a device the game plays silently; --mute starts it silent on purpose.
static void app_open_audio()
{
    sound_open();
    sound_set_muted(settings.mute);
}

void app_init()
{
    // Without an X display SDL 1.2 would fall back to a text-mode driver that has
    // no OpenGL; ask for X11 unless the user chose a driver.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    // Over a file-size limit a write should fail and be reported ("Dump
    // failed!"), not end the game with the player's edits.
    std::signal(SIGXFSZ, SIG_IGN);
    app_open_window();
    app_open_audio();
    frameCount = 0;
    if (!SDL_AddTimer(1000, app_fps_timer, nullptr))
        app_fatal("init FPS timer");
    assets_load();
    app_mode_reset();
    intro_enter();
    app_open_report();
}

// ---- Frame report --------------------------------------------------------------

void app_open_report()
{
    const char* path = std::getenv("ZORVANE_REPORT");
    if (!path || !path[0])
        return;
    reportFile = std::fopen(path, "w");
    if (!reportFile)
        std::fprintf(stderr, "zorvane: no frame report: %s: %s\n", path, std::strerror(errno));
}

// The keys down or pressed this frame (a key that changes the window is no
// longer down once it has), by SDL's names with '_' for a space, comma separated.
static std::string app_keys_down()
{
    int count = 0;
    const Uint8* state = SDL_GetKeyState(&count);
    std::string keys;
    for (int k = 0; k < SDLK_LAST; k++) {
        bool down = (k < count && state[k]) || reportPressed[k];
        reportPressed[k] = false;
        if (!down)
            continue;
        std::string name = SDL_GetKeyName(SDLKey(k));
        for (char& c : name)
            c = c == ' ' ? '_' : c;
        keys += (keys.empty() ? "" : ",") + name;
    }
    return keys.empty() ? "-" : keys;
}

void app_report_frame()
{
    if (!reportFile)
        return;
    static const char* const MODE_NAMES[] = {"none", "race", "editor", "intro"};
    const char* mode = gameMode >= GAME_MODE_RACE && gameMode <= GAME_MODE_INTRO
                           ? MODE_NAMES[gameMode]
                           : MODE_NAMES[0];
    std::fprintf(reportFile,
                 "frame %ld window %lu size %dx%d mode %s clock %ld keys %s paused %d\n",
                 ++reportFrames, platform_window_id(), videoWidth, videoHeight, mode,
                 std::lround(race.clock * 1000.0f), app_keys_down().c_str(), int(shell.paused));
    std::fflush(reportFile);
}

#ifdef __EMSCRIPTEN__
static bool app_drain_events();

// The browser calls this once per frame and does the waiting between frames. The
// page (and its test) sees the mode and the race clock.
static bool app_browser_frame()
{
    if (app_drain_events())
        return false;
    app_update_caption();
    app_frame_step();
    platform_web_report(gameMode, race.clock, race.speed, shell.paused);
    return true;
}
#endif

int app_start()
{
    app_init();
#ifdef __EMSCRIPTEN__
    platform_web_run(app_browser_frame, FRAME_PERIOD_MS);
#endif
    app_main_loop();
    SDL_Quit();
    return appExitCode < 0 ? 0 : appExitCode;
}

// True when the queue asks the game to end.
static bool app_drain_events()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            return true;
        if (event.type == SDL_KEYDOWN && shell_is_quit_key(event.key.keysym))
            return true;
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_g)
            records_toggle_ghost();
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym < SDLK_LAST)
            reportPressed[event.key.keysym.sym] = true;
        shell_handle_event(event);
    }
    return false;
}

void app_wait_frame(Uint32 start)
{
    // Unsigned differences keep the wait right across the tick counter's wrap.
    for (;;) {
        Uint32 elapsed = platform_ticks() - start;
        if (elapsed >= FRAME_PERIOD_MS)
            return;
        // The tick may be up to a millisecond old: sleep to the millisecond before
        // the deadline, then nap until the tick turns.
        Uint32 left = FRAME_PERIOD_MS - elapsed;
        if (left > 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(left - 1));
        else
            std::this_thread::sleep_for(WAIT_NAP);
    }
}

void app_main_loop()
{
    while (appExitCode < 0) {
        Uint32 start = platform_ticks();
        if (app_drain_events())
            return;
        app_update_caption();
        app_frame_step();
        app_report_frame();
        app_wait_frame(start);
    }
}

void app_frame_step()
{
    // A paused race keeps its controls as they were, to go on where it stopped.
    if (!shell.paused)
        input_update();
    app_update();
    render_frame();
    frameCount.fetch_add(1);
}

void app_update()
{
    // Paused, nothing advances; the tick base follows, so that the first update
    // after the pause gets one frame's time step.
    if (shell.paused) {
        lastTicks = platform_ticks();
        return;
    }
    frameIndex++;
    Uint32 now = platform_ticks();
    float dt = float(now - lastTicks) * 0.001f;
    lastTicks = now;
    ModeChange change = MODE_CHANGE_NONE;
    switch (gameMode) {
    case GAME_MODE_RACE:
        change = race_step(dt);
        break;
    case GAME_MODE_EDITOR:
        change = editor_step(dt);
        break;
    case GAME_MODE_INTRO:
        change = intro_step(dt);
        break;
    default:
        break;
    }
    app_change_mode(change);
}

void app_mode_reset()
{
    frameIndex = 0;
    lastTicks = platform_ticks();
    sparks_clear();
    sound_halt_music();
}

// Nothing else can be raced: the course is already the built-in one or the one
// the editor left, so the game ends with the reason rather than a black screen.
static bool app_refuse_course()
{
    std::fprintf(stderr,
                 "zorvane: the course cannot be raced: it has %d point(s) and a race needs %d\n",
                 stage.count, RACE_MIN_POINTS);
    appExitCode = 1;
    return false;
}

bool app_change_mode(ModeChange change)
{
    if (change == MODE_CHANGE_NONE)
        return true;
    app_mode_reset();
    switch (change) {
    case MODE_CHANGE_EDITOR:
        editor_enter();
        return true;
    case MODE_CHANGE_NEW_COURSE:
        stage_load_course();
        break;
    default:
        break;
    }
    return race_enter() || app_refuse_course();
}
