// SPDX-License-Identifier: GPL-3.0-or-later
// editor.h: the stage editor's state, entry and update.
#pragma once

#include "mode.h"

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

// ---- State --------------------------------------------------------------------
struct EditorState {
    int point;           // selected control point
    int tool;            // EditorTool; kept between visits
    float pan[2];        // view offset along world x and z; kept between visits
    float panHeight;     // view offset towards the camera (zoom); kept
    const char* message; // status text, null for none
    float messageTime;   // s the message has left
};
extern EditorState editor;

// ---- Entry (after the shell's reset, but for the Init reload) -----------------
// Selects point 0 and clears the message; tool and view are kept.
void editor_enter();

// ---- Update -------------------------------------------------------------------
// One update; returns a race on the edited course when the Game tool asks for one.
ModeChange editor_step(float dt);
