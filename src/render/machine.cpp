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

static const float GHOST_ALPHA = 0.4f; // opacity of the ghost's body and flames

// The body, then glow and flames at every engine marker; alpha below 1 for the
// ghost, drawn translucent over what is already there.
static void machine_draw(float speed, float flarePulse, float alpha)
{
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    model_draw(modelMachine, alpha);

    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glColor4f(1, 1, 1, alpha);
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
    machine_draw(speed, flarePulse, 1);
}

void render_machine_ghost(float speed)
{
    // Its own faces only, and nothing hidden behind it: the ghost leaves no depth.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    machine_draw(speed, 0, GHOST_ALPHA);
    glDepthMask(GL_TRUE);
    glColor4f(1, 1, 1, 1);
}
