// SPDX-License-Identifier: GPL-3.0-or-later
// world.h: the world board seen from the game: the player's best race sent to it
// after the finish, the place it takes, each course's top ten, and the world's
// best race fetched to race against. Only with a board named (--board, or
// "board = URL" in prefs.conf): without one nothing leaves the machine. The
// frame never waits for the board: requests go through world_net.h.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// ---- Types --------------------------------------------------------------------
// One race of a course's top list.
struct WorldRow {
    std::string id;     // the board's id of the race: its file is /api/races/<id>
    std::string driver; // printable ASCII, may be empty
    uint32_t raceMs;    // ms
};

enum WorldTopState {
    WORLD_TOP_NONE = 0, // not asked for
    WORLD_TOP_FETCHING, // asked, no answer yet
    WORLD_TOP_SHOWN,    // rows holds the board's answer (perhaps no race)
    WORLD_TOP_FAILED,   // the board did not answer, or not sensibly
};

struct WorldTop {
    int state;                  // WorldTopState
    std::vector<WorldRow> rows; // fastest first, at most WORLD_TOP_ROWS
};

struct WorldState {
    std::string board;                 // the board's address, no final '/'; "" for none
    std::string place;                 // the last finish's: "World #12 of 340", the board's
                                       // reason, or "" (not sent, or not the best)
    int32_t finishInFlight;            // 1 while the last finish's race is on its way
    int32_t finishSeen;                // 1 once the current race's finish was looked at
    std::map<uint64_t, WorldTop> tops; // by course digest: kept for the run
    uint64_t wantedBest;               // W: the course whose best race is fetched; 0 none
    std::set<std::string> pendingSent; // pending files on their way, by path
    std::string notice;                // "World board unreachable", or W's refusal
    Uint32 noticeUntil;                // ms of platform_ticks until which it shows
    int32_t unreachableSaid;           // 1 after the notice, until the board answers again
    std::string raceBytes;             // a race file W fetched, taken at the next frame
};
extern WorldState world;

constexpr int WORLD_TOP_ROWS = 10;
constexpr const char* WORLD_UNREACHABLE = "World board unreachable";
constexpr const char* WORLD_FETCHING = "Fetching the world board...";
constexpr const char* WORLD_RACE_TYPE = "application/x-zorvane-race";

// ---- Addresses and answers (pure) -----------------------------------------------
// A board's address as given: "http://" or "https://", a host, no spaces or
// control characters; the final '/' dropped. False, with the reason, otherwise.
bool world_board_ok(const std::string& given, std::string* board, std::string* why);
// The course digest as the board names it: 16 lower-case hex digits.
std::string world_digest_text(uint64_t digest);
// "World #12 of 340" from a POST's answer; false when it is not one.
bool world_read_place(const std::string& body, std::string* place);
// A POST's answer that says the board stored the race (an object with its id):
// true, with its place, or "Sent to the world board" for one stored but not
// listed. False for anything else.
bool world_read_sent(const std::string& body, std::string* place);
// The board's one-line reason from a refusal ({"error": "..."}), cut to a line;
// "" when there is none.
std::string world_read_error(const std::string& body);
// The rows of a top list's answer; false (rows untouched) when it is not one.
bool world_read_top(const std::string& body, std::vector<WorldRow>* rows);
// The pending file's name of a race not yet sent: "world-<digest>-<ms>.zvrace".
std::string world_pending_name(uint64_t digest, uint32_t raceMs);

// ---- A run ----------------------------------------------------------------------
// At start-up, with the board named ("" for none: nothing more happens): the
// races left pending by earlier runs are sent.
void world_start(const std::string& board);
// True when a board is named.
bool world_on();
// Whether a best race is sent (true unless the player has not agreed, in the
// browser's page); the top lists and W work either way.
void world_allow_sending(bool allowed);
// Between frames: takes the board's answers, and after a finish that is the
// player's best on its course sends it (kept pending in the data folder until the
// board has answered). True when a race W fetched was taken: its course is then
// chosen and the caller enters the race.
bool world_frame();
// At exit: abandons what is in flight (a pending race stays pending).
void world_stop();

// ---- The list of courses --------------------------------------------------------
// Asks for a course's top ten unless it is in or on its way (or failed: kept for
// the run, like the rows).
void world_want_top(uint64_t digest);
// What is known of a course's top ten; null when nothing was asked.
const WorldTop* world_top(uint64_t digest);
// W: fetches the course's best race from the board, to be checked by replay and
// raced as a sent race. False, with the notice saying why, when there is none to
// fetch (no board, no top list yet, an empty one).
bool world_race_best(uint64_t digest);

// ---- Screens --------------------------------------------------------------------
// The notice to show now, or null.
const char* world_notice_now();
