// SPDX-License-Identifier: GPL-3.0-or-later
// stage.h: the course as a closed loop of control points, its file, and the
// queries that turn course coordinates into world positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// ---- Types --------------------------------------------------------------------
struct StagePoint {
    float x, y, z;     // world position on the centre line
    float halfWidth;   // centre line to each road edge, world units
    float aux;         // carried from the file to the dump only
    int32_t auxInt[4]; // carried from the file to the dump only
    float segLength;   // derived: 3D length of the segment to the next point
    float endDistance; // derived: course distance at that segment's far end
    float joinAngle;   // derived: cross-section angle at the far end, radians
};

struct Stage {
    std::vector<StagePoint> points; // course order; points.size() == count
    int count;                      // number of control points
    float totalLength;              // one lap, world units
};
extern Stage stage;

// Path of the dump in the source tree, relative to the working directory.
extern const char* const STAGE_DUMP_PATH; // "data/stg1.txt"
// Where Dump writes: STAGE_DUMP_PATH until stage_choose_course says otherwise;
// empty outside the source tree, where the list of courses saves a new course of
// the player's or, with no data folder, says STAGE_NOWHERE.
extern std::string stageDumpPath;
extern const char* const STAGE_NOWHERE; // "nowhere (HOME and XDG_DATA_HOME are unset)"

// ---- Which course -------------------------------------------------------------
// The most a course file read from disk may hold.
constexpr size_t STAGE_FILE_MAX_BYTES = 4 << 20;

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
// Replaces the points with those scanned from length bytes of stage file text;
// data must be followed by a zero byte. A line with a value that is not finite
// or beyond a million is left out, said on report (stderr unless given; null
// says nothing). Runs stage_derive. Returns how many lines were short of values
// or left out.
int stage_parse(const char* data, size_t length, FILE* report = stderr);
// Recomputes segLength, endDistance, joinAngle and totalLength.
void stage_derive();
float stage_distance(const StagePoint& a, const StagePoint& b);
// The points as the stage file's text; false, with the reason, when it would be
// more than stage_choose_course reads.
bool stage_format(std::string* text, std::string* why);
// Writes the points to stageDumpPath safely (platform_write_file), creating the
// player's data folder when that is where it goes; false, with the reason in
// *why, when any step failed or the text would be more than stage_choose_course
// reads, in which case the file on disk is untouched.
bool stage_dump(std::string* why = nullptr);

// ---- Geometry queries ---------------------------------------------------------
// Index of the segment holding a course distance: 0 below the start, count at or
// past one lap. Like stage_world_pos, reads the derived segment lengths.
int stage_segment_at(float distance);
// World position of a course distance, lateral offset (left positive) and height.
// Needs at least one point.
void stage_world_pos(float distance, float lateral, float height, float* x, float* y, float* z);
