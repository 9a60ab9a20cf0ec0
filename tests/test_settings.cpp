// SPDX-License-Identifier: GPL-3.0-or-later
// test_settings.cpp: the command line, and the course it chooses: which one is
// raced at start and where the editor's Dump writes.
#include "core/records.h"
#include "core/stage.h"
#include "courses.h"
#include "platform.h"
#include "player_records.h"
#include "settings.h"
#include "stage_file.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Runs lists of argument words through settings_parse and compares the resulting Settings, or the
// refusal's wording, with a table; it then holds the usage text against the manual page. The
// second half builds a scratch folder per case, picks a course the way the game does at start, and
// checks which points get loaded and where Dump would write. Those tests share the process's
// working directory and environment as well as the global stage, stageDumpPath and courses. A
// Scratch therefore has to exist before start() is called, and raced_points() means something only
// after start() has chosen.
struct Parsed {
    bool ok;
    Settings settings;
    std::string why;
};

// The words are taken by value because the list is changed here and argv needs writable
// characters.
Parsed parse(std::vector<std::string> words)
{
    // The program's name goes in first, as main would receive it, so the words under test begin at
    // index 1.
    words.insert(words.begin(), "zorvane");
    // The pointers are collected only after the insert, which can move the strings and leave
    // earlier pointers dangling.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    // argv ends with a null that the count leaves out: for the one word --mute the count is 2 and
    // the vector holds 3 entries.
    argv.push_back(nullptr);
    Parsed p;
    p.ok = settings_parse(int(words.size()), argv.data(), &p.settings, &p.why);
    return p;
}

// Returns the whole file byte for byte. A file that cannot be opened gives an empty string, the
// same as an empty file.
std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(CommandLine, OptionsFillTheRecord)
{
    struct Case {
        std::vector<std::string> words;
        bool help, version, printControls, mute, fullscreen;
        int width, height;
        const char* course;
        // The default lets rows that do not use --verify leave the last column out.
        const char* verify = "";
    };
    // Each row states the whole result, so an option that disturbs another field is caught too. An
    // option that needs a value takes the next word whatever it looks like: "--course --mute" sets
    // the course to "--mute" and leaves the sound on. With "--course=a=b" only the first equals
    // sign splits, giving "a=b". When --window is repeated the last one counts, here 16384x120,
    // which is also the greatest width and the least height accepted.
    const Case cases[] = {
        {{}, false, false, false, false, false, 640, 480, ""},
        {{"--help"}, true, false, false, false, false, 640, 480, ""},
        {{"-h"}, true, false, false, false, false, 640, 480, ""},
        {{"--version"}, false, true, false, false, false, 640, 480, ""},
        {{"--print-controls"}, false, false, true, false, false, 640, 480, ""},
        {{"--mute", "--fullscreen"}, false, false, false, true, true, 640, 480, ""},
        {{"--window", "1280x960"}, false, false, false, false, false, 1280, 960, ""},
        {{"--window=800X600"}, false, false, false, false, false, 800, 600, ""},
        {{"--course", "my course.txt"},
         false,
         false,
         false,
         false,
         false,
         640,
         480,
         "my course.txt"},
        {{"--course=a=b", "--mute"}, false, false, false, true, false, 640, 480, "a=b"},
        {{"--course", "--mute"}, false, false, false, false, false, 640, 480, "--mute"},
        {{"--verify", "records.bin", "--course=c.txt"},
         false,
         false,
         false,
         false,
         false,
         640,
         480,
         "c.txt",
         "records.bin"},
        {{"--window", "160x120", "--window", "16384x120"},
         false,
         false,
         false,
         false,
         false,
         16384,
         120,
         ""},
    };
    for (const Case& c : cases) {
        std::string where = ::testing::PrintToString(c.words);
        Parsed p = parse(c.words);
        // A refused row ends the test here, before fields of an unfinished parse are compared.
        ASSERT_TRUE(p.ok) << where << ": " << p.why;
        EXPECT_EQ(p.settings.help, c.help) << where;
        EXPECT_EQ(p.settings.version, c.version) << where;
        EXPECT_EQ(p.settings.printControls, c.printControls) << where;
        EXPECT_EQ(p.settings.mute, c.mute) << where;
        EXPECT_EQ(p.settings.fullscreen, c.fullscreen) << where;
        EXPECT_EQ(p.settings.windowWidth, c.width) << where;
        EXPECT_EQ(p.settings.windowHeight, c.height) << where;
        EXPECT_EQ(p.settings.coursePath, c.course) << where;
        EXPECT_EQ(p.settings.verifyPath, c.verify) << where;
    }
}

// The reason is compared in full, so a change of wording in the parser has to be made here as
// well.
TEST(CommandLine, MistakesAreRefusedWithTheReason)
{
    struct Case {
        std::vector<std::string> words;
        const char* why;
    };
    // The size rows sit right at the limits: 159x120 and 160x119 each miss by one, and 16385 is
    // one more than the widest size the test above accepts. A number of twenty digits must be
    // refused with the same message and the text as typed, not cut down to something that fits.
    // The short option is matched exactly, so neither "-h=yes" nor "-help" counts as -h.
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"course.txt"}, "unknown option 'course.txt'"},
        {{"--mutex"}, "unknown option '--mutex'"},
        {{"--course"}, "--course needs FILE"},
        {{"--mute", "--window"}, "--window needs WxH"},
        {{"--course="}, "bad FILE for --course: ''"},
        {{"--mute=yes"}, "--mute takes no argument"},
        {{"--window", "640"},
         "bad WxH for --window: '640' (W and H whole numbers, at least 160x120)"},
        {{"--window", "640x"},
         "bad WxH for --window: '640x' (W and H whole numbers, at least 160x120)"},
        {{"--window", "x480"},
         "bad WxH for --window: 'x480' (W and H whole numbers, at least 160x120)"},
        {{"--window", "0x480"},
         "bad WxH for --window: '0x480' (W and H whole numbers, at least 160x120)"},
        {{"--window", "-640x480"},
         "bad WxH for --window: '-640x480' (W and H whole numbers, at least 160x120)"},
        {{"--window", "640x480x"},
         "bad WxH for --window: '640x480x' (W and H whole numbers, at least 160x120)"},
        {{"--window", "16385x480"},
         "bad WxH for --window: '16385x480' (W and H whole numbers, at least 160x120)"},
        {{"--window", "99999999999999999999x1"},
         "bad WxH for --window: '99999999999999999999x1' (W and H whole numbers, at least "
         "160x120)"},
        {{"--window", "1x1"},
         "bad WxH for --window: '1x1' (W and H whole numbers, at least 160x120)"}, // too small to
                                                                                   // read anything
        {{"--window", "159x120"},
         "bad WxH for --window: '159x120' (W and H whole numbers, at least 160x120)"},
        {{"--window", "160x119"},
         "bad WxH for --window: '160x119' (W and H whole numbers, at least 160x120)"},
        {{"-h=yes"}, "unknown option '-h=yes'"},
        {{"-help"}, "unknown option '-help'"},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.words);
        EXPECT_FALSE(p.ok) << ::testing::PrintToString(c.words);
        EXPECT_EQ(p.why, c.why) << ::testing::PrintToString(c.words);
    }
}

// A race file is the one word of its own the command line takes; the driver's
// name is what a race file can carry.
TEST(CommandLine, ARaceFileAndTheDriversName)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        const char* racePath;
        const char* driverName;
    };
    // The ending must come last and have a name before it, so "race.zvrace.txt" and a bare
    // ".zvrace" are refused. A second race file is an error, but the first stays in racePath. A
    // driver's name may be empty; one of 49 characters or one with a tab in it is refused.
    const Case cases[] = {
        {{"sent race.zvrace"}, true, "sent race.zvrace", ""},
        {{"--mute", "/a/b.zvrace", "--name", "Ada L."}, true, "/a/b.zvrace", "Ada L."},
        {{"--name=", "x.zvrace"}, true, "x.zvrace", ""},
        {{".zvrace"}, false, "", ""},
        {{"a.zvrace", "b.zvrace"}, false, "a.zvrace", ""},
        {{"race.zvrace.txt"}, false, "", ""},
        {{"--name", std::string(49, 'a')}, false, "", ""},
        {{"--name", "tab\there"}, false, "", ""},
    };
    for (const Case& c : cases) {
        // These pointers lead straight into the const table, so the parser must not write through
        // argv.
        std::vector<char*> argv{const_cast<char*>("zorvane")};
        for (const std::string& a : c.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        Settings s;
        std::string why;
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(settings_parse(int(argv.size()), argv.data(), &s, &why), c.ok) << why;
        EXPECT_EQ(s.racePath, c.racePath);
        // The name is compared only after a successful parse; racePath above is checked for
        // refused rows too.
        if (c.ok) {
            EXPECT_EQ(s.driverName, c.driverName);
        }
    }
}

TEST(CommandLine, UsageNamesEveryOption)
{
    char* text = nullptr;
    size_t size = 0;
    // The stream allocates its own buffer, and text and size are sure to be current only after a
    // flush or close. Hence the order: close, copy into a string, then free.
    FILE* out = open_memstream(&text, &size);
    settings_print_usage(out);
    std::fclose(out);
    std::string usage(text, size);
    std::free(text);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the usage begins with that line.
    EXPECT_EQ(usage.rfind("Usage: zorvane [OPTION]... [FILE.zvrace]\n", 0), 0u) << usage;
    for (const char* name :
         {"--course FILE", "--mute", "--fullscreen", "--window WxH", "--verify FILE", "--name NAME",
          "--board URL", "--print-controls", "--version", "-h, --help"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    EXPECT_STRNE(SETTINGS_VERSION, "0.0.0") << "the build names the version";
}

// The manual page the build writes, its font changes and escapes taken out.
static std::string manual_text()
{
    const char* build = std::getenv("ZORVANE_BUILD_DIR");
    // An unset variable gives an empty text, as a missing page does, and the caller's first
    // assertion reports both.
    if (!build)
        return "";
    std::string page = read_text(std::string(build) + "/zorvane.6"), plain;
    // A font change is three characters long: the step of 2 here and the loop's own step pass all
    // of them. Any other backslash is dropped and the character after it kept, so "\-\-mute" comes
    // out as "--mute" and can be searched for as typed.
    for (size_t i = 0; i < page.size(); i++) {
        if (page.compare(i, 2, "\\f") == 0 && i + 2 < page.size()) {
            i += 2; // \fB, \fI, \fR
            continue;
        }
        if (page[i] != '\\')
            plain += page[i];
    }
    return plain;
}

// --help sends the player to the manual: it names every option and every file the
// game reads or writes.
TEST(CommandLine, TheManualNamesEveryOptionAndFile)
{
    std::string manual = manual_text();
    ASSERT_FALSE(manual.empty()) << "no manual page in ZORVANE_BUILD_DIR";
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    settings_print_usage(out);
    std::fclose(out);
    // The options are taken from the usage text itself, so a newly added one is looked up in the
    // manual without a list to extend here.
    std::istringstream usage(std::string(text, size));
    std::free(text);
    int options = 0;
    for (std::string line; std::getline(usage, line);) {
        if (line.rfind("  -", 0) != 0)
            continue;
        std::istringstream words(line);
        // Reads words only while they begin with a dash: "--course FILE" yields one, "-h, --help"
        // yields two once the comma is cut off.
        for (std::string w; words >> w && w[0] == '-'; options++) {
            if (w.back() == ',')
                w.pop_back();
            EXPECT_NE(manual.find(w), std::string::npos) << w << " is not in the manual";
        }
    }
    // Ten usage lines, the last with two spellings, make 11. The count also catches a change of
    // indentation that would leave the loop above with nothing to check.
    EXPECT_EQ(options, 11);

    // Any key will do; only the file name after the last slash matters. Matching it against the
    // pattern ties the name the code builds to the one the manual is searched for below.
    std::string records = records_path(0x0123456789abcdefULL);
    std::string recordsName = records.substr(records.rfind('/') + 1);
    EXPECT_EQ(fnmatch("records-*.bin", recordsName.c_str(), 0), 0) << records;
    for (std::string file :
         {std::string(STAGE_DUMP_PATH), std::string("$XDG_DATA_HOME/zorvane/courses/"),
          std::string("$XDG_CONFIG_HOME/zorvane/last-course"),
          std::string("$XDG_DATA_HOME/zorvane/records-*.bin"),
          std::string("$XDG_CONFIG_HOME/zorvane/controls.conf")})
        EXPECT_NE(manual.find(file), std::string::npos) << file << " is not in the manual";
}

// ---- Which course -------------------------------------------------------------

namespace
{

const char* const THREE_POINTS = "0 0 0 20 0 0 0 0 0\n100 0 0 20 0 0 0 0 0\n50 0 80 20 0 0 0 0 0\n";
// Too few points to race, so the cases below expect the built-in course instead.
const char* const ONE_POINT = "0 0 0 20 0 0 0 0 0\n";
// The line with nan is skipped and the other three points are still raced.
const char* const THREE_POINTS_AND_A_BAD_ONE =
    "0 0 0 20 0 0 0 0 0\n100 0 0 20 0 0 0 0 0\nnan 0 0 20 0 0 0 0 0\n50 0 80 20 0 0 0 0 0\n";
// Enough points, but all in one place, so the course has no length and is turned down as well.
const char* const ONE_PLACE = "7 0 7 20 0 0 0 0 0\n7 0 7 20 0 0 0 0 0\n7 0 7 20 0 0 0 0 0\n";

// A scratch folder as the working directory, with HOME and XDG_DATA_HOME in it;
// everything is put back afterwards.
struct Scratch {
    // For the two XDG variables an empty string stands for "was not set", and the destructor then
    // unsets them.
    std::string dir, oldCwd, oldHome, oldData, oldConfig;
    Scratch()
    {
        // mkdtemp writes the final name over the X's, so this must be an array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/zorvane_course_XXXXXX";
        dir = mkdtemp(pattern);
        char cwd[4096];
        oldCwd = getcwd(cwd, sizeof cwd);
        // The values are copied into strings before setenv runs, since the pointers from getenv
        // may not outlive a change.
        oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        oldData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
        oldConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        // The working folder is one level down, so it starts out empty: no data/ folder, and
        // nothing of the home or XDG folders in it.
        mkdir((dir + "/work").c_str(), 0700);
        // EXPECT is used since the ASSERT macros return from the function, which a constructor or
        // destructor does not allow.
        EXPECT_EQ(chdir((dir + "/work").c_str()), 0);
        // These three folders are only named, not created; a test that saves something relies on
        // the game to make them.
        setenv("HOME", (dir + "/home").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir + "/xdg").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    }
    ~Scratch()
    {
        // Back to the source tree's choice, which keeps no course text.
        mkdir("data", 0700);
        // Has to happen before leaving the scratch folder, where the data/ folder just made marks
        // a source tree.
        stage_choose_course("", nullptr);
        EXPECT_EQ(chdir(oldCwd.c_str()), 0);
        setenv("HOME", oldHome.c_str(), 1);
        // Comes before the XDG variables are put back and the folder is removed, so pending work
        // ends while the scratch paths still stand.
        platform_finish_off_frame(); // the last course noted
        oldData.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", oldData.c_str(), 1);
        oldConfig.empty() ? unsetenv("XDG_CONFIG_HOME")
                          : setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
        std::string rm = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(rm.c_str()), 0);
    }
    // Replaces the file's content. The folder must exist already, and a failure is not reported.
    // The temporary stream closes at the end of the statement, so the text is on disk when this
    // returns.
    void write(const std::string& path, const char* text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
};

// What the game does at start: the command line's course file, else the list's
// choice.
bool start(const std::string& file, std::string* why)
{
    if (!stage_choose_course(file, why))
        return false;
    // The list may choose only when no file was named; a refused file never gets this far.
    courses_start(file.empty());
    return true;
}

// The points raced after the intro hands over.
int raced_points()
{
    stage_load_course();
    return stage.count;
}

} // namespace

TEST(PlayerCourse, ChoiceFollowsWhereTheGameRuns)
{
    // The point count tells which course was loaded: 3 for the player's, 64 for the built-in one.
    const int BUILT_IN = 64;
    struct Case {
        const char* name;
        bool sourceTree;   // a data/ folder in the working directory
        const char* saved; // the course in XDG_DATA_HOME/zorvane, null: none
        const char* file;  // --course, relative to the scratch folder; "" none
        const char* fileText;
        int raced;
        const char* dumpPath; // relative to the scratch folder; "data/stg1.txt" as is
    };
    // A named file comes before everything, the source tree before a saved course, and a saved
    // course before the built-in one. An unusable saved course leaves the dump path empty, while
    // an unusable --course file keeps it: the built-in course is raced, yet Dump still writes to
    // mine.txt.
    const Case cases[] = {
        {"source tree", true, nullptr, "", nullptr, BUILT_IN, "data/stg1.txt"},
        {"source tree ignores a saved course", true, THREE_POINTS, "", nullptr, BUILT_IN,
         "data/stg1.txt"},
        // Dump of a shipped course saves a new course of the player's.
        {"installed, nothing saved", false, nullptr, "", nullptr, BUILT_IN, ""},
        {"installed, saved course", false, THREE_POINTS, "", nullptr, 3,
         "xdg/zorvane/courses/My course.txt"},
        {"installed, saved course too short", false, ONE_POINT, "", nullptr, BUILT_IN, ""},
        {"installed, saved course empty", false, "", "", nullptr, BUILT_IN, ""},
        {"course file", false, THREE_POINTS, "mine.txt", THREE_POINTS, 3, "mine.txt"},
        {"course file in the source tree", true, nullptr, "mine.txt", THREE_POINTS, 3, "mine.txt"},
        {"course file too short", false, nullptr, "mine.txt", ONE_POINT, BUILT_IN, "mine.txt"},
        {"course file with a bad line", false, nullptr, "mine.txt", THREE_POINTS_AND_A_BAD_ONE, 3,
         "mine.txt"},
        {"course file of no length", false, nullptr, "mine.txt", ONE_PLACE, BUILT_IN, "mine.txt"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each row, removed at the end of the pass, so no course carries over
        // to the next.
        Scratch s;
        if (c.sourceTree)
            mkdir("data", 0700);
        // Null means no file, while an empty string writes an empty one. Each folder level needs
        // its own mkdir.
        if (c.saved) {
            mkdir((s.dir + "/xdg").c_str(), 0700);
            mkdir((s.dir + "/xdg/zorvane").c_str(), 0700);
            s.write(s.dir + "/xdg/zorvane/stg1.txt", c.saved);
        }
        std::string file = *c.file ? s.dir + "/" + c.file : "";
        if (c.fileText)
            s.write(file, c.fileText);
        std::string why;
        // The capture spans the start and both loads, so a message repeated by the second load is
        // seen as well.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(start(file, &why)) << c.name << ": " << why;
        EXPECT_EQ(raced_points(), c.raced) << c.name;
        EXPECT_EQ(raced_points(), c.raced) << c.name << ", raced again";
        // The file is read once: what gets said about it is said once.
        std::istringstream said(testing::internal::GetCapturedStderr());
        std::vector<std::string> lines;
        for (std::string line; std::getline(said, line);) {
            EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 0) << c.name << ": " << line;
            lines.push_back(line);
        }
        // The source tree's relative path and the empty path are compared as they stand; others
        // get the scratch folder in front. The std::string makes this a comparison of text and not
        // of addresses.
        std::string dump = c.dumpPath == std::string("data/stg1.txt") || !*c.dumpPath
                               ? c.dumpPath
                               : s.dir + "/" + c.dumpPath;
        EXPECT_EQ(stageDumpPath, dump) << c.name;
        if (c.saved) {
            EXPECT_EQ(read_text(s.dir + "/xdg/zorvane/stg1.txt"), c.saved)
                << c.name << ": a saved course is never rewritten at start";
        }
    }
}

TEST(PlayerCourse, DumpedCourseIsRacedAtTheNextStart)
{
    Scratch s;
    ASSERT_TRUE(start("", nullptr));
    stage_load_course();
    // The point list and its count are kept apart, so both go from 64 to 63 together.
    stage.points.pop_back();
    stage.count--;
    std::string why;
    ASSERT_TRUE(courses_dump(&why)) << "the folders under XDG_DATA_HOME are created: " << why;
    struct stat st;
    ASSERT_EQ(stat((s.dir + "/xdg/zorvane").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: the folder is open to its
    // owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(courses.list[courses.current].name, "Origin Circuit 2")
        << "the shipped course became a new course of the player's";

    // Pending work is finished first, so the second start finds on disk what a real restart would.
    platform_finish_off_frame();
    ASSERT_TRUE(start("", nullptr));
    EXPECT_EQ(raced_points(), 63) << "the edited course survives a restart";
    EXPECT_EQ(courses.list[courses.current].name, "Origin Circuit 2");
    // Unlike stage_load_course, this loads the shipped course whatever has been chosen.
    stage_load();
    EXPECT_EQ(stage.count, 64) << "the shipped course is as it was";
}

TEST(PlayerCourse, CourseFileThatCannotBeReadIsRefused)
{
    Scratch s;
    // A folder does exist, so checking for existence alone would not refuse it.
    mkdir((s.dir + "/folder").c_str(), 0700);
    for (std::string file : {s.dir + "/missing.txt", s.dir + "/folder"}) {
        std::string why;
        EXPECT_FALSE(stage_choose_course(file, &why)) << file;
        EXPECT_NE(why.find(file), std::string::npos) << why;
    }
}

// Outside the source tree without a home the start's line, Dump and the README
// say the same: nowhere to save, and why.
TEST(PlayerCourse, NoHomeMeansDumpFails)
{
    Scratch s;
    // Unset only after Scratch has noted the old values, which its destructor puts back.
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(start("", nullptr));
    std::string said = testing::internal::GetCapturedStderr();
    // One string is looked for both in the start's output and in the README, so the two cannot
    // drift apart.
    const std::string line = std::string("Dump writes ") + STAGE_NOWHERE;
    EXPECT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(raced_points(), 64);
    std::string why;
    EXPECT_FALSE(courses_dump(&why));
    EXPECT_NE(why.find(STAGE_NOWHERE), std::string::npos) << why;
    // grep exits with 1 when ls prints nothing, and system returns the exit code in the second
    // byte: 1 * 256 = 256.
    EXPECT_EQ(std::system("ls -A | grep -q ."), 256) << "nothing written in the working folder";
    const char* source = std::getenv("ZORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    EXPECT_NE(read_text(std::string(source) + "/README.md").find(line), std::string::npos)
        << "the README says where Dump writes then";

    // Made only after the check for an empty folder, which it would fail. HOME is still unset
    // here.
    mkdir("data", 0700);
    ASSERT_TRUE(stage_choose_course("", nullptr));
    EXPECT_EQ(stageDumpPath, STAGE_DUMP_PATH) << "the source tree needs no home";
}
