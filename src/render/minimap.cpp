// SPDX-License-Identifier: GPL-3.0-or-later
// minimap.cpp: the course outline and two dots in a corner of the race view.
#include "render/minimap.h"

#include "prefs.h"
#include "race_mode.h"
#include "player_records.h"
#include "core/stage.h"

#include <GL/gl.h>

#include <algorithm>

// The box in device units: 128 x 128 pixels of the 640 x 480 picture, 16 pixels
// in from its bottom left corner, where no head-up display item goes.
static const float BOX_LEFT = -0.95f;
static const float BOX_BOTTOM = -0.9333f;
static const float BOX_WIDTH = 0.4f;
static const float BOX_HEIGHT = 0.5333f;
static const float BOX_MARGIN = 0.08f; // of the box, kept clear round the outline
static const float PICTURE_ASPECT = 4.0f / 3.0f;
static const int OUTLINE_POINTS = 512; // at most: longer courses are drawn thinned
static const float BACKDROP[4] = {0, 0, 0, 0.35f};
static const float OUTLINE[4] = {1, 1, 1, 0.8f};
static const float PLAYER[4] = {1, 0.85f, 0.2f, 1};
static const float GHOST[4] = {0.45f, 0.8f, 1, 1}; // the ghost machine's tint, opaque
static const float OUTLINE_WIDTH = 2;              // pixels
static const float DOT_SIZE = 6;                   // pixels

MinimapFit minimap_fit()
{
    float minX = stage.points[0].x, maxX = minX, minZ = stage.points[0].z, maxZ = minZ;
    for (const StagePoint& p : stage.points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    // Device units per world unit, the same in pixels across and up.
    float inner = 1 - 2 * BOX_MARGIN;
    float across = BOX_WIDTH * inner / std::max(maxX - minX, 1.0f);
    float up = BOX_HEIGHT * inner / std::max(maxZ - minZ, 1.0f);
    float sx = std::min(across, up / PICTURE_ASPECT);
    float sy = sx * PICTURE_ASPECT;
    float x0 = BOX_LEFT + 0.5f * BOX_WIDTH - sx * 0.5f * (minX + maxX);
    float y0 = BOX_BOTTOM + 0.5f * BOX_HEIGHT + sy * 0.5f * (minZ + maxZ);
    return MinimapFit{x0, sx, y0, sy};
}

static void minimap_vertex(const MinimapFit& f, float x, float z)
{
    glVertex2f(f.x0 + f.sx * x, f.y0 - f.sy * z);
}

static void minimap_outline(const MinimapFit& f)
{
    int step = std::max(1, stage.count / OUTLINE_POINTS);
    glColor4fv(OUTLINE);
    glLineWidth(OUTLINE_WIDTH);
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < stage.count; i += step)
        minimap_vertex(f, stage.points[i].x, stage.points[i].z);
    glEnd();
    glLineWidth(1);
}

static void minimap_dot(const MinimapFit& f, float distance, float lateral, const float* colour)
{
    float x, y, z;
    stage_world_pos(distance, lateral, 0, &x, &y, &z);
    glColor4fv(colour);
    glBegin(GL_POINTS);
    minimap_vertex(f, x, z);
    glEnd();
}

void minimap_draw()
{
    if (!prefs.minimapShown || stage.count < RACE_MIN_POINTS)
        return;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4fv(BACKDROP);
    glRectf(BOX_LEFT, BOX_BOTTOM, BOX_LEFT + BOX_WIDTH, BOX_BOTTOM + BOX_HEIGHT);
    MinimapFit f = minimap_fit();
    minimap_outline(f);
    glPointSize(DOT_SIZE);
    GhostSample g;
    if (records.ghostShown && records_ghost_at(race.clock, &g))
        minimap_dot(f, g.distance, g.lateral, GHOST);
    minimap_dot(f, race.distance, race.lateral, PLAYER);
    glPointSize(1);
    glColor4f(1, 1, 1, 1);
}
