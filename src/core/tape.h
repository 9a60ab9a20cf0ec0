// SPDX-License-Identifier: GPL-3.0-or-later
// tape.h: the controls a race read at every update, from its entry to its
// finish, kept compactly; and the replay that feeds them to the race's own update
// again. With the fixed update step a race is a function of its controls, so a
// replay gives every update's state bit for bit and the same finish time.
#pragma once

#include "input.h"
#include "race.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// ---- Types --------------------------------------------------------------------
// The controls one race update read.
struct TapeStep {
    uint8_t held;    // bit i: binding i (0..3) held
    uint8_t pressed; // bit i: binding i pressed on this update
    float steer;     // controls.steer, -1..1
    float pitch;     // controls.pitch, -1..1: the chase camera only
};

// 2: raced with the game's own maths. 1, raced with the system's, is still read:
// its race may replay a little differently now.
constexpr uint32_t TAPE_VERSION = 2;
constexpr uint32_t TAPE_OLDEST_VERSION = 1;
// Over ten minutes of updates, the countdown included: a ghost's longest race.
constexpr size_t TAPE_MAX_UPDATES = 40960;
constexpr size_t TAPE_HEADER_BYTES = 12; // version, update count, raw length
// Each update a run of its own, at most 13 bytes, and deflate's worst case.
constexpr size_t TAPE_MAX_RAW_BYTES = 13 * TAPE_MAX_UPDATES;
constexpr size_t TAPE_MAX_BYTES =
    TAPE_HEADER_BYTES + TAPE_MAX_RAW_BYTES + TAPE_MAX_RAW_BYTES / 1000 + 64 + 4;

// What a replay came to.
struct TapeResult {
    size_t updates;   // race updates run
    int32_t finished; // 1 when the race finished on the tape's last update
    RaceState end;    // the race after the last update run
};

// ---- Recording ----------------------------------------------------------------
TapeStep tape_step_of(const Controls& c);
// The step's controls; pitchStep, which the race does not read, is 0.
Controls tape_controls(const TapeStep& s);

// ---- Encoding -----------------------------------------------------------------
// Little-endian: version, update count, raw length, the raw steps deflated
// (zlib), and a CRC-32 of all before it. Raw: runs of equal steps, each a byte saying what
// changed since the run before (1 buttons, 2 steer, 4 pitch; all three start at
// 0), the new values (held bits | pressed bits << 4; the floats' bit patterns),
// then the run's length in updates (LEB128, 1 or more).
std::string tape_encode(const std::vector<TapeStep>& steps);
// Fills *out from untrusted bytes; false (out untouched) with the reason in *why
// for a wrong checksum, version, size, count, value or a damaged stream.
bool tape_decode(const std::string& bytes, std::vector<TapeStep>* out, std::string* why);

// ---- Replay -------------------------------------------------------------------
// Enters a race on the course in memory and runs race_step(UPDATE_STEP) with each
// step's controls until the tape ends, the race finishes or leaves the race mode;
// each update's race state is appended to *states when given. Silent, and blind
// to the records (nothing read, recorded or saved); the race, its pace, controls,
// sparks, mode and mixer are as they were afterwards. False when the course cannot be
// raced.
bool tape_replay(const std::vector<TapeStep>& steps, TapeResult* out,
                 std::vector<RaceState>* states = nullptr);

// ---- Checking a records file --------------------------------------------------
// --verify: replays the tape of the records file at path on the course its
// digest names (coursePath, or the course the game would race, the built-in one,
// or with no coursePath the one find gives the text of: the shipped and the
// player's courses) and prints the time it gives on out. 0 when that is the
// recorded race time, 1 when not or when the file cannot be checked, 2 when the
// course file cannot be read (the reason on stderr).
using TapeCourseFinder = bool (*)(uint64_t digest, std::string* text);
int tape_verify(const std::string& path, const std::string& coursePath, FILE* out,
                TapeCourseFinder find = nullptr);
