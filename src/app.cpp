// SPDX-License-Identifier: GPL-3.0-or-later
// app.cpp: start-up, main loop, frame pacing and the fixed-step updates.
#include "app.h"

#include "assets/catalogue.h"
#include "assets/sound.h"
#include "player_records.h"
#include "course_list.h"
#include "display.h"
#include "editor.h"
#include "history.h"
#include "input.h"
#include "intro.h"
#include "keys.h"
#include "platform.h"
#include "prefs.h"
#include "race_mode.h"
#include "render/render.h"
#include "render/sparks.h"
#include "render/view.h"
#include "settings.h"
#include "share.h"
#include "shell.h"
#include "stage_file.h"
#include "world.h"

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
Uint32 simulatedTicks = 0;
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
    prefs_load();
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

static const Uint32 REFUSAL_SHOWN_MS = 17000; // the intro's length

void app_init(bool raceFirst)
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
    // --board, else the one prefs.conf names; none, and nothing leaves the machine.
    world_start(settings.board.empty() ? prefs.board : settings.board);
    // A race sent by someone is what the player asked for: no intro before it.
    if (raceFirst) {
        app_change_mode(MODE_CHANGE_NEW_COURSE);
    } else {
        intro_enter();
        // A race file refused at start is said over the whole intro: a player
        // who double-clicked it sees why no race came. Its time is counted
        // from here: the ticks before the window opened are another clock's.
        if (!share.notice.empty())
            share.noticeUntil = platform_ticks() + REFUSAL_SHOWN_MS;
    }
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
    if (courseList.shown)
        mode = "courses";
    std::fprintf(reportFile,
                 "frame %ld window %lu size %dx%d mode %s clock %ld keys %s paused %d\n",
                 ++reportFrames, platform_window_id(), videoWidth, videoHeight, mode,
                 std::lround(race.clock * 1000.0f), app_keys_down().c_str(), int(shell.paused));
    std::fflush(reportFile);
}

// A race handed over while the game runs, or fetched from the world board, is
// raced at once, from its countdown; an export's outcome is said once it is known.
static void app_take_import()
{
    share_take_export();
    if (shell_take_import() || world_frame())
        app_change_mode(MODE_CHANGE_NEW_COURSE);
}

#ifdef __EMSCRIPTEN__
static bool app_drain_events();

// The browser calls this once per animation frame: whatever the display's rate,
// the updates follow the fixed step. The page (and its test) sees the mode and the
// race clock.
static bool app_browser_frame()
{
    if (app_drain_events())
        return false;
    app_take_import();
    app_update_caption();
    app_frame_step();
    WebReport report{gameMode,
                     race.clock,
                     introClock,
                     race.speed,
                     bool(shell.paused),
                     share_active() && share.ghostShown,
                     records.ghostShown && !records.course.ghost.empty(),
                     race.lap,
                     0,
                     0,
                     race.yaw,
                     race.lapCount,
                     race.finished ? race.totalTime : 0};
    float y;
    if (gameMode == GAME_MODE_RACE && race_course_ok())
        stage_world_pos(race.distance, race.lateral, 0, &report.x, &y, &report.z);
    platform_web_report(report);
    return true;
}
#endif

int app_start(bool raceFirst)
{
    // The page hands over the race in its link before the game starts.
    app_init(shell_take_import() || raceFirst);
#ifdef __EMSCRIPTEN__
    platform_web_run(app_browser_frame);
#endif
    app_main_loop();
    editor_keep_edits_at_exit();
    prefs_save_if_changed();
    world_stop();
    platform_finish_off_frame(); // a save a finish began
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
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym < SDLK_LAST)
            reportPressed[event.key.keysym.sym] = true;
        // Escape closes the list of courses before it ends the game.
        if (course_list_handle_event(event) || editor_handle_event(event))
            continue;
        if (event.type == SDL_KEYDOWN &&
            keys_action(event.key.keysym.sym, event.key.keysym.mod) == GAME_KEY_QUIT)
            return true;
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
        app_take_import();
        app_update_caption();
        // Frames start at least a step apart on the turn's own tick: each runs an
        // update at least.
        app_frame_at(start);
        app_report_frame();
        app_wait_frame(start);
    }
}

void app_frame_step()
{
    app_frame_at(platform_ticks());
}

void app_frame_at(Uint32 now)
{
    app_run_updates(now);
    render_frame();
    frameCount.fetch_add(1);
}

// An update runs as soon as its step has begun, so the updates lead the frame's
// ticks by less than a step, and a frame that starts on a step's end draws that
// update's state as it stands. The controls are sampled before each update, not
// once per frame: a press is seen by exactly one update, the steering ramps once
// per update, and a frame that runs none leaves both for the next.
int app_run_updates(Uint32 now)
{
    // Paused, nothing advances and no time is owed: the first update after the
    // pause comes one step after a frame, as if the pause never was.
    if (shell.paused) {
        simulatedTicks = now;
        view_set_blend(1);
        return 0;
    }
    int ran = 0;
    // Unsigned differences taken as signed keep this right across the tick wrap.
    while (int32_t(now - simulatedTicks) > 0) {
        // A stalled machine slows the game instead of making it catch up.
        if (ran == UPDATES_PER_FRAME_MAX) {
            simulatedTicks = now;
            break;
        }
        ran++;
        input_update();
        simulatedTicks += UPDATE_STEP_MS;
        // A new mode starts on this frame's beat, its first update in the next frame.
        if (!app_update()) {
            simulatedTicks = now;
            break;
        }
    }
    Uint32 owed = simulatedTicks - now; // ms the updates lead the frame
    view_set_blend(1 - float(owed) / float(UPDATE_STEP_MS));
    return ran;
}

// The current mode's update.
static ModeChange app_mode_update()
{
    switch (gameMode) {
    case GAME_MODE_RACE:
        return race_step(UPDATE_STEP);
    case GAME_MODE_EDITOR:
        return editor_step(UPDATE_STEP);
    case GAME_MODE_INTRO:
        return intro_step(UPDATE_STEP);
    default:
        return MODE_CHANGE_NONE;
    }
}

bool app_update()
{
    view_note_update();
    frameIndex++;
    // The list of courses stands in for the mode beneath it, which stands still.
    ModeChange change = courseList.shown ? course_list_step() : app_mode_update();
    app_change_mode(change);
    return change == MODE_CHANGE_NONE;
}

void app_mode_reset()
{
    frameIndex = 0;
    simulatedTicks = platform_ticks();
    sparks_clear();
    view_reset();
    sound_halt_music();
}

// Nothing else can be raced: the course is already the built-in one or the one
// the editor left, so the game ends with the reason rather than a black screen.
static bool app_refuse_course()
{
    if (stage.count < RACE_MIN_POINTS)
        std::fprintf(stderr,
                     "zorvane: the course cannot be raced: it has %d point(s) and a race needs "
                     "%d\n",
                     stage.count, RACE_MIN_POINTS);
    else
        std::fprintf(stderr, "zorvane: the course cannot be raced: its points all lie in one "
                             "place\n");
    appExitCode = 1;
    return false;
}

bool app_change_mode(ModeChange change)
{
    if (change == MODE_CHANGE_NONE)
        return true;
    app_mode_reset();
    switch (change) {
    case MODE_CHANGE_EDIT_COURSE:
        // Another course: the undo steps were the last one's.
        stage_load_course();
        editor_course_read(false);
        history_clear();
        editor_enter();
        return true;
    case MODE_CHANGE_EDITOR:
        editor_enter();
        return true;
    case MODE_CHANGE_NEW_COURSE:
        stage_load_course();
        editor_course_read(false);
        break;
    default:
        break;
    }
    return race_enter() || app_refuse_course();
}
