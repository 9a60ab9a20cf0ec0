// SPDX-License-Identifier: GPL-3.0-or-later
// test_courses.cpp: the course catalogue's check, the player's courses folder,
// where Dump writes each kind of course, renaming and deleting with records, and
// the last course remembered.
#include "core/stage.h"
#include "course_list.h"
#include "courses.h"
#include "platform.h"
#include "player_records.h"
#include "stage_file.h"
#include "support/lock_wait.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace
{

const char* const SQUARE = "0 0 0 20 0 0 0 0 0\n0 0 -200 20 0 0 0 0 0\n"
                           "200 0 -200 20 0 0 0 0 0\n200 0 0 20 0 0 0 0 0\n";
const char* const TRIANGLE = "0 0 0 20 0 0 0 0 0\n0 0 -300 20 0 0 0 0 0\n300 0 0 20 0 0 0 0 0\n";
// Its second segment runs back over the first: the road crosses itself.
const char* const BOW = "0 0 0 20 0 0 0 0 0\n0 0 -300 20 0 0 0 0 0\n300 0 0 20 0 0 0 0 0\n"
                        "300 0 -300 20 0 0 0 0 0\n";

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A scratch working directory with the player's folders in it, put back after.
struct Scratch {
    std::string dir, oldCwd, oldEnv[3];
    const char* const names[3] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
    explicit Scratch(bool sourceTree)
    {
        char pattern[] = "/tmp/zorvane_courses_XXXXXX";
        dir = mkdtemp(pattern);
        char cwd[4096];
        oldCwd = getcwd(cwd, sizeof cwd);
        mkdir((dir + "/work").c_str(), 0700);
        if (sourceTree)
            mkdir((dir + "/work/data").c_str(), 0700);
        EXPECT_EQ(chdir((dir + "/work").c_str()), 0);
        const std::string values[3] = {dir + "/home", dir + "/xdg", dir + "/config"};
        for (int i = 0; i < 3; i++) {
            oldEnv[i] = std::getenv(names[i]) ? std::getenv(names[i]) : "";
            setenv(names[i], values[i].c_str(), 1);
        }
        stage_choose_course("", nullptr);
        courses_start(true);
    }
    ~Scratch()
    {
        platform_finish_off_frame();
        EXPECT_EQ(chdir(oldCwd.c_str()), 0);
        for (int i = 0; i < 3; i++)
            oldEnv[i].empty() ? unsetenv(names[i]) : setenv(names[i], oldEnv[i].c_str(), 1);
        stage_choose_course("", nullptr);
        std::string rm = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(rm.c_str()), 0);
    }
    std::string course(const std::string& name) const
    {
        return dir + "/xdg/zorvane/courses/" + name + ".txt";
    }
};

int index_of(const std::string& name)
{
    for (size_t i = 0; i < courses.list.size(); i++)
        if (courses.list[i].name == name)
            return int(i);
    return -1;
}

} // namespace

// ---- The catalogue --------------------------------------------------------------

TEST(Catalogue, TheBuildRefusesEveryKindOfBadCatalogue)
{
    const std::map<std::string, std::string> files = {
        {"stg1.txt", SQUARE}, {"b.txt", TRIANGLE},       {"one.txt", "5 0 5 20 0 0 0 0 0\n"},
        {"bow.txt", BOW},     {"words.txt", "a road\n"},
    };
    auto read = [&files](const std::string& member, std::string* out) {
        auto f = files.find(member);
        if (f == files.end())
            return false;
        *out = f->second;
        return true;
    };
    struct Case {
        const char* text;
        const char* reason; // a part of the reason; "" for a good catalogue
    };
    const Case cases[] = {
        {"# comment\nstg1.txt 50 60 70 First\n\nb.txt 10.5 11 12 Second One\n", ""},
        {"stg1.txt 50 60 70 First\r\nb.txt 1 2 3 Second\r\n", ""},
        {"", "first course"},
        {"b.txt 50 60 70 Second\n", "first course"},
        {"stg1.txt 50 60 70 First\nmissing.txt 1 2 3 Gone\n", "missing.txt: missing"},
        {"stg1.txt 50 60 70 First\nwords.txt 1 2 3 Words\n", "not course points"},
        {"stg1.txt 50 60 70 First\none.txt 1 2 3 One\n", "fewer than two"},
        {"stg1.txt 50 60 70 First\nbow.txt 1 2 3 Bow\n", "crosses itself"},
        {"stg1.txt 50 60 70 First\nb.txt 1 2 3 First\n", "listed twice"},
        {"stg1.txt 50 60 70 First\nstg1.txt 1 2 3 Again\n", "listed twice"},
        {"stg1.txt 50 60 70\n", "line 1: the name"},
        {"stg1.txt 50 60 First\n", "line 1: wants"},
        {"stg1.txt 50 60 70 A name far too long for the list\n", "does not fit"},
        {"stg1.txt 50 60 70 Semi;colon\n", "does not fit"},
        {"stg1.txt 60 50 70 First\n", "targets"},
        {"stg1.txt 0 50 70 First\n", "targets"},
        {"stg1.txt 50 60 nan First\n", "line 1"},
        {"stg1.txt 50 60 70 First\nb.txt 1 1 3 Second\n", "line 2: the targets"},
    };
    for (const Case& c : cases) {
        std::string why;
        bool ok = courses_check_catalogue(c.text, read, &why);
        EXPECT_EQ(ok, !*c.reason) << c.text << why;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << " said " << why;
    }
}

TEST(Catalogue, TheShippedCoursesAreListedFirstWithTheirTargets)
{
    Scratch s(false);
    ASSERT_GE(courses.list.size(), 6u);
    EXPECT_EQ(courses.list[0].member, "stg1.txt");
    EXPECT_EQ(courses.current, 0) << "a first start races the first course";
    for (const Course& c : courses.list) {
        EXPECT_EQ(c.kind, COURSE_SHIPPED);
        EXPECT_TRUE(c.damage.empty()) << c.name;
        EXPECT_LT(c.targets[0], c.targets[1]) << c.name;
        EXPECT_EQ(c.outline.size(), size_t(2 * COURSE_OUTLINE_POINTS)) << c.name;
    }
    // Medals: at a target a race earns it; past bronze, none.
    const float* t = courses.list[1].targets;
    EXPECT_EQ(courses_medal(1, t[0]), MEDAL_GOLD);
    EXPECT_EQ(courses_medal(1, t[0] + 0.01f), MEDAL_SILVER);
    EXPECT_EQ(courses_medal(1, t[2]), MEDAL_BRONZE);
    EXPECT_EQ(courses_medal(1, t[2] + 0.01f), MEDAL_NONE);
    EXPECT_EQ(courses_medal(1, 0), MEDAL_NONE);
}

// ---- Dump -----------------------------------------------------------------------

TEST(PlayerCourses, DumpWritesWhereEachKindOfCourseBelongs)
{
    struct Case {
        const char* name;
        bool sourceTree;
        int course;          // index raced; -1: the player's course "Mine"
        const char* written; // under the scratch folder
        const char* current; // the course raced after Dump
    };
    const Case cases[] = {
        {"first course in the source tree", true, 0, "work/data/stg1.txt", "Origin Circuit"},
        {"another shipped course in the source tree", true, 2, "work/data/shipped_needle.txt",
         "Needle Works"},
        {"shipped course installed", false, 2, "xdg/zorvane/courses/Needle Works 2.txt",
         "Needle Works 2"},
        {"player's course", false, -1, "xdg/zorvane/courses/Mine.txt", "Mine"},
        {"player's course in the source tree", true, -1, "xdg/zorvane/courses/Mine.txt", "Mine"},
    };
    for (const Case& c : cases) {
        Scratch s(c.sourceTree);
        std::string why;
        int index = c.course;
        if (index < 0)
            index = courses_add_player("Mine", SQUARE, &why);
        ASSERT_TRUE(courses_select(index, &why)) << c.name << why;
        stage_load_course();
        float moved = stage.points[1].x + 5;
        stage.points[1].x = moved;
        ASSERT_TRUE(courses_dump(&why)) << c.name << why;
        std::string text = read_text(s.dir + "/" + c.written);
        stage_parse(text.c_str(), text.size());
        EXPECT_FLOAT_EQ(stage.points[1].x, moved) << c.name;
        const Course& now = courses.list[courses.current];
        EXPECT_EQ(now.name, c.current) << c.name;
        // The list knows a course of the player's by the points just saved.
        if (now.kind == COURSE_PLAYER) {
            EXPECT_EQ(now.digest, records_digest()) << c.name;
        }
    }
}

// After Dump the list draws the course as written: its outline, and the records
// of its new points (found by their digest), a shipped course's in the source
// tree as well as a player's.
TEST(PlayerCourses, DumpRefreshesTheOutlineTheListDraws)
{
    struct Case {
        const char* name;
        bool sourceTree;
        int course; // -1: the player's course "Mine"
    };
    const Case cases[] = {
        {"first course in the source tree", true, 0},
        {"another shipped course in the source tree", true, 2},
        {"player's course", false, -1},
    };
    for (const Case& c : cases) {
        Scratch s(c.sourceTree);
        std::string why;
        int index = c.course < 0 ? courses_add_player("Mine", SQUARE, &why) : c.course;
        ASSERT_TRUE(courses_select(index, &why)) << c.name << why;
        const std::vector<float> before = courses.list[index].outline;
        stage_load_course();
        // Point 1 far out to the side: the shape seen from above changes.
        stage.points[1].x += 0.5f * stage.totalLength;
        stage_derive();
        ASSERT_TRUE(courses_dump(&why)) << c.name << why;
        const Course& now = courses.list[courses.current];
        ASSERT_EQ(courses.current, index) << c.name;
        EXPECT_EQ(now.outline.size(), before.size()) << c.name;
        float moved = 0;
        for (size_t i = 0; i < before.size() && i < now.outline.size(); i++)
            moved = std::max(moved, std::fabs(now.outline[i] - before[i]));
        EXPECT_GT(moved, 0.1f) << c.name << ": the list keeps the old outline";
        // The digest of the points as written, to two decimals.
        std::string text;
        ASSERT_TRUE(stage_format(&text, &why)) << why;
        stage_parse(text.c_str(), text.size());
        EXPECT_EQ(now.digest, records_digest()) << c.name << ": the records of the old points";
    }
}

TEST(PlayerCourses, ASecondDumpOfAShippedCourseTakesTheNextFreeName)
{
    Scratch s(false);
    std::string why;
    ASSERT_GE(courses_add_player("Quick Dash 2", SQUARE, &why), 0) << why;
    ASSERT_TRUE(courses_select(index_of("Quick Dash"), &why));
    stage_load_course();
    ASSERT_TRUE(courses_dump(&why)) << why;
    EXPECT_EQ(courses.list[courses.current].name, "Quick Dash 3");
    EXPECT_TRUE(exists(s.course("Quick Dash 3")));
    EXPECT_EQ(read_text(s.course("Quick Dash 2")), SQUARE) << "the other course is left alone";
}

TEST(PlayerCourses, NamesAndAddingRefuseWhatCannotBeAFile)
{
    Scratch s(false);
    std::string why;
    const char* bad[] = {"",
                         ".hidden",
                         " lead",
                         "trail ",
                         "a/b",
                         "semi;colon",
                         "0123456789012345678901234567890123456789x"};
    for (const char* name : bad)
        EXPECT_LT(courses_add_player(name, SQUARE, &why), 0) << name;
    EXPECT_LT(courses_add_player("Origin Circuit", SQUARE, &why), 0) << "a shipped name";
    EXPECT_LT(courses_add_player("One", "1 2 3 4 5 6 7 8 9\n", &why), 0) << "no race";
    ASSERT_GE(courses_add_player("Lap", SQUARE, &why), 0) << why;
    EXPECT_LT(courses_add_player("lap", TRIANGLE, &why), 0) << "names differ in more than case";
    EXPECT_EQ(courses_free_name("Lap"), "Lap 2");
    EXPECT_EQ(courses_free_name(std::string(COURSE_NAME_MAX, 'x')).size(), COURSE_NAME_MAX);
}

TEST(PlayerCourses, ADamagedFileIsListedButNotRaced)
{
    std::string dir;
    {
        Scratch s(false);
        std::string why;
        ASSERT_GE(courses_add_player("Good", SQUARE, &why), 0) << why;
        std::ofstream(s.course("Broken"), std::ios::binary) << "0 0 0 20\nnot a point\n";
        courses_scan_player();
        int broken = index_of("Broken");
        ASSERT_GE(broken, 0);
        EXPECT_FALSE(courses.list[broken].damage.empty());
        EXPECT_FALSE(courses_select(broken, &why));
        EXPECT_EQ(courses.list[courses.current].name, "Origin Circuit") << "nothing changed";
        ASSERT_TRUE(courses_delete(broken, &why)) << why;
        EXPECT_FALSE(exists(s.course("Broken")));
        EXPECT_LT(index_of("Broken"), 0);
        EXPECT_GE(index_of("Good"), 0);
    }
}

// ---- Rename and delete ----------------------------------------------------------

TEST(PlayerCourses, RenameAndDeleteTakeTheRecordsWithThem)
{
    Scratch s(false);
    std::string why;
    int mine = courses_add_player("Mine", TRIANGLE, &why);
    ASSERT_GE(mine, 0) << why;
    uint64_t digest = courses.list[mine].digest;
    CourseRecords r{digest, 42, 14, {}, {}};
    ASSERT_TRUE(records_write(r, &why)) << why;
    ASSERT_TRUE(courses_select(mine, &why));

    EXPECT_FALSE(courses_rename(0, "Shipped", &why)) << "a shipped course keeps its name";
    EXPECT_FALSE(courses_rename(mine, "Quick Dash", &why)) << "a name taken";
    EXPECT_FALSE(courses_rename(mine, "a/b", &why));
    ASSERT_TRUE(courses_rename(mine, "Zig", &why)) << why;
    EXPECT_FALSE(exists(s.course("Mine")));
    EXPECT_EQ(read_text(s.course("Zig")), TRIANGLE);
    int zig = index_of("Zig");
    EXPECT_EQ(courses.current, zig) << "the course raced follows its new name";
    EXPECT_EQ(stageDumpPath, s.course("Zig")) << "and so does Dump";
    CourseRecords kept;
    bool missing = true;
    ASSERT_TRUE(records_read(courses.list[zig].digest, &kept, &missing, &why));
    EXPECT_FALSE(missing);
    EXPECT_FLOAT_EQ(kept.bestRace, 42) << "the records went with the course";

    // A copy with the same points shares the records: deleting it keeps them.
    int copy = courses_add_player("Copy", TRIANGLE, &why);
    ASSERT_TRUE(courses_delete(copy, &why)) << why;
    EXPECT_TRUE(exists(records_path(digest)));
    EXPECT_FALSE(courses_delete(0, &why)) << "a shipped course cannot be deleted";
    ASSERT_TRUE(courses_delete(index_of("Zig"), &why)) << why;
    EXPECT_FALSE(exists(s.course("Zig")));
    EXPECT_FALSE(exists(records_path(digest))) << "the records went with the course";
    EXPECT_EQ(courses.current, 0) << "the first course is raced in its place";
}

// ---- The last course ------------------------------------------------------------

TEST(LastCourse, TheGameStartsOnTheLastCourseRaced)
{
    Scratch s(false);
    std::string why;
    ASSERT_TRUE(courses_select(3, &why));
    platform_finish_off_frame();
    courses_start(true);
    EXPECT_EQ(courses.current, 3);
    ASSERT_GE(courses_add_player("Mine", SQUARE, &why), 0);
    ASSERT_TRUE(courses_select(index_of("Mine"), &why));
    platform_finish_off_frame();
    courses_start(true);
    EXPECT_EQ(courses.list[courses.current].name, "Mine");
    stage_load_course();
    EXPECT_EQ(stage.count, 4);
    // Gone since: the first course.
    std::remove(s.course("Mine").c_str());
    courses_start(true);
    EXPECT_EQ(courses.current, 0);
}

TEST(LastCourse, OnlyAWholeFileOfThisVersionNamesACourse)
{
    Scratch s(false);
    std::string good = courses_last_encode(courses.list[2]);
    EXPECT_EQ(courses_last_decode(good), 2);
    const std::string bad[] = {
        "",
        good.substr(0, good.size() - 1),             // cut short
        "zorvane last course 2\nshipped stg1.txt\n", // a later version
        "zorvane last course 1\nshipped nowhere.txt\n",
        "zorvane last course 1\nplayer Origin Circuit\n", // a shipped course's name
        "zorvane last course 1\nshipped stg1.txt\nmore\n",
        std::string(5000, 'x'),
    };
    for (const std::string& text : bad)
        EXPECT_EQ(courses_last_decode(text), -1) << text;
}

// Names that differ only in case are one name to the list, whatever the disk says.
TEST(PlayerCourses, ARenameNeverReplacesACourseWhoseNameDiffersInCase)
{
    Scratch s(false);
    std::string why;
    ASSERT_GE(courses_add_player("Lone", SQUARE, &why), 0) << why;
    std::ofstream(s.course("ABC"), std::ios::binary) << SQUARE;
    std::ofstream(s.course("abc"), std::ios::binary) << TRIANGLE;
    courses_scan_player();
    ASSERT_GE(index_of("ABC"), 0);
    ASSERT_GE(index_of("abc"), 0);
    struct Case {
        const char* from;
        const char* to;
        bool renamed;
    } cases[] = {
        {"ABC", "abc", false},  // the other course's very name
        {"ABC", "Abc", false},  // another spelling of it
        {"abc", "ABC", false},  // and the other way
        {"Lone", "abc", false}, // a third course
        {"Lone", "LONE", true}, // its own name in other letters
    };
    for (const Case& c : cases) {
        int from = index_of(c.from);
        ASSERT_GE(from, 0) << c.from;
        EXPECT_EQ(courses_rename(from, c.to, &why), c.renamed) << c.from << " -> " << c.to;
        if (!c.renamed) {
            EXPECT_NE(why.find("is there already"), std::string::npos) << why;
        }
    }
    EXPECT_EQ(read_text(s.course("ABC")), SQUARE);
    EXPECT_EQ(read_text(s.course("abc")), TRIANGLE);
    EXPECT_EQ(read_text(s.course("LONE")), SQUARE);
    EXPECT_FALSE(exists(s.course("Lone")));
}

// A folder holding more than the list takes: the first by name are listed,
// whatever order the disk gives, and the rest are counted, not silently lost.
TEST(PlayerCourses, PastTheBoundTheFirstByNameAreListedAndTheRestCounted)
{
    Scratch s(false);
    std::string why;
    ASSERT_GE(courses_add_player("c0000", SQUARE, &why), 0) << why;
    const int extra = 100, total = COURSES_PLAYER_MAX + extra;
    // Written last to first, so that neither the order of creation nor the
    // folder's own order matches the names'.
    for (int i = total - 1; i > 0; i--) {
        char name[16];
        std::snprintf(name, sizeof name, "c%04d", i);
        std::ofstream(s.course(name), std::ios::binary) << SQUARE;
    }
    testing::internal::CaptureStderr();
    courses_scan_player();
    std::string err = testing::internal::GetCapturedStderr();
    std::vector<std::string> listed;
    for (const Course& c : courses.list)
        if (c.kind == COURSE_PLAYER)
            listed.push_back(c.name);
    ASSERT_EQ(int(listed.size()), COURSES_PLAYER_MAX);
    EXPECT_EQ(listed.front(), "c0000");
    EXPECT_EQ(listed.back(), "c1999");
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(courses.hidden, extra);
    EXPECT_NE(err.find("100 course(s)"), std::string::npos) << err;
    EXPECT_NE(course_list_hidden_line().find("100 more"), std::string::npos);

    const char* source = std::getenv("ZORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    EXPECT_NE(read_text(std::string(source) + "/README.md").find("the first 2,000"),
              std::string::npos)
        << "the README gives the bound";

    std::remove(s.course("c2099").c_str());
    courses_scan_player();
    EXPECT_EQ(courses.hidden, extra - 1);
}

// Runs ours in a child, a second copy of the game, while this process holds the
// courses folder's lock; once the child waits for the lock (or has ended), theirs
// runs, as the other copy saving, and the lock goes. True when ours said so.
bool while_another_copy_saves(const std::function<bool()>& ours,
                              const std::function<void()>& theirs)
{
    platform_finish_off_frame(); // no job's thread is forked half alive
    int lock = platform_lock_folder(courses.folder);
    EXPECT_GE(lock, 0);
    pid_t child = fork();
    if (child == 0) {
        close(lock); // the child's copy of the parent's lock would let go of it
        _exit(ours() ? 0 : 1);
    }
    EXPECT_GT(child, 0);
    int status = 0;
    pid_t ended = 0;
    while (child > 0 && !lock_wait_seen(child) && (ended = waitpid(child, &status, WNOHANG)) == 0)
        usleep(1000);
    theirs();
    platform_unlock_folder(lock);
    if (child > 0 && ended == 0) {
        EXPECT_EQ(waitpid(child, &status, 0), child);
    }
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Two copies of the game keeping a course under one name: the second looks for
// the name again under the folder's lock, so it never writes over the first's.
TEST(PlayerCourses, ACourseAddedWhileAnotherCopySavesThatNameIsNotWrittenOver)
{
    Scratch s(false);
    std::string why;
    ASSERT_GE(courses_add_player("Warm", SQUARE, &why), 0) << why; // the folder exists
    bool refused = while_another_copy_saves(
        [] {
            std::string childWhy;
            int added = courses_add_player("Dash A", TRIANGLE, &childWhy);
            return added < 0 && childWhy.find("is there already") != std::string::npos;
        },
        [&] { std::ofstream(s.course("Dash A"), std::ios::binary) << SQUARE; });
    EXPECT_TRUE(refused) << "the child said it kept its course";
    EXPECT_EQ(read_text(s.course("Dash A")), SQUARE) << "the first course is still there";
}

// One copy renames a course to a name another copy is saving just then, in the
// same letters or others: the rename looks again under the folder's lock and
// refuses, so neither course is lost.
TEST(PlayerCourses, ARenameWhileAnotherCopySavesTheNewNameLosesNeitherCourse)
{
    for (const char* theirs : {"Dash B", "dash b"}) {
        SCOPED_TRACE(theirs);
        Scratch s(false);
        std::string why;
        ASSERT_GE(courses_add_player("Warm", SQUARE, &why), 0) << why;
        bool refused = while_another_copy_saves(
            [] {
                std::string childWhy;
                bool renamed = courses_rename(index_of("Warm"), "Dash B", &childWhy);
                return !renamed && childWhy.find("is there already") != std::string::npos;
            },
            [&] { std::ofstream(s.course(theirs), std::ios::binary) << TRIANGLE; });
        EXPECT_TRUE(refused) << "the child's rename was refused as taken";
        EXPECT_EQ(read_text(s.course(theirs)), TRIANGLE) << "the other copy's course";
        EXPECT_EQ(read_text(s.course("Warm")), SQUARE) << "the course not renamed";
    }
}

// A numbered name another copy saved since the list was read is taken too.
TEST(PlayerCourses, TheNextFreeNameSkipsNumberedFilesNotYetListed)
{
    Scratch s(false);
    std::string why;
    ASSERT_GE(courses_add_player("Warm", SQUARE, &why), 0) << why;
    std::ofstream(s.course("Lap 2"), std::ios::binary) << SQUARE;
    EXPECT_EQ(courses_free_name("Lap"), "Lap 3");
    std::ofstream(s.course("LAP 3"), std::ios::binary) << SQUARE;
    EXPECT_EQ(courses_free_name("Lap"), "Lap 4");
    EXPECT_EQ(index_of("Lap 2"), -1) << "the list was not read again";
}

// A file saved by another copy since the list was read, under the name in any
// letters: the name is taken (a sent course then takes a numbered one), and no
// second file of that name is written beside it.
TEST(PlayerCourses, ACourseIsNotAddedWhereTheFolderHoldsItsNameInAnyLetters)
{
    for (const char* theirs : {"Dash A", "dash a", "DASH A"}) {
        SCOPED_TRACE(theirs);
        Scratch s(false);
        std::string why;
        ASSERT_GE(courses_add_player("Warm", SQUARE, &why), 0) << why; // the folder exists
        std::ofstream(s.course(theirs), std::ios::binary) << SQUARE;
        bool taken = false;
        EXPECT_LT(courses_add_player("Dash A", TRIANGLE, &why, &taken), 0);
        EXPECT_TRUE(taken) << why;
        EXPECT_EQ(read_text(s.course(theirs)), SQUARE);
        courses_scan_player();
        EXPECT_EQ(std::count_if(courses.list.begin(), courses.list.end(),
                                [](const Course& c) { return c.kind == COURSE_PLAYER; }),
                  2)
            << "theirs and Warm only";
    }
}

// A course that cannot be deleted (here a folder with something in it where the
// file should be) says why whole in the list, however long its folder's name.
TEST(PlayerCourses, NotDeletedSaysItsReasonWhole)
{
    Scratch s(false);
    std::string why;
    ASSERT_GE(courses_add_player("Warm", SQUARE, &why), 0) << why;
    ASSERT_EQ(mkdir(s.course("Stuck in a folder of its own").c_str(), 0700), 0);
    std::ofstream(s.course("Stuck in a folder of its own") + "/inside") << "x";
    testing::internal::CaptureStderr();
    courses_scan_player();
    testing::internal::GetCapturedStderr();
    courseList.shown = 1;
    courseList.selected = index_of("Stuck in a folder of its own");
    ASSERT_GE(courseList.selected, 0);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_DELETE;
    ASSERT_TRUE(course_list_handle_event(e));
    ASSERT_TRUE(course_list_handle_event(e));
    courseList.shown = 0;
    std::string drawn;
    for (const std::string& line : course_list_message_lines()) {
        EXPECT_LE(line.size(), COURSE_LIST_MESSAGE_GLYPHS) << line;
        drawn += line + " ";
    }
    EXPECT_EQ(drawn.find("Not deleted"), 0u) << drawn;
    EXPECT_NE(drawn.find(std::strerror(ENOTEMPTY)), std::string::npos) << drawn;
}

TEST(CourseListText, AMessageBreaksBetweenWordsOverTwoLines)
{
    const size_t n = COURSE_LIST_MESSAGE_GLYPHS;
    const std::string full(n, 'x');
    struct Case {
        std::string message;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"Short", {"Short"}},
        {full, {full}},
        {std::string(n - 10, 'a') + " " + std::string(20, 'b'),
         {std::string(n - 10, 'a'), std::string(20, 'b')}},
        // Past two lines the second ends in "...".
        {std::string(n - 10, 'a') + " " + std::string(n + 10, 'b'),
         {std::string(n - 10, 'a'), std::string(n - 3, 'b') + "..."}},
        // A word longer than a line is cut at the line's end.
        {std::string(n + 10, 'c'), {std::string(n, 'c'), std::string(10, 'c')}},
    };
    for (const Case& c : cases) {
        courseList.message = c.message;
        EXPECT_EQ(course_list_message_lines(), c.lines) << c.message;
    }
    courseList.message.clear();
}
