// SPDX-License-Identifier: GPL-3.0-or-later
// main.cpp: the process entry: the command line, then the game.
#include "app.h"
#include "courses.h"
#include "input.h"
#include "player_records.h"
#include "settings.h"
#include "share.h"
#include "stage_file.h"
#include "core/tape.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    std::string why;
    if (!settings_parse(argc, argv, &settings, &why)) {
        std::fprintf(stderr, "zorvane: %s\n", why.c_str());
        settings_print_usage(stderr);
        return 2;
    }
    if (settings.help) {
        settings_print_usage(stdout);
        return 0;
    }
    if (settings.version) {
        std::printf("zorvane %s\n", SETTINGS_VERSION);
        return 0;
    }
    // The table the game would use: the defaults and the player's controls.conf.
    if (settings.printControls) {
        input_set_default_bindings();
        input_load_controls();
        input_print_controls(stdout);
        return 0;
    }
    // No window and no sound: the race alone, on the course the file names.
    if (!settings.verifyPath.empty() && share_is_race_path(settings.verifyPath))
        return share_verify(settings.verifyPath, stdout);
    // A records file names its course by digest: any of the listed ones.
    if (!settings.verifyPath.empty()) {
        courses_start(false);
        return records_verify(settings.verifyPath, settings.coursePath, stdout,
                              courses_text_by_digest);
    }
    if (!stage_choose_course(settings.coursePath, &why)) {
        std::fprintf(stderr, "zorvane: %s\n", why.c_str());
        return 2;
    }
    // A race file names its own course: the one it races is said once, after it.
    bool raceFile = !settings.racePath.empty();
    courses_start(settings.coursePath.empty(), !raceFile);
    // Saves killed midway leave their temporary files for good: the old ones go.
    stage_remove_stale_temps();
    records_remove_stale_temps();
    courses_remove_stale_temps();
    // A race file refused is said on stderr and on screen; the game plays on.
    bool imported = raceFile && share_import_file(settings.racePath) == SHARE_OK;
    if (raceFile && !imported)
        courses_announce();
    return app_start(imported);
}
