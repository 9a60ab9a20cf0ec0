// SPDX-License-Identifier: GPL-3.0-or-later
// courses.cpp: the catalogue, the player's courses folder, choosing a course and
// where Dump writes it.
#include "courses.h"

#include "assets/archive.h"
#include "core/course_check.h"
#include "core/race.h"
#include "platform.h"
#include "player_records.h"
#include "stage_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sstream>
#include <strings.h>

CoursesState courses = {{}, -1, "", 0, 0};

static const char* const FIRST_MEMBER = "stg1.txt"; // the course raced before any other
static const char* const COURSE_SUFFIX = ".txt";
static const char* const LAST_FILE = "last-course";
static const char* const LAST_HEADER = "zorvane last course ";
static const size_t LAST_MAX_BYTES = 4096;
static const char* const LEGACY_FILE = "stg1.txt"; // where Dump saved before there was a list
static const char* const LEGACY_NAME = "My course";
static const float LONGEST_TARGET = 3600; // s

// ---- Names --------------------------------------------------------------------

// Glyphs of the font that a name may use: no brackets, ";" or path separators.
static bool courses_glyph_ok(char c)
{
    return c >= ' ' && c <= '~' && !std::strchr("/\\;[](){}<>", c);
}

bool courses_name_ok(const std::string& name)
{
    if (name.empty() || name.size() > COURSE_NAME_MAX || name[0] == '.' || name[0] == ' ' ||
        name.back() == ' ')
        return false;
    return std::all_of(name.begin(), name.end(), courses_glyph_ok);
}

static int courses_find_name(const std::string& name)
{
    for (size_t i = 0; i < courses.list.size(); i++)
        if (strcasecmp(courses.list[i].name.c_str(), name.c_str()) == 0)
            return int(i);
    return -1;
}

static bool courses_on_disk(const std::string& name, const std::string& own = "");

std::string courses_free_name(const std::string& name)
{
    // A long name gives way to the number at its end.
    for (int n = 2;; n++) {
        std::string number = " " + std::to_string(n);
        std::string base = name.substr(0, COURSE_NAME_MAX - number.size());
        while (!base.empty() && base.back() == ' ')
            base.pop_back();
        // Another copy may have saved a numbered name since the list was read.
        if (courses_find_name(base + number) < 0 && !courses_on_disk(base + number))
            return base + number;
    }
}

// ---- The catalogue ------------------------------------------------------------

static bool courses_refuse(std::string* why, const std::string& reason)
{
    if (why)
        *why = reason;
    return false;
}

// One line: member, three times, the rest the name.
static bool courses_parse_line(const std::string& line, CatalogueEntry* e, std::string* why)
{
    std::istringstream in(line);
    in.imbue(std::locale::classic());
    if (!(in >> e->member >> e->targets[0] >> e->targets[1] >> e->targets[2]))
        return courses_refuse(why, "wants a course file, three times and a name");
    std::getline(in >> std::ws, e->name);
    if (!e->name.empty() && e->name.back() == '\r')
        e->name.pop_back();
    if (!courses_name_ok(e->name) || e->name.size() > COURSE_SHIPPED_NAME_MAX)
        return courses_refuse(why, "the name \"" + e->name + "\" does not fit the list (1 to " +
                                       std::to_string(COURSE_SHIPPED_NAME_MAX) +
                                       " letters, digits and marks)");
    const float* t = e->targets;
    if (!(t[0] > 0 && t[0] < t[1] && t[1] < t[2] && t[2] < LONGEST_TARGET))
        return courses_refuse(why, "the targets are not 0 < gold < silver < bronze");
    return true;
}

bool courses_parse_catalogue(const std::string& text, std::vector<CatalogueEntry>* out,
                             std::string* why)
{
    std::vector<CatalogueEntry> entries;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        CatalogueEntry e;
        std::string reason;
        if (!courses_parse_line(line, &e, &reason))
            return courses_refuse(why, "line " + std::to_string(number) + ": " + reason);
        entries.push_back(e);
    }
    out->swap(entries);
    return true;
}

// Parses text as a race would, the stage left as it was. A course the race cannot
// run gets the reason in *damage.
static void courses_examine(const std::string& text, Course* c, CourseFault* fault)
{
    Stage saved{};
    std::swap(saved, stage);
    int faults = stage_parse(text.c_str(), text.size());
    c->damage.clear();
    if (faults > 0)
        c->damage = std::to_string(faults) + " line(s) that are not course points";
    else if (!race_course_ok())
        c->damage = stage.count < RACE_MIN_POINTS ? "fewer than two course points"
                                                  : "no length (its points all lie in one place)";
    c->digest = c->damage.empty() ? records_digest() : 0;
    c->outline.clear();
    for (int i = 0; c->damage.empty() && i < COURSE_OUTLINE_POINTS; i++) {
        float x, y, z;
        stage_world_pos(stage.totalLength * float(i) / COURSE_OUTLINE_POINTS, 0, 0, &x, &y, &z);
        c->outline.push_back(x);
        c->outline.push_back(z);
    }
    if (fault)
        *fault = c->damage.empty() ? course_check(stage) : CourseFault{COURSE_GOOD, -1, -1};
    std::swap(saved, stage);
    // Into -1..1 about the middle, keeping the shape.
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (size_t i = 0; i < c->outline.size(); i++) {
        lo[i % 2] = std::min(lo[i % 2], c->outline[i]);
        hi[i % 2] = std::max(hi[i % 2], c->outline[i]);
    }
    float half = std::max(hi[0] - lo[0], hi[1] - lo[1]) * 0.5f;
    for (size_t i = 0; i < c->outline.size(); i++)
        c->outline[i] = half > 0 ? (c->outline[i] - (lo[i % 2] + hi[i % 2]) * 0.5f) / half : 0;
}

bool courses_check_catalogue(const std::string& text,
                             const std::function<bool(const std::string&, std::string*)>& read,
                             std::string* why)
{
    std::vector<CatalogueEntry> entries;
    if (!courses_parse_catalogue(text, &entries, why))
        return false;
    if (entries.empty() || entries[0].member != FIRST_MEMBER)
        return courses_refuse(why, std::string("the first course must be ") + FIRST_MEMBER);
    for (size_t i = 0; i < entries.size(); i++) {
        const CatalogueEntry& e = entries[i];
        for (size_t j = 0; j < i; j++)
            if (entries[j].member == e.member || entries[j].name == e.name)
                return courses_refuse(why, e.member + ": listed twice");
        std::string courseText;
        if (!read(e.member, &courseText))
            return courses_refuse(why, e.member + ": missing");
        Course c;
        CourseFault fault;
        courses_examine(courseText, &c, &fault);
        if (!c.damage.empty())
            return courses_refuse(why, e.member + ": " + c.damage);
        if (fault.kind != COURSE_GOOD)
            return courses_refuse(why, e.member + ": " + course_fault_text(fault));
    }
    return true;
}

// ---- The list -----------------------------------------------------------------

// The player's courses by name, whatever the letters' case.
static bool courses_name_before(const std::string& a, const std::string& b)
{
    int c = strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
}

static bool courses_before(const Course& a, const Course& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.kind == COURSE_SHIPPED)
        return false; // catalogue order, kept by the stable sort
    return courses_name_before(a.name, b.name);
}

// Sorts the list, the current course followed to its new place.
static void courses_sort()
{
    std::string current = courses.current >= 0 ? courses.list[courses.current].member : "";
    std::stable_sort(courses.list.begin(), courses.list.end(), courses_before);
    courses.current = -1;
    for (size_t i = 0; i < courses.list.size() && !current.empty(); i++)
        if (courses.list[i].member == current)
            courses.current = int(i);
}

static std::string courses_player_path(const std::string& name)
{
    return courses.folder + "/" + name + COURSE_SUFFIX;
}

// A player's file, examined; a damaged one says why on stderr.
static Course courses_read_player(const std::string& name)
{
    Course c{name, COURSE_PLAYER, courses_player_path(name), {0, 0, 0}, 0, "", {}};
    std::string text, why;
    if (!platform_read_file(c.member, STAGE_FILE_MAX_BYTES, &text, &why))
        c.damage = why;
    else
        courses_examine(text, &c, nullptr);
    if (!c.damage.empty())
        std::fprintf(stderr, "zorvane: course \"%s\" is damaged: %s\n", name.c_str(),
                     c.damage.c_str());
    return c;
}

void courses_scan_player()
{
    courses.list.erase(std::remove_if(courses.list.begin(), courses.list.end(),
                                      [](const Course& c) { return c.kind == COURSE_PLAYER; }),
                       courses.list.end());
    courses.current = std::min(courses.current, int(courses.list.size()) - 1);
    courses.hidden = 0;
    DIR* dir = courses.folder.empty() ? nullptr : opendir(courses.folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    const size_t suffix = std::strlen(COURSE_SUFFIX);
    while (dirent* e = readdir(dir)) {
        std::string file = e->d_name;
        if (file.size() <= suffix || file.compare(file.size() - suffix, suffix, COURSE_SUFFIX))
            continue;
        std::string name = file.substr(0, file.size() - suffix);
        if (courses_name_ok(name))
            names.push_back(name);
    }
    closedir(dir);
    // The bound cuts the list's own order, never the folder's.
    std::sort(names.begin(), names.end(), courses_name_before);
    courses.hidden = std::max(0, int(names.size()) - COURSES_PLAYER_MAX);
    names.resize(names.size() - size_t(courses.hidden));
    if (courses.hidden > 0)
        std::fprintf(stderr, "zorvane: %d course(s) of %s not shown: the list holds %d of yours\n",
                     courses.hidden, courses.folder.c_str(), COURSES_PLAYER_MAX);
    for (const std::string& name : names)
        courses.list.push_back(courses_read_player(name));
    courses_sort();
}

static void courses_load_catalogue()
{
    unzFile archive = archive_open();
    unsigned long length = 0;
    char* data = archive_read_required(archive, COURSES_CATALOGUE, &length);
    std::vector<CatalogueEntry> entries;
    std::string why;
    // The build checks the catalogue: a bad one is an archive not ours.
    if (!courses_parse_catalogue(std::string(data, length), &entries, &why))
        archive_fatal(why.c_str(), COURSES_CATALOGUE);
    std::free(data);
    for (const CatalogueEntry& e : entries) {
        Course c{
            e.name, COURSE_SHIPPED, e.member, {e.targets[0], e.targets[1], e.targets[2]}, 0, "",
            {}};
        char* text = archive_read_required(archive, e.member.c_str(), &length);
        courses_examine(std::string(text, length), &c, nullptr);
        std::free(text);
        courses.list.push_back(c);
    }
    archive_close(archive);
}

// The course Dump saved under the data folder before the list: a course of the
// player's the first time there is a courses folder. Its index, -1 for none.
static int courses_adopt_legacy(const std::string& dataDir)
{
    struct stat st;
    if (dataDir.empty() || stat(courses.folder.c_str(), &st) == 0)
        return -1;
    std::string text, why;
    if (!platform_read_file(dataDir + "/" + LEGACY_FILE, STAGE_FILE_MAX_BYTES, &text, &why))
        return -1;
    int index = courses_add_player(LEGACY_NAME, text, &why);
    if (index < 0)
        std::fprintf(stderr, "zorvane: could not keep %s/%s as a course: %s\n", dataDir.c_str(),
                     LEGACY_FILE, why.c_str());
    return index;
}

static int courses_last_read()
{
    std::string dir = platform_config_dir(), text;
    if (dir.empty() || !platform_read_file(dir + "/" + LAST_FILE, LAST_MAX_BYTES, &text))
        return -1;
    return courses_last_decode(text);
}

static bool courses_choose(int index, std::string* why, bool announce);

void courses_start(bool choose, bool announce)
{
    courses.list.clear();
    courses.current = -1;
    struct stat st;
    courses.sourceTree = stat("data", &st) == 0 && S_ISDIR(st.st_mode);
    std::string dataDir = platform_data_dir();
    courses.folder = dataDir.empty() ? "" : dataDir + "/courses";
    courses_load_catalogue();
    courses_scan_player();
    if (!choose)
        return;
    int adopted = courses.sourceTree ? -1 : courses_adopt_legacy(dataDir);
    int last = courses_last_read();
    if (last < 0 || !courses.list[last].damage.empty())
        last = adopted >= 0 ? adopted : 0;
    if (!courses_choose(last, nullptr, announce))
        courses_choose(0, nullptr, announce);
}

void courses_remove_stale_temps()
{
    if (!courses.folder.empty())
        platform_remove_stale_temps(courses.folder, "*.txt");
    std::string config = platform_config_dir();
    if (!config.empty())
        platform_remove_stale_temps(config, LAST_FILE);
}

// ---- Choosing -----------------------------------------------------------------

int courses_find_by_digest(uint64_t digest)
{
    for (size_t i = 0; i < courses.list.size(); i++)
        if (courses.list[i].digest == digest && courses.list[i].damage.empty())
            return int(i);
    return -1;
}

bool courses_text_by_digest(uint64_t digest, std::string* text)
{
    std::string why;
    int index = courses_find_by_digest(digest);
    return index >= 0 && courses_text(index, text, &why);
}

int courses_medal(int index, float raceTime)
{
    if (index < 0 || index >= int(courses.list.size()) || raceTime <= 0)
        return MEDAL_NONE;
    const float* t = courses.list[index].targets;
    for (int m = 0; m < 3; m++)
        if (t[m] > 0 && raceTime <= t[m])
            return MEDAL_GOLD + m;
    return MEDAL_NONE;
}

static void courses_remember(const Course& c)
{
    std::string dir = platform_config_dir();
    if (dir.empty())
        return;
    std::string text = courses_last_encode(c);
    platform_run_off_frame([dir, text]() {
        std::string why;
        if (!platform_make_dirs(dir) ||
            !platform_write_file(dir + "/" + LAST_FILE, text.data(), text.size(), &why))
            std::fprintf(stderr, "zorvane: could not note the last course: %s\n",
                         why.empty() ? std::strerror(errno) : why.c_str());
    });
}

static std::string courses_shipped_text(const Course& c)
{
    unzFile archive = archive_open();
    unsigned long length = 0;
    char* data = archive_read_required(archive, c.member.c_str(), &length);
    archive_close(archive);
    std::string text(data, length);
    std::free(data);
    return text;
}

// A player course is read afresh: its file may have changed since the list was.
bool courses_text(int index, std::string* text, std::string* why)
{
    if (index < 0 || index >= int(courses.list.size()))
        return courses_refuse(why, "no such course");
    Course& c = courses.list[index];
    if (c.kind == COURSE_SHIPPED) {
        *text = courses_shipped_text(c);
        return true;
    }
    Course fresh = courses_read_player(c.name);
    c = fresh;
    if (!c.damage.empty())
        return courses_refuse(why, c.damage);
    text->clear();
    platform_read_file(c.member, STAGE_FILE_MAX_BYTES, text);
    return true;
}

void courses_announce()
{
    if (courses.current < 0)
        return;
    std::fprintf(stderr, "zorvane: racing \"%s\"; Dump writes %s\n",
                 courses.list[courses.current].name.c_str(),
                 !stageDumpPath.empty()   ? stageDumpPath.c_str()
                 : courses.folder.empty() ? STAGE_NOWHERE
                                          : "a new course of yours");
}

// Chooses the course; said on stderr when announce.
static bool courses_choose(int index, std::string* why, bool announce)
{
    if (index < 0 || index >= int(courses.list.size()))
        return courses_refuse(why, "no such course");
    Course& c = courses.list[index];
    std::string text;
    if (c.kind == COURSE_SHIPPED) {
        // The first course stays the built-in one the stage reads itself.
        if (c.member != FIRST_MEMBER)
            text = courses_shipped_text(c);
        stage_use_course(text, courses.sourceTree ? "data/" + c.member : "", "");
    } else {
        if (!courses_text(index, &text, why))
            return false;
        stage_use_course(text, c.member, courses.folder);
    }
    courses.current = index;
    courses_remember(c);
    if (announce)
        courses_announce();
    return true;
}

bool courses_select(int index, std::string* why)
{
    return courses_choose(index, why, true);
}

// ---- The player's courses -----------------------------------------------------

static bool courses_exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// True when something is at path that is not the file at own: a disk that folds
// case finds the course itself under its new spelling.
static bool courses_other_file(const std::string& path, const std::string& own)
{
    struct stat there, mine;
    if (lstat(path.c_str(), &there) != 0)
        return false;
    return lstat(own.c_str(), &mine) != 0 || there.st_dev != mine.st_dev ||
           there.st_ino != mine.st_ino;
}

// True when the folder holds a file of this course name, in any letters' case,
// other than the file at own ("" for none).
static bool courses_on_disk(const std::string& name, const std::string& own)
{
    if (courses_other_file(courses_player_path(name), own))
        return true;
    DIR* dir = opendir(courses.folder.c_str());
    if (!dir)
        return false;
    std::string file = name + COURSE_SUFFIX;
    bool found = false;
    while (const dirent* e = readdir(dir))
        found = found || (strcasecmp(e->d_name, file.c_str()) == 0 &&
                          courses_other_file(courses.folder + "/" + e->d_name, own));
    closedir(dir);
    return found;
}

static std::string courses_taken_text(const std::string& name)
{
    return "a course named \"" + name + "\" is there already";
}

static int courses_refuse_taken(const std::string& name, std::string* why, bool* taken)
{
    if (taken)
        *taken = true;
    courses_refuse(why, courses_taken_text(name));
    return -1;
}

int courses_add_player(const std::string& name, const std::string& text, std::string* why,
                       bool* taken)
{
    if (taken)
        *taken = false;
    if (courses.folder.empty())
        return courses_refuse(why, std::string("it writes ") + STAGE_NOWHERE), -1;
    if (!courses_name_ok(name))
        return courses_refuse(why, "\"" + name + "\" cannot name a course"), -1;
    std::string path = courses_player_path(name);
    if (courses_find_name(name) >= 0 || courses_exists(path))
        return courses_refuse_taken(name, why, taken);
    Course c{name, COURSE_PLAYER, path, {0, 0, 0}, 0, "", {}};
    courses_examine(text, &c, nullptr);
    if (!c.damage.empty())
        return courses_refuse(why, c.damage), -1;
    if (!platform_make_dirs(courses.folder))
        return courses_refuse(why, courses.folder + ": " + std::strerror(errno)), -1;
    // Another copy of the game may be saving a course of this name: under the
    // folder's lock the name is looked for again and the file written.
    int lock = platform_lock_folder(courses.folder);
    bool there = courses_on_disk(name);
    bool written = !there && platform_write_file(path, text.data(), text.size(), why);
    platform_unlock_folder(lock);
    if (there)
        return courses_refuse_taken(name, why, taken);
    if (!written)
        return -1;
    courses.list.push_back(c);
    courses_sort();
    for (size_t i = 0; i < courses.list.size(); i++)
        if (courses.list[i].member == path)
            return int(i);
    return -1;
}

// The current course's entry after Dump wrote it: the points in memory.
static void courses_note_dumped(Course* c)
{
    std::string text;
    if (stage_format(&text, nullptr))
        courses_examine(text, c, nullptr);
}

bool courses_dump(std::string* why)
{
    int index = courses.current;
    bool shipped = index >= 0 && courses.list[index].kind == COURSE_SHIPPED;
    if (!shipped || courses.sourceTree) {
        if (!stage_dump(why))
            return false;
        // The list shows the outline and records of what was written, a shipped
        // course's in the source tree as well.
        if (index >= 0)
            courses_note_dumped(&courses.list[index]);
        // Init goes back to what was written; the first course stays the archive's.
        std::string text;
        bool first = shipped && courses.list[index].member == FIRST_MEMBER;
        if (!first && stage_format(&text, nullptr))
            stage_use_course(text, stageDumpPath, shipped || index < 0 ? "" : courses.folder);
        return true;
    }
    // A shipped course is never written over: the edit becomes a course of its own.
    std::string text;
    if (!stage_format(&text, why))
        return false;
    int added = courses_add_player(courses_free_name(courses.list[index].name), text, why);
    return added >= 0 && courses_select(added, why);
}

// True when a course other than index answers to name, in any letters' case.
static bool courses_name_taken(const std::string& name, int index)
{
    for (size_t i = 0; i < courses.list.size(); i++)
        if (int(i) != index && strcasecmp(courses.list[i].name.c_str(), name.c_str()) == 0)
            return true;
    return false;
}

// Renames the file at from. Another copy of the game may be saving a course of
// the new name: under the folder's lock the name is looked for again, in any
// letters' case, and the file renamed only where none is there.
static bool courses_move(const std::string& from, const std::string& name, const std::string& path,
                         std::string* why)
{
    int lock = platform_lock_folder(courses.folder);
    bool there = courses_on_disk(name, from);
    bool moved = !there && std::rename(from.c_str(), path.c_str()) == 0;
    int error = errno;
    platform_unlock_folder(lock);
    if (there)
        return courses_refuse(why, courses_taken_text(name));
    return moved || courses_refuse(why, from + ": " + std::strerror(error));
}

bool courses_rename(int index, const std::string& name, std::string* why)
{
    if (index < 0 || index >= int(courses.list.size()) || courses.list[index].kind != COURSE_PLAYER)
        return courses_refuse(why, "only a course of yours can be renamed");
    if (!courses_name_ok(name))
        return courses_refuse(why, "\"" + name + "\" cannot name a course");
    Course& c = courses.list[index];
    std::string path = courses_player_path(name);
    if (courses_name_taken(name, index))
        return courses_refuse(why, courses_taken_text(name));
    if (!courses_move(c.member, name, path, why))
        return false;
    bool current = courses.current == index;
    c.name = name;
    c.member = path;
    courses_sort();
    // Dump and the remembered course follow the new name.
    return !current || courses_select(courses.current, why);
}

bool courses_delete(int index, std::string* why)
{
    if (index < 0 || index >= int(courses.list.size()) || courses.list[index].kind != COURSE_PLAYER)
        return courses_refuse(why, "only a course of yours can be deleted");
    Course c = courses.list[index];
    // The list has room for the file's name and the reason, not its folder.
    if (std::remove(c.member.c_str()) != 0 && errno != ENOENT)
        return courses_refuse(why, c.name + COURSE_SUFFIX + ": " + std::strerror(errno));
    bool current = courses.current == index;
    courses.list.erase(courses.list.begin() + index);
    if (courses.current > index)
        courses.current--;
    // Records go by the points: another course with the same keeps them.
    std::string records = c.digest ? records_path(c.digest) : "";
    if (!records.empty() && courses_find_by_digest(c.digest) < 0)
        std::remove(records.c_str());
    return !current || courses_select(0, why);
}

// ---- The last course ----------------------------------------------------------

std::string courses_last_encode(const Course& course)
{
    return LAST_HEADER + std::to_string(COURSES_LAST_VERSION) + "\n" +
           (course.kind == COURSE_SHIPPED ? "shipped " + course.member : "player " + course.name) +
           "\n";
}

int courses_last_decode(const std::string& text)
{
    std::string header = LAST_HEADER + std::to_string(COURSES_LAST_VERSION) + "\n";
    if (text.size() > LAST_MAX_BYTES || text.compare(0, header.size(), header) != 0)
        return -1;
    std::string line = text.substr(header.size());
    if (line.empty() || line.back() != '\n')
        return -1;
    line.pop_back();
    for (size_t i = 0; i < courses.list.size(); i++) {
        const Course& c = courses.list[i];
        if (c.kind == COURSE_SHIPPED ? line == "shipped " + c.member : line == "player " + c.name)
            return int(i);
    }
    return -1;
}
