// SPDX-License-Identifier: GPL-3.0-or-later
// share.h: a race to send to someone (core/race_file.h), as the game exports and
// imports it, and the imported race raced against as a second ghost.
#pragma once

#include "core/race_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// ---- Types --------------------------------------------------------------------
// The imported race being raced against.
struct ShareState {
    int32_t loaded;       // 1 while a race checked by replay is in
    SharedRace race;      // that race
    ShareReplay replay;   // its replay here: the second ghost
    int32_t ghostShown;   // 1 while its ghost is drawn
    std::string notice;   // the last export's path or a refusal, for the screen
    uint32_t noticeUntil; // ms of platform_ticks until which it shows
    int32_t exportsDone;  // exports whose outcome is in notice, counted
    int32_t exportWritten; // 1 when that outcome is a file written
};
extern ShareState share;

// ---- The check ----------------------------------------------------------------
// --verify FILE.zvrace: replays the race and prints the race time it gives and
// the one claimed on out, with each lap that replays to another time than its
// own; 0 when all are the times claimed, else 1 (a refused file's reason on
// stderr).
int share_verify(const std::string& path, FILE* out);

// ---- Export -------------------------------------------------------------------
// What the export says of a best race raced by an older version of the game
// that no longer replays to its time.
constexpr const char* SHARE_OLDER_BEST =
    "Best race from an older version: it no longer replays to its time";
// A race of the course in memory with this tape, raced in recorded s, as a race
// file timed by its replay here; false when the tape is empty or too long, the
// course too large to send, or the replay does not finish in recorded s (*older
// set then: a race raced by an older version of the game).
bool share_make_race(const std::string& courseName, const std::vector<TapeStep>& tape,
                     float recorded, SharedRace* out, bool* older);
// The race just finished, or the course's best when the race is not finished,
// on the course in memory, as a race file; false when there is neither or the
// course's text is over SHARE_COURSE_MAX_BYTES, and with *older set when the
// race no longer replays here to the time it was recorded with.
bool share_race_to_send(SharedRace* out, bool* older = nullptr);
// The best race of listed course index (its points read as a race reads them),
// as a race file; false when it has none, is damaged or is too large to send,
// *older as for share_race_to_send.
bool share_course_to_send(int index, SharedRace* out, bool* older = nullptr);
// "<course> 1'08''325.zvrace": the course name made safe for a file name.
std::string share_file_name(const SharedRace& r);
// Writes the race into the download folder (platform_download_dir), off the
// frame, never through a link; "Exporting to <path>" goes to share.notice at
// once, and the outcome to stderr and, by share_take_export, to share.notice.
void share_export();
// The same for the best race of listed course index ("No race of this course to
// send" when there is none); false when nothing is written.
bool share_export_course(int index);
// Writes r so, and offers it to take away where the platform does (the
// browser's page, with its link); false when there is no folder.
bool share_export_race(const SharedRace& r);
// Once an export's file is written or has failed (called each frame): its
// outcome, "Exported to <path>" or "Not exported: <reason>", becomes the notice
// and exportsDone counts it.
void share_take_export();

// ---- Import -------------------------------------------------------------------
// Reads, decodes and checks a race file; the fault, with nothing changed, else
// the race kept in share and its course chosen for the next race
// (share_keep_course). Says the outcome in one line on stderr.
ShareFault share_import_file(const std::string& path);
// The same for a link (the browser's).
ShareFault share_import_link(const std::string& link);
// The same for a race file's bytes fetched from elsewhere (the world board),
// from naming it on stderr.
ShareFault share_import_bytes(const std::string& bytes, const std::string& from);
// Chooses the imported course for the next race: the listed course of its
// digest, else a new player course of its name (numbered when the name is
// taken: never over a course of the player's). False when it could not be kept,
// the course then raced from memory with nowhere for Dump to write.
bool share_keep_course(const SharedRace& r, uint64_t digest);
// Forgets the imported race (tests).
void share_reset();

// ---- The race -----------------------------------------------------------------
// True when the imported race's ghost belongs to the course in memory.
bool share_active();
// Where the imported ghost is at a race clock; false when there is none to draw.
bool share_ghost_at(float clock, GhostSample* out);
// G: with an imported race, both ghosts, own only, imported only, none; else the
// own ghost on and off as before.
void share_cycle_ghosts();
// What G just did: "Ghost on" or "Ghost off"; with an imported race "Both
// ghosts", "Own ghost", "Sent ghost" or "Ghosts off".
const char* share_ghosts_text();
// The gap to the chased ghost (imported when shown, else the own best) at the lap
// just completed, s (negative: ahead); false when there is none to show.
bool share_lap_gap(float* gap);
// The notice to show now, or null.
const char* share_notice_now();
