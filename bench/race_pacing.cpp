// SPDX-License-Identifier: GPL-3.0-or-later
// race_pacing.cpp: the real game's window and loop, driving a race by itself for
// a while; prints the frame period's mean and 99th percentile, the share of a
// core used, and the peak resident memory. Run under X (or Xvfb):
//   race_pacing [SECONDS [SCENE]]
// SCENE is "race" (the default: along the centre line), "scrape" (the accelerator
// held and no steering, the machine against a wall in sparks, as a newcomer
// races, timed from the first spark), "black" (the finish screen once fully black), "editor",
// "list" (the list of courses over the race), or a floor in the same window: "quad" (one
// full-screen textured quad with depth test) or "clear" (clear and swap); the
// floors sleep to each frame's deadline.
// Also prints the resident memory after the first minute and at the end, for a
// long soak. SCENE "startup" prints the milliseconds from main to the intro's
// first frame on screen, and "empty" to the first cleared frame of an empty window
// of the same attributes (SECONDS is then ignored).
#include "app.h"
#include "assets/catalogue.h"
#include "assets/sound.h"
#include "core/race.h"
#include "core/stage.h"
#include "course_list.h"
#include "display.h"
#include "editor.h"
#include "floor.h"
#include "input.h"
#include "platform.h"
#include "race_mode.h"
#include "render/sparks.h"
#include "stage_file.h"

#include <SDL/SDL.h>

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// Holds the accelerator and steers the nose at a point on the centre line ahead;
// lets go of the accelerator for one frame now and then, so that a finished race
// is retried.
static void drive(size_t frame)
{
    const float lookAhead = 40;   // world units along the course
    const float deadband = 0.02f; // rad
    float px, py, pz, tx, ty, tz;
    stage_world_pos(race.distance, race.lateral, 0, &px, &py, &pz);
    stage_world_pos(race.distance + lookAhead, 0, 0, &tx, &ty, &tz);
    float error = std::remainder(std::atan2(-(tx - px), -(tz - pz)) - race.yaw, 6.2831853f);
    Uint8* keys = SDL_GetKeyState(nullptr);
    keys[SDLK_SPACE] = frame % 300 != 0;
    keys[SDLK_LEFT] = error > deadband;
    keys[SDLK_RIGHT] = error < -deadband;
}

// The accelerator held, nothing else: into the first wall and along it.
static void scrape(size_t)
{
    Uint8* keys = SDL_GetKeyState(nullptr);
    keys[SDLK_SPACE] = 1;
}

// Races unpaced and undrawn to the finish, then on until the fade leaves nothing
// of the scene; the accelerator stays up so the race is not retried.
static void race_to_black()
{
    for (size_t frame = 1; race.sinceFinish < 4.5f; frame++) {
        drive(frame);
        input_update();
        frameIndex++;
        race_step(0.016f);
    }
    std::memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
    input_reset();
    simulatedTicks = platform_ticks();
}

// Races unpaced and undrawn, the accelerator held, until the first spark (a
// minute of updates at most): the timed frames are those against the wall, not
// the countdown's.
static void race_to_wall()
{
    const int updatesMax = 3750;
    for (int update = 0; update < updatesMax; update++) {
        for (const Spark& s : sparks)
            if (s.active) {
                simulatedTicks = platform_ticks();
                return;
            }
        scrape(0);
        input_update();
        frameIndex++;
        race_step(0.016f);
    }
    simulatedTicks = platform_ticks();
}

static void floor_quad()
{
    bench_floor_quad();
    platform_swap_buffers();
}

static void floor_clear()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    platform_swap_buffers();
}

// The floors' wait: one sleep to 16 ms after the frame's start, no spin.
static void floor_wait(const timespec& start)
{
    timespec deadline = start;
    deadline.tv_nsec += FRAME_PERIOD_MS * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec++;
        deadline.tv_nsec -= 1000000000L;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
    }
}

static double cpu_seconds()
{
    rusage use;
    getrusage(RUSAGE_SELF, &use);
    return use.ru_utime.tv_sec + use.ru_stime.tv_sec +
           (use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
}

static double resident_mib()
{
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

static double milliseconds_since(const timespec& t0)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (t.tv_sec - t0.tv_sec) * 1e3 + (t.tv_nsec - t0.tv_nsec) * 1e-6;
}

// The game's start to its first frame on screen, or an empty window's: the same
// video attributes and mixer, no asset, a clear and a swap.
static int startup(bool empty)
{
    timespec t0;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (empty) {
        setenv("SDL_VIDEODRIVER", "x11", 0);
        if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) != 0)
            return 1;
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        if (!display_open(false, videoWidth, videoHeight))
            return 1;
        sound_open();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        platform_swap_buffers();
    } else {
        app_init();
        app_frame_step();
    }
    glFinish();
    std::printf("first frame after %.1f ms\n", milliseconds_since(t0));
    SDL_Quit();
    return 0;
}

// Finished races save records: into a scratch folder, not the user's.
static void scratch_data_home()
{
    static char data[] = "/tmp/zorvane-bench-XXXXXX";
    if (mkdtemp(data))
        setenv("XDG_DATA_HOME", data, 1);
}

int main(int argc, char** argv)
{
    scratch_data_home();
    int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    const char* scene = argc > 2 ? argv[2] : "race";
    if (std::strcmp(scene, "startup") == 0 || std::strcmp(scene, "empty") == 0)
        return startup(std::strcmp(scene, "empty") == 0);
    void (*driver)(size_t) = std::strcmp(scene, "race") == 0     ? drive
                             : std::strcmp(scene, "scrape") == 0 ? scrape
                                                                 : nullptr;
    bool racing = driver || std::strcmp(scene, "black") == 0 || std::strcmp(scene, "editor") == 0 ||
                  std::strcmp(scene, "list") == 0;
    void (*floorFrame)() = std::strcmp(scene, "quad") == 0    ? floor_quad
                           : std::strcmp(scene, "clear") == 0 ? floor_clear
                                                              : nullptr;
    if (!racing && !floorFrame) {
        std::fprintf(stderr, "race_pacing: no scene %s\n", scene);
        return 2;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    app_init();
    app_mode_reset();
    stage_load();
    race_enter();
    if (std::strcmp(scene, "black") == 0)
        race_to_black();
    if (std::strcmp(scene, "scrape") == 0)
        race_to_wall();
    if (std::strcmp(scene, "editor") == 0)
        editor_enter();
    if (std::strcmp(scene, "list") == 0)
        course_list_open();

    std::vector<Uint32> starts;
    double residentAfterMinute = 0;
    int finishes = 0, wasFinished = 0;
    Uint32 nextReport = 60000;
    double cpuStart = cpu_seconds();
    Uint32 first = SDL_GetTicks();
    while (SDL_GetTicks() - first < Uint32(seconds) * 1000) {
        Uint32 start = SDL_GetTicks();
        SDL_PumpEvents();
        if (floorFrame) {
            timespec precise;
            clock_gettime(CLOCK_MONOTONIC, &precise);
            floorFrame();
            starts.push_back(start);
            floor_wait(precise);
        } else {
            if (driver)
                driver(starts.size());
            app_frame_step();
            starts.push_back(start);
            app_wait_frame(start);
        }
        finishes += race.finished && !wasFinished;
        wasFinished = race.finished;
        if (SDL_GetTicks() - first >= nextReport) {
            if (residentAfterMinute == 0)
                residentAfterMinute = resident_mib();
            std::printf("minute %u: resident %.1f MiB, races finished %d\n", nextReport / 60000,
                        resident_mib(), finishes);
            std::fflush(stdout);
            nextReport += 60000;
        }
    }
    double wall = (SDL_GetTicks() - first) * 0.001;
    double cpu = cpu_seconds() - cpuStart;

    std::vector<Uint32> periods;
    for (size_t i = 1; i < starts.size(); i++)
        periods.push_back(starts[i] - starts[i - 1]);
    std::sort(periods.begin(), periods.end());
    double sum = 0;
    for (Uint32 p : periods)
        sum += p;
    rusage use;
    getrusage(RUSAGE_SELF, &use);
    std::printf("frames %zu over %.1f s, races finished %d, now on lap %d\n", starts.size(), wall,
                finishes, race.lap);
    std::printf("frame period mean %.2f ms, p99 %u ms, max %u ms\n", sum / periods.size(),
                periods[periods.size() * 99 / 100], periods.back());
    std::printf("cpu share %.1f%% of one core\n", 100 * cpu / wall);
    std::printf("peak resident memory %.1f MiB\n", use.ru_maxrss / 1024.0);
    if (residentAfterMinute > 0)
        std::printf("resident after 1 min %.1f MiB, at the end %.1f MiB\n", residentAfterMinute,
                    resident_mib());
    SDL_Quit();
    return 0;
}
