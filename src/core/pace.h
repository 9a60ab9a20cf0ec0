// SPDX-License-Identifier: GPL-3.0-or-later
// pace.h: how a race goes against the course and against the best run: the
// wrong-way warning, and the split times at the sector lines, judged here and
// drawn by the race view.
#pragma once

#include "records.h"

#include <cstdint>
#include <vector>

// ---- Rules --------------------------------------------------------------------
constexpr int PACE_SECTORS = 4;                      // sector lines per lap, by distance
constexpr int PACE_LAPS = 3;                         // laps whose lines are timed
constexpr int PACE_LINES = PACE_SECTORS * PACE_LAPS; // the last one is the finish
constexpr float PACE_SPLIT_SHOWN = 2;                // s a split stays on screen
constexpr float WRONG_WAY_AFTER = 0.5f;              // s of travel against the course
// Slower than this (world units per update, 25 km/h on the speedometer) is a
// crawl: no warning grows from it.
constexpr float WRONG_WAY_CRAWL = 0.05f;

// ---- Types --------------------------------------------------------------------
struct WrongWay {
    float backwards; // s travelled against the course since last going along it
    int32_t shown;   // 1 while "Wrong way!" is up
};

// Progress is the distance from the start line with the laps counted: negative
// before the line is first crossed, the course length at the end of lap 1.
struct PaceState {
    float ghostLines[PACE_LINES]; // s of race clock the best run reached each line
    int32_t ghostLineCount;       // lines the best run reached (0 without a ghost)
    float lines[PACE_LINES];      // s of race clock this race reached each line
    int32_t lineCount;            // lines this race has reached
    float progress;               // world units, after the last update
    float clock;                  // s of race clock after the last update
    float split;                  // s against the best run at the last line; minus is ahead
    float splitTime;              // s the split has left on screen
    WrongWay wrongWay;
    float length; // world units of the course being raced
};
extern PaceState pace;

// ---- Judging (pure) -------------------------------------------------------------
// Progress (world units) of line n, 1 to PACE_LINES, on a course of this length.
float pace_line_progress(int n, float length);
// The race clock at which progress passed a line during one update, linearly
// between the update's start and end.
float pace_crossing(float line, float fromProgress, float toProgress, float fromClock,
                    float toClock);
// Progress of each sample of a recorded run, its distance wrapping at the start
// line as the race's does; the run starts before the line, as every race does.
std::vector<float> pace_run_progress(const std::vector<GhostSample>& run, float length);
// The clocks at which a recorded run first reached lines 1, 2, ...; returns how
// many of at most `lines` it reached.
int pace_run_lines(const std::vector<GhostSample>& run, float length, float* out, int lines);
// One update of the warning: travel along the course this update (world units,
// minus against it) at this speed (world units per update) over dt seconds.
// Travel along the course ends it; a crawl neither grows nor ends it.
WrongWay pace_wrong_way(WrongWay w, float along, float speed, float dt);
// Lap `lap` (1 to PACE_LAPS) of this race against the same lap of the best run:
// false when either has not completed it.
bool pace_lap_delta(int lap, float* delta);
// The race clock (s) at which the best run, as it stood when this race began,
// ended lap `lap` (1 to PACE_LAPS); false when it did not.
bool pace_ghost_lap_end(int lap, float* clock);

// ---- A race ---------------------------------------------------------------------
// At race entry: the best run's line times from its ghost, nothing crossed yet,
// the machine at this progress and clock.
void pace_race_enter(const std::vector<GhostSample>& ghost, float length, float progress,
                     float clock);
// After each race update: the lines passed, the split at each with a best time,
// and the wrong-way warning.
void pace_race_step(float clock, float progress, float along, float speed, float dt);
