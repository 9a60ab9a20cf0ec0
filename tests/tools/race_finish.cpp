// SPDX-License-Identifier: GPL-3.0-or-later
// race_finish.cpp: finishes one race on the shipped course (or the course file
// given) headless, driven by a script that holds Accel and steers at the centre
// line ahead, so the game's own code saves the records and ghost into
// $XDG_DATA_HOME. Prints the race time and the ghost's samples. With --send, also
// writes the race as a race file (.zvrace) to send, its course named after the
// course file.
// Usage: race_finish [--send RACE_FILE] [COURSE_FILE [LOOK_AHEAD GAIN]], a
// driver's other styles: how far ahead it aims (world units) and how hard it
// steers (per radian).
#include "core/race.h"
#include "core/records.h"
#include "core/stage.h"
#include "input.h"
#include "platform.h"
#include "share.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

static const float FRAME_SECONDS = 0.016f;
static float lookAhead = 25; // world units
static float gain = 4;       // steer per radian of heading error
static const int UPDATE_LIMIT = 62 * 300;

// The race just finished as a race file at path, its course named after the
// course file's name.
static bool race_finish_send(const std::string& path, const std::string& coursePath)
{
    SharedRace r;
    if (!share_race_to_send(&r))
        return false;
    if (!coursePath.empty()) {
        std::string name = coursePath.substr(coursePath.find_last_of('/') + 1);
        r.courseName = name.substr(0, name.find_last_of('.')).substr(0, SHARE_NAME_MAX);
    }
    std::string bytes = share_encode(r);
    return platform_write_file(path, bytes.data(), bytes.size(), nullptr);
}

int main(int argc, char** argv)
{
    std::string sendPath;
    if (argc > 2 && std::string(argv[1]) == "--send") {
        sendPath = argv[2];
        argc -= 2;
        argv += 2;
    }
    std::string text;
    if (argc > 1 && !platform_read_file(argv[1], STAGE_FILE_MAX_BYTES, &text)) {
        std::fprintf(stderr, "race_finish: cannot read %s\n", argv[1]);
        return 2;
    }
    if (argc > 3) {
        lookAhead = std::strtof(argv[2], nullptr);
        gain = std::strtof(argv[3], nullptr);
    }
    if (text.empty())
        stage_load();
    else
        stage_parse(text.c_str(), text.size());
    if (!race_enter())
        return 1;
    for (int i = 0; i < UPDATE_LIMIT && !race.finished; i++) {
        float mx, my, mz, tx, ty, tz;
        stage_world_pos(race.distance, race.lateral, 0, &mx, &my, &mz);
        stage_world_pos(race.distance + lookAhead, 0, 0, &tx, &ty, &tz);
        float error = std::remainder(std::atan2(-(tx - mx), -(tz - mz)) - race.yaw, 6.2831853f);
        controls.held[BIND_ACCEL] = 1;
        controls.steer = std::fmax(-1.0f, std::fmin(1.0f, -error * gain));
        race_step(FRAME_SECONDS);
    }
    if (!race.finished)
        return 1;
    platform_finish_off_frame(); // the records are saved off the frame
    if (!sendPath.empty() && !race_finish_send(sendPath, argc > 1 ? argv[1] : "")) {
        std::fprintf(stderr, "race_finish: cannot write the race to %s\n", sendPath.c_str());
        return 1;
    }
    std::printf("%.3f %zu\n", double(race.totalTime), records.course.ghost.size());
    return 0;
}
