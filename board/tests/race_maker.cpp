// SPDX-License-Identifier: GPL-3.0-or-later
// race_maker.cpp: the centre-line driver of the race tests, recording its tape.
#include "race_maker.h"

#include "core/race.h"
#include "core/race_file.h"
#include "core/stage.h"
#include "core/tape.h"
#include "core/times.h"

#include <cmath>
#include <fstream>
#include <sstream>

static const int UPDATE_LIMIT = 62 * 300;

// The tape of a scripted race on the course in memory; empty when it does not finish.
static std::vector<TapeStep> race_maker_drive(DriverStyle style)
{
    std::vector<TapeStep> tape;
    RaceState race{}; // a race of its own: nothing of the player's is read or saved
    if (!race_start(&race))
        return tape;
    for (int i = 0; i < UPDATE_LIMIT && !race.finished; i++) {
        float mx, my, mz, tx, ty, tz;
        stage_world_pos(race.distance, race.lateral, 0, &mx, &my, &mz);
        stage_world_pos(race.distance + style.lookAhead, 0, 0, &tx, &ty, &tz);
        float error = std::remainder(std::atan2(-(tx - mx), -(tz - mz)) - race.yaw, 6.2831853f);
        Controls controls{};
        controls.held[BIND_ACCEL] = 1;
        controls.pressed[BIND_ACCEL] = i == 0;
        controls.steer = std::fmax(-1.0f, std::fmin(1.0f, -error * style.gain));
        tape.push_back(tape_step_of(controls));
        race_update(&race, controls, RaceHooks{}, UPDATE_STEP);
    }
    if (!race.finished)
        tape.clear();
    return tape;
}

std::string race_maker_file(const std::string& courseText, const std::string& courseName,
                            const std::string& driver, DriverStyle style)
{
    stage_parse(courseText.c_str(), courseText.size());
    SharedRace r{courseName, driver, share_course_text(), 0, {}, race_maker_drive(style)};
    TapeResult result;
    if (r.tape.empty() || !tape_replay(r.tape, &result) || !result.finished)
        return "";
    r.raceMs = times_ms(result.end.totalTime);
    for (int i = 0; i < SHARE_LAPS; i++)
        r.lapMs[i] = times_ms(result.end.lapTimes[i]);
    return share_encode(r);
}

std::string race_maker_rename(const std::string& file, const std::string& driver)
{
    SharedRace r;
    if (share_decode(file, &r) != SHARE_OK)
        return "";
    r.driverName = driver;
    return share_encode(r);
}

std::string race_maker_retime(const std::string& file, int deltaMs)
{
    SharedRace r;
    if (share_decode(file, &r) != SHARE_OK)
        return "";
    // The last lap moves with the race, so the file still reads and only its replay tells.
    r.raceMs = uint32_t(int64_t(r.raceMs) + deltaMs);
    r.lapMs[SHARE_LAPS - 1] = uint32_t(int64_t(r.lapMs[SHARE_LAPS - 1]) + deltaMs);
    return share_encode(r);
}

std::string race_maker_course_variant(const std::string& courseText, float shift)
{
    stage_parse(courseText.c_str(), courseText.size());
    for (StagePoint& p : stage.points)
        p.x += shift;
    return share_course_text();
}

static std::string race_maker_read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Its lines: "<file> <gold> <silver> <bronze> <name>"; "#" starts a comment.
std::vector<ShippedCourse> race_maker_shipped(const std::string& sourceDir)
{
    std::vector<ShippedCourse> out;
    std::istringstream lines(race_maker_read(sourceDir + "/data/courses.txt"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        ShippedCourse c;
        float targets[3];
        words >> c.file >> targets[0] >> targets[1] >> targets[2];
        std::getline(words >> std::ws, c.name);
        c.text = race_maker_read(sourceDir + "/data/" + c.file);
        out.push_back(c);
    }
    return out;
}
