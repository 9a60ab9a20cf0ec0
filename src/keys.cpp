// SPDX-License-Identifier: GPL-3.0-or-later
// keys.cpp: the key table.
#include "keys.h"

#include "input.h"

#include <cstring>
#include <vector>

// One constant table ties key names, game actions and help texts together, and the functions below
// scan it from the top. A key press goes through keys_action to an action; keys_reserved tells
// which keys are closed to controls, and keys_reserved_list reuses it to build its sentence. Help
// texts carry marks in braces, which keys_text swaps for what its label callback returns. Nothing
// here changes at run time, so the calls need no order.
static const char* const FULL_SCREEN = "full screen or window";
static const char* const MUTE = "sound off and on";
// Same order as the key names of its row, "F2, Delete, E"; change both together.
static const char* const LIST_KEYS = "in the list: rename, delete yours, export the best";
// Escape leaves it as well.
static const char* const COURSE_LIST = "courses: {up}/{down} choose, {accel} race, {edit} edit";

// A page is closed with its tab, and Escape is a reflex key in a browser (it leaves
// the full screen there): in the browser build Escape pauses instead of quitting.
#ifdef __EMSCRIPTEN__
static const int ESCAPE_ACTION = GAME_KEY_PAUSE;
static const char* const ESCAPE_IN_RACE = "pause and resume";
static const char* const ESCAPE_ELSEWHERE = "";
#else
static const int ESCAPE_ACTION = GAME_KEY_QUIT;
static const char* const ESCAPE_IN_RACE = "quit";
static const char* const ESCAPE_ELSEWHERE = "quit";
#endif

// Row order matters: look-ups return the first match and keys_reserved_list prints in this order.
// Rows with GAME_KEY_NONE serve the help texts and yield no action.
const KeyRow KEY_TABLE[] = {
    {"Space",
     SDLK_UNKNOWN,
     0,
     GAME_KEY_NONE,
     {BIND_ACCEL, -1},
     "skip to the next screen",
     "accelerate, after the finish race again",
     "next point, held with Pan: {up}/{down} zoom"},
    {"Left Shift", SDLK_UNKNOWN, 0, GAME_KEY_NONE, {BIND_PREV, -1}, "", "", "previous point"},
    {"Z",
     SDLK_UNKNOWN,
     0,
     GAME_KEY_NONE,
     {BIND_BRAKE, -1},
     "",
     "brake",
     "hold: choose the tool with {up} and {down}"},
    {"C",
     SDLK_UNKNOWN,
     0,
     GAME_KEY_NONE,
     {BIND_EDIT, -1},
     "",
     "open the editor",
     "apply the current tool"},
    {"Left, Right",
     SDLK_UNKNOWN,
     0,
     GAME_KEY_NONE,
     {BIND_LEFT, BIND_RIGHT},
     "",
     "steer",
     "move the point, or pan, along x"},
    {"Up, Down",
     SDLK_UNKNOWN,
     0,
     GAME_KEY_NONE,
     {BIND_UP, BIND_DOWN},
     "",
     "raise or lower the camera",
     "move the point, or pan, along z"},
    {"R", SDLK_UNKNOWN, 0, GAME_KEY_NONE, {BIND_RESTART, -1}, "", "restart from the countdown", ""},
    {"G", SDLK_g, 0, GAME_KEY_GHOST, {-1, -1}, "", "hide or show the ghosts in turn", ""},
    {"N", SDLK_n, 0, GAME_KEY_MINIMAP, {-1, -1}, "", "hide or show the minimap", ""},
    {"E",
     SDLK_e,
     0,
     GAME_KEY_EXPORT,
     {-1, -1},
     "",
     "export the race just finished, or the best, to send",
     ""},
    {"P", SDLK_p, 0, GAME_KEY_PAUSE, {-1, -1}, "", "pause and resume", ""},
    {"F1",
     SDLK_F1,
     0,
     GAME_KEY_TABLE,
     {-1, -1},
     "this table",
     "this table, and pause",
     "this table"},
    {"M", SDLK_m, 0, GAME_KEY_MUTE, {-1, -1}, MUTE, MUTE, MUTE},
    {"F11", SDLK_F11, 0, GAME_KEY_FULLSCREEN, {-1, -1}, FULL_SCREEN, FULL_SCREEN, FULL_SCREEN},
    {"Alt-Enter",
     SDLK_RETURN,
     KMOD_ALT,
     GAME_KEY_FULLSCREEN,
     {-1, -1},
     FULL_SCREEN,
     FULL_SCREEN,
     FULL_SCREEN},
    {"Tab", SDLK_TAB, 0, GAME_KEY_COURSES, {-1, -1}, "", COURSE_LIST, COURSE_LIST},
    {"Escape",
     SDLK_ESCAPE,
     0,
     ESCAPE_ACTION,
     {-1, -1},
     ESCAPE_ELSEWHERE,
     ESCAPE_IN_RACE,
     ESCAPE_ELSEWHERE},
    // The list of courses' own keys, which it reads itself.
    {"F2, Delete, E", SDLK_UNKNOWN, 0, GAME_KEY_NONE, {-1, -1}, "", LIST_KEYS, ""},
    {"W",
     SDLK_UNKNOWN,
     0,
     GAME_KEY_NONE,
     {-1, -1},
     "",
     "in the list: race the world board's best",
     ""},
    // The editor's own keys, which it reads itself, and the mouse.
    {"U", SDLK_UNKNOWN, 0, GAME_KEY_NONE, {-1, -1}, "", "", "undo the last change to the points"},
    {"Y", SDLK_UNKNOWN, 0, GAME_KEY_NONE, {-1, -1}, "", "", "redo what was undone"},
    {"F", SDLK_UNKNOWN, 0, GAME_KEY_NONE, {-1, -1}, "", "", "fit the whole course in view"},
    {"Plus, Minus",
     SDLK_UNKNOWN,
     0,
     GAME_KEY_NONE,
     {-1, -1},
     "",
     "",
     "widen or narrow the road at the point"},
    {"Page Up/Down",
     SDLK_UNKNOWN,
     0,
     GAME_KEY_NONE,
     {-1, -1},
     "",
     "",
     "raise or lower the road at the point"},
    {"Mouse left",
     SDLK_UNKNOWN,
     0,
     GAME_KEY_NONE,
     {-1, -1},
     "",
     "",
     "click: select the nearest point, drag: move it"},
    {"Mouse right", SDLK_UNKNOWN, 0, GAME_KEY_NONE, {-1, -1}, "", "", "drag: pan the view"},
    {"Mouse wheel", SDLK_UNKNOWN, 0, GAME_KEY_NONE, {-1, -1}, "", "", "zoom about the pointer"},
};
const int KEY_TABLE_ROWS = int(sizeof KEY_TABLE / sizeof KEY_TABLE[0]);

int keys_action(SDLKey sym, int mod)
{
    for (const KeyRow& row : KEY_TABLE) {
        if (row.action == GAME_KEY_NONE || row.sym != sym)
            continue;
        // KMOD_ALT covers both Alt keys, so either one is enough. Enter without Alt falls through
        // to GAME_KEY_NONE.
        if (row.mod == 0 || (mod & row.mod))
            return row.action;
    }
    return GAME_KEY_NONE;
}

// Alt-Enter is passed over because it needs a modifier, which leaves plain Enter free for a
// control.
const KeyRow* keys_reserved(int sym)
{
    // Without the action test, SDLK_UNKNOWN would match the Space row and the control rows would
    // count as reserved.
    for (const KeyRow& row : KEY_TABLE)
        if (row.action != GAME_KEY_NONE && row.mod == 0 && row.sym == sym)
            return &row;
    return nullptr;
}

// The mark of each control in the texts, and its key by default.
struct KeyMark {
    const char* mark;
    int control;
    // Kept apart from KeyRow's key because one row there can name two controls, as "Left, Right"
    // does.
    const char* key;
};
// Each mark ends at its closing brace, so none is the beginning of another and their order is
// free.
static const KeyMark KEY_MARKS[] = {
    {"{accel}", BIND_ACCEL, "Space"}, {"{previous}", BIND_PREV, "Left Shift"},
    {"{brake}", BIND_BRAKE, "Z"},     {"{edit}", BIND_EDIT, "C"},
    {"{left}", BIND_LEFT, "Left"},    {"{right}", BIND_RIGHT, "Right"},
    {"{down}", BIND_DOWN, "Down"},    {"{up}", BIND_UP, "Up"},
    {"{restart}", BIND_RESTART, "R"},
};

std::string keys_default_label(int control)
{
    for (const KeyMark& m : KEY_MARKS)
        if (m.control == control)
            return m.key;
    return "";
}

// With the default labels, "{up}/{down} zoom" becomes "Up/Down zoom": four characters are
// replaced, the slash is copied, then six are replaced. Labels are not scanned again, so braces in
// one stay as they are.
std::string keys_text(const char* text, std::string (*label)(int control))
{
    std::string out;
    for (const char* c = text; *c;) {
        const KeyMark* found = nullptr;
        for (const KeyMark& m : KEY_MARKS)
            if (!std::strncmp(c, m.mark, std::strlen(m.mark)))
                found = &m;
        // An unknown mark or a lone brace is copied character by character, so a misspelt mark
        // shows up in the text.
        if (!found) {
            out += *c++;
            continue;
        }
        out += label(found->control);
        c += std::strlen(found->mark);
    }
    return out;
}

// GAME_KEY_FULLSCREEN gives F11, which stands before Alt-Enter. In the browser build
// GAME_KEY_PAUSE still gives P, ahead of Escape, and GAME_KEY_QUIT gives null.
const KeyRow* keys_row_of(int action)
{
    for (const KeyRow& row : KEY_TABLE)
        if (row.action == action)
            return &row;
    return nullptr;
}

std::string keys_reserved_list()
{
    std::vector<const char*> keys;
    // Comparing addresses drops a second row for the same key; the loop must keep its reference,
    // since a copy would never compare equal.
    for (const KeyRow& row : KEY_TABLE)
        if (keys_reserved(row.sym) == &row)
            keys.push_back(row.key);
    std::string list;
    // For three keys the separators are "", ", " and " and ", as in "G, N and E". Testing i == 0
    // first keeps a single key free of " and ".
    for (size_t i = 0; i < keys.size(); i++)
        list += (i == 0 ? "" : i + 1 == keys.size() ? " and " : ", ") + std::string(keys[i]);
    return list;
}
