// SPDX-License-Identifier: GPL-3.0-or-later
// stage.h: the course as a closed loop of control points, its file's text, and
// the queries that turn course coordinates into world positions. Which course
// is raced and where Dump writes are the game's (stage_file.h).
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

// ---- Reading and writing ------------------------------------------------------
// The most a course file read from disk may hold.
constexpr size_t STAGE_FILE_MAX_BYTES = 4 << 20;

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
// more than STAGE_FILE_MAX_BYTES, which a course file may hold.
bool stage_format(std::string* text, std::string* why);

// ---- Geometry queries ---------------------------------------------------------
// Index of the segment holding a course distance: 0 below the start, count at or
// past one lap. Like stage_world_pos, reads the derived segment lengths.
int stage_segment_at(float distance);
// World position of a course distance, lateral offset (left positive) and height.
// Needs at least one point.
void stage_world_pos(float distance, float lateral, float height, float* x, float* y, float* z);
