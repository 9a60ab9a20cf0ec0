// SPDX-License-Identifier: GPL-3.0-or-later
// editor.cpp: the stage editor's tools: selecting, moving, adding and deleting
// control points, panning the view, reloading, dumping and racing the course.
#include "editor.h"

#include "assets/catalogue.h"
#include "assets/sound.h"
#include "input.h"
#include "race.h"
#include "stage.h"

#include <cmath>
#include <cstdio>
#include <string>

const char* const EDITOR_TOOL_NAMES[TOOL_COUNT] = {"Nop",  "Pan",  "Add", "Del",
                                                   "Init", "Dump", "Game"};
EditorState editor;

static const float EDITOR_DEAD_ZONE = 0.2f;      // smaller controls do nothing
static const float EDITOR_PAN_SPEED = 3.0f;      // world units per update at full deflection
static const float NEW_POINT_HALF_WIDTH = 20.0f; // world units
static const float MESSAGE_SECONDS = 2.0f;
// A race reads points 0 and 1, so deleting stops there.
static const int EDITOR_MIN_POINTS = RACE_MIN_POINTS;

static void editor_play(Mix_Chunk* chunk)
{
    sound_play(chunk);
}

static void editor_say(const char* text)
{
    editor.message = text;
    editor.messageTime = MESSAGE_SECONDS;
}

// Up picks the previous tool, Down the next, both wrapping.
static void editor_choose_tool()
{
    if (controls.pitchStep > EDITOR_DEAD_ZONE)
        editor.tool = editor.tool > 0 ? editor.tool - 1 : TOOL_COUNT - 1;
    if (controls.pitchStep < -EDITOR_DEAD_ZONE)
        editor.tool = (editor.tool + 1) % TOOL_COUNT;
}

// Screen up is world -z, so Up lowers z.
static void editor_move_point()
{
    StagePoint& p = stage.points[editor.point];
    if (std::fabs(controls.steer) > EDITOR_DEAD_ZONE) {
        p.x += controls.steer;
        stage_derive();
    }
    if (std::fabs(controls.pitch) > EDITOR_DEAD_ZONE) {
        p.z -= controls.pitch;
        stage_derive();
    }
    if (controls.pressed[BIND_ACCEL])
        editor.point = (editor.point + 1) % stage.count;
    if (controls.pressed[BIND_PREV]) {
        editor.point--;
        if (editor.point < 0)
            editor.point += stage.count;
    }
}

// The view moves with the arrows, so the course slides the other way; Space with
// Up brings the course towards the camera.
static void editor_pan()
{
    if (controls.held[BIND_ACCEL]) {
        if (std::fabs(controls.pitch) > EDITOR_DEAD_ZONE)
            editor.panHeight += EDITOR_PAN_SPEED * controls.pitch;
        return;
    }
    if (std::fabs(controls.steer) > EDITOR_DEAD_ZONE)
        editor.pan[0] -= EDITOR_PAN_SPEED * controls.steer;
    if (std::fabs(controls.pitch) > EDITOR_DEAD_ZONE)
        editor.pan[1] += EDITOR_PAN_SPEED * controls.pitch;
}

// The new point sits on top of the selected one until it is moved.
static void editor_add_point()
{
    if (stage.count == 0)
        return;
    int i = editor.point;
    StagePoint p = {};
    p.x = stage.points[i].x;
    p.y = stage.points[i].y;
    p.z = stage.points[i].z;
    p.halfWidth = NEW_POINT_HALF_WIDTH;
    stage.points.insert(stage.points.begin() + i + 1, p);
    stage.count++;
    editor.point = i + 1;
    stage_derive();
}

// The point that followed is selected next; deleting the last one selects the new
// last point.
static void editor_delete_point()
{
    if (stage.count <= EDITOR_MIN_POINTS)
        return;
    stage.points.erase(stage.points.begin() + editor.point);
    stage.count--;
    if (editor.point >= stage.count)
        editor.point = stage.count - 1;
    stage_derive();
}

static void editor_reload()
{
    stage_load();
    editor_enter();
    editor_say("Initialized...");
    editor_play(soundHit);
}

// A failed save plays nothing: the sound belongs to a written file.
static void editor_dump()
{
    std::string why;
    if (!stage_dump(&why)) {
        editor_say("Dump failed!");
        std::fprintf(stderr, "zorvane: Dump failed: %s\n", why.c_str());
        return;
    }
    editor_say("Dumped...");
    editor_play(soundCountgo);
}

// A course too short for a race, or with all its points in one place, keeps the
// editor open.
static ModeChange editor_start_race()
{
    if (race_course_ok())
        return MODE_CHANGE_RACE;
    editor_say("Too few points!");
    return MODE_CHANGE_NONE;
}

static ModeChange editor_apply_tool()
{
    switch (editor.tool) {
    case TOOL_PAN:
        editor.pan[0] = 0;
        editor.pan[1] = 0;
        break;
    case TOOL_ADD:
        editor_add_point();
        break;
    case TOOL_DEL:
        editor_delete_point();
        break;
    case TOOL_INIT:
        editor_reload();
        break;
    case TOOL_DUMP:
        editor_dump();
        break;
    case TOOL_GAME:
        return editor_start_race();
    default:
        break;
    }
    return MODE_CHANGE_NONE;
}

// The message loses this update's dt at once, so a 2 s message shows about 2 s.
static void editor_tick_message(float dt)
{
    if (!editor.message)
        return;
    editor.messageTime -= dt;
    if (editor.messageTime < 0)
        editor.message = nullptr;
}

void editor_enter()
{
    gameMode = GAME_MODE_EDITOR;
    editor.point = 0;
    editor.message = nullptr;
}

ModeChange editor_step(float dt)
{
    // The chooser (brake held) shuts off moving, selecting and panning. A course
    // read with no point has nothing to select, move, copy or delete.
    bool pointTool = editor.tool == TOOL_NOP || editor.tool == TOOL_ADD || editor.tool == TOOL_DEL;
    if (controls.held[BIND_BRAKE])
        editor_choose_tool();
    else if (pointTool && stage.count > 0)
        editor_move_point();
    else if (editor.tool == TOOL_PAN)
        editor_pan();
    ModeChange change = MODE_CHANGE_NONE;
    if (controls.pressed[BIND_EDIT])
        change = editor_apply_tool();
    editor_tick_message(dt);
    return change;
}
