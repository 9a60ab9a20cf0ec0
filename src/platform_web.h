// SPDX-License-Identifier: GPL-3.0-or-later
// platform_web.h: the browser build's stand-ins, included ahead of every source
// there (never natively). Declares what the browser's SDL headers lack and sends
// the game's GL calls to the page's own immediate mode, so the game's sources read
// the same in both builds.
#pragma once
#ifdef __cplusplus

#include <SDL/SDL.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>

// ---- SDL ------------------------------------------------------------------------
// Defined by the emulation but missing from its headers.
extern "C" Uint8* SDL_GetKeyState(int* numkeys);

// The emulation's video info leaves its pixel format pointer uninitialised; this
// one reports the page's 32 bits.
#define SDL_GetVideoInfo platform_web_video_info

// ---- GL: the page's own immediate mode (platform_web_gl.cpp) ------------------------
// Every GL call the game makes goes to the page's layer, which draws through WebGL;
// the layer's own source sees WebGL's calls under their names.
#ifndef ZORVANE_WEB_GL_LAYER
#define glBegin platform_web_gl_begin
#define glEnd platform_web_gl_end
#define glVertex2f platform_web_gl_vertex2f
#define glVertex3f platform_web_gl_vertex3f
#define glVertex4f platform_web_gl_vertex4f
#define glVertex3fv platform_web_gl_vertex3fv
#define glVertex2d(x, y) platform_web_gl_vertex2f(GLfloat(x), GLfloat(y))
#define glVertex2i(x, y) platform_web_gl_vertex2f(GLfloat(x), GLfloat(y))
#define glVertex3d(x, y, z) platform_web_gl_vertex3f(GLfloat(x), GLfloat(y), GLfloat(z))
#define glTexCoord2f platform_web_gl_tex_coord2f
#define glTexCoord2d(s, t) platform_web_gl_tex_coord2f(GLfloat(s), GLfloat(t))
#define glTexCoord2i(s, t) platform_web_gl_tex_coord2f(GLfloat(s), GLfloat(t))
#define glColor4f platform_web_gl_color4f
#define glColor4fv platform_web_gl_color4fv
#define glRectf platform_web_gl_rectf
#define glMatrixMode platform_web_gl_matrix_mode
#define glPushMatrix platform_web_gl_push_matrix
#define glPopMatrix platform_web_gl_pop_matrix
#define glLoadIdentity platform_web_gl_load_identity
#define glLoadMatrixf platform_web_gl_load_matrixf
#define glLoadMatrixd platform_web_gl_load_matrixd
#define glMultMatrixf platform_web_gl_mult_matrixf
#define glTranslatef platform_web_gl_translatef
#define glTranslated(x, y, z) platform_web_gl_translatef(GLfloat(x), GLfloat(y), GLfloat(z))
#define glScalef platform_web_gl_scalef
#define glRotatef platform_web_gl_rotatef
#define glVertexPointer platform_web_gl_vertex_pointer
#define glNormalPointer platform_web_gl_normal_pointer
#define glTexCoordPointer platform_web_gl_tex_coord_pointer
#define glDrawElements platform_web_gl_draw_elements
#define glEnable platform_web_gl_enable
#define glDisable platform_web_gl_disable
#define glBlendFunc platform_web_gl_blend_func
#define glDepthMask platform_web_gl_depth_mask
#define glCullFace platform_web_gl_cull_face
#define glFrontFace platform_web_gl_front_face
#define glPointSize platform_web_gl_point_size
#define glLineWidth platform_web_gl_line_width
#define glLightfv platform_web_gl_lightfv
#define glMaterialfv platform_web_gl_materialfv
#define glBindTexture platform_web_gl_bind_texture
#define glIsTexture platform_web_gl_is_texture
#define glTexParameteri platform_web_gl_tex_parameteri
#define glTexImage2D platform_web_gl_tex_image_2d
#define glClear platform_web_gl_clear
#define glViewport platform_web_gl_viewport
#define glGetFloatv platform_web_gl_get_floatv
#define glGetDoublev platform_web_gl_get_doublev
#define SDL_GL_SwapBuffers platform_web_gl_swap_buffers
// Always as the game uses them: smooth shading, every client array it points at,
// colour tracking the ambient and diffuse material.
#define glShadeModel(mode) ((void)0)
#define glEnableClientState(array) ((void)0)
#define glColorMaterial(face, mode) ((void)0)
// The alpha test drops only fragments that blend to nothing: the page blends them.
#define glAlphaFunc(func, ref) ((void)0)
#endif
// gluPerspective and gluLookAt multiply the current matrix, as GLU's do.
#define gluPerspective platform_web_perspective
#define gluLookAt platform_web_look_at

// ---- The page's immediate mode (platform_web_gl.cpp) ---------------------------------
// GL's calls of the same names, for what the game does with them: vertices are
// transformed and lit as given, and runs of primitives that share their state are
// one WebGL draw when the frame ends (or before a clear, an upload, a viewport).

// One vertex as the page's shaders read it: clip position, colour, texture point.
struct WebGlVertex {
    float x, y, z, w;
    float r, g, b, a;
    float s, t;
};

// One WebGL draw over a run of the frame's vertices; read field by field by
// web/library.js (twelve 32-bit words).
struct WebGlDraw {
    int32_t mode;    // GL_TRIANGLES, GL_LINES or GL_POINTS
    int32_t first;   // vertex
    int32_t count;   // vertices
    int32_t texture; // GL name; 0: untextured
    int32_t flags;   // WebGlDrawFlag bits
    int32_t blendSrc, blendDst;
    int32_t cullFace, frontFace;
    float pointSize; // pixels
    float lineWidth; // pixels
    int32_t unused;
};

enum WebGlDrawFlag {
    WEBGL_BLEND = 1,
    WEBGL_DEPTH_TEST = 2,
    WEBGL_DEPTH_MASK = 4,
    WEBGL_CULL = 8,
};

// Web/library.js: draws the frame's vertices in the runs the draws give.
extern "C" void platform_web_gl_draw(const WebGlVertex* vertices, int vertexCount,
                                     const WebGlDraw* draws, int drawCount);

// GL's own calls of the same names:
void platform_web_gl_begin(GLenum mode);
void platform_web_gl_end();
void platform_web_gl_vertex2f(GLfloat x, GLfloat y);
void platform_web_gl_vertex3f(GLfloat x, GLfloat y, GLfloat z);
void platform_web_gl_vertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w);
void platform_web_gl_vertex3fv(const GLfloat* v);
void platform_web_gl_tex_coord2f(GLfloat s, GLfloat t);
void platform_web_gl_color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void platform_web_gl_color4fv(const GLfloat* c);
void platform_web_gl_rectf(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2);
void platform_web_gl_matrix_mode(GLenum mode);
void platform_web_gl_push_matrix();
void platform_web_gl_pop_matrix();
void platform_web_gl_load_identity();
void platform_web_gl_load_matrixf(const GLfloat* m);
void platform_web_gl_load_matrixd(const GLdouble* m);
void platform_web_gl_mult_matrixf(const GLfloat* m);
void platform_web_gl_translatef(GLfloat x, GLfloat y, GLfloat z);
void platform_web_gl_scalef(GLfloat x, GLfloat y, GLfloat z);
void platform_web_gl_rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void platform_web_gl_vertex_pointer(GLint size, GLenum type, GLsizei stride, const GLvoid* p);
void platform_web_gl_normal_pointer(GLenum type, GLsizei stride, const GLvoid* p);
void platform_web_gl_tex_coord_pointer(GLint size, GLenum type, GLsizei stride, const GLvoid* p);
void platform_web_gl_draw_elements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices);
void platform_web_gl_enable(GLenum cap);
void platform_web_gl_disable(GLenum cap);
void platform_web_gl_blend_func(GLenum src, GLenum dst);
void platform_web_gl_depth_mask(GLboolean on);
void platform_web_gl_cull_face(GLenum face);
void platform_web_gl_front_face(GLenum face);
void platform_web_gl_point_size(GLfloat size);
void platform_web_gl_line_width(GLfloat width);
void platform_web_gl_lightfv(GLenum light, GLenum name, const GLfloat* v);
void platform_web_gl_materialfv(GLenum face, GLenum name, const GLfloat* v);
void platform_web_gl_bind_texture(GLenum target, GLuint texture);
GLboolean platform_web_gl_is_texture(GLuint texture);
void platform_web_gl_tex_parameteri(GLenum target, GLenum name, GLint value);
void platform_web_gl_tex_image_2d(GLenum target, GLint level, GLint internal, GLsizei width,
                                  GLsizei height, GLint border, GLenum format, GLenum type,
                                  const GLvoid* pixels);
void platform_web_gl_clear(GLbitfield mask);
void platform_web_gl_viewport(GLint x, GLint y, GLsizei width, GLsizei height);
void platform_web_gl_get_floatv(GLenum name, GLfloat* out);
void platform_web_gl_get_doublev(GLenum name, GLdouble* out);
// Draws what the frame holds, then lets the browser show it.
void platform_web_gl_flush();
void platform_web_gl_swap_buffers();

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
    bool sentGhost;   // a sent race's ghost is shown and raced against
    bool ownGhost;    // the player's own best's ghost is shown
    int lap;          // lap being driven, from 1; laps + 1 after the finish
    float x, z;       // world units: the machine on the ground
    float yaw;        // rad: the machine's heading, (-sin, -cos) in x and z
    int laps;         // laps in the race
    float finishTime; // s: the race time once finished, 0 before
};
// Leaves the report where the page reads it (Module.zorvane.state).
void platform_web_report(const WebReport& report);
// The page's entry point, before main: the data archive's size bytes at data,
// fetched by the page and kept for the program's life.
extern "C" void platform_web_set_archive(const unsigned char* data, size_t size);
// SDL_GetVideoInfo with a pixel format.
const SDL_VideoInfo* platform_web_video_info();
// gluPerspective's matrix multiplied onto the current one.
void platform_web_perspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);
// gluLookAt's matrix multiplied onto the current one.
void platform_web_look_at(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX,
                          GLdouble centerY, GLdouble centerZ, GLdouble upX, GLdouble upY,
                          GLdouble upZ);

#endif
