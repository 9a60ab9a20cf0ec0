// SPDX-License-Identifier: GPL-3.0-or-later
// race_file.h: a race to send to someone: its course, the names, the times it
// claims and its tape, in one file (.zvrace) or one link; and the check that
// replays it before it is believed. The game's export and import are share.h.
#pragma once

#include "records.h"
#include "tape.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// ---- Types --------------------------------------------------------------------
constexpr int SHARE_LAPS = 3; // lap times a race file claims

// What a race file holds.
struct SharedRace {
    std::string courseName;     // printable ASCII, 1..SHARE_NAME_MAX bytes
    std::string driverName;     // printable ASCII, 0..SHARE_NAME_MAX bytes
    std::string courseText;     // the course file's text, exact to the float
    uint32_t raceMs;            // ms: the race time claimed
    uint32_t lapMs[SHARE_LAPS]; // ms: the lap times claimed
    std::vector<TapeStep> tape; // the race's controls, entry to finish
};

// Why a race file or link was refused; share_fault_text says it to people.
enum ShareFault {
    SHARE_OK = 0,
    SHARE_NOT_A_RACE, // no race file's magic
    SHARE_TOO_LARGE,  // over SHARE_MAX_BYTES (or SHARE_LINK_MAX_CHARS)
    SHARE_CUT_SHORT,  // ends before its fields do
    SHARE_VERSION,    // a version this game does not read
    SHARE_CHECKSUM,   // the bytes are not those written
    SHARE_BAD_FIELD,  // a name, time or length out of its bounds
    SHARE_BAD_COURSE, // the course cannot be raced
    SHARE_BAD_TAPE,   // the tape is damaged or over its bound
    SHARE_NO_FINISH,  // the tape does not finish the race
    SHARE_WRONG_TIME, // the replay finishes in other times than claimed
    SHARE_NOT_BASE64, // a link with characters outside base64url
    SHARE_UNREADABLE, // the file cannot be read
    SHARE_OLDER,      // made by an older version, whose maths its replay no longer matches
    SHARE_TOO_COSTLY, // a course of more points than SHARE_COURSE_MAX_POINTS, or too many
                      // for its tape's length (SHARE_REPLAY_MAX_STEPS)
};

// What the replay of a race gave.
struct ShareReplay {
    uint64_t digest;                // its course's digest (records_digest)
    std::vector<GhostSample> ghost; // its machine after each update from the start signal
    float lapClocks[SHARE_LAPS];    // s of race clock at which its laps ended
    float raceTime;                 // s: the replay's race time, 0 when it did not finish
    float lapTimes[SHARE_LAPS];     // s: its lap times, 0 when it did not finish
};

constexpr uint32_t SHARE_MAGIC = 0x4152565a; // "ZVRA" little-endian
// 2: its race raced with the game's own maths. 1 is refused as older: raced
// with a system's maths, it replays the same only by chance.
constexpr uint32_t SHARE_FILE_VERSION = 2;
constexpr size_t SHARE_NAME_MAX = 48;               // bytes of a name
constexpr size_t SHARE_COURSE_MAX_BYTES = 64 << 10; // of course text: replays stay quick
// A replay's cost is its updates times its course's points (each update finds the
// machine's segment along them). An export's course fits SHARE_COURSE_MAX_BYTES
// in under 2,000 lines of points; a race of over 4 minutes (16,384 updates) on a
// course of 2,048 points is the longest one a receiver replays, about a second.
constexpr size_t SHARE_COURSE_MAX_POINTS = 2048;          // lines of a race file's course
constexpr uint64_t SHARE_REPLAY_MAX_STEPS = 2048 * 16384; // its points times its updates
constexpr size_t SHARE_HEADER_BYTES = 16;           // magic, version, raw and packed lengths
constexpr size_t SHARE_MAX_RAW_BYTES =              // times, names, course, tape
    4 * (1 + SHARE_LAPS) + 2 * (1 + SHARE_NAME_MAX) + 4 + SHARE_COURSE_MAX_BYTES + 4 +
    TAPE_MAX_BYTES;
constexpr size_t SHARE_MAX_BYTES =
    SHARE_HEADER_BYTES + SHARE_MAX_RAW_BYTES + SHARE_MAX_RAW_BYTES / 1000 + 64 + 4;
constexpr const char* SHARE_LINK_KEY = "race="; // the link's fragment: "#race=<base64url>"
constexpr size_t SHARE_LINK_MAX_CHARS = 5 + (SHARE_MAX_BYTES + 2) / 3 * 4;
constexpr const char* SHARE_EXTENSION = ".zvrace";

// ---- Faults -------------------------------------------------------------------
// One line a player can read: "this race does not replay to its time".
const char* share_fault_text(ShareFault fault);

// ---- The file -----------------------------------------------------------------
// Little-endian: magic, version, raw length, packed length, the raw fields
// deflated (zlib) and a CRC-32 of all before it. Raw: race ms, three lap ms, the course name and
// the driver's name (a length byte each, then the bytes), the course text and the tape (tape.h's
// encoding), each a 32-bit length and the bytes.
std::string share_encode(const SharedRace& r);
// Fills *out from untrusted bytes; the fault (out untouched) for any field out of
// bounds. Reads only: the course and the tape are not checked by a race here.
ShareFault share_decode(const std::string& bytes, SharedRace* out);

// Printable ASCII, as the bitmap font draws it and a file name can carry it, of
// least to SHARE_NAME_MAX bytes.
bool share_name_ok(const std::string& name, size_t least);
// Times a race file may claim: each lap and the race within a day, the laps
// adding up to the race within a millisecond each.
bool share_times_ok(const SharedRace& r);
// A replay of updates on a course of points is within what a receiver replays.
bool share_affordable(size_t points, size_t updates);

// ---- The link -----------------------------------------------------------------
// bytes in base64url without padding.
std::string share_base64url(const std::string& bytes);
// "race=" and the file's bytes in base64url without padding, for after a '#'.
std::string share_link_encode(const SharedRace& r);
// Reads a link, a fragment or the text after "race="; SHARE_NOT_BASE64 or
// SHARE_CUT_SHORT for a damaged one, else as share_decode.
ShareFault share_link_decode(const std::string& link, SharedRace* out);

// ---- The check ----------------------------------------------------------------
// The course in memory as the course file's text, each value written so that it
// reads back to the same float.
std::string share_course_text();
// Replays the race on its own course, the stage put back afterwards: SHARE_OK
// when it finishes in the times claimed, to the millisecond (times_ms), and then
// what the replay gave in *out when given (its raceTime and lapTimes also when
// the times differ).
// Runs at most TAPE_MAX_UPDATES updates.
ShareFault share_check(const SharedRace& r, ShareReplay* out = nullptr);

// --verify of a race file's bytes (name says which file in a refusal): replays
// the race and prints the race time it gives and the one claimed on out, with
// each lap that replays to another time than its own; 0 when all are the times
// claimed, else 1 (a refused file's reason on stderr).
int share_verify_race(const std::string& bytes, const std::string& name, FILE* out);
// True for a path ending in SHARE_EXTENSION.
bool share_is_race_path(const std::string& path);
