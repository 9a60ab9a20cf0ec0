// SPDX-License-Identifier: GPL-3.0-or-later
// player_records.cpp: the records files in the player's data folder, the live
// race's records, and the check of a records file's time.
#include "player_records.h"

#include "core/stage.h"
#include "core/tape.h"
#include "input.h"
#include "platform.h"
#include "race_mode.h"
#include "stage_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

RecordsState records = {{}, {}, 0, 0, 0, 1, 0, {}, 0, -1};

// ---- The files ------------------------------------------------------------------

std::string records_path(uint64_t digest)
{
    return platform_data_file("records", digest, ".bin");
}

void records_remove_stale_temps()
{
    std::string dir = platform_data_dir();
    if (!dir.empty())
        platform_remove_stale_temps(dir, "records-*.bin");
}

static bool records_refuse(std::string* why, const char* reason)
{
    if (why)
        *why = reason;
    return false;
}

// records_read, telling a file that could not be read (*unreadable) from a
// damaged one.
static bool records_load(uint64_t digest, CourseRecords* out, bool* missing, bool* unreadable,
                         std::string* why)
{
    std::string path = records_path(digest);
    std::string bytes;
    *missing = path.empty();
    bool read = !*missing && platform_read_file(path, RECORDS_MAX_BYTES, &bytes, why, missing);
    // A missing file, or a missing folder on the way, is a course never finished.
    if (*missing) {
        *out = CourseRecords{digest, 0, 0, {}, {}};
        return true;
    }
    // A file too large to be records is damaged, not unreadable.
    struct stat st;
    *unreadable = !read && !(lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                             size_t(st.st_size) > RECORDS_MAX_BYTES);
    if (!read)
        return false;
    if (records_decode(bytes, digest, out, why))
        return true;
    if (why)
        *why = path + ": " + *why;
    return false;
}

bool records_read(uint64_t digest, CourseRecords* out, bool* missing, std::string* why)
{
    bool unreadable = false;
    return records_load(digest, out, missing, &unreadable, why);
}

static bool records_same_time(const TopTime& a, const TopTime& b)
{
    return a.race == b.race && a.date == b.date && a.laps[0] == b.laps[0] &&
           a.laps[1] == b.laps[1] && a.laps[2] == b.laps[2];
}

// Writes the better of each record of r and of the file as it stands now; true,
// with nothing written, when the file already holds records as good.
static bool records_write_better(const CourseRecords& r, std::string* why)
{
    CourseRecords kept;
    bool missing = false, unreadable = false;
    std::string readWhy;
    // A damaged file holds nothing worth keeping: it is replaced. One that cannot
    // be read may hold the best five: it is left as it is.
    if (!records_load(r.digest, &kept, &missing, &unreadable, &readWhy)) {
        if (unreadable)
            return records_refuse(why, (readWhy + "; left as it is").c_str());
        kept = CourseRecords{r.digest, 0, 0, {}, {}};
    }
    // The race's best five, with the file's that it does not hold.
    std::vector<TopTime> fileTop = records_top_of(kept), top = records_top_of(r);
    for (const TopTime& t : fileTop)
        if (!std::any_of(top.begin(), top.end(),
                         [&t](const TopTime& k) { return records_same_time(k, t); }))
            records_top_insert(&top, t);
    bool placed = top.size() != fileTop.size() ||
                  !std::equal(top.begin(), top.end(), fileTop.begin(), records_same_time);
    bool beaten = records_judge(&kept, r.bestRace, &r.bestLap, 1, r.ghost, r.tape) != 0;
    if (!beaten && !placed)
        return true;
    kept.top = top;
    std::string bytes = records_encode(kept);
    return platform_write_own_file(records_path(r.digest), bytes.data(), bytes.size(), why);
}

bool records_write(const CourseRecords& r, std::string* why)
{
    std::string dir = platform_data_dir();
    if (dir.empty())
        return records_refuse(why, "no data folder (HOME and XDG_DATA_HOME are unset)");
    if (!platform_make_dirs(dir)) {
        if (why)
            *why = dir + ": " + std::strerror(errno);
        return false;
    }
    // Another copy of the game may have saved this course since this one read it:
    // under the folder's lock, no better time on file is lost.
    int lock = platform_lock_folder(dir);
    bool written = records_write_better(r, why);
    platform_unlock_folder(lock);
    return written;
}

// ---- A race ---------------------------------------------------------------------

void records_race_enter()
{
    records.run.clear();
    records.tape.clear();
    records.beaten = 0;
    records.place = -1;
    records.closed = 0;
    uint64_t digest = records_digest();
    records.startBest = records.course.bestRace;
    records.startBestLap = records.course.bestLap;
    if (records.loaded && records.course.digest == digest)
        return;
    records.loaded = 1;
    bool missing = false;
    std::string why;
    if (!records_read(digest, &records.course, &missing, &why)) {
        std::fprintf(stderr, "zorvane: records ignored: %s\n", why.c_str());
        records.course = CourseRecords{digest, 0, 0, {}, {}};
    }
    records.startBest = records.course.bestRace;
    records.startBestLap = records.course.bestLap;
}

// The update decides what to save; the file is written off the frame, where a
// slow disk cannot stall the finish.
static void records_save(const CourseRecords& course)
{
    platform_run_off_frame([course]() {
        std::string why;
        if (!records_write(course, &why))
            std::fprintf(stderr, "zorvane: could not save the records: %s\n", why.c_str());
    });
}

static void records_close_race()
{
    records.closed = 1;
    int laps = std::min(race.lapCount, int(sizeof race.lapTimes / sizeof race.lapTimes[0]));
    // A run too long to keep whole leaves no ghost rather than half of one.
    std::vector<GhostSample> run;
    if (records.run.size() <= GHOST_MAX_SAMPLES)
        run.swap(records.run);
    // The race's tape stays until the next race: the finish screen can export it.
    std::vector<TapeStep> tape;
    if (records.tape.size() <= TAPE_MAX_UPDATES)
        tape = records.tape;
    int held = (records.course.bestRace > 0 ? RECORD_RACE : 0) |
               (records.course.bestLap > 0 ? RECORD_LAP : 0);
    std::vector<TopTime> top = records_top_of(records.course);
    TopTime time{race.totalTime, int64_t(std::time(nullptr)), {0, 0, 0}};
    for (int i = 0; i < laps && i < 3; i++)
        time.laps[i] = race.lapTimes[i];
    records.place = records_top_insert(&top, time);
    int set = records_judge(&records.course, race.totalTime, race.lapTimes, laps, run, tape);
    records.course.top = top;
    records.beaten = set & held;
    if (set || records.place >= 0)
        records_save(records.course);
}

void records_race_step()
{
    if (records.closed)
        return;
    if (records.tape.size() <= TAPE_MAX_UPDATES)
        records.tape.push_back(tape_step_of(controls));
    if (race.clock < 0)
        return;
    if (records.run.size() <= GHOST_MAX_SAMPLES)
        records.run.push_back(
            GhostSample{race.clock, race.distance, race.lateral, race.yaw, race.bank, race.speed});
    if (race.finished)
        records_close_race();
}

void records_toggle_ghost()
{
    records.ghostShown = !records.ghostShown;
}

bool records_ghost_at(float clock, GhostSample* out)
{
    return records_ghost_sample_at(records.course.ghost, clock, out);
}

// ---- Checking a records file --------------------------------------------------

// Loads the course whose digest the file names: the one given, or the one the
// game would race, or the built-in one. 0 when one is; else records_verify's exit
// code, the reason said on stderr.
static int records_load_course(uint64_t digest, const std::string& coursePath,
                               RecordsCourseFinder find)
{
    std::string why;
    if (!stage_choose_course(coursePath, &why)) {
        std::fprintf(stderr, "zorvane: %s\n", why.c_str());
        return 2;
    }
    stage_load_course();
    if (records_digest() == digest)
        return 0;
    if (coursePath.empty()) {
        stage_load();
        if (records_digest() == digest)
            return 0;
        std::string text;
        if (find && find(digest, &text)) {
            stage_use_course(text, "", "");
            stage_load_course();
            if (records_digest() == digest)
                return 0;
        }
    }
    std::fprintf(stderr, "zorvane: the records are of another course than %s\n",
                 coursePath.empty() ? "the game's" : coursePath.c_str());
    return 1;
}

int records_verify(const std::string& path, const std::string& coursePath, FILE* out,
                   RecordsCourseFinder find)
{
    std::string bytes, why;
    if (!platform_read_file(path, RECORDS_MAX_BYTES, &bytes, &why)) {
        std::fprintf(stderr, "zorvane: cannot read %s\n", why.c_str());
        return 1;
    }
    uint64_t digest = records_file_digest(bytes);
    if (int refused = records_load_course(digest, coursePath, find))
        return refused;
    CourseRecords r;
    if (!records_decode(bytes, digest, &r, &why)) {
        std::fprintf(stderr, "zorvane: %s: %s\n", path.c_str(), why.c_str());
        return 1;
    }
    if (r.tape.empty()) {
        std::fprintf(stderr, "zorvane: %s: no tape to replay\n", path.c_str());
        return 1;
    }
    TapeResult result;
    if (!tape_replay(r.tape, &result) || !result.finished) {
        std::fprintf(out, "the tape does not finish the race (%zu of %zu updates run)\n",
                     result.updates, r.tape.size());
        return 1;
    }
    bool same = result.end.totalTime == r.bestRace;
    std::fprintf(out, "%.3f s replayed, %.3f s recorded: %s\n", double(result.end.totalTime),
                 double(r.bestRace), same ? "the same time" : "not the recorded time");
    return same ? 0 : 1;
}
