// SPDX-License-Identifier: GPL-3.0-or-later
// records.h: the best race and lap times of a course and the ghost of the best
// race: the records file's format, the rule that updates them and the ghost's
// place at a clock. The player's files and the live race's records are the
// game's (player_records.h).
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

// ---- Ghosts ----------------------------------------------------------------------
// Where a ghost is at a race clock on the course in memory, interpolated between
// samples; false before its first sample, after its last, or with no ghost.
bool records_ghost_sample_at(const std::vector<GhostSample>& g, float clock, GhostSample* out);
