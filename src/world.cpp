// SPDX-License-Identifier: GPL-3.0-or-later
// world.cpp: the world board seen from the game: sending the best race, the
// place it takes, the top lists and the world's best race.
#include "world.h"

#include "core/race.h"
#include "core/records.h"
#include "mode.h"
#include "platform.h"
#include "share.h"
#include "shell.h"
#include "world_net.h"

#include <nlohmann/json.hpp>

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

// Sends finished best races to a world board over HTTP and fetches its top lists and best races
// back. world_start resets the state and looks for races kept by earlier runs; after that
// world_frame drives everything: it sends what was found, handles answers, notices a finish and
// imports a fetched race. Each request gets an id under which its purpose is remembered, so an
// answer in a later frame finds its handler. A race to send stays as a file in the data folder
// until the board takes it or refuses it for good, which lets a failed send be tried again. Disk
// work runs off the frame, and only the found list, under its lock, passes from there to the
// frame.
WorldState world;

using Json = nlohmann::json;

static const Uint32 WORLD_NOTICE_MS = 3000; // how long a notice shows
static const size_t REASON_MAX = 80;        // characters of the board's reason shown
static const char* const PENDING_PREFIX = "world-";

// What a request was for, by its id.
enum WorldAsk { ASK_SEND, ASK_TOP, ASK_RACE };
// What must be remembered between a request and its answer, since a WorldAnswer is matched by its
// id alone. Races read back from the data folder go out with digest 0 and finish 0, so their
// answers never write to world.place.
struct WorldAsked {
    int ask;          // WorldAsk
    uint64_t digest;  // the course's
    std::string path; // ASK_SEND: the pending file, "" for none
    int32_t finish;   // ASK_SEND: 1 for the race just finished
};
// Requests without an answer yet. world_ask adds an entry and world_take_answers removes it, so
// each id is handled once.
static std::map<int, WorldAsked> worldAsked;
// Kept outside WorldState, so the reset in world_start does not undo the player's choice.
static bool worldSending = true; // the player agrees that best races are sent
static int worldNextId = 1;

// Pending races read off the frame, waiting to be sent: (path, bytes).
static std::mutex foundLock;
// Filled by the off-frame job of world_find_pending and emptied by world_send_found; touch it only
// with foundLock held.
static std::vector<std::pair<std::string, std::string>> found;

// ---- Addresses and answers ------------------------------------------------------

static bool world_json_id(const Json& row, std::string* id);

// Checks an address and strips its trailing slashes, because world_ask appends paths that begin
// with one. *board is written only on success and *why only on failure.
bool world_board_ok(const std::string& given, std::string* board, std::string* why)
{
    std::string b = given;
    // The length of the scheme, 7 or 8, or 0 for neither. It also stops the loop below from eating
    // the scheme's own slashes, so a scheme followed by nothing but slashes ends at exactly this
    // length and is refused as having no host.
    size_t scheme = b.rfind("http://", 0) == 0 ? 7 : b.rfind("https://", 0) == 0 ? 8 : 0;
    while (b.size() > scheme && b.back() == '/')
        b.pop_back();
    if (!scheme) {
        *why = "a board's address starts with http:// or https://";
        return false;
    }
    if (b.size() == scheme) {
        *why = "a board's address names a host";
        return false;
    }
    // Bytes above 127 are refused whether char is signed or not: they compare either below the
    // space or above the tilde.
    for (char c : b)
        if (c <= ' ' || c > '~') {
            *why = "a board's address has no spaces or control characters";
            return false;
        }
    *board = b;
    return true;
}

// Sixteen lowercase hex digits, padded with zeros: 255 gives "00000000000000ff". Pending file
// names and the board's course paths both use this form.
std::string world_digest_text(uint64_t digest)
{
    char text[24];
    std::snprintf(text, sizeof text, "%016" PRIx64, digest);
    return text;
}

// A whole number a JSON field holds, within 0..most.
static bool world_json_count(const Json& j, const char* key, int64_t most, int64_t* out)
{
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer())
        return false;
    int64_t v = it->get<int64_t>();
    if (v < 0 || v > most)
        return false;
    *out = v;
    return true;
}

// Only what the bitmap font draws, cut to most characters.
static std::string world_printable(const std::string& text, size_t most)
{
    std::string out;
    for (char c : text) {
        if (out.size() == most)
            break;
        out += c >= ' ' && c <= '~' ? c : '?';
    }
    return out;
}

// Rank 3 of 57 gives "World #3 of 57"; rank 0, or rank 5 of 4, is refused and *place stays as it
// was.
bool world_read_place(const std::string& body, std::string* place)
{
    // With exceptions turned off, malformed text parses to a discarded value, which fails the
    // is_object test below. The other readers here rely on the same thing.
    Json j = Json::parse(body, nullptr, false);
    int64_t rank = 0, of = 0;
    if (!j.is_object() || !world_json_count(j, "rank", INT32_MAX, &rank) ||
        !world_json_count(j, "of", INT32_MAX, &of) || rank < 1 || rank > of)
        return false;
    *place = "World #" + std::to_string(rank) + " of " + std::to_string(of);
    return true;
}

// The id alone proves that the board took the race. A missing or senseless rank only changes the
// text shown.
bool world_read_sent(const std::string& body, std::string* place)
{
    Json j = Json::parse(body, nullptr, false);
    std::string id;
    if (!j.is_object() || !world_json_id(j, &id))
        return false;
    if (!world_read_place(body, place))
        *place = "Sent to the world board";
    return true;
}

// The first line of the board's reason, or "" when it gives none, for which world_on_send puts the
// HTTP status instead.
std::string world_read_error(const std::string& body)
{
    Json j = Json::parse(body, nullptr, false);
    if (!j.is_object())
        return "";
    auto it = j.find("error");
    if (it == j.end() || !it->is_string())
        return "";
    std::string text = it->get<std::string>();
    return world_printable(text.substr(0, text.find('\n')), REASON_MAX);
}

// A race's id: a whole number or a short string of letters, digits, '-' and '_'.
static bool world_json_id(const Json& row, std::string* id)
{
    auto it = row.find("id");
    if (it == row.end())
        return false;
    if (it->is_number_integer()) {
        *id = std::to_string(it->get<int64_t>());
        return true;
    }
    if (!it->is_string())
        return false;
    std::string text = it->get<std::string>();
    if (text.empty() || text.size() > 64)
        return false;
    // world_race_best puts the id into a request path, so characters such as '/' or '?' that would
    // change the path are refused. The cast matters because isalnum is undefined for negative char
    // values.
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            return false;
    *id = text;
    return true;
}

// All or nothing: one row without a valid id or time fails the whole answer and leaves *rows
// alone. Rows past WORLD_TOP_ROWS are not looked at, and a missing driver only leaves the name
// empty. The board's order is kept, and the first row is later taken as the best.
bool world_read_top(const std::string& body, std::vector<WorldRow>* rows)
{
    Json j = Json::parse(body, nullptr, false);
    if (!j.is_object())
        return false;
    auto races = j.find("races");
    if (races == j.end() || !races->is_array())
        return false;
    std::vector<WorldRow> read;
    for (const Json& row : *races) {
        if (read.size() == WORLD_TOP_ROWS)
            break;
        WorldRow r;
        int64_t ms = 0;
        if (!row.is_object() || !world_json_id(row, &r.id) ||
            !world_json_count(row, "race_ms", UINT32_MAX, &ms))
            return false;
        r.raceMs = uint32_t(ms);
        auto driver = row.find("driver");
        if (driver != row.end() && driver->is_string())
            r.driver = world_printable(driver->get<std::string>(), SHARE_NAME_MAX);
        read.push_back(std::move(r));
    }
    *rows = std::move(read);
    return true;
}

// Digest 255 and 61234 ms give "world-00000000000000ff-61234" plus SHARE_EXTENSION. The same time
// on the same course gives the same name, so it takes one file. world_find_pending knows these
// files by the prefix.
std::string world_pending_name(uint64_t digest, uint32_t raceMs)
{
    return PENDING_PREFIX + world_digest_text(digest) + "-" + std::to_string(raceMs) +
           SHARE_EXTENSION;
}

// ---- Requests ---------------------------------------------------------------------

static void world_ask(const WorldAsked& asked, const std::string& method, const std::string& path,
                      const std::string& body = "")
{
    int id = worldNextId++;
    // Recorded before the request goes out, as an answer whose id is not in the map is dropped.
    worldAsked[id] = asked;
    world_net_send(
        WorldRequest{id, method, world.board + path, body, body.empty() ? "" : WORLD_RACE_TYPE});
}

static void world_say(const std::string& text)
{
    world.notice = text;
    world.noticeUntil = platform_ticks() + WORLD_NOTICE_MS;
}

// Once per spell of silence: one notice, and a line on stderr for each request.
static void world_unreachable(const WorldAnswer& a)
{
    std::string why = a.status ? "it answered HTTP " + std::to_string(a.status) +
                                     (a.body.empty() ? "" : " with something else")
                               : a.error;
    // A success status that still ends up here had a body the readers refused, so the reason names
    // the answer instead of the status.
    if (a.status >= 200 && a.status < 300)
        why = "its answer is not one a board gives";
    std::fprintf(stderr, "zorvane: world board unreachable at %s: %s\n", world.board.c_str(),
                 why.c_str());
    // The handlers set this back to 0 on a good answer, so the next failure after one shows a
    // notice again.
    if (world.unreachableSaid)
        return;
    world.unreachableSaid = 1;
    world_say(WORLD_UNREACHABLE);
}

// A pending file goes once the board has answered for it, taken or refused for
// good; a save of the same file off the frame is done before this runs.
static void world_forget_pending(const std::string& path)
{
    // The path is empty when there was no data folder to keep the race in.
    if (path.empty())
        return;
    platform_run_off_frame([path]() {
        if (unlink(path.c_str()) != 0 && errno != ENOENT)
            std::fprintf(stderr, "zorvane: could not remove %s: %s\n", path.c_str(),
                         std::strerror(errno));
    });
}

// Every pending race in the data folder that is not already on its way; read off
// the frame and sent by the next world_frame.
static void world_find_pending()
{
    std::string dir = platform_data_dir();
    if (dir.empty())
        return;
    // The job gets its own copy, because world.pendingSent belongs to the frame and may change
    // while the folder is read.
    std::set<std::string> skip = world.pendingSent;
    platform_run_off_frame([dir, skip]() {
        DIR* d = opendir(dir.c_str());
        if (!d)
            return;
        std::vector<std::pair<std::string, std::string>> read;
        while (struct dirent* e = readdir(d)) {
            std::string name = e->d_name, path = dir + "/" + name;
            if (name.rfind(PENDING_PREFIX, 0) != 0 || !share_is_race_path(name) || skip.count(path))
                continue;
            std::string bytes;
            if (platform_read_file(path, SHARE_MAX_BYTES, &bytes, nullptr))
                read.emplace_back(path, std::move(bytes));
        }
        closedir(d);
        // The files are read into a local list first, so the lock is held only for the moves and
        // the frame does not wait on the disk.
        std::lock_guard<std::mutex> hold(foundLock);
        for (auto& f : read)
            found.push_back(std::move(f));
    });
}

static void world_send_found()
{
    std::vector<std::pair<std::string, std::string>> send;
    {
        std::lock_guard<std::mutex> hold(foundLock);
        send.swap(found);
    }
    for (auto& f : send) {
        // Two scans can find the same file before either result is sent; the second copy is
        // dropped here.
        if (world.pendingSent.count(f.first))
            continue;
        world.pendingSent.insert(f.first);
        world_ask(WorldAsked{ASK_SEND, 0, f.first, 0}, "POST", "/api/races", f.second);
    }
}

// ---- Answers ------------------------------------------------------------------------

static bool world_answered(long status)
{
    // A refusal for good: a damaged race, one that does not replay, too large.
    // Too many requests and the board's own faults are worth another try.
    return status >= 200 && status < 500 && status != 408 && status != 429;
}

// Ends in one of three ways: listed, refused for good, or kept for another try. The first two
// remove the pending file, the last leaves it on disk.
static void world_on_send(const WorldAsked& asked, const WorldAnswer& a)
{
    // Done whatever the answer, so that a later world_find_pending no longer skips a file that was
    // kept.
    world.pendingSent.erase(asked.path);
    if (asked.finish)
        world.finishInFlight = 0;
    std::string place;
    if ((a.status == 200 || a.status == 201) && world_read_sent(a.body, &place)) {
        world.unreachableSaid = 0;
        std::fprintf(stderr, "zorvane: the world board lists the race: %s\n", place.c_str());
        // The cached list may lack the new race; without an entry, the next world_want_top fetches
        // it afresh.
        world.tops.erase(asked.digest);
        if (asked.finish)
            world.place = place;
        world_forget_pending(asked.path);
        return;
    }
    // Leaves 400 to 499 without 408 and 429: a 422 drops the file, while a 503, a redirect or no
    // answer at all falls through and keeps it.
    if (a.status >= 400 && world_answered(a.status)) {
        std::string why = world_read_error(a.body);
        if (why.empty())
            why = "refused (HTTP " + std::to_string(a.status) + ")";
        std::fprintf(stderr, "zorvane: the world board refused the race: %s\n", why.c_str());
        if (asked.finish)
            world.place = "World board: " + why;
        world_forget_pending(asked.path);
        return;
    }
    world_unreachable(a);
    if (asked.finish)
        world.place = "Kept, to send to the world board later";
}

static void world_on_top(const WorldAsked& asked, const WorldAnswer& a)
{
    WorldTop& top = world.tops[asked.digest];
    std::vector<WorldRow> rows;
    // No race yet on the course: the board knows no such course.
    if (a.status == 404 || (a.status == 200 && world_read_top(a.body, &rows))) {
        world.unreachableSaid = 0;
        top.state = WORLD_TOP_SHOWN;
        top.rows = std::move(rows);
        std::fprintf(stderr, "zorvane: the world board's top ten of course %s: %zu race(s)%s%s\n",
                     world_digest_text(asked.digest).c_str(), top.rows.size(),
                     top.rows.empty() ? "" : ", the best by ",
                     top.rows.empty()             ? ""
                     : top.rows[0].driver.empty() ? "someone"
                                                  : top.rows[0].driver.c_str());
    } else {
        top.state = WORLD_TOP_FAILED;
        world_unreachable(a);
    }
    // world_race_best was called before the list was there and left its digest here. The wish is
    // cleared even when the list failed, so a later answer does not start a race nobody is waiting
    // for.
    if (world.wantedBest == asked.digest) {
        world.wantedBest = 0;
        if (top.state == WORLD_TOP_SHOWN)
            world_race_best(asked.digest);
    }
}

// Only stores the bytes; world_take_race checks and imports them later in the same world_frame.
static void world_on_race(const WorldAnswer& a)
{
    if (a.status == 200 && !a.body.empty()) {
        world.unreachableSaid = 0;
        world.raceBytes = a.body;
        return;
    }
    if (a.status == 404) {
        world_say("The world's best race is gone from the board");
        return;
    }
    world_unreachable(a);
}

static void world_take_answers()
{
    WorldAnswer a;
    while (world_net_take(&a)) {
        auto it = worldAsked.find(a.id);
        if (it == worldAsked.end())
            continue;
        // A copy, because the erase below destroys the entry while the handler still needs it.
        WorldAsked asked = it->second;
        worldAsked.erase(it);
        if (asked.ask == ASK_SEND)
            world_on_send(asked, a);
        else if (asked.ask == ASK_TOP)
            world_on_top(asked, a);
        else
            world_on_race(a);
    }
}

// ---- The finish ---------------------------------------------------------------------

// The race just finished set the course's best race (a tie keeps the old one).
static bool world_finish_is_best()
{
    // With startBest 61000, a total of 60500 that is now bestRace counts, while 61000 is a tie and
    // does not. A startBest of 0 or less means there was no time to beat.
    return records.course.bestRace == race.totalTime &&
           (records.startBest <= 0 || race.totalTime < records.startBest);
}

// Sends the race just finished, kept first in the data folder as pending until
// the board has answered for it.
static void world_send_finish()
{
    SharedRace r;
    if (!share_race_to_send(&r))
        return;
    std::string bytes = share_encode(r), dir = platform_data_dir(), path;
    uint64_t digest = records.course.digest;
    // Without a data folder the race is still sent, but with an empty path and no file to retry
    // from.
    if (!dir.empty()) {
        path = dir + "/" + world_pending_name(digest, r.raceMs);
        platform_run_off_frame([dir, path, bytes]() {
            std::string why;
            if (!platform_make_dirs(dir) ||
                !platform_write_own_file(path, bytes.data(), bytes.size(), &why))
                std::fprintf(stderr, "zorvane: could not keep the race to send: %s\n", why.c_str());
        });
        // Must come before world_see_finish calls world_find_pending, whose scan could otherwise
        // pick up this file and send the race twice.
        world.pendingSent.insert(path);
    }
    world.finishInFlight = 1;
    world.place = "Sending to the world board...";
    world_ask(WorldAsked{ASK_SEND, digest, path, 1}, "POST", "/api/races", bytes);
}

static void world_see_finish()
{
    bool finished = gameMode == GAME_MODE_RACE && race.finished && records.closed;
    if (!finished) {
        // Armed again only once the records are open. Leaving the race screen while they are still
        // closed does not make the same finish count twice.
        if (!records.closed)
            world.finishSeen = 0;
        return;
    }
    if (world.finishSeen)
        return;
    // Set before the checks below, so a finish that is not sent is not judged again each frame.
    world.finishSeen = 1;
    world.place.clear();
    if (!worldSending || !world_finish_is_best())
        return;
    world_send_finish();
    // The board answers again, perhaps: what earlier runs kept goes too.
    world_find_pending();
}

// A race W fetched: checked by replay like any sent race, then raced.
static bool world_take_race()
{
    if (world.raceBytes.empty())
        return false;
    std::string bytes;
    // The swap empties raceBytes, so a race that is refused is not tried again in the next frame.
    bytes.swap(world.raceBytes);
    ShareFault fault = share_import_bytes(bytes, "the world board");
    if (fault != SHARE_OK) {
        world_say(share_fault_text(fault));
        return false;
    }
    shell_make_way_for_race();
    return true;
}

// ---- A run ----------------------------------------------------------------------------

void world_start(const std::string& board)
{
    // Drops cached lists, notices and the sending marks of an earlier run. Call
    // world_allow_sending before this, as the scan for kept races below already obeys it.
    world = WorldState{};
    world.board = board;
    if (board.empty())
        return;
    std::fprintf(stderr, "zorvane: the world board is %s\n", board.c_str());
    if (worldSending)
        world_find_pending();
}

bool world_on()
{
    return !world.board.empty();
}

// Governs sending finishes and the scan for kept races; top lists and the world's best race can be
// fetched either way.
void world_allow_sending(bool allowed)
{
    worldSending = allowed;
}

// Call once per frame. True means a fetched race has just been imported and is ready to be raced.
bool world_frame()
{
    if (!world_on())
        return false;
    world_send_found();
    // Comes before world_take_race, so a race that arrives in this frame is also imported in it.
    world_take_answers();
    world_see_finish();
    return world_take_race();
}

void world_stop()
{
    if (world_on())
        world_net_stop();
}

// ---- The list of courses --------------------------------------------------------------

void world_want_top(uint64_t digest)
{
    // Only a course not asked for yet gets a request, so this can be called every frame. A failed
    // list stays failed until world_race_best resets it.
    if (!world_on() || !digest || world.tops[digest].state != WORLD_TOP_NONE)
        return;
    world.tops[digest].state = WORLD_TOP_FETCHING;
    world_ask(WorldAsked{ASK_TOP, digest, "", 0}, "GET",
              "/api/courses/" + world_digest_text(digest) +
                  "/top?limit=" + std::to_string(WORLD_TOP_ROWS));
}

const WorldTop* world_top(uint64_t digest)
{
    // Uses find so that looking does not create an entry. The pointer dies when world_on_send
    // erases the course's list or world_start resets the state, so look it up anew instead of
    // keeping it.
    auto it = world.tops.find(digest);
    return it == world.tops.end() ? nullptr : &it->second;
}

// Works in two steps when the list is not there yet: it asks for the list, notes the wish in
// wantedBest and returns false, then world_on_top calls it again once the rows have come. True
// means only that the race itself has been requested.
bool world_race_best(uint64_t digest)
{
    if (!world_on()) {
        world_say("No world board: name one with --board");
        return false;
    }
    WorldTop& top = world.tops[digest];
    if (top.state == WORLD_TOP_FAILED)
        top.state = WORLD_TOP_NONE; // W asks again
    if (top.state != WORLD_TOP_SHOWN) {
        world_want_top(digest);
        world.wantedBest = digest;
        world_say(WORLD_FETCHING);
        return false;
    }
    if (top.rows.empty()) {
        world_say("No world race on this course yet");
        return false;
    }
    world_say("Fetching the world's best race...");
    world_ask(WorldAsked{ASK_RACE, digest, "", 0}, "GET", "/api/races/" + top.rows[0].id);
    return true;
}

// ---- Screens ----------------------------------------------------------------------------

const char* world_notice_now()
{
    // The signed difference keeps working when the tick counter wraps: with noticeUntil at 5000,
    // tick 4000 gives -1000 and shows the notice, 5001 gives 1 and hides it.
    if (world.notice.empty() || int32_t(platform_ticks() - world.noticeUntil) > 0)
        return nullptr;
    return world.notice.c_str();
}
