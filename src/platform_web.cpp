// SPDX-License-Identifier: GPL-3.0-or-later
// platform_web.cpp: the browser build's main loop and GLU stand-ins (see
// platform_web.h). Compiled only by the browser build.
#include "platform.h"

#include <SDL/SDL.h>
#include <emscripten.h>

#include <cmath>

// Runs the game on the browser's event loop, carries its state and files across to the page's
// Module.zorvane object, and supplies the SDL and GLU calls the browser build replaces.
// platform_web_run stores the callback in webFrame before it registers platform_web_tick, which
// calls it once per tick until it returns false. The two matrix functions build column-major
// matrices in double precision and multiply them onto the current matrix as floats.
static bool (*webFrame)() = nullptr;

// One browser frame; the game's fixed step decides how many updates it runs.
static void platform_web_tick()
{
    // Read before the frame runs: frameDone receives the moment the frame began, not its duration.
    double startMs = emscripten_get_now();
    if (webFrame()) {
        EM_ASM({ Module.zorvane.frameDone($0); }, startMs);
        return;
    }
    // The loop is cancelled before SDL shuts down, so no later tick runs the game without SDL. The
    // ended flag is set before the optional onGameEnd handler, which can therefore read it.
    emscripten_cancel_main_loop();
    SDL_Quit();
    EM_ASM(Module.zorvane.ended = true; if (Module.onGameEnd) Module.onGameEnd(););
}

void platform_web_run(bool (*frame)())
{
    webFrame = frame;
    // No frame rate: the browser's requestAnimationFrame, on the display's beat and
    // never in a hidden tab.
    emscripten_set_main_loop(platform_web_tick, 0, 0);
    // Registering the loop returns at once; this leaves main while keeping the heap and static
    // objects alive for the ticks to come.
    emscripten_exit_with_live_runtime();
}

void platform_web_report(const WebReport& r)
{
    // Each $n is the argument at that position after the block, so a new field must take the same
    // place in both lists. The !! turns 0 or 1 into a JavaScript boolean.
    EM_ASM(
        {
            var state = Module.zorvane.state;
            state.mode = $0;
            state.raceClock = $1;
            state.introClock = $2;
            state.speed = $3;
            state.paused = !!$4;
            state.sentGhost = !!$5;
            state.ownGhost = !!$6;
            state.lap = $7;
            state.x = $8;
            state.z = $9;
            state.yaw = $10;
            state.laps = $11;
            state.finishTime = $12;
        },
        r.mode, r.raceClock, r.introClock, r.speed, r.paused, r.sentGhost, r.ownGhost, r.lap, r.x,
        r.z, r.yaw, r.laps, r.finishTime);
}

void platform_offer_file(const std::string& path, const std::string& link)
{
    EM_ASM({ Module.zorvane.offer(UTF8ToString($0), UTF8ToString($1)); }, path.c_str(),
           link.c_str());
}

void platform_import_done(bool taken, const std::string& text)
{
    EM_ASM({ Module.zorvane.imported(!!$0, UTF8ToString($1)); }, taken, text.c_str());
}

// The archive is a file of its own beside the page, so that the browser keeps it
// across new versions of the code.
extern "C" EMSCRIPTEN_KEEPALIVE void platform_web_set_archive(const unsigned char* data,
                                                              size_t size)
{
    platform_resource_override(data, size);
}

#undef SDL_GetVideoInfo
const SDL_VideoInfo* platform_web_video_info()
{
    static SDL_PixelFormat format;
    static SDL_VideoInfo info;
    // The #undef above makes this SDL's own function; with the macro in force it would call
    // itself.
    const SDL_VideoInfo* real = SDL_GetVideoInfo();
    if (!real)
        return nullptr;
    // Its pointer is whatever the allocation held: never read it.
    info = *real;
    // Static storage keeps both structs valid after the return; each call refills the same ones.
    format.BitsPerPixel = 32;
    format.BytesPerPixel = 4;
    info.vfmt = &format;
    return &info;
}

void platform_web_perspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    // Cotangent of half the angle: dividing by 360 halves and converts to radians, so a fovy of 90
    // gives 1.
    double f = 1.0 / std::tan(fovy * M_PI / 360.0);
    double depth = zNear - zFar;
    // The -1 puts the distance ahead of the eye into w. With zNear 1 and zFar 3, z = -1 gives 2 -
    // 3 = -1 over w 1, and z = -3 gives 3 over w 3: depths -1 and 1.
    const GLfloat m[16] = {GLfloat(f / aspect),
                           0,
                           0,
                           0,
                           0,
                           GLfloat(f),
                           0,
                           0,
                           0,
                           0,
                           GLfloat((zFar + zNear) / depth),
                           -1,
                           0,
                           0,
                           GLfloat(2 * zFar * zNear / depth),
                           0};
    glMultMatrixf(m);
}

static void platform_web_normalize(double v[3])
{
    double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of becoming NaN.
    if (length == 0)
        return;
    for (int i = 0; i < 3; i++)
        v[i] /= length;
}

// out must be a different array from a and b, which are still read after out[0] is written.
static void platform_web_cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void platform_web_look_at(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX,
                          GLdouble centerY, GLdouble centerZ, GLdouble upX, GLdouble upY,
                          GLdouble upZ)
{
    double forward[3] = {centerX - eyeX, centerY - eyeY, centerZ - eyeZ};
    double up[3] = {upX, upY, upZ};
    double side[3], trueUp[3];
    // up needs no unit length, as side is normalised after the cross product, but it must not be
    // parallel to forward, which would leave side zero.
    platform_web_normalize(forward);
    platform_web_cross(forward, up, side);
    platform_web_normalize(side);
    platform_web_cross(side, forward, trueUp);
    const GLfloat m[16] = {GLfloat(side[0]),
                           GLfloat(trueUp[0]),
                           GLfloat(-forward[0]),
                           0,
                           GLfloat(side[1]),
                           GLfloat(trueUp[1]),
                           GLfloat(-forward[1]),
                           0,
                           GLfloat(side[2]),
                           GLfloat(trueUp[2]),
                           GLfloat(-forward[2]),
                           0,
                           0,
                           0,
                           0,
                           1};
    glMultMatrixf(m);
    // Multiplied on last, so it acts on vertices first, moving the eye to the origin before the
    // rotation. From an eye at (0, 0, 5) facing the origin, the origin lands at z = -5.
    glTranslated(-eyeX, -eyeY, -eyeZ);
}
