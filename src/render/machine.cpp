// SPDX-License-Identifier: GPL-3.0-or-later
// machine.cpp: the machine mesh with engine glow and flames.
#include "render/machine.h"

#include "app.h"
#include "assets/catalogue.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

static const float GLOW_HALF = 0.3f;        // model units, before the swell
static const float BLADE_HALF_WIDTH = 0.4f; // model units at the anchor
static const float BLADE_LENGTH = 2.5f;     // model units per world unit per update of speed
static const int BLADE_COUNT = 3;
static const float BLADE_TURN = 60; // degrees between blades

bool machine_is_engine_marker(const char* name)
{
    return std::strncmp(name, "eng.", 4) == 0;
}

bool machine_engine_anchor(const Model3ds* model, int i, float anchor[3])
{
    if (!model || i < 0 || i >= int(model->objects.size()))
        return false;
    const Object3ds& object = model->objects[i];
    if (!machine_is_engine_marker(object.name.c_str()))
        return false;
    // A marker object without a vertex of its own has no anchor: the vertex at
    // its firstVertex belongs to the next object.
    if (object.vertexCount < 1 || object.firstVertex < 0 ||
        size_t(object.firstVertex) * 3 + 3 > model->vertices.size())
        return false;
    const float* v = &model->vertices[size_t(object.firstVertex) * 3];
    anchor[0] = v[0];
    anchor[1] = v[1];
    anchor[2] = v[2];
    return true;
}

static void machine_glow(float g)
{
    glPushMatrix();
    glScalef(g, g, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-GLOW_HALF, -GLOW_HALF, 0);
    glTexCoord2f(1, 0);
    glVertex3f(GLOW_HALF, -GLOW_HALF, 0);
    glTexCoord2f(1, 1);
    glVertex3f(GLOW_HALF, GLOW_HALF, 0);
    glTexCoord2f(0, 1);
    glVertex3f(-GLOW_HALF, GLOW_HALF, 0);
    glEnd();
    glPopMatrix();
}

// Three kites through the model's z axis, reaching backwards along +z.
static void machine_flame(float g, float w, float speed)
{
    glScalef(g, g, (1 + w) * speed);
    for (int blade = 0; blade < BLADE_COUNT; blade++) {
        glBegin(GL_QUADS);
        glTexCoord2f(0.3f, 0.3f);
        glVertex3f(0, 0, 0);
        glTexCoord2f(1, 0);
        glVertex3f(BLADE_HALF_WIDTH, 0, 0);
        glTexCoord2f(1, 1);
        glVertex3f(0, 0, BLADE_LENGTH);
        glTexCoord2f(0, 1);
        glVertex3f(-BLADE_HALF_WIDTH, 0, 0);
        glEnd();
        glRotatef(BLADE_TURN, 0, 0, 1);
    }
}

// The ghost's cool colour, lit in place of the body's materials, and the opacity
// of its body and flames.
static const float GHOST_TINT[4] = {0.45f, 0.8f, 1, 0.4f};
static const float GHOST_SENT_GLOW = 0.6f; // of its tint, the sent ghost's own light

// The body, then glow and flames at every engine marker. With a tint (the
// ghost), the body is lit in that colour and all is drawn translucent, with the
// tint's alpha, over what is already there.
static void machine_draw(float speed, float flarePulse, const float* tint)
{
    float alpha = tint ? tint[3] : 1;
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    if (tint) {
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glColor4fv(tint);
        glEnable(GL_COLOR_MATERIAL);
    }
    model_draw(modelMachine, alpha);
    glDisable(GL_COLOR_MATERIAL);

    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    if (tint)
        glColor4fv(tint);
    else
        glColor4f(1, 1, 1, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, texFlair);

    // frameIndex taken as radians jumps a radian per update: a flicker, not a swing.
    float w = 0.1f * std::sin(float(frameIndex));
    float g = 1 + w + flarePulse;
    int objects = modelMachine ? int(modelMachine->objects.size()) : 0;
    for (int i = 0; i < objects; i++) {
        float anchor[3];
        if (!machine_engine_anchor(modelMachine, i, anchor))
            continue;
        glPushMatrix();
        glTranslatef(anchor[0], anchor[1], anchor[2]);
        machine_glow(g);
        machine_flame(g, w, speed);
        glPopMatrix();
    }
}

void render_machine(float speed, float flarePulse)
{
    machine_draw(speed, flarePulse, nullptr);
}

void render_machine_ghost(float speed)
{
    // Its own faces only, and nothing hidden behind it: the ghost leaves no depth.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    machine_draw(speed, 0, GHOST_TINT);
    glDepthMask(GL_TRUE);
    glColor4f(1, 1, 1, 1);
}

void render_machine_ghost_sent(float speed)
{
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    // Glowing a little in its colour, so that it reads warm from behind as well.
    const GLfloat none[4] = {0, 0, 0, 1};
    const GLfloat glow[4] = {GHOST_SENT_GLOW * GHOST_SENT_TINT[0],
                             GHOST_SENT_GLOW * GHOST_SENT_TINT[1],
                             GHOST_SENT_GLOW * GHOST_SENT_TINT[2], 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, glow);
    machine_draw(speed, 0, GHOST_SENT_TINT);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    glDepthMask(GL_TRUE);
    glColor4f(1, 1, 1, 1);
}
