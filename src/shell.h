// SPDX-License-Identifier: GPL-3.0-or-later
// shell.h: what the player asks of the game around the race: pause, mute, the key
// table, the ghost, the minimap and the display switches (the game's own keys of
// keys.h but Escape), and what losing the window's focus does.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <string>

// ---- State --------------------------------------------------------------------
struct ShellState {
    int32_t paused;         // 1 while the race stands still: no input, no update
    int32_t pausedByTable;  // 1 when opening the key table paused it: closing resumes
    int32_t tableShown;     // 1 while the key table covers the screen
    int32_t silent;         // 1 while M has every sound and the music at no volume
    Uint32 noticeUntil;     // ms of platform_ticks until which the notice shows
    const char* notice;     // "Sound off", "Ghost on", ...: what the last switch did
    int32_t importQueued;   // 1 while a race handed over waits for the next frame
    int32_t importIsLink;   // 1: importWhat is a link; 0: a race file's path
    std::string importWhat; // the link or the path
};
extern ShellState shell;

// ---- The key table (keys.h's, shown by F1) ------------------------------------
// A row's key as the game reads it now: a control's row names the key controls.conf
// gave it ("X" for a brake moved there), the others their own key.
std::string shell_key_label(int row);
// The editor's own keys (and the mouse): F1 lists them in the editor only.
bool shell_key_row_editor_only(int row);

// ---- Events -------------------------------------------------------------------
// Acts on an event of the shell's own (its keys, focus, window size); false for
// any other, which the game leaves alone.
bool shell_handle_event(const SDL_Event& event);
// Pauses or resumes a race, with every playing sound and the music. Outside a race
// nothing pauses.
void shell_set_paused(bool paused);
// What losing the focus does: pauses a race, a pause the player ends.
void shell_focus_lost();
void shell_toggle_mute();
// G and N: hide or show the ghost or the minimap, and say so.
void shell_toggle_ghost();
void shell_toggle_minimap();
// Shows or hides the key table; in a race, showing it pauses.
void shell_toggle_table();
// What the last of M, G and N did ("Sound off", "Ghost on", "Minimap off", or
// "No sound device" when M has nothing to silence) for a moment after it, else null.
const char* shell_notice();
// What goes under "Paused": what works from there in the keys in force, "P resume
// R restart  Tab courses  Escape quit" (no quit in the browser, where Escape pauses).
std::string shell_pause_text();

// ---- A race handed over while the game runs (the browser's page) --------------
// Keeps a race to import between frames: a link ("#race=...") or a race file's
// path; a later one replaces one not yet taken.
void shell_queue_import(const std::string& what, bool isLink);
// Imports the race queued, if any (said on stderr, on screen and to the page):
// true when one was taken, the list, the key table and the pause then closed and
// its course chosen for the race the caller enters. Refused, nothing changes.
bool shell_take_import();
// A race taken from elsewhere is raced at once: the list, the key table and the
// pause close.
void shell_make_way_for_race();
