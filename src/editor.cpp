// SPDX-License-Identifier: GPL-3.0-or-later
// editor.cpp: the stage editor's tools: selecting, moving, adding and deleting
// control points, panning the view, reloading, dumping and racing the course;
// undo and redo, the road's width and height, and the mouse.
#include "editor.h"

#include "assets/catalogue.h"
#include "assets/sound.h"
#include "core/course_check.h"
#include "core/race.h"
#include "core/records.h"
#include "core/stage.h"
#include "courses.h"
#include "display.h"
#include "history.h"
#include "input.h"
#include "keys.h"
#include "mouse.h"
#include "platform.h"
#include "race_mode.h"
#include "stage_file.h"
#include "recovery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

const char* const EDITOR_TOOL_NAMES[TOOL_COUNT] = {"Nop",  "Pan",  "Add", "Del",
                                                   "Init", "Dump", "Game"};
// Z held is the tool chooser, so Ctrl+Z would choose tools while it undid, and
// Ctrl+Shift+Z would select the previous point: undo and redo have keys of their
// own, U and Y, and the shoulder buttons 4 and 5.
const EditorKey EDITOR_KEYS[EDIT_COMMANDS] = {
    {"U", {SDLK_u, 0}, 4},
    {"Y", {SDLK_y, 0}, 5},
    {"F", {SDLK_f, 0}, -1},
    {"Plus, Minus", {SDLK_EQUALS, SDLK_KP_PLUS}, -1},
    {"Plus, Minus", {SDLK_MINUS, SDLK_KP_MINUS}, -1},
    {"Page Up/Down", {SDLK_PAGEUP, 0}, -1},
    {"Page Up/Down", {SDLK_PAGEDOWN, 0}, -1},
};
EditorState editor;

static const float EDITOR_DEAD_ZONE = 0.2f;      // smaller controls do nothing
static const float EDITOR_PAN_SPEED = 3.0f;      // world units per update at full deflection
static const float NEW_POINT_HALF_WIDTH = 20.0f; // world units
static const float MESSAGE_SECONDS = 2.0f;
static const float SHAPE_STEP = 0.25f; // world units of half width or height per update held
// A race reads points 0 and 1, so deleting stops there.
static const int EDITOR_MIN_POINTS = RACE_MIN_POINTS;
static const float RAIL_MARGIN = 2;      // world units: the rails stand outside the road
static const float FIT_FILL = 0.9f;      // of the picture's half sizes: clear of the texts
static const float ZOOM_STEP = 1.25f;    // distance factor per wheel notch
static const float ZOOM_NEAREST = 20;    // world units from the eye to the ground
static const float ZOOM_FARTHEST = 4000; // within the far plane

static bool commandHeld[EDIT_COMMANDS]; // the editor's keys on the previous update
// Pressed since the last update, from the key events: a tap shorter than an
// update leaves no trace in the polled key state, and U is tapped at once.
static bool commandTapped[EDIT_COMMANDS];
static char messageText[80]; // the message when it is made up on the spot

static void editor_play(Mix_Chunk* chunk)
{
    sound_play(chunk);
}

static void editor_say(const char* text)
{
    editor.message = text;
    editor.messageTime = MESSAGE_SECONDS;
}

static void editor_say_text(const std::string& text)
{
    std::snprintf(messageText, sizeof messageText, "%s", text.c_str());
    editor_say(messageText);
}

// ---- The view from above ------------------------------------------------------

static float editor_view_tan()
{
    return float(std::tan(EDITOR_FOV_DEG * 0.5 * M_PI / 180));
}

// Distance from the eye down to height y, with the view's zoom.
static float editor_depth(float y)
{
    return EDITOR_EYE_HEIGHT - (y + editor.panHeight);
}

bool editor_screen_at(float x, float y, float z, float* sx, float* sy)
{
    float depth = editor_depth(y);
    if (!(depth > 0))
        return false;
    float t = editor_view_tan();
    *sx = (x + editor.pan[0]) / (depth * t * float(display_aspect()));
    *sy = -(z + editor.pan[1]) / (depth * t);
    return true;
}

bool editor_ground_at(float sx, float sy, float y, float* x, float* z)
{
    float depth = editor_depth(y);
    if (!(depth > 0))
        return false;
    float t = editor_view_tan();
    *x = sx * depth * t * float(display_aspect()) - editor.pan[0];
    *z = -sy * depth * t - editor.pan[1];
    return true;
}

bool editor_course_in_view()
{
    for (const StagePoint& p : stage.points) {
        float m = p.halfWidth + RAIL_MARGIN;
        for (float cx : {-m, m})
            for (float cz : {-m, m}) {
                float sx, sy;
                if (!editor_screen_at(p.x + cx, p.y, p.z + cz, &sx, &sy) || std::fabs(sx) > 1 ||
                    std::fabs(sy) > 1)
                    return false;
            }
    }
    return true;
}

// Sized for the highest point, the nearest to the eye: lower ones look smaller.
void editor_fit_view()
{
    if (stage.count == 0)
        return;
    const StagePoint& first = stage.points[0];
    float minX = first.x, maxX = first.x, minZ = first.z, maxZ = first.z, top = first.y;
    for (const StagePoint& p : stage.points) {
        float m = p.halfWidth + RAIL_MARGIN;
        minX = std::fmin(minX, p.x - m);
        maxX = std::fmax(maxX, p.x + m);
        minZ = std::fmin(minZ, p.z - m);
        maxZ = std::fmax(maxZ, p.z + m);
        top = std::fmax(top, p.y);
    }
    float t = editor_view_tan();
    float depth =
        std::fmax(0.5f * (maxX - minX) / (t * float(display_aspect())), 0.5f * (maxZ - minZ) / t) /
        FIT_FILL;
    editor.pan[0] = -0.5f * (minX + maxX);
    editor.pan[1] = -0.5f * (minZ + maxZ);
    editor.panHeight = EDITOR_EYE_HEIGHT - std::fmax(depth, ZOOM_NEAREST) - top;
}

// ---- Keys and controls --------------------------------------------------------

// Up picks the previous tool, Down the next, both wrapping.
static void editor_choose_tool()
{
    if (controls.pitchStep > EDITOR_DEAD_ZONE)
        editor.tool = editor.tool > 0 ? editor.tool - 1 : TOOL_COUNT - 1;
    if (controls.pitchStep < -EDITOR_DEAD_ZONE)
        editor.tool = (editor.tool + 1) % TOOL_COUNT;
}

// A key controls.conf gave one of the eight controls does that alone.
static bool editor_key_free(int key)
{
    for (const InputBinding& b : bindings)
        if (b.kind == BINDING_KEY && b.code == key)
            return false;
    return true;
}

static bool editor_command_held(int command)
{
    const EditorKey& k = EDITOR_KEYS[command];
    for (int key : k.keys)
        if (key && editor_key_free(key) &&
            input_binding_held(InputBinding{nullptr, BINDING_KEY, key}))
            return true;
    SDL_Joystick* pad = input_gamepad();
    return pad && k.padButton >= 0 &&
           input_binding_held(InputBinding{pad, BINDING_KEY, k.padButton});
}

// Screen up is world -z, so Up lowers z. A held arrow's updates make one step.
// An undo or redo while the steering's smoothing still runs down after a move
// takes that whole step; the rest of the run-down moves nothing, until the
// arrows have come to rest.
static void editor_move_point()
{
    bool moveX = std::fabs(controls.steer) > EDITOR_DEAD_ZONE;
    bool moveZ = std::fabs(controls.pitch) > EDITOR_DEAD_ZONE;
    if (editor.settling && !moveX && !moveZ)
        editor.settling = 0;
    if (editor.settling)
        moveX = moveZ = false;
    if (moveX || moveZ)
        history_record(HISTORY_MOVE, editor.point);
    StagePoint& p = stage.points[editor.point];
    if (moveX) {
        p.x += controls.steer;
        stage_derive();
    }
    if (moveZ) {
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

// One step of a held width or height key, within the limits; says the new value.
static void editor_shape(int kind, float* value, float delta, float lo, float hi,
                         const char* format, float shown)
{
    float next = std::fmin(std::fmax(*value + delta, lo), hi);
    if (next != *value) {
        history_record(kind, editor.point);
        *value = next;
        stage_derive();
    }
    char text[40];
    std::snprintf(text, sizeof text, format, double(shown * next));
    editor_say_text(text);
}

// The road's width (shown whole, twice the half width) and height at the point.
static void editor_shape_point(const bool held[EDIT_COMMANDS])
{
    StagePoint& p = stage.points[editor.point];
    float widen = float(held[EDIT_WIDER]) - float(held[EDIT_NARROWER]);
    float raise = float(held[EDIT_RAISE]) - float(held[EDIT_LOWER]);
    if (widen != 0)
        editor_shape(HISTORY_WIDTH, &p.halfWidth, widen * SHAPE_STEP, EDITOR_HALF_WIDTH_MIN,
                     EDITOR_HALF_WIDTH_MAX, "Road width %.1f", 2);
    if (raise != 0)
        editor_shape(HISTORY_HEIGHT, &p.y, raise * SHAPE_STEP, -EDITOR_HEIGHT_LIMIT,
                     EDITOR_HEIGHT_LIMIT, "Height %.1f", 1);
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

static void editor_undo_redo(bool redo)
{
    int point = redo ? history_redo(editor.point) : history_undo(editor.point);
    if (point < 0) {
        editor_say(redo ? "Nothing to redo" : "Nothing to undo");
        return;
    }
    editor.point = stage.count == 0 ? 0 : std::min(point, stage.count - 1);
    editor.dragging = 0;
    editor.settling = 1;
    editor_say(redo ? "Redone..." : "Undone...");
}

// Undo, redo and fit act on a press in any tool; width and height while held,
// on the point tools' selected point, as the arrows do.
static void editor_commands(bool pointTool)
{
    bool held[EDIT_COMMANDS], pressed[EDIT_COMMANDS];
    for (int c = 0; c < EDIT_COMMANDS; c++) {
        held[c] = editor_command_held(c);
        pressed[c] = (held[c] && !commandHeld[c]) || commandTapped[c];
        commandHeld[c] = held[c];
        commandTapped[c] = false;
    }
    if (pressed[EDIT_UNDO])
        editor_undo_redo(false);
    if (pressed[EDIT_REDO])
        editor_undo_redo(true);
    if (pressed[EDIT_FIT])
        editor_fit_view();
    if (pointTool && stage.count > 0)
        editor_shape_point(held);
}

// ---- Mouse --------------------------------------------------------------------

// The point drawn nearest the pointer, -1 for none.
static int editor_pick(float sx, float sy)
{
    float aspect = float(display_aspect());
    int best = -1;
    float bestDistance = 0;
    for (int i = 0; i < stage.count; i++) {
        const StagePoint& p = stage.points[i];
        float px, py;
        if (!editor_screen_at(p.x, p.y, p.z, &px, &py))
            continue;
        float dx = (px - sx) * aspect, dy = py - sy; // in the picture's own proportions
        float d = dx * dx + dy * dy;
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// A click selects; holding on, the point follows the pointer over the ground at
// its own height. The whole drag is one step.
static void editor_mouse_drag()
{
    if (mouse.pressed[MOUSE_LEFT]) {
        int picked = editor_pick(mouse.x, mouse.y);
        if (picked >= 0) {
            editor.point = picked;
            const StagePoint& p = stage.points[picked];
            editor.dragging = editor_ground_at(mouse.x, mouse.y, p.y, &editor.dragX, &editor.dragZ);
        }
    }
    if (!mouse.held[MOUSE_LEFT] || editor.point >= stage.count)
        editor.dragging = 0;
    if (!editor.dragging)
        return;
    StagePoint& p = stage.points[editor.point];
    float x, z;
    if (!editor_ground_at(mouse.x, mouse.y, p.y, &x, &z))
        return;
    if (x == editor.dragX && z == editor.dragZ) {
        history_hold_run();
        return;
    }
    history_record(HISTORY_DRAG, editor.point);
    p.x += x - editor.dragX;
    p.z += z - editor.dragZ;
    editor.dragX = x;
    editor.dragZ = z;
    stage_derive();
}

// The ground under the pointer stays under it.
static void editor_mouse_pan()
{
    if (mouse.pressed[MOUSE_RIGHT]) {
        editor.panFromX = mouse.x;
        editor.panFromY = mouse.y;
    }
    if (!mouse.held[MOUSE_RIGHT])
        return;
    float x0, z0, x1, z1;
    if (editor_ground_at(editor.panFromX, editor.panFromY, 0, &x0, &z0) &&
        editor_ground_at(mouse.x, mouse.y, 0, &x1, &z1)) {
        editor.pan[0] += x1 - x0;
        editor.pan[1] += z1 - z0;
    }
    editor.panFromX = mouse.x;
    editor.panFromY = mouse.y;
}

// Each notch away brings the ground a quarter nearer, about the pointer.
static void editor_mouse_zoom()
{
    if (mouse.wheel == 0)
        return;
    float x0, z0, x1, z1;
    bool under = editor_ground_at(mouse.x, mouse.y, 0, &x0, &z0);
    float depth = std::fmax(editor_depth(0), ZOOM_NEAREST);
    depth *= std::pow(ZOOM_STEP, float(-mouse.wheel));
    depth = std::fmin(std::fmax(depth, ZOOM_NEAREST), ZOOM_FARTHEST);
    editor.panHeight = EDITOR_EYE_HEIGHT - depth;
    if (under && editor_ground_at(mouse.x, mouse.y, 0, &x1, &z1)) {
        editor.pan[0] += x1 - x0;
        editor.pan[1] += z1 - z0;
    }
}

static void editor_mouse()
{
    editor_mouse_zoom();
    editor_mouse_drag();
    editor_mouse_pan();
    mouse_take_edges();
}

// ---- Tools --------------------------------------------------------------------

// The new point sits on top of the selected one until it is moved.
static void editor_add_point()
{
    if (stage.count == 0)
        return;
    history_record(HISTORY_ADD, editor.point);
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
    history_record(HISTORY_DELETE, editor.point);
    stage.points.erase(stage.points.begin() + editor.point);
    stage.count--;
    if (editor.point >= stage.count)
        editor.point = stage.count - 1;
    stage_derive();
}

static void editor_reload()
{
    history_record(HISTORY_INIT, editor.point);
    stage_load_course();
    // Init drops every edit, the kept ones too.
    recovery_drop(editor.savedDigest);
    editor_course_read(false);
    editor_enter();
    editor_say("Initialized...");
    editor_play(soundHit);
}

// "Bend too tight..." as the second half of a sentence.
static std::string editor_lower_first(std::string text)
{
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = char(text[0] - 'A' + 'a');
    return text;
}

// A failed save plays nothing: the sound belongs to a written file. A course with
// a fault is saved all the same, and the fault said.
static void editor_dump()
{
    std::string why;
    int before = courses.current;
    if (!courses_dump(&why)) {
        editor_say("Dump failed!");
        std::fprintf(stderr, "zorvane: Dump failed: %s\n", why.c_str());
        return;
    }
    editor_course_read(true);
    CourseFault fault = course_check(stage);
    // A shipped course's edit was saved as a new course of the player's.
    if (courses.current != before && courses.current >= 0)
        editor_say_text("Dumped as " + courses.list[courses.current].name);
    else if (fault.kind == COURSE_GOOD)
        editor_say("Dumped...");
    else
        editor_say_text("Dumped: " + editor_lower_first(course_fault_text(fault)));
    // Where the check found the fault, while its message shows.
    editor.faultPoints[0] = fault.kind == COURSE_GOOD ? -1 : fault.point;
    editor.faultPoints[1] = fault.kind == COURSE_GOOD ? -1 : fault.other;
    editor_play(soundCountgo);
}

// A course too short for a race, or with all its points in one place, keeps the
// editor open. Any other is raced, with what is wrong with it said over the
// race's first seconds.
static ModeChange editor_start_race()
{
    if (!race_course_ok()) {
        editor_say("Too few points!");
        return MODE_CHANGE_NONE;
    }
    CourseFault fault = course_check(stage);
    editor.raceNote[0] = 0;
    if (fault.kind != COURSE_GOOD)
        std::snprintf(editor.raceNote, sizeof editor.raceNote, "%s",
                      course_fault_text(fault).c_str());
    editor.raceNoteUntil = platform_ticks() + EDITOR_RACE_NOTE_MS;
    return MODE_CHANGE_RACE;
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
    if (editor.messageTime < 0) {
        editor.message = nullptr;
        editor.faultPoints[0] = editor.faultPoints[1] = -1;
    }
}

// ---- Unsaved edits ------------------------------------------------------------

void editor_course_read(bool saved)
{
    if (saved && editor.keptDigest != editor.savedDigest)
        recovery_drop(editor.savedDigest);
    editor.savedDigest = editor.keptDigest = records_digest();
    editor.offered = 0;
    editor.offerText.clear();
}

// Opening a course as it was saved, with edits kept for it: offer them.
static void editor_offer_kept()
{
    editor.offered = 0;
    if (editor.savedDigest == 0 || records_digest() != editor.savedDigest)
        return;
    editor.offered = recovery_find(editor.savedDigest, &editor.offerText);
}

// A pause in editing (no held key or drag going on) keeps the edits made so far,
// once each time they change; back to the course as saved, the kept ones go.
static void editor_keep_at_pause()
{
    if (editor.savedDigest == 0 || editor.offered || editor.dragging ||
        history.runKind != HISTORY_NONE)
        return;
    uint64_t now = records_digest();
    if (now == editor.keptDigest)
        return;
    editor.keptDigest = now;
    std::string text, why;
    if (now == editor.savedDigest)
        recovery_drop(editor.savedDigest);
    else if (stage_format(&text, &why))
        recovery_keep(editor.savedDigest, text, true);
}

void editor_keep_edits_at_exit()
{
    uint64_t now = records_digest();
    std::string text, why;
    if (editor.savedDigest == 0 || now == editor.keptDigest || now == editor.savedDigest)
        return;
    if (stage_format(&text, &why))
        recovery_keep(editor.savedDigest, text, false);
}

// Return restores the kept edits as one step U takes back; any other key drops them.
static bool editor_answer_offer(const SDL_keysym& key)
{
    // Quitting, the key table, sound and full screen leave the offer standing.
    if (keys_action(key.sym, key.mod) != GAME_KEY_NONE)
        return false;
    editor.offered = 0;
    if (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) {
        history_record(HISTORY_INIT, editor.point);
        stage_parse(editor.offerText.c_str(), editor.offerText.size());
        editor.point = std::min(editor.point, std::max(stage.count - 1, 0));
        editor.keptDigest = records_digest();
        editor_say("Edits restored...");
    } else {
        recovery_drop(editor.savedDigest);
    }
    editor.offerText.clear();
    return true;
}

bool editor_handle_event(const SDL_Event& event)
{
    if (gameMode != GAME_MODE_EDITOR || event.type != SDL_KEYDOWN)
        return false;
    if (editor.offered)
        return editor_answer_offer(event.key.keysym);
    for (int c : {EDIT_UNDO, EDIT_REDO, EDIT_FIT})
        for (int key : EDITOR_KEYS[c].keys)
            if (key && key == event.key.keysym.sym && editor_key_free(key))
                commandTapped[c] = true;
    return false;
}

void editor_enter()
{
    gameMode = GAME_MODE_EDITOR;
    editor.point = 0;
    editor.message = nullptr;
    editor.faultPoints[0] = editor.faultPoints[1] = -1;
    editor.dragging = 0;
    mouse_take_edges();
    // A key still down from before is no press here.
    for (int c = 0; c < EDIT_COMMANDS; c++) {
        commandHeld[c] = editor_command_held(c);
        commandTapped[c] = false;
    }
    if (!editor_course_in_view())
        editor_fit_view();
    editor_offer_kept();
}

ModeChange editor_step(float dt)
{
    // The chooser (brake held) shuts off moving, selecting, shaping and panning. A
    // course read with no point has nothing to select, move, copy or delete.
    bool pointTool = editor.tool == TOOL_NOP || editor.tool == TOOL_ADD || editor.tool == TOOL_DEL;
    bool chooser = controls.held[BIND_BRAKE];
    // The offer of kept edits waits for its key (editor_handle_event).
    if (editor.offered) {
        editor_tick_message(dt);
        return MODE_CHANGE_NONE;
    }
    if (chooser)
        editor_choose_tool();
    else if (pointTool && stage.count > 0)
        editor_move_point();
    else if (editor.tool == TOOL_PAN)
        editor_pan();
    editor_commands(pointTool && !chooser);
    editor_mouse();
    ModeChange change = MODE_CHANGE_NONE;
    if (controls.pressed[BIND_EDIT])
        change = editor_apply_tool();
    history_end_update();
    editor_keep_at_pause();
    editor_tick_message(dt);
    return change;
}
