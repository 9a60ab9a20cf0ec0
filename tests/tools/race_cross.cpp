// SPDX-License-Identifier: GPL-3.0-or-later
// race_cross.cpp: one race, the same in every build. Built natively and for
// node (scripts/web.sh), it drives scripted races on course files and
//   race_cross hashes TABLE COURSE...   replays a few driving styles' tapes on each
//       course and checks the hash of every update's state against TABLE; with
//       --write instead of TABLE, prints the table
//   race_cross make DIR FIRST COUNT COURSE...   writes COUNT race files into DIR,
//       from race number FIRST on, round the courses, each a driver of its own
//   race_cross check DIR   replays every race file in DIR as a receiver does; says
//       each one refused and the count; 1 when any is
// 2 for a course file or folder that cannot be read.
#include "core/maths.h"
#include "core/race.h"
#include "core/records.h"
#include "core/stage.h"
#include "core/tape.h"
#include "input.h"
#include "platform.h"
#include "share.h"

#include <dirent.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

const float FULL_TURN = 6.28318531f;
const int UPDATE_LIMIT = int(TAPE_MAX_UPDATES); // ten minutes and more

// How a scripted driver races: it aims at the centre line ahead, weaves about it,
// lifts off and brakes now and then.
struct Driver {
    float lookAhead; // world units ahead it aims
    float gain;      // steer per radian off its aim
    float weave;     // rad of aim swung either way
    int weavePeriod; // updates per swing, 0 for none
    int liftEvery;   // updates between lifts of the throttle (each 20 long), 0 for none
    int brakeEvery;  // updates between taps of the brake (each 8 long), 0 for none
};

// The golden styles: steady, weaving into the walls, and stop-and-go.
const Driver STYLES[] = {
    {25, 4, 0, 0, 0, 0},
    {18, 6, 0.5f, 90, 0, 0},
    {35, 2.5f, 0.15f, 40, 150, 230},
};
const char* const STYLE_NAMES[] = {"steady", "weaving", "stop-and-go"};

// A driver of its own for race number n: a small generator of the number's bits.
Driver driver_of(uint32_t n)
{
    uint32_t s = n * 2654435761u + 12345;
    auto next = [&s](float low, float high) {
        s = s * 1664525u + 1013904223u;
        return low + (high - low) * float(s >> 8) / float(1 << 24);
    };
    Driver d;
    d.lookAhead = next(14, 40);
    d.gain = next(2, 6.5f);
    d.weave = next(0, 0.4f);
    d.weavePeriod = int(next(20, 150));
    d.liftEvery = next(0, 1) < 0.5f ? 0 : int(next(60, 400));
    d.brakeEvery = next(0, 1) < 0.6f ? 0 : int(next(80, 500));
    return d;
}

// The turn from angle a to angle b, the short way round.
float turn_between(float a, float b)
{
    float t = b - a;
    while (t > FULL_TURN / 2)
        t = t - FULL_TURN;
    while (t < -FULL_TURN / 2)
        t = t + FULL_TURN;
    return t;
}

// The driver's controls for update i of the race as it stands. The game's own
// maths, so that every build drives the same tape.
Controls drive(const Driver& d, int i)
{
    float mx, my, mz, tx, ty, tz;
    stage_world_pos(race.distance, race.lateral, 0, &mx, &my, &mz);
    stage_world_pos(race.distance + d.lookAhead, 0, 0, &tx, &ty, &tz);
    float aim = maths_atan2(-(tx - mx), -(tz - mz));
    if (d.weavePeriod > 0)
        aim =
            aim + d.weave * maths_sin(FULL_TURN * float(i % d.weavePeriod) / float(d.weavePeriod));
    float error = turn_between(race.yaw, aim);
    Controls c{};
    c.held[BIND_ACCEL] = !(d.liftEvery > 0 && i % d.liftEvery < 20);
    c.pressed[BIND_ACCEL] =
        c.held[BIND_ACCEL] && (i == 0 || (d.liftEvery > 0 && i % d.liftEvery == 20));
    c.held[BIND_BRAKE] = d.brakeEvery > 0 && i % d.brakeEvery < 8 && race.clock > 0;
    c.steer = std::max(-1.0f, std::min(1.0f, -error * d.gain)); // steer lowers the heading
    return c;
}

// Drives one race on the course in memory; its tape, false when it does not finish.
bool drive_race(const Driver& d, std::vector<TapeStep>* tape)
{
    records_hold(true);
    bool finished = race_enter();
    tape->clear();
    for (int i = 0; finished && i < UPDATE_LIMIT && !race.finished; i++) {
        controls = drive(d, i);
        tape->push_back(tape_step_of(controls));
        race_step(UPDATE_STEP);
    }
    finished = finished && race.finished;
    records_hold(false);
    return finished;
}

bool load_course(const char* path, std::string* text)
{
    if (!platform_read_file(path, STAGE_FILE_MAX_BYTES, text)) {
        std::fprintf(stderr, "race_cross: cannot read %s\n", path);
        return false;
    }
    stage_parse(text->c_str(), text->size());
    return true;
}

std::string base_name(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- Hashes -------------------------------------------------------------------

struct Hash {
    uint64_t h = 14695981039346656037ull; // FNV-1a, 64 bits
    void word(uint32_t w)
    {
        for (int i = 0; i < 4; i++) {
            h ^= (w >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    }
    void real(float f)
    {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        word(w);
    }
};

// Everything the race decides, field by field.
void hash_state(const RaceState& s, Hash* h)
{
    for (float f : {s.clock, s.lapStartClock, s.distance, s.lateral, s.moveAngle, s.yaw, s.speed,
                    s.bank, s.flarePulse, s.totalTime, s.lapBannerTime, s.sinceFinish})
        h->real(f);
    for (float f : s.lapTimes)
        h->real(f);
    for (int32_t v : {s.finished, s.lap, s.lineCrossings, s.lapCount})
        h->word(uint32_t(v));
}

// "course style updates race-time hash" for each course and style.
bool hash_lines(char** courses, int count, std::vector<std::string>* lines)
{
    for (int c = 0; c < count; c++) {
        std::string text;
        if (!load_course(courses[c], &text))
            return false;
        for (size_t k = 0; k < sizeof STYLES / sizeof STYLES[0]; k++) {
            std::vector<TapeStep> tape;
            drive_race(STYLES[k], &tape);
            TapeResult result;
            std::vector<RaceState> states;
            tape_replay(tape, &result, &states);
            Hash h;
            for (const RaceState& s : states)
                hash_state(s, &h);
            char line[256];
            std::snprintf(line, sizeof line, "%s %s %zu %.3f %016" PRIx64,
                          base_name(courses[c]).c_str(), STYLE_NAMES[k], states.size(),
                          double(result.end.totalTime), h.h);
            lines->push_back(line);
        }
    }
    return true;
}

int hashes(const char* table, char** courses, int count)
{
    std::vector<std::string> lines;
    if (!hash_lines(courses, count, &lines))
        return 2;
    if (std::strcmp(table, "--write") == 0) {
        for (const std::string& line : lines)
            std::printf("%s\n", line.c_str());
        return 0;
    }
    std::string expected;
    if (!platform_read_file(table, 1 << 20, &expected)) {
        std::fprintf(stderr, "race_cross: cannot read %s\n", table);
        return 2;
    }
    int wrong = 0;
    for (const std::string& line : lines) {
        bool found = expected.find(line + "\n") != std::string::npos;
        std::printf("%s %s\n", line.c_str(), found ? "ok" : "NOT IN THE TABLE");
        wrong += found ? 0 : 1;
    }
    std::printf("%zu races, %d unlike the table\n", lines.size(), wrong);
    return wrong ? 1 : 0;
}

// ---- Races sent between builds ------------------------------------------------

int make(const char* dir, uint32_t first, uint32_t count, char** courses, int courseCount)
{
    std::vector<std::string> texts(courseCount);
    for (int c = 0; c < courseCount; c++)
        if (!platform_read_file(courses[c], STAGE_FILE_MAX_BYTES, &texts[c]))
            return 2;
    uint32_t written = 0, unfinished = 0;
    for (uint32_t n = first; written < count && unfinished <= count; n++) {
        const std::string& text = texts[n % courseCount];
        stage_parse(text.c_str(), text.size());
        std::vector<TapeStep> tape;
        SharedRace r;
        bool older;
        if (!drive_race(driver_of(n), &tape) ||
            !share_make_race(base_name(courses[n % courseCount]), tape, race.totalTime, &r,
                             &older)) {
            unfinished++;
            continue;
        }
        char path[4096];
        std::snprintf(path, sizeof path, "%s/race-%06u.zvrace", dir, n);
        std::string bytes = share_encode(r);
        if (!platform_write_file(path, bytes.data(), bytes.size())) {
            std::fprintf(stderr, "race_cross: cannot write %s\n", path);
            return 2;
        }
        written++;
    }
    std::printf("%u races written, %u drivers that did not finish\n", written, unfinished);
    return written == count ? 0 : 1;
}

int check(const char* dir)
{
    DIR* d = opendir(dir);
    if (!d) {
        std::fprintf(stderr, "race_cross: cannot read %s\n", dir);
        return 2;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (share_is_race_path(e->d_name))
            names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    int refused = 0;
    for (const std::string& name : names) {
        std::string bytes;
        SharedRace r;
        ShareFault fault = SHARE_UNREADABLE;
        if (platform_read_file(std::string(dir) + "/" + name, SHARE_MAX_BYTES, &bytes))
            fault = share_decode(bytes, &r);
        if (fault == SHARE_OK)
            fault = share_check(r);
        if (fault != SHARE_OK) {
            std::printf("%s: %s\n", name.c_str(), share_fault_text(fault));
            refused++;
        }
    }
    std::printf("%zu races checked, %d refused\n", names.size(), refused);
    return refused || names.empty() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "hashes" && argc > 3)
        return hashes(argv[2], argv + 3, argc - 3);
    if (command == "make" && argc > 5)
        return make(argv[2], uint32_t(std::strtoul(argv[3], nullptr, 10)),
                    uint32_t(std::strtoul(argv[4], nullptr, 10)), argv + 5, argc - 5);
    if (command == "check" && argc == 3)
        return check(argv[2]);
    std::fprintf(stderr, "usage: race_cross hashes TABLE|--write COURSE...\n"
                         "       race_cross make DIR FIRST COUNT COURSE...\n"
                         "       race_cross check DIR\n");
    return 2;
}
