// SPDX-License-Identifier: GPL-3.0-or-later
// race_alone.cpp: races, sends and checks one race with the race core alone, as
// a program that links nothing of the game would (a server checking races). A
// driver that holds Accel and steers at the centre line ahead finishes three
// laps of the course file given; the race goes into a race file, which is read
// back and replayed. Prints the time and the check's verdict; 0 when it holds.
// Usage: race_alone COURSE_FILE
#include "core/race_file.h"
#include "core/stage.h"
#include "core/times.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

static const float LOOK_AHEAD = 25; // world units
static const float GAIN = 4;        // steer per radian of heading error

static bool race_alone_read(const char* path, std::string* out)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && out->size() <= STAGE_FILE_MAX_BYTES)
        out->append(chunk, n);
    std::fclose(f);
    return out->size() <= STAGE_FILE_MAX_BYTES;
}

// The driver's controls for the machine as it stands.
static Controls race_alone_driver(const RaceState& r)
{
    float mx, my, mz, tx, ty, tz;
    stage_world_pos(r.distance, r.lateral, 0, &mx, &my, &mz);
    stage_world_pos(r.distance + LOOK_AHEAD, 0, 0, &tx, &ty, &tz);
    float error = std::remainder(std::atan2(-(tx - mx), -(tz - mz)) - r.yaw, 6.2831853f);
    Controls c{};
    c.held[BIND_ACCEL] = 1;
    c.steer = clampf(-1, -error * GAIN, 1);
    return c;
}

int main(int argc, char** argv)
{
    std::string text;
    if (argc != 2 || !race_alone_read(argv[1], &text)) {
        std::fprintf(stderr, "usage: race_alone COURSE_FILE (a readable course file)\n");
        return 2;
    }
    stage_parse(text.c_str(), text.size());
    RaceState race{};
    if (!race_start(&race)) {
        std::fprintf(stderr, "race_alone: the course cannot be raced\n");
        return 1;
    }
    SharedRace sent{"alone", "core", share_course_text(), 0, {}, {}};
    while (!race.finished && sent.tape.size() < TAPE_MAX_UPDATES) {
        Controls c = race_alone_driver(race);
        sent.tape.push_back(tape_step_of(c));
        race_update(&race, c, RaceHooks{}, UPDATE_STEP);
    }
    if (!race.finished) {
        std::fprintf(stderr, "race_alone: the driver did not finish\n");
        return 1;
    }
    sent.raceMs = times_ms(race.totalTime);
    for (int i = 0; i < SHARE_LAPS; i++)
        sent.lapMs[i] = times_ms(race.lapTimes[i]);

    SharedRace received;
    ShareFault fault = share_decode(share_encode(sent), &received);
    if (fault == SHARE_OK)
        fault = share_check(received);
    std::printf("%s: %s\n", times_text(sent.raceMs).c_str(), share_fault_text(fault));
    return fault == SHARE_OK ? 0 : 1;
}
