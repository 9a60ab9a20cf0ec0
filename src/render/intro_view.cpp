// SPDX-License-Identifier: GPL-3.0-or-later
// intro_view.cpp: the intro screens, each frame derived from the intro clock alone.
#include "render/intro_view.h"

#include "assets/catalogue.h"
#include "intro.h"
#include "platform.h"
#include "render/render.h"
#include "render/text.h"

#include <GL/gl.h>

static const float TEXT_SCREENS_END = 6.0f;  // s; text on white up to here
static const float FIRST_TEXT_END = 3.0f;    // s; "Zorvane" up to here, then "Made with..."
static const float PICTURES_END = 20.0f;     // s; the last picture's end, never reached
static const float BLACK_FADE_START = 16.0f; // s
static const float BLACK_FADE_END = 17.0f;   // s
static const float TEXT_SCALE = 0.1f;        // glyph cell in device units

// Pictures by clock range, closed, first match wins.
struct IntroPicture {
    float from, to; // s
    const GLuint* texture;
};
static const IntroPicture INTRO_PICTURES[] = {
    {6, 9, &texMadewith},
    {9, 12, &texThanks},
    {12, PICTURES_END, &texJingle},
};

// White veils by clock range, applied in this order: a fade-in falls from 1 to 0
// across its range, a fade-out rises from 0 to 1.
struct IntroVeil {
    float from, to; // s
    bool fadeIn;
};
static const IntroVeil INTRO_VEILS[] = {
    {0, 1, true},  {3, 4, true},  {6, 7, true},  {9, 10, true},   {12, 13, true},
    {2, 3, false}, {5, 6, false}, {8, 9, false}, {11, 12, false},
};

static bool in_range(float c, float from, float to)
{
    return c >= from && c <= to;
}

// t = 0 along the top edge, so pictures stand upright and fill the window.
static void intro_full_window_quad()
{
    glBegin(GL_QUADS);
    glTexCoord2i(0, 1);
    glVertex2i(-1, -1);
    glTexCoord2i(1, 1);
    glVertex2i(1, -1);
    glTexCoord2i(1, 0);
    glVertex2i(1, 1);
    glTexCoord2i(0, 0);
    glVertex2i(-1, 1);
    glEnd();
}

static void intro_bind_picture(float c)
{
    for (const IntroPicture& p : INTRO_PICTURES) {
        if (in_range(c, p.from, p.to)) {
            glBindTexture(GL_TEXTURE_2D, *p.texture);
            return;
        }
    }
}

// The text stands on the horizontal centre line, a little left of the centre.
static void intro_text_screen(float c)
{
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    intro_full_window_quad();
    glPushMatrix();
    glScalef(TEXT_SCALE, TEXT_SCALE, 1);
    if (c <= FIRST_TEXT_END) {
        glTranslatef(-2, 0, 0);
        text_draw("Zorvane");
    } else {
        glTranslatef(-3, 0, 0);
        text_draw("Made with...");
    }
    glPopMatrix();
}

static void intro_screen(float c)
{
    if (in_range(c, 0, TEXT_SCREENS_END)) {
        intro_text_screen(c);
    } else if (c > TEXT_SCREENS_END && c <= PICTURES_END) {
        glColor4f(1, 1, 1, 1);
        intro_full_window_quad();
    }
}

// Drawn every frame, also fully transparent.
static void intro_veil(float c)
{
    float alpha = 0;
    for (const IntroVeil& v : INTRO_VEILS) {
        if (in_range(c, v.from, v.to))
            alpha = v.fadeIn ? 1 - (c - v.from) : c - v.from;
    }
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, alpha);
    if (in_range(c, BLACK_FADE_START, BLACK_FADE_END))
        glColor4f(0, 0, 0, c - BLACK_FADE_START);
    intro_full_window_quad();
}

void render_intro()
{
    float c = introClock;
    glClear(GL_COLOR_BUFFER_BIT);
    render_overlay_space();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    intro_bind_picture(c);
    intro_screen(c);
    intro_veil(c);
}
