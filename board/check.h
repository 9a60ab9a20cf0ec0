// SPDX-License-Identifier: GPL-3.0-or-later
// check.h: the one place the board calls the race core: a race file's bytes
// read and replayed, and what the board keeps of a race that gives its times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ---- Types --------------------------------------------------------------------
constexpr int CHECK_LAPS = 3; // lap times a race file claims

// Why a race is refused, as the board answers it.
enum CheckVerdict {
    CHECK_OK = 0,    // replays to its times: to be stored
    CHECK_REFUSED,   // damaged, of another version or not its time: 422
    CHECK_TOO_LARGE, // over the race file's bound: 413
};

// What the board keeps of a race file.
struct CheckedRace {
    int verdict;                // CheckVerdict
    std::string reason;         // the game's one-line reason when refused
    uint32_t version;           // the race file's version (which the race's maths go with)
    std::string digest;         // the course's digest, 16 lowercase hex digits
    std::string courseName;     // printable ASCII
    std::string courseText;     // the course file's text
    std::string driver;         // printable ASCII, may be empty
    uint32_t raceMs;            // ms: the race time, replayed
    uint32_t lapMs[CHECK_LAPS]; // ms: the lap times, replayed
};

// ---- Bounds -------------------------------------------------------------------
// Bytes of the largest race file the game writes: a larger body is refused unread.
size_t check_max_bytes();
// The race file version of today's core: the only one listed.
uint32_t check_version();

// ---- The check ----------------------------------------------------------------
// Reads untrusted bytes and replays the race with today's core (at most the
// tape's bound of updates). Uses the core's process-wide race: one call at a
// time per process.
CheckedRace check_race(const std::string& bytes);
