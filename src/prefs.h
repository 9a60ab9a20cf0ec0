// SPDX-License-Identifier: GPL-3.0-or-later
// prefs.h: the player's choices the game keeps across runs (the minimap shown or
// hidden), in a small text file in the config folder beside controls.conf.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// ---- Types --------------------------------------------------------------------
constexpr size_t PREFS_NAME_MAX = 48;   // bytes of the driver's name
constexpr size_t PREFS_BOARD_MAX = 200; // bytes of the world board's address

struct Prefs {
    int32_t minimapShown;                // 1 while a race shows the minimap (N)
    char driverName[PREFS_NAME_MAX + 1]; // printable ASCII a race sent carries; "" for none
    char board[PREFS_BOARD_MAX + 1];     // the world board's address (world.h); "" for none
    int32_t hudClear; // 1: the race's own texts outlined, the small ones larger ("hud = clear")
};

// ---- The global record ----------------------------------------------------------
extern Prefs prefs;

// ---- The file ---------------------------------------------------------------------
// "prefs.conf": "#" comment lines, "version = 1", then "hud = clear" or "plain",
// "minimap = on" or "off",
// "name = <the driver's name>" and "board = <the world board's address>".
constexpr int PREFS_VERSION = 1;
constexpr size_t PREFS_MAX_BYTES = 4096;

// The minimap shown.
Prefs prefs_defaults();
// Reads untrusted text over *out: each good line sets its choice, each bad one is
// reported on report as "<name>:<line number>: <why>" and changes nothing; an
// unknown version refuses the whole file. Returns the number of bad lines.
int prefs_parse(const std::string& text, const char* name, Prefs* out, FILE* report);
// The file's text for these choices.
std::string prefs_format(const Prefs& p);

// ---- A run ------------------------------------------------------------------------
// At start-up: the defaults, then the file when there is one (a bad one reported
// on stderr).
void prefs_load();
// N: shows or hides the minimap.
void prefs_toggle_minimap();
// At exit, off the frame's path: writes the file safely when a choice changed
// since it was read; false (reported on stderr, the old file untouched) on failure.
bool prefs_save_if_changed();
