// SPDX-License-Identifier: GPL-3.0-or-later
// floor.h: the renderer's floor that the frame figures are measured against: a
// clear and one textured quad over the whole picture, with depth test.
#pragma once

#include "assets/catalogue.h"

#include <GL/gl.h>

// Draws the floor's frame with identity matrices; the ground picture tiles it.
inline void bench_floor_quad()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texGround);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2i(0, 0);
    glVertex2i(-1, -1);
    glTexCoord2i(8, 0);
    glVertex2i(1, -1);
    glTexCoord2i(8, 6);
    glVertex2i(1, 1);
    glTexCoord2i(0, 6);
    glVertex2i(-1, 1);
    glEnd();
}
