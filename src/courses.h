// SPDX-License-Identifier: GPL-3.0-or-later
// courses.h: the courses to choose: the shipped ones the archive's catalogue
// lists, with their target times, and the player's own, one file each in the
// data folder's courses/; which one is raced, where Dump writes it, and the one
// the game starts on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- Types --------------------------------------------------------------------
enum CourseKind {
    COURSE_SHIPPED = 0, // in the archive, listed by the catalogue
    COURSE_PLAYER,      // a file of the player's courses folder
};

enum Medal { MEDAL_NONE = 0, MEDAL_GOLD, MEDAL_SILVER, MEDAL_BRONZE };

// One line of the catalogue.
struct CatalogueEntry {
    std::string member; // the course file in the archive
    float targets[3];   // s: gold, silver, bronze race times
    std::string name;   // as the list shows it
};

struct Course {
    std::string name;           // shown in the list; a player course's file name less ".txt"
    int kind;                   // CourseKind
    std::string member;         // shipped: the archive member; player: the file's path
    float targets[3];           // s: gold, silver, bronze; 0 for a player course
    uint64_t digest;            // records_digest of its points; 0 while damaged
    std::string damage;         // why it cannot be raced; "" for a good course
    std::vector<float> outline; // x, z pairs within -1..1: the course seen from above
};

struct CoursesState {
    std::vector<Course> list; // the shipped in catalogue order, then the player's by name
    int current;              // index raced or edited; -1 for a --course file
    std::string folder;       // the player's courses; "" without a data folder
    int sourceTree;           // 1: Dump of a shipped course writes data/<member>
    int hidden;               // the player's files past COURSES_PLAYER_MAX, not listed
};
extern CoursesState courses;

constexpr const char* COURSES_CATALOGUE = "courses.txt"; // the archive member
constexpr size_t COURSE_NAME_MAX = 40; // bytes of a name; the catalogue's fit the list whole
constexpr size_t COURSE_SHIPPED_NAME_MAX = 22;
constexpr int COURSES_PLAYER_MAX = 2000; // files listed from the folder, at most
constexpr int COURSE_OUTLINE_POINTS = 48;
constexpr uint32_t COURSES_LAST_VERSION = 1; // the last-course file's

// ---- The catalogue ------------------------------------------------------------
// One line per course, "<member> <gold> <silver> <bronze> <name>", times in
// seconds; "#" starts a comment line. False, with the line and the reason in
// *why, for a line that does not read so, a name that does not fit the list, or
// targets not 0 < gold < silver < bronze.
bool courses_parse_catalogue(const std::string& text, std::vector<CatalogueEntry>* out,
                             std::string* why);
// The whole check the build makes: the catalogue parses, lists stg1.txt first
// and nothing twice, and each course read(member, &text) gives parses whole and
// can be raced without a fault. False with the reason.
bool courses_check_catalogue(const std::string& text,
                             const std::function<bool(const std::string&, std::string*)>& read,
                             std::string* why);

// ---- Names --------------------------------------------------------------------
// True for a name a player course can have: 1 to COURSE_NAME_MAX bytes the font
// draws, no "/", not starting with "." or a space nor ending with a space.
bool courses_name_ok(const std::string& name);
// "<name> 2", or 3 and on: the first name no listed course has and no file of
// the courses folder has, in any letters' case.
std::string courses_free_name(const std::string& name);

// ---- Start-up -----------------------------------------------------------------
// Lists the catalogue's courses (a bad catalogue ends the program, as a missing
// asset does) and the player's folder: a file that cannot be raced is listed as
// damaged, the reason on stderr. Then, unless a --course file is raced, chooses
// the last course raced (or the first) and, when announce, says so on stderr.
void courses_start(bool choose, bool announce = true);
// "racing "<name>"; Dump writes ..." on stderr for the course chosen.
void courses_announce();
// Lists the player's folder again (the shipped courses stay): the first
// COURSES_PLAYER_MAX by name, and how many more there are said on stderr.
void courses_scan_player();
// Clears the courses folder and the config folder of what saves killed midway
// left there (platform_remove_stale_temps).
void courses_remove_stale_temps();

// ---- Choosing -----------------------------------------------------------------
// Makes course index the one raced and edited: its points the stage's course
// (loaded at the next race entry), Dump's target set, remembered as the last
// course (written off the frame). False, with the reason, for a damaged one.
bool courses_select(int index, std::string* why);
// The text of course index's file (a shipped one's archive member); false, with
// the reason, for a damaged one.
bool courses_text(int index, std::string* text, std::string* why);
// The index of the course with this digest, -1 for none.
int courses_find_by_digest(uint64_t digest);
// The text of the listed course with this digest (the shipped first course's
// archive member too); false when none has it or it cannot be read.
bool courses_text_by_digest(uint64_t digest, std::string* text);
// The medal a race time earns on a course; MEDAL_NONE for no targets or no time.
int courses_medal(int index, float raceTime);

// ---- The player's courses -----------------------------------------------------
// Saves a new player course of the given stage text under a free file name;
// returns its index (the list changes order), -1 with the reason when the name
// is taken (*taken set, when given) or bad, the text gives no race, or the file
// cannot be written.
int courses_add_player(const std::string& name, const std::string& text, std::string* why,
                       bool* taken = nullptr);
// Dump: a player course (or a --course file) writes its own file, a shipped one
// its member under data/ in the source tree and elsewhere a new player course
// "<name> 2" that becomes the current one. False with the reason.
bool courses_dump(std::string* why);
// Gives a player course a new name (its file renamed); its records go with it.
// False with the reason, the file left as it was, when another course listed or
// another file of the folder has the name in any letters' case.
bool courses_rename(int index, const std::string& name, std::string* why);
// Deletes a player course's file and its records (unless another course listed
// has the same points); the first course is chosen when it was the current one.
bool courses_delete(int index, std::string* why);

// ---- The last course ----------------------------------------------------------
// The file's text for a course: "zorvane last course 1\n" then "shipped <member>"
// or "player <name>".
std::string courses_last_encode(const Course& course);
// The index the untrusted text names; -1 when it names none listed or is bad.
int courses_last_decode(const std::string& text);
