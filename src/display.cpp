// SPDX-License-Identifier: GPL-3.0-or-later
// display.cpp: window and full screen, the letterbox, and the textures kept across
// a mode change.
#include "display.h"

#include "app.h"
#include "assets/catalogue.h"
#include "render/sparks.h"

#include <GL/gl.h>
#include <SDL/SDL.h>

Viewport picture = {0, 0, 640, 480};

static const int ASPECT_W = 4, ASPECT_H = 3;
static int desktopWidth = 0, desktopHeight = 0;   // pixels, as found at start-up
static int windowWidth = 640, windowHeight = 480; // the window's size outside full screen
// A texture name that lives as long as the GL context: gone means a new context.
static GLuint contextMark = 0;

Viewport display_letterbox(int w, int h)
{
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    int pw = w, ph = h;
    // Integer arithmetic: 640 x 480 comes out exactly.
    if (long(w) * ASPECT_H > long(h) * ASPECT_W)
        pw = int(long(h) * ASPECT_W / ASPECT_H);
    else
        ph = int(long(w) * ASPECT_H / ASPECT_W);
    pw = pw < 1 ? 1 : pw;
    ph = ph < 1 ? 1 : ph;
    return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

double display_aspect()
{
    return double(picture.width) / double(picture.height);
}

static void display_mark_context()
{
    glGenTextures(1, &contextMark);
    glBindTexture(GL_TEXTURE_2D, contextMark);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Some drivers give a mode change a new GL context: its state and textures are
// then set and loaded again.
static void display_keep_context()
{
    if (glIsTexture(contextMark))
        return;
    app_gl_init();
    GLuint old[3] = {texSpark[0], texSpark[1], texSpark[2]};
    assets_reload_textures();
    for (Spark& s : sparks)
        for (int i = 0; i < 3; i++)
            if (s.texture == old[i]) {
                s.texture = texSpark[i];
                break;
            }
    display_mark_context();
}

static bool display_set_mode(bool fullscreen, int w, int h)
{
    Uint32 flags = SDL_OPENGL | (fullscreen ? SDL_FULLSCREEN : SDL_RESIZABLE);
    if (!SDL_SetVideoMode(w, h, videoBpp, flags))
        return false;
    videoWidth = w;
    videoHeight = h;
    videoFullscreen = fullscreen;
    picture = display_letterbox(w, h);
    glViewport(picture.x, picture.y, picture.width, picture.height);
    return true;
}

bool display_open(bool fullscreen, int w, int h)
{
    const SDL_VideoInfo* info = SDL_GetVideoInfo();
    desktopWidth = info && info->current_w > 0 ? info->current_w : w;
    desktopHeight = info && info->current_h > 0 ? info->current_h : h;
    windowWidth = w;
    windowHeight = h;
    if (fullscreen)
        SDL_ShowCursor(SDL_DISABLE);
    if (!display_set_mode(fullscreen, fullscreen ? desktopWidth : w,
                          fullscreen ? desktopHeight : h))
        return false;
    display_mark_context();
    return true;
}

// A refused mode leaves the old one; if even that is refused SDL has no window
// left, and the game cannot go on.
static void display_change(bool fullscreen, int w, int h)
{
    bool was = videoFullscreen;
    int oldW = videoWidth, oldH = videoHeight;
    SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
    if (!display_set_mode(fullscreen, w, h)) {
        SDL_ShowCursor(was ? SDL_DISABLE : SDL_ENABLE);
        if (!display_set_mode(was, oldW, oldH))
            app_fatal("init video");
    }
    display_keep_context();
}

void display_toggle_fullscreen()
{
    if (videoFullscreen)
        display_change(false, windowWidth, windowHeight);
    else
        display_change(true, desktopWidth, desktopHeight);
}

void display_resize(int w, int h)
{
    if (videoFullscreen || (w == videoWidth && h == videoHeight))
        return;
    windowWidth = w < 1 ? 1 : w;
    windowHeight = h < 1 ? 1 : h;
    display_change(false, windowWidth, windowHeight);
}
