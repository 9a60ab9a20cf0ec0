// SPDX-License-Identifier: GPL-3.0-or-later
// mode.h: the game's modes and the mode changes their updates ask the shell for.
// The shell (app) runs the changes, so the modes never call back into it.
#pragma once

// ---- Types --------------------------------------------------------------------
enum GameMode { GAME_MODE_RACE = 1, GAME_MODE_EDITOR = 2, GAME_MODE_INTRO = 3 };

// What a mode's update asks for once it has finished.
enum ModeChange {
    MODE_CHANGE_NONE = 0,
    MODE_CHANGE_RACE,        // reset, then a race on the course in memory
    MODE_CHANGE_NEW_COURSE,  // reset, the course read afresh, then a race
    MODE_CHANGE_EDITOR,      // reset, then the editor
    MODE_CHANGE_EDIT_COURSE, // reset, the course read afresh, then the editor
};

// ---- The current mode ---------------------------------------------------------
// GameMode; written only by the mode entries (race_enter, editor_enter,
// intro_enter). Any other value updates nothing.
inline int gameMode = 0;
