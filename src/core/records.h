// SPDX-License-Identifier: GPL-3.0-or-later
// records.h: the best race and lap times of each course and the ghost of the
// best race, kept in one file per course under the player's data folder.
#pragma once

#include "tape.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- Types --------------------------------------------------------------------
// The machine at the end of one race update, as the ghost draws it.
struct GhostSample {
    float clock;    // s of race clock after the update
    float distance; // world units along the course from point 0
    float lateral;  // world units from the centre line, left positive
    float yaw;      // rad; heading of the nose
    float bank;     // rad; drawn roll
    float speed;    // world units per update: the flames' length
};

// One of a course's best races.
struct TopTime {
    float race;    // s
    int64_t date;  // s since 1970 UTC when it was raced; 0 unknown (kept by version 2)
    float laps[3]; // s; 0 unknown
};
constexpr int TOP_TIMES = 5;

// What a records file holds for one course.
struct CourseRecords {
    uint64_t digest;                // the course's digest (records_digest)
    float bestRace;                 // s; 0 for none
    float bestLap;                  // s; 0 for none
    std::vector<GhostSample> ghost; // the best race, start signal to finish; may be empty
    std::vector<TapeStep> tape;     // the best race's controls, entry to finish; may be empty
    std::vector<TopTime> top = {};  // the best races, fastest first, at most TOP_TIMES;
                                    // empty: bestRace alone, of no known date
};

enum RecordBeaten { RECORD_RACE = 1, RECORD_LAP = 2 };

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
    int32_t onHold;               // 1 while a replay drives the race: the hooks do nothing
    float startBestLap;           // s; best lap time when this race began, 0 for none
    int32_t place = -1;           // this finish's place in the top five from 0, -1 for none
};
extern RecordsState records;

constexpr uint32_t RECORDS_MAGIC = 0x5a565243; // "ZVRC" little-endian
constexpr uint32_t RECORDS_VERSION = 3;        // 1: no tape, 2: no top five; still read
constexpr size_t GHOST_MAX_SAMPLES = 40000;    // over ten minutes of 16 ms updates
constexpr size_t RECORDS_HEADER_BYTES = 32;    // magic .. tape length
constexpr size_t RECORDS_SAMPLE_BYTES = 24;    // six floats
constexpr size_t TOP_TIME_BYTES = 24;          // race, date, three laps
constexpr size_t RECORDS_MAX_BYTES = RECORDS_HEADER_BYTES +
                                     GHOST_MAX_SAMPLES * RECORDS_SAMPLE_BYTES + TAPE_MAX_BYTES + 4 +
                                     TOP_TIMES * TOP_TIME_BYTES + 4;

// ---- Course identity ------------------------------------------------------------
// FNV-1a (64 bits) over the point count and each point's x, y, z and halfWidth
// bit patterns in course order, -0 taken as +0: the values that shape the race.
// The course file prints two decimals and reads them back to the same floats, so
// a dumped and reloaded course keeps its digest.
uint64_t records_digest();
// "<data dir>/records-<16 hex digits>.bin"; empty when there is no data folder.
std::string records_path(uint64_t digest);
// Clears the data folder of what records saves killed midway left there
// (platform_remove_stale_temps).
void records_remove_stale_temps();

// ---- The file -------------------------------------------------------------------
// Little-endian: magic, version, digest (8 bytes), best race, best lap, sample
// count, tape length in bytes, then six floats per sample, the tape (tape.h's
// encoding; empty for none), the count of best races and each one's time, date
// (8 bytes) and three lap times, fastest first, and a CRC-32 of all before it.
// The first of the best races is the best race. Version 1 had a reserved zero for
// the tape length and no tape; versions 1 and 2 no best races: the best race time
// reads as the one, of no known date.
std::string records_encode(const CourseRecords& r);
// Fills *out from untrusted bytes; false (out untouched) with the reason in *why
// for a wrong size, magic, version, digest, count, checksum, value or tape.
bool records_decode(const std::string& bytes, uint64_t digest, CourseRecords* out,
                    std::string* why);
// The course digest a file's header names; 0 when it is too short to name one.
uint64_t records_file_digest(const std::string& bytes);
// Reads the course's file; false with the reason for a bad one. A missing file is
// no records (true, *missing set).
bool records_read(uint64_t digest, CourseRecords* out, bool* missing, std::string* why);
// Writes the file safely into the data folder, created when missing, keeping the
// better of each record of r and of the file as it stands (read again under the
// folder's lock: another copy of the game may have saved since). Never writes
// through a link. False with the reason when any step failed, the old file then
// untouched.
bool records_write(const CourseRecords& r, std::string* why);

// ---- The update rule ------------------------------------------------------------
// RecordBeaten bits of the records a finished race sets: a time beats a record
// strictly (a tie keeps the record and its ghost), any time sets a missing one,
// race and best lap judged apart. Applies them to *r; the ghost and the tape go
// with the race record.
int records_judge(CourseRecords* r, float raceTime, const float* lapTimes, int laps,
                  const std::vector<GhostSample>& run, const std::vector<TapeStep>& tape);

// Puts a finished race into a top five: after the times it does not beat (a tie
// goes after the time set first), the sixth dropped. Returns its place from 0,
// -1 when it is not among the five.
int records_top_insert(std::vector<TopTime>* top, const TopTime& time);
// A file's best races: its top five, or its best race time alone.
std::vector<TopTime> records_top_of(const CourseRecords& r);

// ---- A race ---------------------------------------------------------------------
// At race entry: the records of the course in memory (read when the course
// differs from the last one raced; a bad file is said on stderr and ignored).
void records_race_enter();
// After each race update: records the controls the update read and, from the
// start signal, the machine; at the finish, judges the race and has what it set
// saved off the frame (platform_run_off_frame; a failed save said on stderr).
// Only records that existed count as beaten: a first finish shows no "New record!".
void records_race_step();
// While held (a replay drives the race) the two hooks above do nothing.
void records_hold(bool onHold);
// G: hides or shows the ghost.
void records_toggle_ghost();
// Where the ghost is at a race clock, interpolated between samples; false before
// its first sample, after its last, or with no ghost.
bool records_ghost_at(float clock, GhostSample* out);
// The same for any ghost's samples on the course in memory.
bool records_ghost_sample_at(const std::vector<GhostSample>& g, float clock, GhostSample* out);
