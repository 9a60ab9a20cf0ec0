// SPDX-License-Identifier: GPL-3.0-or-later
// settings.cpp: the command line, read through one table of options.
#include "settings.h"

#include "world.h"

#include <cstdlib>
#include <cstring>

#ifndef ZORVANE_VERSION
#define ZORVANE_VERSION "0.0.0"
#endif

Settings settings = settings_defaults();
const char* const SETTINGS_VERSION = ZORVANE_VERSION;

static const int WINDOW_MAX = 16384;     // pixels on either side
static const int WINDOW_MIN_WIDTH = 160; // pixels: below this nothing can be read
static const int WINDOW_MIN_HEIGHT = 120;

// One option: its name and short name (null for none), the name of its argument
// (null for a flag), its line of help, and the flag it sets or the reader of its
// argument (false on a bad one).
struct SettingsOption {
    const char* name;
    const char* shortName;
    const char* argument;
    const char* help;
    bool Settings::*flag;
    bool (*set)(Settings* s, const char* argument);
    const char* rule; // what a good argument is, said with a bad one; null for nothing more
};

// A whole decimal number in 1..WINDOW_MAX ending at *end.
static bool settings_read_size(const char* p, char** end, int* out)
{
    if (*p < '0' || *p > '9')
        return false;
    long v = std::strtol(p, end, 10);
    if (v < 1 || v > WINDOW_MAX)
        return false;
    *out = int(v);
    return true;
}

// "WxH", both whole numbers of pixels, at least WINDOW_MIN_WIDTH x WINDOW_MIN_HEIGHT.
static bool settings_set_window(Settings* s, const char* text)
{
    char* end = nullptr;
    int w = 0, h = 0;
    if (!settings_read_size(text, &end, &w) || (*end != 'x' && *end != 'X'))
        return false;
    if (!settings_read_size(end + 1, &end, &h) || *end != '\0')
        return false;
    if (w < WINDOW_MIN_WIDTH || h < WINDOW_MIN_HEIGHT)
        return false;
    s->windowWidth = w;
    s->windowHeight = h;
    return true;
}

static bool settings_set_course(Settings* s, const char* path)
{
    s->coursePath = path;
    return *path != '\0';
}

static bool settings_set_verify(Settings* s, const char* path)
{
    s->verifyPath = path;
    return *path != '\0';
}

// What a race file can carry and the bitmap font draw: printable ASCII.
static const size_t DRIVER_NAME_MAX = 48;

static bool settings_set_name(Settings* s, const char* name)
{
    s->driverName = name;
    if (s->driverName.size() > DRIVER_NAME_MAX)
        return false;
    for (char c : s->driverName)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

static bool settings_set_board(Settings* s, const char* address)
{
    std::string why;
    return world_board_ok(address, &s->board, &why);
}

static const SettingsOption SETTINGS_OPTIONS[] = {
    {"--course", nullptr, "FILE", "race and edit FILE; the editor's Dump writes back to it",
     nullptr, settings_set_course, nullptr},
    {"--mute", nullptr, nullptr, "start without sound", &Settings::mute, nullptr, nullptr},
    {"--fullscreen", nullptr, nullptr, "start in full screen", &Settings::fullscreen, nullptr,
     nullptr},
    {"--window", nullptr, "WxH",
     "open a window of W by H pixels, at least 160x120 (default 640x480)", nullptr,
     settings_set_window, "W and H whole numbers, at least 160x120"},
    {"--verify", nullptr, "FILE",
     "replay a race file's or a records file's race, print its time and exit", nullptr,
     settings_set_verify, nullptr},
    {"--name", nullptr, "NAME", "the driver's name a race exported with E carries", nullptr,
     settings_set_name, nullptr},
    {"--board", nullptr, "URL",
     "send your best races (with your name) to the world board at URL", nullptr, settings_set_board,
     nullptr},
    {"--print-controls", nullptr, nullptr, "print the key table and exit", &Settings::printControls,
     nullptr, nullptr},
    {"--version", nullptr, nullptr, "print the version and exit", &Settings::version, nullptr,
     nullptr},
    {"--help", "-h", nullptr, "print this help and exit", &Settings::help, nullptr, nullptr},
};

Settings settings_defaults()
{
    Settings s{};
    s.windowWidth = 640;
    s.windowHeight = 480;
    return s;
}

// A word naming a race file: no dash first, ".zvrace" last.
static bool settings_is_race_file(const char* word)
{
    static const char EXTENSION[] = ".zvrace";
    size_t n = std::strlen(word), e = sizeof EXTENSION - 1;
    return word[0] != '-' && n > e && std::strcmp(word + n - e, EXTENSION) == 0;
}

// The option whose name the word starts with, followed by its end or "=", or whose
// short name the word is.
static const SettingsOption* settings_find(const char* word, const char** attached)
{
    for (const SettingsOption& o : SETTINGS_OPTIONS) {
        if (o.shortName && std::strcmp(word, o.shortName) == 0) {
            *attached = nullptr;
            return &o;
        }
        size_t n = std::strlen(o.name);
        if (std::strncmp(word, o.name, n) != 0)
            continue;
        if (word[n] == '\0' || word[n] == '=') {
            *attached = word[n] == '=' ? word + n + 1 : nullptr;
            return &o;
        }
    }
    return nullptr;
}

bool settings_parse(int argc, char** argv, Settings* out, std::string* why)
{
    *out = settings_defaults();
    for (int i = 1; i < argc; i++) {
        const char* word = argv[i];
        const char* argument = nullptr;
        const SettingsOption* o = settings_find(word, &argument);
        // A race file, as a file manager passes it.
        if (!o && settings_is_race_file(word) && out->racePath.empty()) {
            out->racePath = word;
            continue;
        }
        if (!o) {
            *why = std::string("unknown option '") + word + "'";
            return false;
        }
        if (!o->argument && argument) {
            *why = std::string(o->name) + " takes no argument";
            return false;
        }
        if (o->argument && !argument) {
            if (i + 1 >= argc) {
                *why = std::string(o->name) + " needs " + o->argument;
                return false;
            }
            argument = argv[++i];
        }
        if (o->flag) {
            out->*(o->flag) = true;
        } else if (!o->set(out, argument)) {
            *why = std::string("bad ") + o->argument + " for " + o->name + ": '" + argument + "'";
            if (o->rule)
                *why += std::string(" (") + o->rule + ")";
            return false;
        }
    }
    return true;
}

void settings_print_usage(FILE* out)
{
    std::fprintf(out, "Usage: zorvane [OPTION]... [FILE.zvrace]\n"
                      "A small 3D time-trial racer: three laps against the clock, and an\n"
                      "editor for the course. Given a race file, its course is raced\n"
                      "against its ghost once its tape replays to its time.\n\n");
    for (const SettingsOption& o : SETTINGS_OPTIONS) {
        std::string left = (o.shortName ? std::string(o.shortName) + ", " : std::string()) +
                           o.name + (o.argument ? std::string(" ") + o.argument : "");
        std::fprintf(out, "  %-18s %s\n", left.c_str(), o.help);
    }
    std::fprintf(out, "\nWith no option the game starts in a 640x480 window. See zorvane(6) for\n"
                      "the keys, the editor's tools and the files the game reads and writes.\n"
                      "Nothing leaves the machine unless a world board is named, with --board\n"
                      "or a line \"board = URL\" in prefs.conf: then each race that is your best\n"
                      "on its course is sent to it after the finish, as a race file (the\n"
                      "course, your name from --name or prefs.conf, the times and the\n"
                      "controls), and the list of courses fetches the board's top ten.\n");
}
