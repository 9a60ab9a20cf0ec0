// SPDX-License-Identifier: GPL-3.0-or-later
// stage_file.cpp: which course is raced, the built-in one from the archive, and
// Dump.
#include "stage_file.h"

#include "assets/archive.h"
#include "platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

const char* const STAGE_DUMP_PATH = "data/stg1.txt";
const char* const STAGE_NOWHERE = "nowhere (HOME and XDG_DATA_HOME are unset)";
std::string stageDumpPath = STAGE_DUMP_PATH;

// The chosen course's text; empty: the built-in course is raced.
static std::string stageCourseText;
// Its points once read, so that what its lines get said is said once, not at
// every race.
static std::vector<StagePoint> stageCoursePoints;
// Dump creates this folder first; empty in the source tree and for a given file.
static std::string stageDumpFolder;

static const char* const STAGE_MEMBER = "stg1.txt";

// ---- Loading -------------------------------------------------------------------

void stage_load()
{
    unzFile archive = archive_open();
    unsigned long length = 0;
    char* data = archive_read_required(archive, STAGE_MEMBER, &length);
    archive_close(archive);
    stage_parse(data, length);
    std::free(data);
}

// ---- Which course -------------------------------------------------------------

static bool stage_is_folder(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Keeps a course file's text when it gives a race (two points or more, not all
// in one place); the stage is loaded again when the race starts.
static bool stage_keep_course(const std::string& path, const std::string& text)
{
    stage_parse(text.c_str(), text.size());
    if (stage.count >= 2 && stage.totalLength > 0) {
        stageCourseText = text;
        stageCoursePoints = stage.points;
        return true;
    }
    std::fprintf(stderr, "zorvane: %s %s; racing the built-in course\n", path.c_str(),
                 stage.count < 2 ? "has fewer than two course points"
                                 : "has no length (its points all lie in one place)");
    return false;
}

bool stage_choose_course(const std::string& courseFile, std::string* why)
{
    stageCourseText.clear();
    stageCoursePoints.clear();
    stageDumpFolder.clear();
    // With no file the list of courses chooses (courses.h).
    if (courseFile.empty()) {
        stageDumpPath = stage_is_folder("data") ? STAGE_DUMP_PATH : "";
        return true;
    }
    stageDumpPath = courseFile;
    std::string text, reason;
    if (!platform_read_file(courseFile, STAGE_FILE_MAX_BYTES, &text, &reason)) {
        *why = "cannot read the course " + reason;
        return false;
    }
    bool own = stage_keep_course(courseFile, text);
    std::fprintf(stderr, "zorvane: racing %s; Dump writes %s\n",
                 own ? courseFile.c_str() : "the built-in course", courseFile.c_str());
    return true;
}

void stage_use_course(const std::string& text, const std::string& dumpPath,
                      const std::string& dumpFolder)
{
    stageCourseText = text;
    stageCoursePoints.clear();
    stageDumpPath = dumpPath;
    stageDumpFolder = dumpFolder;
}

void stage_load_course()
{
    if (stageCourseText.empty()) {
        stage_load();
        return;
    }
    if (stageCoursePoints.empty()) {
        stage_parse(stageCourseText.c_str(), stageCourseText.size());
        stageCoursePoints = stage.points;
        return;
    }
    stage.points = stageCoursePoints;
    stage.count = int(stage.points.size());
    stage_derive();
}

// A file name as a shell pattern that matches it alone.
static std::string stage_literal_pattern(const std::string& name)
{
    std::string pattern;
    for (char c : name) {
        if (std::strchr("*?[\\", c))
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

void stage_remove_stale_temps()
{
    if (stageDumpPath.empty())
        return;
    // The temporary file goes beside the file a link names, as the save follows it.
    std::string target = stageDumpPath;
    if (char* resolved = realpath(stageDumpPath.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    size_t slash = target.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    platform_remove_stale_temps(folder, stage_literal_pattern(name).c_str());
}

bool stage_dump(std::string* why)
{
    std::string text;
    if (!stage_format(&text, why))
        return false;
    if (!stageDumpFolder.empty() && !platform_make_dirs(stageDumpFolder)) {
        if (why)
            *why = stageDumpFolder + ": " + std::strerror(errno);
        return false;
    }
    return platform_write_file(stageDumpPath, text.data(), text.size(), why);
}
