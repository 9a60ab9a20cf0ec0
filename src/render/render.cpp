// SPDX-License-Identifier: GPL-3.0-or-later
// render.cpp: frame-start state, mode dispatch and the race view.
#include "render/render.h"

#include "app.h"
#include "core/stage.h"
#include "course_list.h"
#include "display.h"
#include "input.h"
#include "platform.h"
#include "player_records.h"
#include "render/course.h"
#include "render/course_list_view.h"
#include "render/editor_view.h"
#include "render/hud.h"
#include "render/intro_view.h"
#include "render/machine.h"
#include "render/minimap.h"
#include "render/overlay.h"
#include "render/sparks.h"
#include "render/text.h"
#include "render/view.h"
#include "share.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

static const float RAD_TO_DEG = 57.29579f;
static const double NEAR_PLANE = 1.0;                 // world units
static const double FAR_PLANE = 5000.0;               // world units
static const float CHASE_BACK = 10;                   // world units behind and ahead of the machine
static const float CHASE_UP = 5;                      // world units above it
static const float CHASE_PITCH = 10;                  // world units of eye lift at full pitch
static const float LIGHT_TURN = 0.03490655869245529f; // rad per update: 2 degrees
static const float LIGHT_RADIUS = 15;                 // world units around the origin
static const float LIGHT_HEIGHT = 15;                 // world units
static const float LIGHT_MARKER_SIZE = 4;             // pixels

float render_chase_fov(float speed)
{
    return 40.0f + 15.0f * speed;
}

static void render_frame_start()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_FOG);
}

// Behind the machine along its direction of travel, looking ahead of it.
static void render_chase_camera(const RaceSnapshot& r)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(render_chase_fov(r.speed), display_aspect(), NEAR_PLANE, FAR_PLANE);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    float px, py, pz;
    stage_world_pos(r.distance, r.lateral, 0, &px, &py, &pz);
    float s = std::sin(r.moveAngle), c = std::cos(r.moveAngle);
    gluLookAt(px + CHASE_BACK * s, py + CHASE_UP + CHASE_PITCH * r.pitch, pz + CHASE_BACK * c,
              px - CHASE_BACK * s, py, pz - CHASE_BACK * c, 0, 1, 0);
}

// Light 0 circles the start; it is set after the look-at to stay in world space.
// An orange dot marks where it is.
static void render_light(const RaceSnapshot& r)
{
    float phi = r.lightTurn * LIGHT_TURN;
    const GLfloat ambient[4] = {0, 0, 0, 1};
    const GLfloat diffuse[4] = {1, 1, 1, 1};
    const GLfloat specular[4] = {0.3f, 0.3f, 0.3f, 0.5f};
    const GLfloat position[4] = {LIGHT_RADIUS * std::cos(phi), LIGHT_HEIGHT,
                                 LIGHT_RADIUS * std::sin(phi), 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glColor4f(1, 0.5f, 0.2f, 1);
    glPointSize(LIGHT_MARKER_SIZE);
    glBegin(GL_POINTS);
    glVertex3fv(position);
    glEnd();
}

// Yawed about +y, then rolled about -z in the yawed frame; pop the matrix after.
static void render_place_machine(float distance, float lateral, float yaw, float bank)
{
    float px, py, pz;
    stage_world_pos(distance, lateral, 0, &px, &py, &pz);
    glPushMatrix();
    glTranslatef(px, py, pz);
    glRotatef(yaw * RAD_TO_DEG, 0, 1, 0);
    glRotatef(bank * RAD_TO_DEG, 0, 0, -1);
}

static void render_machine_at_race(const RaceSnapshot& r)
{
    render_place_machine(r.distance, r.lateral, r.yaw, r.bank);
    render_machine(r.speed, r.flarePulse);
    glPopMatrix();
}

// The best race's machine where it was at this race clock, when there is one.
static void render_ghost(const RaceSnapshot& r)
{
    GhostSample g;
    if (!records.ghostShown || !records_ghost_at(r.clock, &g))
        return;
    render_place_machine(g.distance, g.lateral, g.yaw, g.bank);
    render_machine_ghost(g.speed);
    glPopMatrix();
}

// The race someone sent, where it was at this race clock, in its own colour.
static void render_ghost_sent(const RaceSnapshot& r)
{
    GhostSample g;
    if (!share_ghost_at(r.clock, &g))
        return;
    render_place_machine(g.distance, g.lateral, g.yaw, g.bank);
    render_machine_ghost_sent(g.speed);
    glPopMatrix();
}

// Drawn over everything before them, the machine included. Most of a billboard
// is clear texels: blended at alpha 0 they leave the picture as it was, and with
// no depth test they write no depth either, so the alpha test drops them before
// the blend reads and writes the picture.
static void render_sparks()
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glAlphaFunc(GL_GREATER, 0);
    glEnable(GL_ALPHA_TEST);
    sparks_draw();
    glDisable(GL_ALPHA_TEST);
}

void render_overlay_space()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

static void render_race()
{
    if (!hud_scene_hidden()) {
        RaceSnapshot r = view_race();
        render_chase_camera(r);
        render_light(r);
        render_course(-1);
        render_machine_at_race(r);
        render_ghost(r);
        render_ghost_sent(r);
        render_sparks();
    }
    render_overlay_space();
    if (!hud_scene_hidden())
        minimap_draw();
    hud_draw();
    render_editor_race_note();
}

void render_frame()
{
    render_frame_start();
    // The list covers everything: the mode beneath it stands still.
    if (courseList.shown)
        render_course_list();
    else if (gameMode == GAME_MODE_EDITOR)
        render_editor();
    else if (gameMode == GAME_MODE_INTRO)
        render_intro();
    else
        render_race();
    overlay_draw();
    platform_swap_buffers();
}
