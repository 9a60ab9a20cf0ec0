// SPDX-License-Identifier: GPL-3.0-or-later
// settings.h: the command line, parsed once at start into one record the
// modules read.
#pragma once

#include <cstdio>
#include <string>

// ---- Types --------------------------------------------------------------------
struct Settings {
    bool help;              // --help: usage on stdout, then exit
    bool version;           // --version: the version on stdout, then exit
    bool printControls;     // --print-controls: the key table on stdout, then exit
    bool mute;              // --mute: start silent
    bool fullscreen;        // --fullscreen: start in full screen
    int windowWidth;        // --window WxH: pixels
    int windowHeight;       // pixels
    std::string coursePath; // --course FILE; empty: the built-in or the saved course
    std::string verifyPath; // --verify FILE: replay a records file's race, then exit
    std::string driverName; // --name NAME: the driver an exported race names; may be empty
    std::string racePath;   // FILE.zvrace, a word of its own: race against it
    std::string board;      // --board URL: the world board best races go to; "" for none
};
extern Settings settings;

// The game's version, "MAJOR.MINOR.PATCH" as the build names it.
extern const char* const SETTINGS_VERSION;

// ---- Parsing ------------------------------------------------------------------
// The defaults: every flag off, a 640 x 480 window, no course file.
Settings settings_defaults();
// Fills *out from argv[1..argc-1], starting from the defaults. False, with the
// reason in *why, for an unknown option, a missing or malformed argument or a
// stray word other than one race file; *out is then partly filled.
bool settings_parse(int argc, char** argv, Settings* out, std::string* why);
// The usage text, one line per option.
void settings_print_usage(FILE* out);
