// SPDX-License-Identifier: GPL-3.0-or-later
// storage.h: the board's database, SQLite (one file) or PostgreSQL (shared by
// several boards), behind one small interface: the same queries, all prepared,
// run on both. The schema is the board's own, upgraded by numbered migrations
// when the database is opened.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- Types --------------------------------------------------------------------
// A race replayed to its times, to be stored.
struct StoredRace {
    std::string sha;        // SHA-256 of the file's bytes, hex: the same file is stored once
    std::string digest;     // the course's digest, 16 hex digits
    uint32_t version;       // the race file's version
    std::string courseName; // the course's name, kept with its first race
    std::string courseText; // the course file's text
    std::string driver;     // the driver's name; may be empty
    uint32_t raceMs;        // ms
    uint32_t lapMs[3];      // ms
    int64_t dateMs;         // ms since 1970 UTC when the board took it
    std::string bytes;      // the race file
};

// A course with listed races.
struct CourseRow {
    std::string digest; // 16 hex digits
    std::string name;
    int64_t races;  // listed races
    int64_t bestMs; // ms: the fastest of them
};

// One line of a top list: a driver's best race.
struct TopRow {
    int64_t id;
    std::string driver;
    uint32_t raceMs;
    uint32_t lapMs[3];
    int64_t dateMs;
};

// A stored race as --reverify reads it.
struct ArchivedRace {
    int64_t id;
    uint32_t version;
    std::string digest;
    uint32_t raceMs;
    uint32_t lapMs[3];
    std::string bytes;
};

enum StoreResult {
    STORE_FAILED = 0, // the database refused; nothing stored
    STORE_NEW,        // stored now
    STORE_SAME,       // the same file was stored before: its id
};

struct Storage; // a pool of connections to one database

// ---- Life ---------------------------------------------------------------------
// True for a --database argument naming PostgreSQL ("postgresql://" or "postgres://").
bool storage_is_postgresql(const std::string& where);
// Opens the database (a SQLite file is created when missing, in WAL mode) and
// brings its schema up to date; null with the reason when either fails.
Storage* storage_open(const std::string& where, std::string* why);
// Closes every connection; SQLite's log is folded back into the file.
void storage_close(Storage* s);
// True while the database answers a query.
bool storage_ping(Storage* s);
// The schema's migration number (the last applied); -1 when it cannot be read.
int storage_schema_version(Storage* s);

// ---- Writing ------------------------------------------------------------------
// Stores the race and its course (kept once per digest and version), in one
// transaction; *id is the race's.
StoreResult storage_add(Storage* s, const StoredRace& race, int64_t* id, std::string* why);
// Takes a race off the lists but keeps it: it no longer replays to its time.
bool storage_unlist(Storage* s, int64_t id);
// Deletes a race, or every race of a driver's name; the count deleted, -1 on failure.
int64_t storage_remove(Storage* s, int64_t id);
int64_t storage_remove_driver(Storage* s, const std::string& driver);

// ---- Reading ------------------------------------------------------------------
// The race's place among the best races of each driver's name on its course and
// version (ties to the earlier date, then the lower id), other drivers only,
// and how many drivers that board lists; false when the race is not listed.
bool storage_rank(Storage* s, int64_t id, int64_t* rank, int64_t* of);
// The courses with listed races of a version, by name.
bool storage_courses(Storage* s, uint32_t version, std::vector<CourseRow>* out);
// A course's row and its top list: each driver's best, fastest first, at most
// limit; *found false when the course has no listed race of that version.
bool storage_top(Storage* s, const std::string& digest, uint32_t version, int limit,
                 CourseRow* course, std::vector<TopRow>* out, bool* found);
// A listed race's file; *found false when there is none of that id.
bool storage_race_file(Storage* s, int64_t id, std::string* bytes, bool* found);
// Calls each for every listed race in id order, a page at a time; false when
// the database failed.
bool storage_each_listed(Storage* s, const std::function<void(const ArchivedRace&)>& each);
