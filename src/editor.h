// SPDX-License-Identifier: GPL-3.0-or-later
// editor.h: the stage editor's state, entry and update, and the geometry of its
// view from above, which the mouse and the picture share.
#pragma once

#include "mode.h"

#include <SDL/SDL.h>

#include <cstdint>
#include <string>

// ---- Tools --------------------------------------------------------------------
enum EditorTool {
    TOOL_NOP = 0,
    TOOL_PAN = 1,
    TOOL_ADD = 2,
    TOOL_DEL = 3,
    TOOL_INIT = 4,
    TOOL_DUMP = 5,
    TOOL_GAME = 6,
    TOOL_COUNT = 7
};
// Shown by the editor view: "Nop", "Pan", "Add", "Del", "Init", "Dump", "Game".
extern const char* const EDITOR_TOOL_NAMES[TOOL_COUNT];

// ---- The editor's own keys ----------------------------------------------------
// Besides the eight controls: undo and redo, fitting the view, the road's width
// and height at the selected point. Each has up to two keys and a gamepad button.
enum EditorCommand {
    EDIT_UNDO = 0,
    EDIT_REDO,
    EDIT_FIT,
    EDIT_WIDER,
    EDIT_NARROWER,
    EDIT_RAISE,
    EDIT_LOWER,
    EDIT_COMMANDS
};
struct EditorKey {
    const char* label; // the key of its row in the key table (shell.h)
    int keys[2];       // SDLKey values; 0 for none
    int padButton;     // gamepad button, -1 for none
};
extern const EditorKey EDITOR_KEYS[EDIT_COMMANDS];

// The race's walls stand one unit inside the road's edge and the start banner four
// units: at 6 the banner keeps a width and the lane between the walls is seven
// machines wide. At rest the chase camera sees about 48 units to each side 100
// units ahead, so past 50 a straight shows neither wall.
constexpr float EDITOR_HALF_WIDTH_MIN = 6;  // world units
constexpr float EDITOR_HALF_WIDTH_MAX = 50; // world units
// The view's eye stands 800 above the ground: a point within 200 of the ground
// stays well below it, between the near and far planes, at any fitted view.
constexpr float EDITOR_HEIGHT_LIMIT = 200; // world units either way

// What is wrong with a course Game races shows over the countdown's first seconds.
constexpr uint32_t EDITOR_RACE_NOTE_MS = 4000;

// ---- State --------------------------------------------------------------------
struct EditorState {
    int point;           // selected control point
    int tool;            // EditorTool; kept between visits
    float pan[2];        // view offset along world x and z; kept between visits
    float panHeight;     // view offset towards the camera (zoom); kept
    const char* message; // status text, null for none
    float messageTime;   // s the message has left
    int dragging;        // 1 while the left button moves the selected point
    int settling;        // 1 after an undo or redo until the arrows come to rest: no move
    int faultPoints[2];  // the points Dump's course check named, -1 for none; marked
                         // and the points numbered while its message shows
    float dragX, dragZ;  // world x, z under the pointer where the drag last was
    float panFromX;      // picture units of the pointer where the right drag last was
    float panFromY;
    char raceNote[64];      // what is wrong with the course Game raced, "" for nothing
    uint32_t raceNoteUntil; // ms of platform_ticks until which the race shows the note
    uint64_t savedDigest;   // records_digest of the course as last read or saved; 0: unknown
    uint64_t keptDigest;    // of the edits the recovery file holds; savedDigest for none
    int32_t offered;        // 1 while kept edits are offered back
    std::string offerText;  // their course text
};
extern EditorState editor;

// ---- The view from above ------------------------------------------------------
constexpr double EDITOR_FOV_DEG = 40;    // vertical field of view
constexpr float EDITOR_EYE_HEIGHT = 800; // world units above the origin
// Where world point (x, y, z) shows in the picture (-1..1 across and up); false
// when it lies at or above the eye.
bool editor_screen_at(float x, float y, float z, float* sx, float* sy);
// The world x, z under picture point (sx, sy) at height y; false when that
// height lies at or above the eye.
bool editor_ground_at(float sx, float sy, float y, float* x, float* z);
// True when every point with its road's width lies inside the picture.
bool editor_course_in_view();
// Centres the course and zooms so all of it fits, clear of the texts.
void editor_fit_view();

// ---- Entry (after the shell's reset, but for the Init reload) -----------------
// Selects point 0 and clears the message; tool and view are kept, unless the view
// does not show the whole course, which it is then fitted to.
void editor_enter();

// ---- Unsaved edits (recovery.h) ------------------------------------------------
// The line that offers kept edits back.
constexpr const char* EDITOR_OFFER_TEXT = "Unsaved edits: Return restores, any other key drops";
// The course in memory was just read from its file: its edits start from here.
// After a save (saved), the edits kept for the course as it was are forgotten.
void editor_course_read(bool saved);
// As the game ends: edits not kept yet are written at once.
void editor_keep_edits_at_exit();
// A key press in the editor: while kept edits are offered, Return restores them
// (one step U takes back) and any other key but the game's own drops them;
// else U, Y and F are noted for the next update, however short the tap. False
// for an event the shell goes on with.
bool editor_handle_event(const SDL_Event& event);

// ---- Update -------------------------------------------------------------------
// One update; returns a race on the edited course when the Game tool asks for one.
ModeChange editor_step(float dt);
