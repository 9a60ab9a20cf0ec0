// SPDX-License-Identifier: GPL-3.0-or-later
// course_list.h: the list of courses, shown over a race or the editor, which
// stand still beneath it: choosing a course to race or to edit, renaming and
// deleting the player's own, and each course's best times, read from its
// records as its row comes into view.
#pragma once

#include "mode.h"
#include "player_records.h"

#include <SDL/SDL.h>

#include <cstdint>
#include <string>
#include <vector>

// ---- Types --------------------------------------------------------------------
// What the list shows of a course's records.
struct CourseSummary {
    int32_t loaded;           // 1 once read (a missing or bad file reads as none)
    float bestRace;           // s; 0 for none
    float bestLap;            // s; 0 for none
    std::vector<TopTime> top; // the best five, fastest first
};

struct CourseListState {
    int32_t shown;        // 1 while the list covers the game
    int selected;         // index into courses.list
    int first;            // index of the top row in view
    int32_t renaming;     // 1 while a new name is typed
    std::string name;     // the name being typed
    int32_t deleting;     // 1 after Delete, until the next key: Delete again deletes
    std::string message;  // what went wrong, or the question asked; "" for none
    int32_t messageDone;  // 1 when the message tells of something done, not refused
    int32_t soundsPaused; // 1 when opening the list paused the race's sounds
    std::vector<CourseSummary> summaries; // by index into courses.list
    int32_t upHeld;                       // Up down at the last update: a press moves one row
    int32_t downHeld;                     // Down likewise
    int32_t exportsSeen = 0; // share.exportsDone when E was pressed; -1 for no export asked
};
extern CourseListState courseList;

constexpr int COURSE_LIST_ROWS = 6;               // rows in view at once
constexpr int COURSE_LIST_READS_PER_UPDATE = 1;   // records files read per update, at most
constexpr int COURSE_LIST_PAD_BUTTON = 6;         // Back (Select) on most pads: opens and closes
constexpr size_t COURSE_LIST_MESSAGE_GLYPHS = 52; // across the picture at the readable size
constexpr size_t COURSE_LIST_MESSAGE_LINES = 2;
constexpr size_t COURSE_LIST_HELP_LINES = 3; // the help's, for long keys from controls.conf

// ---- Opening and closing ------------------------------------------------------
// Opens the list on the course being raced, its sounds paused; in the intro
// nothing opens.
void course_list_open();
// Closes it; the race or the editor goes on as it was.
void course_list_close();
void course_list_toggle();

// ---- Keys and updates ---------------------------------------------------------
// While the list is shown, its own keys: Escape (and Tab) close it, F2 renames
// and Delete deletes a course of the player's, every key while a name is typed,
// E, which exports the best race of the course chosen (share.h), and W, which
// races the world's best race on it (world.h). False
// for any other event.
bool course_list_handle_event(const SDL_Event& event);
// One update while shown, instead of the mode's: Up and Down choose, Space races
// the course chosen and C opens it in the editor (the mode change asked for).
// Reads the records of a row in view not yet read.
ModeChange course_list_step();

// ---- What the list shows ------------------------------------------------------
// The summary of course index, read if it is not yet (the current course's
// from the records in memory).
const CourseSummary& course_list_summary(int index);
// The help under the list, in the keys controls.conf gave: "Up/Down choose
// Space race ...", or the rename's while a name is typed.
std::string course_list_help();
// The same over lines of at most COURSE_LIST_MESSAGE_GLYPHS, broken between two
// of its items; at most COURSE_LIST_HELP_LINES.
std::vector<std::string> course_list_help_lines();
// The line under the title when the player's folder holds more courses than the
// list takes; "" when every one is listed.
std::string course_list_hidden_line();
// The message as the list draws it: at most COURSE_LIST_MESSAGE_LINES lines of
// COURSE_LIST_MESSAGE_GLYPHS, broken between words; none for no message.
std::vector<std::string> course_list_message_lines();
// Text over at most lines lines of glyphs glyphs, broken between words, a word
// longer than a line cut; the last line ends in "..." when the text goes on.
std::vector<std::string> course_list_wrap(const std::string& text, size_t glyphs, size_t lines);
// The text cut to at most glyphs glyphs, its end "..." when cut.
std::string course_list_fit(const std::string& text, size_t glyphs);
