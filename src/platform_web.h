// SPDX-License-Identifier: GPL-3.0-or-later
// platform_web.h: the browser build's stand-ins, included ahead of every source
// there (never natively). Declares what the browser's SDL headers lack and maps
// the GL calls its emulation does not have onto ones it has, so the game's
// sources read the same in both builds.
#pragma once
#ifdef __cplusplus

#include <SDL/SDL.h>

#include <GL/gl.h>
#include <GL/glu.h>

// ---- SDL ------------------------------------------------------------------------
// Defined by the emulation but missing from its headers.
extern "C" Uint8* SDL_GetKeyState(int* numkeys);

// The emulation's video info leaves its pixel format pointer uninitialised; this
// one reports the page's 32 bits.
#define SDL_GetVideoInfo platform_web_video_info

// ---- GL: calls the emulation lacks or gets wrong -----------------------------------
// Doubles go in as floats: the emulation has only the float forms.
#define glTexCoord2d(s, t) glTexCoord2f(GLfloat(s), GLfloat(t))
#define glVertex2d(x, y) glVertex2f(GLfloat(x), GLfloat(y))
#define glVertex3d(x, y, z) glVertex3f(GLfloat(x), GLfloat(y), GLfloat(z))
#define glGetDoublev platform_web_get_doublev
// Immediate-mode polygons are refused; the game's are convex, which a fan draws.
#undef GL_POLYGON
#define GL_POLYGON GL_TRIANGLE_FAN
// WebGL has no border texels: clamping to the edge is what the game's textures want.
#undef GL_CLAMP
#define GL_CLAMP GL_CLAMP_TO_EDGE
// WebGL wants a format as the internal format, not a channel count.
#define glTexImage2D(target, level, internal, w, h, border, format, type, pixels)                  \
    glTexImage2D(target, level, platform_web_internal_format(internal), w, h, border, format,      \
                 type, pixels)
// Missing: a rectangle is drawn as a quad. Colour tracking is left out, so a lit
// draw keeps its materials' colours (the ghost is its body's colours, translucent).
#define glRectf platform_web_rectf
#define glColorMaterial(face, mode) ((void)0)
// The emulation lights with an emission colour but has no call that sets it.
#define glMaterialfv platform_web_materialfv
// The emulation's versions replace the current matrix, and its look-at ignores
// its arguments; these multiply it, as GLU does.
#define gluPerspective platform_web_perspective
#define gluLookAt platform_web_look_at

// ---- The stand-ins (platform_web.cpp) ------------------------------------------------
// Runs frame() once per animation frame of the page until it returns false; then
// SDL is shut down and the page's Module.onGameEnd called. Does not return: the
// browser's event loop takes over.
[[noreturn]] void platform_web_run(bool (*frame)());
// What the page (and its test) reads of the game after each frame.
struct WebReport {
    int mode;         // gameMode
    float raceClock;  // s
    float introClock; // s
    float speed;      // world units per update
    bool paused;
    bool sentGhost; // a sent race's ghost is shown and raced against
    bool ownGhost;  // the player's own best's ghost is shown
    int lap;        // lap being driven, from 1; laps + 1 after the finish
    float x, z;     // world units: the machine on the ground
    float yaw;      // rad: the machine's heading, (-sin, -cos) in x and z
};
// Leaves the report where the page reads it (Module.zorvane.state).
void platform_web_report(const WebReport& report);
// The page's entry point, before main: the data archive's size bytes at data,
// fetched by the page and kept for the program's life.
extern "C" void platform_web_set_archive(const unsigned char* data, size_t size);
// SDL_GetVideoInfo with a pixel format.
const SDL_VideoInfo* platform_web_video_info();
// glGetDoublev through glGetFloatv, for the matrices and other float state.
void platform_web_get_doublev(GLenum name, GLdouble* out);
// glRectf through immediate mode.
void platform_web_rectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2);
// glMaterialfv, with GL_EMISSION set through the page's library (web/library.js).
void platform_web_materialfv(GLenum face, GLenum name, const GLfloat* values);
// A channel count (1 to 4) as its format enum; formats pass through.
GLint platform_web_internal_format(GLint internal);
// gluPerspective's matrix multiplied onto the current one.
void platform_web_perspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);
// gluLookAt's matrix multiplied onto the current one.
void platform_web_look_at(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX,
                          GLdouble centerY, GLdouble centerZ, GLdouble upX, GLdouble upY,
                          GLdouble upZ);

#endif
