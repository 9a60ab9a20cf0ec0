// SPDX-License-Identifier: GPL-3.0-or-later
// scenes.cpp: small pictures drawn with the GL calls the game makes, compiled
// twice: once for the native GL and once through the page's immediate mode
// (with platform_web.h ahead of it), so that a test can compare the two.
// WEB_GL_SCENE names the entry point of each compilation.
#include "web_gl/scenes.h"

#include <GL/gl.h>

#include <cmath>

// A perspective projection of 60 degrees on a square picture, near 1, far 100.
static void scene_projection()
{
    const float f = 1.7320508f, n = 1, r = 100;
    const GLfloat m[16] = {
        f, 0, 0, 0, 0, f, 0, 0, 0, 0, (r + n) / (n - r), -1, 0, 0, 2 * r * n / (n - r), 0};
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMultMatrixf(m);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

static void scene_start()
{
    glViewport(0, 0, WEB_GL_SCENE_SIZE, WEB_GL_SCENE_SIZE);
    glClearColor(0.1f, 0.1f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    scene_projection();
}

// Quads and a polygon with a colour at each corner, through pushed, turned,
// moved and scaled matrices; one quad faces away and is culled, one is hidden
// behind another by depth.
static void scene_colours()
{
    glTranslatef(0, 0, -6);
    glPushMatrix();
    glRotatef(30, 0.3f, 1, 0.2f);
    glScalef(1.5f, 1, 1);
    glBegin(GL_QUADS);
    glColor4f(1, 0, 0, 1);
    glVertex3f(-1, -1, 0);
    glColor4f(0, 1, 0, 1);
    glVertex3f(1, -1, 0);
    glColor4f(0, 0, 1, 1);
    glVertex3f(1, 1, 0);
    glColor4f(1, 1, 1, 1);
    glVertex3f(-1, 1, 0);
    // Facing away.
    glVertex3f(-2, -2, 0.5f);
    glVertex3f(-2, 2, 0.5f);
    glVertex3f(2, 2, 0.5f);
    glVertex3f(2, -2, 0.5f);
    glEnd();
    glPopMatrix();
    glTranslated(0.5, -0.5, -1);
    glColor4f(1, 1, 0, 1);
    glBegin(GL_POLYGON);
    for (int i = 0; i < 6; i++)
        glVertex2d(std::cos(i * 1.0471976), std::sin(i * 1.0471976));
    glEnd();
    glColor4f(0, 1, 1, 1);
    glBegin(GL_TRIANGLES);
    glVertex3f(-3, -3, 0);
    glVertex3f(-1, -3, 0);
    glVertex3f(-2, -1, 0);
    glEnd();
}

// An octahedron's eight faces, each with its own three corners and normals.
static const float OCTAHEDRON_POINTS[6][3] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                              {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
static const unsigned short OCTAHEDRON_FACES[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                                      {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};

static void scene_octahedron(float* vertices, float* normals, float* texCoords,
                             unsigned short* indices)
{
    for (int f = 0; f < 8; f++) {
        const unsigned short* face = OCTAHEDRON_FACES[f];
        for (int c = 0; c < 3; c++) {
            const float* p = OCTAHEDRON_POINTS[face[c]];
            int k = f * 3 + c;
            for (int i = 0; i < 3; i++) {
                vertices[k * 3 + i] = p[i];
                // Between the corner's own direction and the face's: smooth and not unit.
                float faceDir = (OCTAHEDRON_POINTS[face[0]][i] + OCTAHEDRON_POINTS[face[1]][i] +
                                 OCTAHEDRON_POINTS[face[2]][i]);
                normals[k * 3 + i] = 0.5f * p[i] + 0.5f * faceDir;
            }
            texCoords[k * 2] = 0.5f + 0.5f * p[0];
            texCoords[k * 2 + 1] = 0.5f + 0.5f * p[1];
            indices[k] = static_cast<unsigned short>(k);
        }
    }
}

// Two octahedra lit by a light placed through the modelview, as the game's
// machine: one in its materials, one tinted through colour tracking, glowing and
// translucent, leaving no depth.
static void scene_lit()
{
    static float vertices[72], normals[72], texCoords[48];
    static unsigned short indices[24];
    scene_octahedron(vertices, normals, texCoords, indices);
    glTranslatef(0, 0, -5);
    const GLfloat ambient[4] = {0, 0, 0, 1}, diffuse[4] = {1, 1, 1, 1};
    const GLfloat specular[4] = {0.3f, 0.3f, 0.3f, 0.5f}, position[4] = {4, 3, 2, 1};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glNormalPointer(GL_FLOAT, 0, normals);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);

    const GLfloat matAmbient[4] = {0.4f, 0.2f, 0.1f, 1}, matDiffuse[4] = {0.8f, 0.5f, 0.2f, 1};
    const GLfloat matSpecular[4] = {0.5f, 0.5f, 0.5f, 1};
    glPushMatrix();
    glTranslatef(-1.2f, 0, 0);
    glRotatef(40, 1, 1, 0);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, matAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, matDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, matSpecular);
    glDrawElements(GL_TRIANGLES, 24, GL_UNSIGNED_SHORT, indices);
    glPopMatrix();

    const GLfloat tint[4] = {0.45f, 0.8f, 1, 0.5f}, glow[4] = {0.2f, 0.1f, 0, 1};
    const GLfloat none[4] = {0, 0, 0, 1};
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glPushMatrix();
    glTranslatef(0.6f, 0.2f, 1);
    glRotatef(-25, 0, 1, 1);
    glScalef(1.2f, 0.8f, 1);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glColor4fv(tint);
    glEnable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, glow);
    // Ignored while the colour is tracked.
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, matDiffuse);
    glDrawElements(GL_TRIANGLES, 24, GL_UNSIGNED_SHORT, indices);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    glDisable(GL_COLOR_MATERIAL);
    glPopMatrix();
    glDepthMask(GL_TRUE);
    glDisable(GL_LIGHTING);
}

// A texture given as a channel count with clamped edges, drawn modulated by the
// colour and added over a textured floor narrowing away as a road does;
// glyph-like quads with a w of their own. (Mesa draws a screen-aligned quad whose
// texture is not an affine map of it by a rule of its own: the game has none.)
static void scene_textured()
{
    static GLuint textures[2];
    if (!glIsTexture(textures[0])) {
        glGenTextures(2, textures);
        unsigned char rgba[4 * 4 * 4], la[4 * 4 * 2];
        for (int i = 0; i < 16; i++) {
            rgba[i * 4] = static_cast<unsigned char>(i * 16);
            rgba[i * 4 + 1] = static_cast<unsigned char>(255 - i * 16);
            rgba[i * 4 + 2] = static_cast<unsigned char>((i % 3) * 120);
            rgba[i * 4 + 3] = 255;
            la[i * 2] = static_cast<unsigned char>(i % 2 ? 255 : 90);
            la[i * 2 + 1] = static_cast<unsigned char>(i * 17);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, textures[0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, 4, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glBindTexture(GL_TEXTURE_2D, textures[1]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        // Nearest: GL's clamp and WebGL's clamp to the edge then pick the same texels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, 2, 4, 4, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, la);
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    glColor4f(1, 0.8f, 0.6f, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-4, -2, -3);
    glTexCoord2f(3, 0);
    glVertex3f(4, -2, -3);
    glTexCoord2f(5, 3);
    glVertex3f(7, -2, -12);
    glTexCoord2f(-2, 3);
    glVertex3f(-7, -2, -12);
    glEnd();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    glColor4f(0.9f, 1, 0.7f, 0.8f);
    glBegin(GL_QUADS);
    for (int i = 0; i < 3; i++) {
        float x = -1.5f + i, w = 1 + 0.25f * i;
        glTexCoord2d(-0.25, 1.25);
        glVertex4f(x * w, -0.5f * w, -4 * w, w);
        glTexCoord2d(1.25, 1.25);
        glVertex4f((x + 0.9f) * w, -0.5f * w, -4 * w, w);
        glTexCoord2d(1.25, -0.25);
        glVertex4f((x + 0.9f) * w, 0.8f * w, -4 * w, w);
        glTexCoord2d(-0.25, -0.25);
        glVertex4f(x * w, 0.8f * w, -4 * w, w);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// The overlay's kinds: a rectangle, a wide line loop, points and a line, flat.
static void scene_overlay()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(0.1f, 0.1f, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.2f, 0.6f, 0.3f, 0.5f);
    glRectf(-8, -8, 3, 2);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    glLineWidth(2);
    glBegin(GL_LINE_LOOP);
    glVertex2i(-6, -6);
    glVertex2i(6, -5);
    glVertex2i(5, 6);
    glVertex2i(-5, 4);
    glEnd();
    glLineWidth(1);
    glPointSize(4);
    glColor4f(1, 0.5f, 0.2f, 1);
    glBegin(GL_POINTS);
    const GLfloat where[3] = {2.05f, -3.05f, 0};
    glVertex3fv(where);
    glVertex2f(-3.55f, 1.45f);
    glEnd();
    glPointSize(1);
    glBegin(GL_LINES);
    glVertex2f(-9, 8.5f);
    glVertex2f(9, 8.5f);
    glEnd();
}

void WEB_GL_SCENE(int scene)
{
    scene_start();
    switch (scene) {
    case WEB_GL_SCENE_COLOURS:
        scene_colours();
        break;
    case WEB_GL_SCENE_LIT:
        scene_lit();
        break;
    case WEB_GL_SCENE_TEXTURED:
        scene_textured();
        break;
    default:
        scene_overlay();
        break;
    }
}
