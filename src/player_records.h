// SPDX-License-Identifier: GPL-3.0-or-later
// player_records.h: the player's records, one file per course under the data
// folder (core/records.h's format), and the records of the race being driven:
// its controls and ghost recorded, the finish judged and saved off the frame.
#pragma once

#include "core/records.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// ---- State ----------------------------------------------------------------------
struct RecordsState {
    CourseRecords course;         // records of the course being raced
    std::vector<GhostSample> run; // this race so far, from the start signal
    float startBest;              // s; best race time when this race began, 0 for none
    int32_t beaten;               // RecordBeaten bits of records this finish beat
    int32_t closed;               // 1 once this race's finish has been judged
    int32_t ghostShown;           // 0 after G hides the ghost, 1 after it shows it
    int32_t loaded;               // 1 once course holds the file of course.digest
    std::vector<TapeStep> tape;   // this race's controls so far, from its entry; whole
                                  // once closed, until the next race
    float startBestLap;           // s; best lap time when this race began, 0 for none
    int32_t place = -1;           // this finish's place in the top five from 0, -1 for none
};
extern RecordsState records;

// ---- The files ------------------------------------------------------------------
// "<data dir>/records-<16 hex digits>.bin"; empty when there is no data folder.
std::string records_path(uint64_t digest);
// Clears the data folder of what records saves killed midway left there
// (platform_remove_stale_temps).
void records_remove_stale_temps();
// Reads the course's file; false with the reason for a bad one. A missing file is
// no records (true, *missing set).
bool records_read(uint64_t digest, CourseRecords* out, bool* missing, std::string* why);
// Writes the file safely into the data folder, created when missing, keeping the
// better of each record of r and of the file as it stands (read again under the
// folder's lock: another copy of the game may have saved since). Never writes
// through a link. False with the reason when any step failed, the old file then
// untouched.
bool records_write(const CourseRecords& r, std::string* why);

// ---- A race ---------------------------------------------------------------------
// At race entry: the records of the course in memory (read when the course
// differs from the last one raced; a bad file is said on stderr and ignored).
void records_race_enter();
// After each race update that moved the machine: records the controls the update
// read and, from the start signal, the machine; at the finish, judges the race
// and has what it set saved off the frame (platform_run_off_frame; a failed save
// said on stderr). Only records that existed count as beaten: a first finish
// shows no "New record!".
void records_race_step();
// G: hides or shows the ghost.
void records_toggle_ghost();
// Where the course's own ghost is at a race clock (records_ghost_sample_at).
bool records_ghost_at(float clock, GhostSample* out);

// ---- Checking a records file --------------------------------------------------
// --verify: replays the tape of the records file at path on the course its
// digest names (coursePath, or the course the game would race, or the built-in
// one) and prints the time it gives on out. 0 when that is the recorded race
// time, 1 when not or when the file cannot be checked, 2 when the course file
// cannot be read (the reason on stderr).
// With no coursePath, find (when given) gives the text of any other course by its
// digest: the shipped and the player's.
using RecordsCourseFinder = bool (*)(uint64_t digest, std::string* text);
int records_verify(const std::string& path, const std::string& coursePath, FILE* out,
                   RecordsCourseFinder find = nullptr);
