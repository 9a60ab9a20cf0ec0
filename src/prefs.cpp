// SPDX-License-Identifier: GPL-3.0-or-later
// prefs.cpp: the player's kept choices and their file.
#include "prefs.h"

#include "platform.h"
#include "world.h"

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <sstream>

// Keeps the player's choices in memory and in a text file of "name = value" lines. prefs_load
// gives prefs and prefsRead the same values; later changes touch prefs alone, and
// prefs_save_if_changed compares the two to decide whether to write. Parsing works on a copy, line
// by line, so a bad line costs only itself, while a refused version leaves the caller's values
// alone. Load before the first save, as loading sets what counts as unchanged.
Prefs prefs = prefs_defaults();

static const size_t MAX_LINE = 256; // characters; a longer line is refused
static const char* const FILE_NAME = "/prefs.conf";

// The choices as they were read (or the defaults), to save only a change.
static Prefs prefsRead = prefs_defaults();

Prefs prefs_defaults()
{
    return Prefs{1, {}, {}, 0};
}

// The text with its blanks at both ends and in runs taken out: "  a   b " is "a b".
static std::string prefs_trim(const std::string& text)
{
    std::istringstream in(text);
    std::string word, out;
    while (in >> word)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

static bool prefs_refuse(std::string* why, const std::string& text)
{
    *why = text;
    return false;
}

// What the bitmap font draws and a race file carries: printable ASCII.
static bool prefs_driver_name(const std::string& value, Prefs* out, std::string* why)
{
    if (value.size() > PREFS_NAME_MAX)
        return prefs_refuse(why, "a name longer than 48 characters");
    // Where char is signed, bytes from 128 up are negative and fail the first test; where it is
    // unsigned, they fail the second.
    for (char c : value)
        if (c < ' ' || c > '~')
            return prefs_refuse(why, "a name of characters other than printable ASCII");
    // Clearing the whole array ends the copied text with a zero and removes the tail of a longer
    // earlier name, which the byte comparison in prefs_save_if_changed would otherwise see as a
    // change.
    std::memset(out->driverName, 0, sizeof out->driverName);
    std::memcpy(out->driverName, value.data(), value.size());
    return true;
}

// A world board's address, as --board takes it.
static bool prefs_board(const std::string& value, Prefs* out, std::string* why)
{
    std::string board;
    if (value.size() > PREFS_BOARD_MAX)
        return prefs_refuse(why, "a board's address longer than 200 characters");
    if (!world_board_ok(value, &board, why))
        return false;
    std::memset(out->board, 0, sizeof out->board);
    std::memcpy(out->board, board.data(), board.size());
    return true;
}

// One line; false with the reason. *version is set by a version line.
static bool prefs_line(const std::string& line, Prefs* out, bool* version, std::string* why)
{
    *version = false;
    if (line.size() > MAX_LINE)
        return prefs_refuse(why, "a line longer than 256 characters");
    // The cast lets bytes from 128 up through, as in a comment with accents. Tab and carriage
    // return pass too and are trimmed as blanks, so lines ending in CR LF read the same.
    for (char c : line)
        if ((unsigned char)c < ' ' && c != '\t' && c != '\r')
            return prefs_refuse(why, "a control character");
    std::string all = prefs_trim(line);
    if (all.empty() || all[0] == '#')
        return true;
    // Only the first "=" splits the line, so "name = a=b" gives the name "a=b".
    size_t eq = all.find('=');
    if (eq == std::string::npos)
        return prefs_refuse(why, "no \"=\"");
    std::string name = prefs_trim(all.substr(0, eq)), value = prefs_trim(all.substr(eq + 1));
    // The flag is set before the value is checked, so prefs_parse can tell a wrong version from
    // other bad lines.
    if (name == "version") {
        *version = true;
        if (value != std::to_string(PREFS_VERSION))
            return prefs_refuse(why, "version \"" + value + "\" is not one this game reads");
        return true;
    }
    if (name == "name")
        return prefs_driver_name(value, out, why);
    if (name == "board")
        return prefs_board(value, out, why);
    if (name == "hud") {
        if (value != "clear" && value != "plain")
            return prefs_refuse(why, "hud is \"clear\" or \"plain\", not \"" + value + "\"");
        out->hudClear = value == "clear";
        return true;
    }
    if (name != "minimap")
        return prefs_refuse(why, "unknown setting \"" + name + "\"");
    if (value != "on" && value != "off")
        return prefs_refuse(why, "minimap is \"on\" or \"off\", not \"" + value + "\"");
    out->minimapShown = value == "on";
    return true;
}

int prefs_parse(const std::string& text, const char* name, Prefs* out, FILE* report)
{
    // Starts from the caller's values, so settings the text leaves out keep them; of two good
    // lines for one setting, the last wins.
    Prefs read = *out;
    std::istringstream in(text);
    std::string line, why;
    int bad = 0;
    for (int number = 1; std::getline(in, line); number++) {
        bool version = false;
        if (prefs_line(line, &read, &version, &why))
            continue;
        std::fprintf(report, "%s:%d: %s\n", name, number, why.c_str());
        // A file of another version means something else in every line.
        if (version)
            return 1;
        bad++;
    }
    *out = read;
    return bad;
}

std::string prefs_format(const Prefs& p)
{
    std::string text = "# zorvane: the player's choices kept across runs\n";
    text += "version = " + std::to_string(PREFS_VERSION) + "\n";
    text += std::string("minimap = ") + (p.minimapShown ? "on" : "off") + "\n";
    if (p.driverName[0])
        text += std::string("name = ") + p.driverName + "\n";
    if (p.board[0])
        text += std::string("board = ") + p.board + "\n";
    // Written only when it differs from the default: a file without this line reads back as plain.
    if (p.hudClear)
        text += "hud = clear\n";
    return text;
}

void prefs_load()
{
    prefs = prefsRead = prefs_defaults();
    std::string dir = platform_config_dir();
    if (dir.empty())
        return;
    std::string path = dir + FILE_NAME, text, why;
    if (!platform_read_file(path, PREFS_MAX_BYTES, &text, &why)) {
        // A missing file passes in silence; one that exists but could not be read is reported.
        if (access(path.c_str(), F_OK) == 0)
            std::fprintf(stderr, "zorvane: %s; the defaults are kept\n", why.c_str());
        return;
    }
    prefs_parse(text, path.c_str(), &prefs, stderr);
    // Taken after parsing, so bad lines alone cause no save. Once a choice changes, the file is
    // rewritten whole from prefs_format, without the player's own comment lines.
    prefsRead = prefs;
}

void prefs_toggle_minimap()
{
    prefs.minimapShown = !prefs.minimapShown;
}

bool prefs_save_if_changed()
{
    if (std::memcmp(&prefs, &prefsRead, sizeof prefs) == 0)
        return true;
    std::string dir = platform_config_dir(), why;
    if (dir.empty() || !platform_make_dirs(dir)) {
        std::fprintf(stderr, "zorvane: could not keep the settings: no config folder\n");
        return false;
    }
    std::string text = prefs_format(prefs);
    if (!platform_write_file(dir + FILE_NAME, text.data(), text.size(), &why)) {
        std::fprintf(stderr, "zorvane: could not keep the settings: %s\n", why.c_str());
        return false;
    }
    // Updated only after a successful write, so a failed save is tried again at the next call.
    prefsRead = prefs;
    return true;
}
