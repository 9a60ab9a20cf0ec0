// main.cpp: the process entry: the command line, then the game.
#include "app.h"
#include "settings.h"
#include "stage.h"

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
    // The key table is printed by input_print_controls once the input module
    // has one; until then the option prints nothing.
    if (settings.printControls)
        return 0;
    if (!stage_choose_course(settings.coursePath, &why)) {
        std::fprintf(stderr, "zorvane: %s\n", why.c_str());
        return 2;
    }
    return app_start();
}
