// SPDX-License-Identifier: GPL-3.0-or-later
// shell.cpp: pause, mute, the key table and the display switches.
#include "shell.h"

#include "app.h"
#include "assets/catalogue.h"
#include "assets/sound.h"
#include "display.h"
#include "input.h"
#include "mouse.h"
#include "platform.h"
#include "race.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

ShellState shell;

// A page is closed with its tab, and Escape is a reflex key in a browser (it
// leaves the full screen there): in the browser build it pauses instead of ending
// the game, and the pause says how to go on.
#ifdef __EMSCRIPTEN__
static const bool ESCAPE_PAUSES = true;
#define ESCAPE_ROW "Escape", "", "pause and resume", ""
#else
static const bool ESCAPE_PAUSES = false;
#define ESCAPE_ROW "Escape", "quit", "quit", "quit"
#endif

static const Uint32 NOTICE_MS = 2000; // how long "Sound off" or "Sound on" shows

// Texts the bitmap font can draw: no ";" or brackets.
const KeyRow KEY_TABLE[] = {
    {"Space", "skip to the next screen", "accelerate, after the finish race again",
     "next point, held with Pan: Up/Down zoom"},
    {"Left Shift", "", "", "previous point"},
    {"Z", "", "brake", "hold: choose the tool with Up and Down"},
    {"C", "", "open the editor", "apply the current tool"},
    {"Left, Right", "", "steer", "move the point, or pan, along x"},
    {"Up, Down", "", "raise or lower the camera", "move the point, or pan, along z"},
    {"R", "", "restart from the countdown", ""},
    {"G", "", "hide or show the ghost", ""},
    {"P", "", "pause and resume", ""},
    {"F1", "this table", "this table, and pause", "this table"},
    {"M", "sound off and on", "sound off and on", "sound off and on"},
    {"F11, Alt-Enter", "full screen or window", "full screen or window", "full screen or window"},
    {ESCAPE_ROW},
    {"U", "", "", "undo the last change to the points"},
    {"Y", "", "", "redo what was undone"},
    {"F", "", "", "fit the whole course in view"},
    {"Plus, Minus", "", "", "widen or narrow the road at the point"},
    {"Page Up/Down", "", "", "raise or lower the road at the point"},
    {"Mouse left", "", "", "click: select the nearest point, drag: move it"},
    {"Mouse right", "", "", "drag: pan the view"},
    {"Mouse wheel", "", "", "zoom about the pointer"},
};
const int KEY_TABLE_ROWS = int(sizeof KEY_TABLE / sizeof KEY_TABLE[0]);

// The rows that name controls, in the table's order; -1 where a row names one.
static const int ROW_CONTROLS[][2] = {
    {BIND_ACCEL, -1},        {BIND_PREV, -1},      {BIND_BRAKE, -1},   {BIND_EDIT, -1},
    {BIND_LEFT, BIND_RIGHT}, {BIND_UP, BIND_DOWN}, {BIND_RESTART, -1},
};

std::string shell_key_label(int row)
{
    if (row >= int(sizeof ROW_CONTROLS / sizeof ROW_CONTROLS[0]))
        return KEY_TABLE[row].key;
    std::string label = input_key_label(ROW_CONTROLS[row][0]);
    if (ROW_CONTROLS[row][1] >= 0)
        label += ", " + input_key_label(ROW_CONTROLS[row][1]);
    return label;
}

bool shell_key_row_editor_only(int row)
{
    const KeyRow& k = KEY_TABLE[row];
    int controlRows = int(sizeof ROW_CONTROLS / sizeof ROW_CONTROLS[0]);
    return row >= controlRows && !k.intro[0] && !k.race[0] && k.editor[0];
}

bool shell_is_quit_key(const SDL_keysym& key)
{
    return key.sym == SDLK_ESCAPE && !ESCAPE_PAUSES;
}

const char* shell_pause_hint()
{
    return ESCAPE_PAUSES ? "P or Escape to go on" : nullptr;
}

void shell_set_paused(bool paused)
{
    if (paused == bool(shell.paused) || (paused && gameMode != GAME_MODE_RACE))
        return;
    shell.paused = paused;
    shell.pausedByTable = 0;
    sound_pause(paused);
}

void shell_toggle_mute()
{
    // A muted start counts as silent: M then brings the sound in.
    bool startedMuted = soundMixer.muted;
    shell.silent = !(shell.silent || soundMixer.muted);
    sound_set_silent(shell.silent);
    shell.noticeUntil = platform_ticks() + NOTICE_MS;
    // The muted start left out the race's music, which runs from the start signal
    // to the finish: it comes in now, from its beginning.
    if (startedMuted && gameMode == GAME_MODE_RACE && race.clock >= 0 && !race.finished) {
        sound_play_music(music);
        if (shell.paused)
            sound_pause(true);
    }
}

void shell_toggle_table()
{
    shell.tableShown = !shell.tableShown;
    if (shell.tableShown && !shell.paused && gameMode == GAME_MODE_RACE) {
        shell_set_paused(true);
        shell.pausedByTable = 1;
    } else if (!shell.tableShown && shell.pausedByTable) {
        shell_set_paused(false);
    }
}

const char* shell_notice()
{
    // Unsigned: right across the tick counter's wrap.
    if (shell.noticeUntil == 0 || shell.noticeUntil - platform_ticks() > NOTICE_MS)
        return nullptr;
    return shell.silent ? "Sound off" : "Sound on";
}

static bool shell_key(const SDL_keysym& key)
{
    switch (key.sym) {
    case SDLK_p:
        shell_set_paused(!shell.paused);
        return true;
    case SDLK_m:
        shell_toggle_mute();
        return true;
    case SDLK_F1:
        shell_toggle_table();
        return true;
    case SDLK_ESCAPE:
        if (!ESCAPE_PAUSES)
            return false;
        shell_set_paused(!shell.paused);
        return true;
    case SDLK_F11:
        display_toggle_fullscreen();
        return true;
    case SDLK_RETURN:
        if (!(key.mod & KMOD_ALT))
            return false;
        display_toggle_fullscreen();
        return true;
    default:
        return false;
    }
}

void shell_focus_lost()
{
    shell_set_paused(true);
    shell.pausedByTable = 0;
}

bool shell_handle_event(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        return shell_key(event.key.keysym);
    case SDL_ACTIVEEVENT:
        // Losing the keyboard (or the window) pauses; getting it back leaves the
        // pause to the player, even one the key table made.
        if ((event.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)) && !event.active.gain) {
            shell_focus_lost();
            return true;
        }
        return false;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return mouse_handle_event(event);
    case SDL_VIDEORESIZE:
        display_resize(event.resize.w, event.resize.h);
        return true;
    default:
        return false;
    }
}

#ifdef __EMSCRIPTEN__
// ---- The page's calls -----------------------------------------------------------
// The emulation reports the page's focus and visibility as events the game's SDL
// does not have: the page calls this instead when it loses either.
extern "C" EMSCRIPTEN_KEEPALIVE void shell_web_focus_lost()
{
    shell_focus_lost();
}

// The key table for the page's start screen: a row per line, its four cells
// (key, intro, race, editor) separated by tabs. The page calls it before main,
// so the keys are the table's own, not the ones controls.conf may give.
extern "C" EMSCRIPTEN_KEEPALIVE const char* shell_web_key_table()
{
    static std::string text;
    text.clear();
    for (int i = 0; i < KEY_TABLE_ROWS; i++) {
        const KeyRow& row = KEY_TABLE[i];
        text +=
            std::string(row.key) + "\t" + row.intro + "\t" + row.race + "\t" + row.editor + "\n";
    }
    return text.c_str();
}
#endif
