// SPDX-License-Identifier: GPL-3.0-or-later
// share.cpp: a race to send: the export and the import of race files and links,
// and the imported race as the second ghost.
#include "share.h"

#include "core/pace.h"
#include "core/times.h"
#include "courses.h"
#include "mode.h"
#include "platform.h"
#include "player_records.h"
#include "prefs.h"
#include "race_mode.h"
#include "settings.h"
#include "stage_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

ShareState share;

static const uint32_t NOTICE_MS = 4000; // how long an export's path or a refusal shows
// Numbered names a sent course tries when other copies keep saving the one chosen.
static const int SHARE_NAME_TRIES = 4;

// ---- The check ----------------------------------------------------------------

int share_verify(const std::string& path, FILE* out)
{
    std::string bytes, why;
    if (!platform_read_file(path, SHARE_MAX_BYTES, &bytes, &why)) {
        std::fprintf(stderr, "zorvane: cannot read %s\n", why.c_str());
        return 1;
    }
    return share_verify_race(bytes, path, out);
}

// ---- Export -------------------------------------------------------------------

// The course's name in the list; for a --course file, the stem of its name.
static std::string share_course_name()
{
    if (share_active())
        return share.race.courseName;
    if (courses.current >= 0 && courses.current < int(courses.list.size()))
        return courses.list[courses.current].name.substr(0, SHARE_NAME_MAX);
    size_t slash = stageDumpPath.find_last_of('/');
    std::string name = stageDumpPath.substr(slash == std::string::npos ? 0 : slash + 1);
    name = name.substr(0, name.find_last_of('.'));
    for (char& c : name)
        c = c >= 0x20 && c < 0x7f ? c : '_';
    name = name.substr(0, SHARE_NAME_MAX);
    return name.empty() ? "course" : name;
}

// Times from a replay here: what the receiver's check will compare. A race
// that no longer replays to the time it was recorded with (raced by an older
// version of the game) is not sent: *older says so.
static bool share_time_race(SharedRace* r, float recorded, bool* older)
{
    TapeResult result;
    bool replays = tape_replay(r->tape, &result) && result.finished;
    *older = !replays || result.end.totalTime != recorded;
    if (*older)
        return false;
    r->raceMs = times_ms(result.end.totalTime);
    for (int i = 0; i < SHARE_LAPS; i++)
        r->lapMs[i] = times_ms(result.end.lapTimes[i]);
    return share_times_ok(*r);
}

bool share_make_race(const std::string& courseName, const std::vector<TapeStep>& tape,
                     float recorded, SharedRace* out, bool* older)
{
    *older = false;
    // What a receiver would refuse is not sent.
    if (tape.empty() || tape.size() > TAPE_MAX_UPDATES ||
        !share_affordable(size_t(stage.count), tape.size()))
        return false;
    // --name, else the name prefs.conf keeps.
    std::string driver = settings.driverName.empty() ? prefs.driverName : settings.driverName;
    SharedRace r{courseName, driver, share_course_text(), 0, {}, tape};
    r.driverName = r.driverName.substr(0, SHARE_NAME_MAX);
    if (!share_name_ok(r.driverName, 0))
        r.driverName.clear();
    // A course of thousands of points is more than a receiver replays.
    if (r.courseText.size() > SHARE_COURSE_MAX_BYTES || !share_time_race(&r, recorded, older))
        return false;
    *out = std::move(r);
    return true;
}

bool share_race_to_send(SharedRace* out, bool* older)
{
    bool ignored;
    older = older ? older : &ignored;
    *older = false;
    if (gameMode == GAME_MODE_RACE && race.finished && records.closed && !records.tape.empty())
        return share_make_race(share_course_name(), records.tape, race.totalTime, out, older);
    if (records.course.digest == records_digest())
        return share_make_race(share_course_name(), records.course.tape, records.course.bestRace,
                               out, older);
    return false;
}

bool share_course_to_send(int index, SharedRace* out, bool* older)
{
    bool ignored;
    older = older ? older : &ignored;
    *older = false;
    if (index < 0 || index >= int(courses.list.size()) || !courses.list[index].digest)
        return false;
    const uint64_t digest = courses.list[index].digest;
    const std::string name = courses.list[index].name.substr(0, SHARE_NAME_MAX);
    // The course raced has its records in memory, fresher than its file.
    CourseRecords best{};
    bool missing = false;
    if (records.loaded && records.course.digest == digest)
        best = records.course;
    else if (!records_read(digest, &best, &missing, nullptr))
        return false;
    // Its file is read again: points changed since it was listed are not the
    // ones the best race was driven on.
    std::string text;
    if (best.tape.empty() || !courses_text(index, &text, nullptr))
        return false;
    Stage saved = stage;
    stage_parse(text.c_str(), text.size());
    bool made =
        records_digest() == digest && share_make_race(name, best.tape, best.bestRace, out, older);
    stage = std::move(saved);
    return made;
}

std::string share_file_name(const SharedRace& r)
{
    std::string name = r.courseName;
    for (char& c : name)
        if (!std::isalnum(uint8_t(c)) && !std::strchr(" _-+,=@", c))
            c = '_';
    return name + " " + times_text(r.raceMs, "''") + SHARE_EXTENSION;
}

static void share_say(const std::string& notice)
{
    share.notice = notice;
    share.noticeUntil = platform_ticks() + NOTICE_MS;
}

// An export's outcome, handed by its job to the frame (share_take_export).
static std::mutex shareExportMutex;
static std::string shareExportOutcome; // "" while none is waiting
static bool shareExportWritten;        // the waiting outcome is a file written

void share_export()
{
    SharedRace r;
    bool older;
    if (!share_race_to_send(&r, &older)) {
        share_say(older ? SHARE_OLDER_BEST : "No finished race to export");
        return;
    }
    share_export_race(r);
}

bool share_export_course(int index)
{
    SharedRace r;
    bool older;
    if (!share_course_to_send(index, &r, &older)) {
        share_say(older ? SHARE_OLDER_BEST : "No race of this course to send");
        return false;
    }
    return share_export_race(r);
}

bool share_export_race(const SharedRace& r)
{
    std::string dir = platform_download_dir();
    if (dir.empty()) {
        share_say("No folder to export to");
        std::fprintf(stderr, "zorvane: cannot export the race: HOME is unset\n");
        return false;
    }
    std::string path = dir + "/" + share_file_name(r);
    std::string bytes = share_encode(r);
    share_say("Exporting to " + path);
    platform_run_off_frame([dir, path, bytes]() {
        // A file the player takes away is never written through a link.
        std::string why, outcome = "Exported to " + path;
        bool written = platform_write_own_file(path, bytes.data(), bytes.size(), &why);
        if (written) {
            std::fprintf(stderr, "zorvane: race exported to %s\n", path.c_str());
            platform_offer_file(path, SHARE_LINK_KEY + share_base64url(bytes));
        } else {
            std::fprintf(stderr, "zorvane: could not export the race: %s\n", why.c_str());
            // "Exporting to" named the folder: the list has room for the reason.
            if (why.compare(0, dir.size() + 1, dir + "/") == 0)
                why.erase(0, dir.size() + 1);
            outcome = "Not exported: " + why;
        }
        std::lock_guard<std::mutex> hold(shareExportMutex);
        shareExportOutcome = outcome;
        shareExportWritten = written;
    });
    return true;
}

void share_take_export()
{
    std::string outcome;
    {
        std::lock_guard<std::mutex> hold(shareExportMutex);
        outcome.swap(shareExportOutcome);
        share.exportWritten = shareExportWritten;
    }
    if (outcome.empty())
        return;
    share_say(outcome);
    share.exportsDone++;
}

// ---- Import -------------------------------------------------------------------

// The race's course name as a player course can have it.
static std::string share_player_course_name(const std::string& name)
{
    std::string n = name.substr(0, COURSE_NAME_MAX);
    std::replace(n.begin(), n.end(), '/', '-');
    while (!n.empty() && (n.back() == ' ' || n.front() == ' ' || n.front() == '.'))
        n = n.back() == ' ' ? n.substr(0, n.size() - 1) : n.substr(1);
    return courses_name_ok(n) ? n : "Sent course";
}

// The course's text as the game writes it, each value exact: a line the sender's
// text had short or damaged is kept as it was raced, and the list takes it.
static std::string share_clean_course_text(const std::string& text)
{
    Stage saved = stage;
    stage_parse(text.c_str(), text.size(), nullptr);
    std::string clean = share_course_text();
    stage = std::move(saved);
    return clean;
}

bool share_keep_course(const SharedRace& r, uint64_t digest)
{
    std::string why;
    int index = courses_find_by_digest(digest);
    if (index < 0) {
        std::string name = share_player_course_name(r.courseName);
        std::string text = share_clean_course_text(r.courseText);
        bool taken = false;
        index = courses_add_player(name, text, &why, &taken);
        // Only a name taken gives way to a numbered one; any other failure is
        // said under the course's own name. Another copy may save the numbered
        // name first: the next is tried, a few times.
        for (int tries = 0; index < 0 && taken && tries < SHARE_NAME_TRIES; tries++)
            index = courses_add_player(courses_free_name(name), text, &why, &taken);
    }
    if (index >= 0 && courses_select(index, &why))
        return true;
    std::fprintf(stderr, "zorvane: the race's course is raced but not kept: %s\n", why.c_str());
    stage_use_course(r.courseText, "", "");
    return false;
}

static ShareFault share_refuse(const std::string& from, ShareFault fault)
{
    std::fprintf(stderr, "zorvane: %s: %s\n", from.c_str(), share_fault_text(fault));
    share_say(share_fault_text(fault));
    return fault;
}

static ShareFault share_take(const SharedRace& r, const std::string& from)
{
    ShareReplay replay;
    if (ShareFault fault = share_check(r, &replay))
        return share_refuse(from, fault);
    share.loaded = 1;
    share.race = r;
    share.replay = std::move(replay);
    share.ghostShown = 1;
    share_keep_course(r, share.replay.digest);
    std::fprintf(stderr, "zorvane: %s: %s's race on %s, %s to beat\n", from.c_str(),
                 r.driverName.empty() ? "someone" : r.driverName.c_str(), r.courseName.c_str(),
                 times_text(r.raceMs).c_str());
    return SHARE_OK;
}

ShareFault share_import_file(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) > SHARE_MAX_BYTES)
        return share_refuse(path, SHARE_TOO_LARGE);
    std::string bytes, why;
    if (!platform_read_file(path, SHARE_MAX_BYTES, &bytes, &why)) {
        std::fprintf(stderr, "zorvane: cannot read %s\n", why.c_str());
        share_say(share_fault_text(SHARE_UNREADABLE));
        return SHARE_UNREADABLE;
    }
    SharedRace r;
    if (ShareFault fault = share_decode(bytes, &r))
        return share_refuse(path, fault);
    return share_take(r, path);
}

ShareFault share_import_link(const std::string& link)
{
    SharedRace r;
    if (ShareFault fault = share_link_decode(link, &r))
        return share_refuse("the link", fault);
    return share_take(r, "the link");
}

ShareFault share_import_bytes(const std::string& bytes, const std::string& from)
{
    if (bytes.size() > SHARE_MAX_BYTES)
        return share_refuse(from, SHARE_TOO_LARGE);
    SharedRace r;
    if (ShareFault fault = share_decode(bytes, &r))
        return share_refuse(from, fault);
    return share_take(r, from);
}

void share_reset()
{
    share = ShareState{};
}

// ---- The race -----------------------------------------------------------------

bool share_active()
{
    return share.loaded && records.loaded && records.course.digest == share.replay.digest;
}

bool share_ghost_at(float clock, GhostSample* out)
{
    return share_active() && share.ghostShown &&
           records_ghost_sample_at(share.replay.ghost, clock, out);
}

void share_cycle_ghosts()
{
    if (!share_active()) {
        records_toggle_ghost();
        return;
    }
    // Both, own only, imported only, none, and round again.
    int shown = (records.ghostShown ? 2 : 0) | (share.ghostShown ? 1 : 0);
    static const int NEXT[4] = {3, 0, 1, 2};
    int next = NEXT[shown];
    records.ghostShown = (next & 2) != 0;
    share.ghostShown = (next & 1) != 0;
}

const char* share_ghosts_text()
{
    if (!share_active())
        return records.ghostShown ? "Ghost on" : "Ghost off";
    static const char* const TEXTS[4] = {"Ghosts off", "Sent ghost", "Own ghost", "Both ghosts"};
    return TEXTS[(records.ghostShown ? 2 : 0) | (share.ghostShown ? 1 : 0)];
}

static const float GAP_SHOWN_FOR = 3; // s after a lap's end

bool share_lap_gap(float* gap)
{
    int done = race.lap - 1;
    if (gameMode != GAME_MODE_RACE || done < 1 || done > SHARE_LAPS ||
        race.clock - race.lapStartClock > GAP_SHOWN_FOR)
        return false;
    // The own best as it stood when the race began: a record set at the finish
    // is not chased by the race that set it.
    float ghostEnd = 0;
    if (share_active() && share.ghostShown)
        ghostEnd = share.replay.lapClocks[done - 1];
    else if (!records.ghostShown || !pace_ghost_lap_end(done, &ghostEnd))
        return false;
    if (ghostEnd <= 0)
        return false;
    *gap = race.lapStartClock - ghostEnd;
    return true;
}

const char* share_notice_now()
{
    if (share.notice.empty() || int32_t(platform_ticks() - share.noticeUntil) > 0)
        return nullptr;
    return share.notice.c_str();
}
