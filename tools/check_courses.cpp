// SPDX-License-Identifier: GPL-3.0-or-later
// check_courses.cpp: the build's check of the course catalogue before data/ is
// packed: every course listed is there, reads whole and can be raced, and its
// name fits the list. Usage: check_courses <data directory>
#include "courses.h"
#include "platform.h"
#include "core/stage.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: check_courses <data directory>\n");
        return 2;
    }
    std::string dir = argv[1], text, why;
    if (!platform_read_file(dir + "/" + COURSES_CATALOGUE, STAGE_FILE_MAX_BYTES, &text, &why)) {
        std::fprintf(stderr, "check_courses: %s\n", why.c_str());
        return 1;
    }
    auto read = [&dir](const std::string& member, std::string* out) {
        return member.find('/') == std::string::npos &&
               platform_read_file(dir + "/" + member, STAGE_FILE_MAX_BYTES, out);
    };
    if (!courses_check_catalogue(text, read, &why)) {
        std::fprintf(stderr, "check_courses: %s/%s: %s\n", dir.c_str(), COURSES_CATALOGUE,
                     why.c_str());
        return 1;
    }
    return 0;
}
