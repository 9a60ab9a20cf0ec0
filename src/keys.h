// SPDX-License-Identifier: GPL-3.0-or-later
// keys.h: the key table: every key the game reads and what it does in each mode,
// the controls' keys (which controls.conf may move) and the game's own keys
// (which no control may take). The key handling, controls.conf's check, F1's
// table, the README and the manual page all follow this one table.
#pragma once

#include <SDL/SDL.h>

#include <string>

// ---- Types --------------------------------------------------------------------
// What one of the game's own keys does; the shell acts on it.
enum GameKeyAction {
    GAME_KEY_NONE = 0, // a control's row (controls.conf moves its key) or an editor's key
    GAME_KEY_GHOST,
    GAME_KEY_MINIMAP,
    GAME_KEY_EXPORT,
    GAME_KEY_PAUSE,
    GAME_KEY_TABLE,
    GAME_KEY_MUTE,
    GAME_KEY_FULLSCREEN,
    GAME_KEY_QUIT,
    GAME_KEY_COURSES,
};

// One line of the key table. Texts are ones the bitmap font can draw: no ";" or
// brackets, but for a control's mark ("{up}", "{accel}"), which keys_text
// replaces with the key that control has.
struct KeyRow {
    const char* key;    // as the README names it: "Left Shift", "Alt-Enter"
    SDLKey sym;         // the game's own key; SDLK_UNKNOWN on a control's row
    int mod;            // modifiers the key needs as well (KMOD_ALT); 0 for none
    int action;         // GameKeyAction
    int control[2];     // on a control's row its control(s) (BindingIndex), else -1
    const char* intro;  // what the key does in the intro; "" for nothing
    const char* race;   // in a race
    const char* editor; // in the editor
};

// ---- The table ----------------------------------------------------------------
extern const KeyRow KEY_TABLE[];
extern const int KEY_TABLE_ROWS;

// ---- Look-ups -----------------------------------------------------------------
// The game's own key a key press is (GameKeyAction), GAME_KEY_NONE for any other.
// A key that needs a modifier counts only with it held; other modifiers are ignored.
int keys_action(SDLKey sym, int mod);
// The row of a game's own key that needs no modifier, or null: no control may
// have that key.
const KeyRow* keys_reserved(int sym);
// The first row of an action, or null.
const KeyRow* keys_row_of(int action);
// A text of the table, or any help line, with each control's mark replaced by
// label(control): the keys in force in the game (input_key_label), the defaults
// in the README and the manual page (keys_default_label).
std::string keys_text(const char* text, std::string (*label)(int control));
// A control's key as the table names it by default: "Space", "Up"; "" for none.
std::string keys_default_label(int control);
// The game's own keys no control may have, in the table's order: "G, N, E, P,
// F1, M, F11, Tab and Escape" (what the README and the manual page say).
std::string keys_reserved_list();
