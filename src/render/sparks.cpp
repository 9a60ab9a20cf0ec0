// SPDX-License-Identifier: GPL-3.0-or-later
// sparks.cpp: spark slots, billboards and their ageing.
#include "render/sparks.h"

#include <GL/gl.h>

#include <cmath>

Spark sparks[SPARK_COUNT];

static const int SHEET_COLUMNS = 4; // cells per row of an animation sheet
static const double CELL = 0.25;    // a cell's side in texture coordinates
static const double SPARK_HALF = 2; // world units from the centre to an edge

void sparks_clear()
{
    for (Spark& s : sparks)
        s.active = 0;
}

void sparks_draw()
{
    glEnable(GL_TEXTURE_2D);
    for (const Spark& s : sparks)
        if (s.active)
            render_spark(s);
}

void sparks_age()
{
    for (Spark& s : sparks) {
        if (!s.active)
            continue;
        s.age++;
        if (s.age >= SPARK_LIFE_FRAMES)
            s.active = 0;
    }
}

bool spark_billboard_matrix(double m[16])
{
    double ex = m[12], ey = m[13], ez = m[14];
    double horizontal = std::sqrt(ex * ex + ez * ez);
    if (horizontal == 0)
        return false;
    double len = std::sqrt(ex * ex + ey * ey + ez * ez);
    double f[3] = {-ex / len, -ey / len, -ez / len};
    double r[3] = {-ez / horizontal, 0, ex / horizontal};
    double u[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
    for (int i = 0; i < 3; i++) {
        m[i] = r[i];
        m[4 + i] = u[i];
        m[8 + i] = f[i];
    }
    return true;
}

void render_spark(const Spark& s)
{
    glPushMatrix();
    glTranslatef(s.x, s.y, s.z);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // Straight above or below the eye it has no facing: skip it this frame.
    if (!spark_billboard_matrix(m)) {
        glPopMatrix();
        return;
    }
    glLoadMatrixd(m);
    glBindTexture(GL_TEXTURE_2D, s.texture);
    double s0 = CELL * (s.age % SHEET_COLUMNS);
    double t0 = CELL * (s.age / SHEET_COLUMNS);
    glBegin(GL_POLYGON);
    glTexCoord2d(s0, t0 + CELL);
    glVertex2d(-SPARK_HALF, -SPARK_HALF);
    glTexCoord2d(s0, t0);
    glVertex2d(-SPARK_HALF, SPARK_HALF);
    glTexCoord2d(s0 + CELL, t0);
    glVertex2d(SPARK_HALF, SPARK_HALF);
    glTexCoord2d(s0 + CELL, t0 + CELL);
    glVertex2d(SPARK_HALF, -SPARK_HALF);
    glEnd();
    glPopMatrix();
}
