// SPDX-License-Identifier: GPL-3.0-or-later
// editor_view.cpp: the stage editor's picture: the course from straight above, the
// tool name at the top and the status message at the bottom left.
#include "render/editor_view.h"

#include "app.h"
#include "core/stage.h"
#include "display.h"
#include "editor.h"
#include "input.h"
#include "platform.h"
#include "render/course.h"
#include "render/render.h"
#include "render/text.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <string>

static const double EDITOR_NEAR = 1;           // world units
static const double EDITOR_FAR = 5000;         // world units
static const float OVERLAY_TEXT_SCALE = 0.05f; // glyph cell in device units
static const float TOOL_NAME_ROW = 19;         // cells up: the top 12 pixel rows
static const float MESSAGE_CORNER = -19;       // cells left and down
static const Uint32 RACE_NOTE_FADE_MS = 1000;  // the race's note fades over its last second
static const float MARK_SIZE = 0.025f;         // device units: half the ring round a point
static const float OFFER_Y = 0.8f;             // device units: under the tool name
static const float RACE_NOTE_Y = 0.6f;         // device units: under the split's row
static const float RACE_NOTE_ROOM = 1.9f;      // device units across, at most
static const int CHOOSER_BLINK_PERIOD = 20;    // updates; the name hides for the second half

// Straight down on the origin, world -z up the screen and +x to the right; the
// look-at goes onto the projection so the modelview holds only the pan.
static void editor_view_camera()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(EDITOR_FOV_DEG, display_aspect(), EDITOR_NEAR, EDITOR_FAR);
    gluLookAt(0, EDITOR_EYE_HEIGHT, 0, 0, 0, 0, 0, 0, -1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(editor.pan[0], editor.panHeight, editor.pan[1]);
}

// Blinks while the tool chooser is held; takes the opaque white the course leaves.
static void editor_view_tool_name()
{
    if (controls.held[BIND_BRAKE] && frameIndex % CHOOSER_BLINK_PERIOD >= CHOOSER_BLINK_PERIOD / 2)
        return;
    glPushMatrix();
    glScalef(OVERLAY_TEXT_SCALE, OVERLAY_TEXT_SCALE, 1);
    glTranslatef(0, TOOL_NAME_ROW, 0);
    text_draw(EDITOR_TOOL_NAMES[editor.tool]);
    glPopMatrix();
}

// A message at the bottom left, faded by alpha.
static void editor_view_corner_text(const char* text, float alpha)
{
    glPushMatrix();
    glScalef(OVERLAY_TEXT_SCALE, OVERLAY_TEXT_SCALE, 1);
    glTranslatef(MESSAGE_CORNER, MESSAGE_CORNER, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, alpha);
    text_draw(text);
    glPopMatrix();
}

// Opaque at first, fading out over the message's last second.
static void editor_view_message()
{
    if (!editor.message)
        return;
    editor_view_corner_text(editor.message, editor.messageTime < 1 ? editor.messageTime : 1);
}

// A square ring round a point of the course, in device units of half side r.
static void editor_view_ring(float x, float y, float r, const float* colour)
{
    float aspect = 480.0f / 640.0f; // square in the 4:3 picture
    glDisable(GL_TEXTURE_2D);
    glLineWidth(3);
    glColor4f(0, 0, 0, 0.8f);
    for (int pass = 0; pass < 2; pass++) {
        glBegin(GL_LINE_LOOP);
        glVertex2f(x - r * aspect, y - r);
        glVertex2f(x + r * aspect, y - r);
        glVertex2f(x + r * aspect, y + r);
        glVertex2f(x - r * aspect, y + r);
        glEnd();
        glLineWidth(1);
        glColor4fv(colour);
    }
    glColor4f(1, 1, 1, 1);
}

// Where a point shows, false when it does not.
static bool editor_view_at(int point, float* x, float* y)
{
    if (point < 0 || point >= stage.count)
        return false;
    const StagePoint& p = stage.points[size_t(point)];
    return editor_screen_at(p.x, p.y, p.z, x, y);
}

// The selected point ringed in white; while Dump's check names points, every
// point numbered and the named ones ringed in red.
static void editor_view_marks()
{
    const float white[4] = {1, 1, 1, 1}, red[4] = {1, 0.35f, 0.3f, 1};
    float x, y;
    bool named = editor.message && editor.faultPoints[0] >= 0;
    if (named) {
        for (int i = 0; i < stage.count; i++) {
            if (!editor_view_at(i, &x, &y))
                continue;
            std::string number = std::to_string(i);
            hud_text_clear(TEXT_READABLE, x + MARK_SIZE, y + MARK_SIZE, number.c_str(), white);
        }
        for (int point : editor.faultPoints)
            if (editor_view_at(point, &x, &y))
                editor_view_ring(x, y, MARK_SIZE, red);
    }
    if (editor_view_at(editor.point, &x, &y))
        editor_view_ring(x, y, MARK_SIZE, white);
}

// Kept edits offered back, under the tool name, until a key answers.
static void editor_view_offer()
{
    if (!editor.offered)
        return;
    const float yellow[4] = {1, 0.85f, 0.3f, 1};
    float k = TEXT_READABLE;
    hud_text_clear(k, -0.5f * text_width(EDITOR_OFFER_TEXT, k), OFFER_Y, EDITOR_OFFER_TEXT, yellow);
}

void render_editor()
{
    editor_view_camera();
    render_course(editor.point);
    render_overlay_space();
    editor_view_marks();
    editor_view_tool_name();
    editor_view_offer();
    editor_view_message();
}

void render_editor_race_note()
{
    // Unsigned: right across the tick counter's wrap.
    Uint32 left = editor.raceNoteUntil - platform_ticks();
    if (!editor.raceNote[0] || left > EDITOR_RACE_NOTE_MS)
        return;
    float alpha = left < RACE_NOTE_FADE_MS ? float(left) / RACE_NOTE_FADE_MS : 1;
    // Over the race, high in the middle: clear of the minimap and the best times.
    float k = std::min(TEXT_READABLE, RACE_NOTE_ROOM / text_width(editor.raceNote, 1));
    const float colour[4] = {1, 1, 1, alpha};
    hud_text_clear(k, -0.5f * text_width(editor.raceNote, k), RACE_NOTE_Y, editor.raceNote, colour);
}
