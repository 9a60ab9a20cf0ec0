// SPDX-License-Identifier: GPL-3.0-or-later
// records.cpp: course digest, records file reader and writer, the update rule,
// and recording and replaying the ghost.
#include "records.h"

#include "bytes.h"
#include "input.h"
#include "platform.h"
#include "race.h"
#include "stage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

// Keeps each course's best times, ghost and tape in a checksummed file named by the course's
// digest, records the race being driven and looks up a ghost by clock. Entering a race loads the
// course's records and empties the run and tape; each update then adds to them, and the finish
// judges the times and hands a copy to be saved off the frame. The save reads the file again under
// the folder's lock and merges the two. The race functions share the global records and do nothing
// while it is on hold; the digest and the ghost lookup read the global stage too.
RecordsState records = {{}, {}, 0, 0, 0, 1, 0, {}, 0, 0, -1};

// clock, distance, lateral, yaw, bank, speed: the writer and records_get_samples must keep to this
// same order.
static const size_t SAMPLE_FLOATS = 6;
static const size_t SAMPLE_BYTES = SAMPLE_FLOATS * 4;
static_assert(SAMPLE_BYTES == RECORDS_SAMPLE_BYTES, "the file's sample is six floats");
static const float FULL_TURN = 6.2831853f; // rad
// Of the lap's length: a ghost moving further between two samples crossed the line.
static const float HALF_LAP = 0.5f;
static const float LONGEST_TIME = 24 * 3600; // s; longer times are not believed

// ---- Course identity ------------------------------------------------------------

static uint64_t records_fnv(uint64_t h, uint32_t word)
{
    // FNV-1a over the word's four bytes, low byte first, so the digest does not depend on the
    // machine's byte order.
    for (int i = 0; i < 4; i++) {
        h ^= (word >> (8 * i)) & 0xff;
        h *= 0x100000001b3ull;
    }
    return h;
}

static uint32_t records_float_bits(float v)
{
    // The two zeros are equal as positions but differ in the sign bit, which would give one shape
    // two digests and so two files.
    v = v + 0.0f; // -0 becomes +0
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

// Covers the point count and each point's position and half width. aux and auxInt are left out, so
// a course that changes only in those keeps its records, while moving one point gives it a new
// file.
uint64_t records_digest()
{
    uint64_t h = 0xcbf29ce484222325ull;
    h = records_fnv(h, uint32_t(stage.points.size()));
    for (const StagePoint& p : stage.points) {
        const float shape[4] = {p.x, p.y, p.z, p.halfWidth};
        for (float v : shape)
            h = records_fnv(h, records_float_bits(v));
    }
    return h;
}

std::string records_path(uint64_t digest)
{
    std::string dir = platform_data_dir();
    // No data folder gives an empty path, which records_load treats as a course without records.
    if (dir.empty())
        return "";
    char name[64];
    std::snprintf(name, sizeof name, "/records-%016llx.bin", (unsigned long long)digest);
    return dir + name;
}

void records_remove_stale_temps()
{
    std::string dir = platform_data_dir();
    if (!dir.empty())
        platform_remove_stale_temps(dir, "records-*.bin");
}

// ---- The file -------------------------------------------------------------------

static void records_put_float(std::string* out, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    bytes_put32(out, bits);
}

static float records_get_float(const std::string& bytes, size_t at)
{
    uint32_t bits = bytes_get32(bytes, at);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// Writes the fixed header, the ghost samples, the tape, the best races and a checksum of all
// before it. records_decode finds the parts by adding up their lengths, so a change of order or
// size here needs the same change there, and a new version.
std::string records_encode(const CourseRecords& r)
{
    std::string out;
    bytes_put32(&out, RECORDS_MAGIC);
    bytes_put32(&out, RECORDS_VERSION);
    bytes_put32(&out, uint32_t(r.digest));
    bytes_put32(&out, uint32_t(r.digest >> 32));
    records_put_float(&out, r.bestRace);
    records_put_float(&out, r.bestLap);
    // Encoded ahead of its place because the header states its length. An empty tape is stored as
    // length 0, which the decoder skips.
    std::string tape = r.tape.empty() ? "" : tape_encode(r.tape);
    bytes_put32(&out, uint32_t(r.ghost.size()));
    bytes_put32(&out, uint32_t(tape.size()));
    for (const GhostSample& s : r.ghost) {
        const float values[SAMPLE_FLOATS] = {s.clock, s.distance, s.lateral,
                                             s.yaw,   s.bank,     s.speed};
        for (float v : values)
            records_put_float(&out, v);
    }
    out += tape;
    // Taken through records_top_of so that a best race without a list is written as a list of one;
    // the decoder insists that the first entry equals the best race.
    std::vector<TopTime> top = records_top_of(r);
    bytes_put32(&out, uint32_t(top.size()));
    for (const TopTime& t : top) {
        records_put_float(&out, t.race);
        bytes_put32(&out, uint32_t(uint64_t(t.date)));
        bytes_put32(&out, uint32_t(uint64_t(t.date) >> 32));
        for (float lap : t.laps)
            records_put_float(&out, lap);
    }
    bytes_put32(&out, bytes_crc(out, out.size()));
    return out;
}

static bool records_refuse(std::string* why, const char* reason)
{
    if (why)
        *why = reason;
    // The result is false in every case, so a caller can refuse and give the reason in one return.
    return false;
}

static bool records_time_ok(float t)
{
    return t >= 0 && t < LONGEST_TIME; // false for NaN too
}

// Finite values, clocks that never go back.
static bool records_ghost_ok(const std::vector<GhostSample>& ghost)
{
    // Below the clock of any real sample, so the first one passes the order test.
    float last = -LONGEST_TIME;
    for (const GhostSample& s : ghost) {
        const float values[SAMPLE_FLOATS] = {s.clock, s.distance, s.lateral,
                                             s.yaw,   s.bank,     s.speed};
        for (float v : values)
            if (!std::isfinite(v))
                return false;
        // Equal clocks pass. The order matters because records_ghost_sample_at searches the
        // samples by bisection.
        if (s.clock < last)
            return false;
        last = s.clock;
    }
    return true;
}

// Does no length tests of its own: count must already have been checked against the size of bytes,
// as records_decode does.
static std::vector<GhostSample> records_get_samples(const std::string& bytes, size_t count)
{
    std::vector<GhostSample> ghost(count);
    for (size_t i = 0; i < count; i++) {
        size_t at = RECORDS_HEADER_BYTES + i * SAMPLE_BYTES;
        float v[SAMPLE_FLOATS];
        for (size_t k = 0; k < SAMPLE_FLOATS; k++)
            v[k] = records_get_float(bytes, at + 4 * k);
        ghost[i] = GhostSample{v[0], v[1], v[2], v[3], v[4], v[5]};
    }
    return ghost;
}

uint64_t records_file_digest(const std::string& bytes)
{
    // Too short to hold the digest, which lies in bytes 8 to 15, low word first.
    if (bytes.size() < 16)
        return 0;
    return bytes_get32(bytes, 8) | uint64_t(bytes_get32(bytes, 12)) << 32;
}

// The tape's length from the header; version 1 has none.
static bool records_tape_length(const std::string& bytes, uint32_t version, size_t* length)
{
    *length = version == 1 ? 0 : bytes_get32(bytes, 28);
    return *length <= TAPE_MAX_BYTES;
}

// The count of best races at topAt; false past the end or over TOP_TIMES.
static bool records_top_count(const std::string& bytes, size_t topAt, size_t* count)
{
    // Eight bytes must remain, four for the count and four for the checksum. The size is tested
    // first, since the subtraction would wrap for fewer than eight.
    if (bytes.size() < 8 || topAt > bytes.size() - 8)
        return false;
    *count = bytes_get32(bytes, topAt);
    return *count <= size_t(TOP_TIMES);
}

// After the file's year 10000 a date is no date.
static const int64_t LATEST_DATE = 253402300799;

// The best races: believable times, fastest first, the first the best race.
static bool records_get_top(const std::string& bytes, size_t topAt, size_t count, float bestRace,
                            std::vector<TopTime>* top)
{
    top->clear();
    for (size_t i = 0; i < count; i++) {
        size_t at = topAt + 4 + i * TOP_TIME_BYTES;
        TopTime t;
        t.race = records_get_float(bytes, at);
        t.date = int64_t(bytes_get32(bytes, at + 4) | uint64_t(bytes_get32(bytes, at + 8)) << 32);
        for (int k = 0; k < 3; k++)
            t.laps[k] = records_get_float(bytes, at + 12 + 4 * k);
        // The race time must be above 0, but a lap may be 0: records_top_of makes entries without
        // lap times, and these are written to the file too.
        bool ok = t.race > 0 && records_time_ok(t.race) && t.date >= 0 && t.date <= LATEST_DATE;
        for (float lap : t.laps)
            ok = ok && records_time_ok(lap);
        // Equal times may follow each other; a faster one after a slower one means the list is not
        // in order.
        if (!ok || (!top->empty() && t.race < top->back().race))
            return false;
        top->push_back(t);
    }
    // Exact float equality is meant: both are copies of one time, stored bit for bit. An empty
    // list goes only with no best race.
    return top->empty() ? bestRace == 0 : top->front().race == bestRace;
}

// Each length is bounded before it is used to find the next part, then the total must fit exactly,
// and only then are checksum and values read. *out is written at the very end, so a refusal leaves
// it alone.
bool records_decode(const std::string& bytes, uint64_t digest, CourseRecords* out, std::string* why)
{
    if (bytes.size() < RECORDS_HEADER_BYTES + 4)
        return records_refuse(why, "too short");
    if (bytes_get32(bytes, 0) != RECORDS_MAGIC)
        return records_refuse(why, "not a records file");
    uint32_t version = bytes_get32(bytes, 4);
    if (version < 1 || version > RECORDS_VERSION)
        return records_refuse(why, "unknown version");
    size_t count = bytes_get32(bytes, 24);
    if (count > GHOST_MAX_SAMPLES)
        return records_refuse(why, "too many ghost samples");
    size_t tapeLength;
    if (!records_tape_length(bytes, version, &tapeLength))
        return records_refuse(why, "tape too long");
    // count is already bounded here, so the product stays small.
    size_t tapeAt = RECORDS_HEADER_BYTES + count * SAMPLE_BYTES;
    size_t topAt = tapeAt + tapeLength, topCount = 0;
    // The list of best races came with version 3. For older files the list stays empty, and
    // records_top_of later gives the best race in its place.
    if (version >= 3 && !records_top_count(bytes, topAt, &topCount))
        return records_refuse(why, "too many best races");
    size_t topBytes = version >= 3 ? 4 + topCount * TOP_TIME_BYTES : 0;
    // With the size matched exactly, all the reads below stay inside bytes.
    if (bytes.size() != topAt + topBytes + 4)
        return records_refuse(why, "wrong length");
    if (bytes_crc(bytes, bytes.size() - 4) != bytes_get32(bytes, bytes.size() - 4))
        return records_refuse(why, "checksum mismatch");
    if (records_file_digest(bytes) != digest)
        return records_refuse(why, "records of another course");
    CourseRecords r{digest,
                    records_get_float(bytes, 16),
                    records_get_float(bytes, 20),
                    records_get_samples(bytes, count),
                    {}};
    if (!records_time_ok(r.bestRace) || !records_time_ok(r.bestLap))
        return records_refuse(why, "bad time");
    // A ghost belongs to the best race, so one without a race time is refused.
    if (!records_ghost_ok(r.ghost) || (r.bestRace == 0 && !r.ghost.empty()))
        return records_refuse(why, "bad ghost");
    // This text stands when there is no race time, because tape_decode is then not run; otherwise
    // tape_decode can give its own reason.
    std::string tapeWhy = "a tape without a race time";
    if (tapeLength > 0 &&
        (r.bestRace == 0 || !tape_decode(bytes.substr(tapeAt, tapeLength), &r.tape, &tapeWhy)))
        return records_refuse(why, ("bad tape: " + tapeWhy).c_str());
    if (version >= 3 && !records_get_top(bytes, topAt, topCount, r.bestRace, &r.top))
        return records_refuse(why, "bad best races");
    *out = std::move(r);
    return true;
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
        // Success with empty records: a caller that must tell a new course from a stored one looks
        // at *missing.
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
    // Whether the file was unreadable or damaged matters only to the writer, which may replace a
    // damaged one; here both are just a failure.
    return records_load(digest, out, missing, &unreadable, why);
}

static bool records_same_time(const TopTime& a, const TopTime& b)
{
    // The date counts as well, so two races with equal times on different days remain two entries.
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
        // Refusing loses this save but keeps a file that may hold better times.
        if (unreadable)
            return records_refuse(why, (readWhy + "; left as it is").c_str());
        kept = CourseRecords{r.digest, 0, 0, {}, {}};
    }
    // The race's best five, with the file's that it does not hold.
    std::vector<TopTime> fileTop = records_top_of(kept), top = records_top_of(r);
    // If r holds 60 and 62 s and the file 61 s, the result is 60, 61, 62. Entries in both are
    // skipped, or each save would double them.
    for (const TopTime& t : fileTop)
        if (!std::any_of(top.begin(), top.end(),
                         [&t](const TopTime& k) { return records_same_time(k, t); }))
            records_top_insert(&top, t);
    // True when the merged list differs from the file's, so a race that took a lower place is
    // written even though it beat no record.
    bool placed = top.size() != fileTop.size() ||
                  !std::equal(top.begin(), top.end(), fileTop.begin(), records_same_time);
    // The file's records are the base and r is judged against them as if it were a new race with
    // one lap. Ghost and tape move over only together with a faster race time.
    bool beaten = records_judge(&kept, r.bestRace, &r.bestLap, 1, r.ghost, r.tape) != 0;
    if (!beaten && !placed)
        return true;
    // records_judge leaves the list alone, so it is set here. Its first entry and bestRace are
    // then both the faster of the two sides, as the decoder demands.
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
    // Reached after a failed write as well, so the folder does not stay locked.
    platform_unlock_folder(lock);
    return written;
}

// ---- The update rule ------------------------------------------------------------

static bool records_beats(float time, float record)
{
    // A record of 0 means none is held yet, and a time of 0 is no time. An equal time does not
    // beat the record.
    return time > 0 && (record <= 0 || time < record);
}

int records_judge(CourseRecords* r, float raceTime, const float* lapTimes, int laps,
                  const std::vector<GhostSample>& run, const std::vector<TapeStep>& tape)
{
    int beaten = 0;
    // Ghost and tape are replaced along with the time even when the new ones are empty, so they
    // cannot be left over from a slower race.
    if (records_beats(raceTime, r->bestRace)) {
        beaten |= RECORD_RACE;
        r->bestRace = raceTime;
        r->ghost = run;
        r->tape = tape;
    }
    // Each lap is compared with the best so far, including earlier laps of this race: against
    // 30.0, laps of 29.5, 29.8 and 29.2 leave 29.2.
    for (int i = 0; i < laps; i++) {
        if (records_beats(lapTimes[i], r->bestLap)) {
            beaten |= RECORD_LAP;
            r->bestLap = lapTimes[i];
        }
    }
    return beaten;
}

int records_top_insert(std::vector<TopTime>* top, const TopTime& time)
{
    // Written as a negation so that NaN is turned away too.
    if (!(time.race > 0))
        return -1;
    // Needs a list sorted fastest first. An equal time goes behind those already there, so the
    // earlier race keeps its place.
    auto place = std::upper_bound(top->begin(), top->end(), time.race,
                                  [](float race, const TopTime& t) { return race < t.race; });
    // Worked out before the insert, which invalidates the iterator.
    int index = int(place - top->begin());
    if (index >= TOP_TIMES)
        return -1;
    top->insert(place, time);
    if (top->size() > size_t(TOP_TIMES))
        top->pop_back();
    return index;
}

std::vector<TopTime> records_top_of(const CourseRecords& r)
{
    // Otherwise there is a best race but no list, as in a file from before version 3; the date and
    // laps of the single entry made below are unknown and stay 0.
    if (!r.top.empty() || r.bestRace <= 0)
        return r.top;
    return {TopTime{r.bestRace, 0, {0, 0, 0}}};
}

// ---- A race ---------------------------------------------------------------------

void records_race_enter()
{
    if (records.onHold)
        return;
    records.run.clear();
    records.tape.clear();
    records.beaten = 0;
    records.place = -1;
    records.closed = 0;
    uint64_t digest = records_digest();
    // Set before the early return below, which keeps the records in memory.
    records.startBest = records.course.bestRace;
    records.startBestLap = records.course.bestLap;
    // The same course is not read again: the last save runs off the frame and may not have reached
    // the file yet, while memory already has its result.
    if (records.loaded && records.course.digest == digest)
        return;
    records.loaded = 1;
    bool missing = false;
    std::string why;
    if (!records_read(digest, &records.course, &missing, &why)) {
        std::fprintf(stderr, "zorvane: records ignored: %s\n", why.c_str());
        // The game goes on with empty records, so this race can still set a time;
        // records_write_better decides later whether the file may be replaced.
        records.course = CourseRecords{digest, 0, 0, {}, {}};
    }
    // Again, because the course's records have just been replaced.
    records.startBest = records.course.bestRace;
    records.startBestLap = records.course.bestLap;
}

// The update decides what to save; the file is written off the frame, where a
// slow disk cannot stall the finish.
static void records_save(const CourseRecords& course)
{
    // The lambda holds its own copy, so a race driven while the file is being written cannot
    // change what is saved.
    platform_run_off_frame([course]() {
        std::string why;
        if (!records_write(course, &why))
            std::fprintf(stderr, "zorvane: could not save the records: %s\n", why.c_str());
    });
}

static void records_close_race()
{
    records.closed = 1;
    // lapTimes has room for three laps, whatever lapCount says.
    int laps = std::min(race.lapCount, int(sizeof race.lapTimes / sizeof race.lapTimes[0]));
    // A run too long to keep whole leaves no ghost rather than half of one.
    std::vector<GhostSample> run;
    // records_race_step stops one sample past the limit, so a size above it marks a run that was
    // too long. The swap takes the samples without copying and leaves records.run empty.
    if (records.run.size() <= GHOST_MAX_SAMPLES)
        run.swap(records.run);
    // The race's tape stays until the next race: the finish screen can export it.
    std::vector<TapeStep> tape;
    if (records.tape.size() <= TAPE_MAX_UPDATES)
        tape = records.tape;
    // Read before records_judge changes the times: it notes which records existed when the race
    // ended.
    int held = (records.course.bestRace > 0 ? RECORD_RACE : 0) |
               (records.course.bestLap > 0 ? RECORD_LAP : 0);
    // Also before records_judge. With an empty list, records_top_of would otherwise make an entry
    // from the new best race, and this race would be listed twice.
    std::vector<TopTime> top = records_top_of(records.course);
    TopTime time{race.totalTime, int64_t(std::time(nullptr)), {0, 0, 0}};
    for (int i = 0; i < laps && i < 3; i++)
        time.laps[i] = race.lapTimes[i];
    records.place = records_top_insert(&top, time);
    int set = records_judge(&records.course, race.totalTime, race.lapTimes, laps, run, tape);
    records.course.top = top;
    // A first time on a course sets a record but beats none, so it is masked out here; it is still
    // saved below.
    records.beaten = set & held;
    if (set || records.place >= 0)
        records_save(records.course);
}

void records_race_step()
{
    if (records.onHold || records.closed)
        return;
    // The limit may be passed by one step on purpose: that extra step is how records_close_race
    // knows the tape is incomplete.
    if (records.tape.size() <= TAPE_MAX_UPDATES)
        records.tape.push_back(tape_step_of(controls));
    // The tape above includes the countdown, since a replay starts at the race's entry; the ghost
    // starts at the signal.
    if (race.clock < 0)
        return;
    if (records.run.size() <= GHOST_MAX_SAMPLES)
        records.run.push_back(
            GhostSample{race.clock, race.distance, race.lateral, race.yaw, race.bank, race.speed});
    // Comes after both additions, so the finishing update is part of the tape and the ghost.
    if (race.finished)
        records_close_race();
}

void records_hold(bool onHold)
{
    // While this is set, records_race_enter and records_race_step return at once, so the course's
    // records and the last run and tape stay as they are.
    records.onHold = onHold;
}

void records_toggle_ghost()
{
    records.ghostShown = !records.ghostShown;
}

// The angle from a to b the short way round.
static float records_turn(float a, float b)
{
    // From 3.0 to -3.0 the plain difference is -6.0, nearly a full turn; the remainder makes it
    // about 0.28, the short way across the wrap.
    return std::remainder(b - a, FULL_TURN);
}

bool records_ghost_at(float clock, GhostSample* out)
{
    return records_ghost_sample_at(records.course.ghost, clock, out);
}

bool records_ghost_sample_at(const std::vector<GhostSample>& g, float clock, GhostSample* out)
{
    // No sample is given outside the recorded time, rather than one held at either end.
    if (g.empty() || clock < g.front().clock || clock > g.back().clock)
        return false;
    // The first sample after clock. As clock is not before the first one, this is not the
    // beginning, and the sample in front of it exists.
    auto later = std::upper_bound(g.begin(), g.end(), clock,
                                  [](float c, const GhostSample& s) { return c < s.clock; });
    // clock is exactly that of the last sample, so there is no later one to blend with.
    if (later == g.end()) {
        *out = g.back();
        return true;
    }
    const GhostSample& a = *(later - 1);
    const GhostSample& b = *later;
    // b lies strictly after clock and a does not, so the divisor is above 0 and t runs from 0 to
    // just under 1: between 1.000 and 1.016, a clock of 1.004 gives 0.25.
    float t = (clock - a.clock) / (b.clock - a.clock);
    // On a lap of 1000, a step from 998 to 2 gives -996, and blending would send the ghost
    // backwards round the whole course. It is held at 998 until the next sample; the other values
    // still blend.
    float along = b.distance - a.distance;
    // Across the start line the distance wraps: hold the earlier sample there.
    if (std::fabs(along) > stage.totalLength * HALF_LAP)
        along = 0;
    *out = GhostSample{clock,
                       a.distance + t * along,
                       a.lateral + t * (b.lateral - a.lateral),
                       a.yaw + t * records_turn(a.yaw, b.yaw),
                       a.bank + t * (b.bank - a.bank),
                       a.speed + t * (b.speed - a.speed)};
    return true;
}
