// SPDX-License-Identifier: GPL-3.0-or-later
// stage_file.h: which course the game races (a file given, the player's, the
// built-in one from the archive) and Dump, which writes it back.
#pragma once

#include "core/stage.h"

#include <string>

// Path of the dump in the source tree, relative to the working directory.
extern const char* const STAGE_DUMP_PATH; // "data/stg1.txt"
// Where Dump writes: STAGE_DUMP_PATH until stage_choose_course says otherwise;
// empty outside the source tree, where the list of courses saves a new course of
// the player's or, with no data folder, says STAGE_NOWHERE.
extern std::string stageDumpPath;
extern const char* const STAGE_NOWHERE; // "nowhere (HOME and XDG_DATA_HOME are unset)"

// ---- Which course -------------------------------------------------------------
// Chooses the course raced at start and the file Dump writes, and says both in
// one line on stderr. A course file given (--course) is raced and written back;
// false, with the reason in *why, when it cannot be read. With no file, silently,
// the built-in course and, in the source tree (a data/ folder in the working
// directory), data/stg1.txt, anywhere else no file: the list of courses
// (courses.h) chooses then. A file that does not give at least two
// points is reported and the built-in course raced; the file is left as it is.
bool stage_choose_course(const std::string& courseFile, std::string* why);
// Makes text the chosen course (empty: the built-in one) and dumpPath the file
// Dump writes, dumpFolder created first when not empty.
void stage_use_course(const std::string& text, const std::string& dumpPath,
                      const std::string& dumpFolder);
// Loads the chosen course, or the built-in one when there is none.
void stage_load_course();
// Clears what Dumps killed midway left beside the file Dump writes, or beside the
// file a link there names (platform_remove_stale_temps).
void stage_remove_stale_temps();

// ---- Loading and saving -------------------------------------------------------
// Reads "stg1.txt" from the archive (ends the program if it is missing).
void stage_load();
// Writes the points to stageDumpPath safely (platform_write_file), creating the
// player's data folder when that is where it goes; false, with the reason in
// *why, when any step failed or the text would be more than stage_choose_course
// reads, in which case the file on disk is untouched.
bool stage_dump(std::string* why = nullptr);
