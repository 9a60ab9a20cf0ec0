// SPDX-License-Identifier: GPL-3.0-or-later
// test_stage.cpp: the stage file reader and writer, the derived data and the
// geometry queries, on the shipped course and on small inputs.
#include "stage_file.h"

#include "assets/archive.h"

#include "support/fuzz_seeds.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The nine values a stage file line holds.
struct FileValues {
    float x, y, z, halfWidth, aux;
    int auxInt[4];
};

void parse(const std::string& text)
{
    fuzz_seed("fuzz_stage", text);
    stage_parse(text.c_str(), text.size());
}

void expect_values(const StagePoint& p, const FileValues& v, const std::string& where)
{
    EXPECT_EQ(p.x, v.x) << where;
    EXPECT_EQ(p.y, v.y) << where;
    EXPECT_EQ(p.z, v.z) << where;
    EXPECT_EQ(p.halfWidth, v.halfWidth) << where;
    EXPECT_EQ(p.aux, v.aux) << where;
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(p.auxInt[k], v.auxInt[k]) << where << " auxInt " << k;
}

// stage_load ends the program on a missing member; a test should fail instead.
bool archive_has_course()
{
    unzFile archive = archive_open();
    unsigned long length = 0;
    char* member = archive_read_file(archive, "stg1.txt", &length);
    archive_close(archive);
    std::free(member);
    return member != nullptr;
}

std::string read_file(const std::string& path)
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

} // namespace

// ---- The shipped course -------------------------------------------------------

TEST(StageShipped, LoadsSixtyFourPointsWithTheirDerivedFigures)
{
    ASSERT_TRUE(archive_has_course());
    stage_load();
    ASSERT_EQ(stage.count, 64);
    ASSERT_EQ(stage.points.size(), 64u);
    expect_values(stage.points[0], {-0.3f, 0, 0, 20, 0, {0, 0, 0, 0}}, "point 0");
    expect_values(stage.points[63], {1.2f, 0, 66.5f, 20, 0, {0, 0, 0, 0}}, "point 63");

    struct Row {
        int point;
        float segLength, endDistance, joinAngle;
    };
    const Row rows[] = {
        {0, 72.5006f, 72.5006f, 0.002762f},
        {1, 36.1000f, 108.6006f, 0.020897f},
        {2, 26.1324f, 134.7330f, 0.119022f},
        {63, 66.5169f, 2104.4629f, 0},
    };
    for (const Row& r : rows) {
        const StagePoint& p = stage.points[r.point];
        EXPECT_NEAR(p.segLength, r.segLength, 0.00005) << "point " << r.point;
        EXPECT_NEAR(p.endDistance, r.endDistance, 0.0003) << "point " << r.point;
        EXPECT_NEAR(p.joinAngle, r.joinAngle, 0.0000005) << "point " << r.point;
    }
    // The running single-precision sum, to the last bit.
    EXPECT_EQ(stage.totalLength, 2104.462890625f);
    EXPECT_EQ(stage.points[63].endDistance, stage.totalLength);
}

TEST(StageShipped, GeometryQueries)
{
    ASSERT_TRUE(archive_has_course());
    stage_load();
    struct SegmentCase {
        float distance;
        int segment;
    };
    const SegmentCase segments[] = {
        {0, 0}, {72.5f, 0}, {72.51f, 1}, {-30, 0}, {2104.47f, 64},
    };
    for (const SegmentCase& c : segments)
        EXPECT_EQ(stage_segment_at(c.distance), c.segment) << "distance " << c.distance;

    struct PosCase {
        float distance, lateral, height;
        float x, y, z;
        double tolerance;
    };
    const PosCase positions[] = {
        {0, 0, 0, -0.3f, 0, 0, 0},              // point 0 itself
        {-30, 0, 0, -0.424f, 0, 30.0f, 0.0005}, // behind the line, on segment 0's extension
        {0, 10, 0, -10.3f, 0, -0.041f, 0.0005}, // left of travel towards -z is -x
        {0, 0, 5, -0.3f, 5, 0, 0},              // height is added straight to y
        {72.5006f, 0, 0, 0, 0, -72.5f, 0.0005}, // point 1
    };
    for (const PosCase& c : positions) {
        float x, y, z;
        stage_world_pos(c.distance, c.lateral, c.height, &x, &y, &z);
        std::string where = "distance " + std::to_string(c.distance) + " lateral " +
                            std::to_string(c.lateral) + " height " + std::to_string(c.height);
        EXPECT_NEAR(x, c.x, c.tolerance) << where;
        EXPECT_NEAR(y, c.y, c.tolerance) << where;
        EXPECT_NEAR(z, c.z, c.tolerance) << where;
    }

    // The second lap repeats the first.
    for (float d = 5; d < stage.totalLength; d += 97.3f) {
        float x0, y0, z0, x1, y1, z1;
        stage_world_pos(d, 3, 0, &x0, &y0, &z0);
        stage_world_pos(d + stage.totalLength, 3, 0, &x1, &y1, &z1);
        EXPECT_NEAR(x1, x0, 0.02) << "distance " << d;
        EXPECT_NEAR(z1, z0, 0.02) << "distance " << d;
    }
}

// ---- Reader -------------------------------------------------------------------

TEST(StageReader, Cases)
{
    const FileValues A = {1.5f, 2, -3.25f, 20, 0.5f, {1, -2, 3, 4}};
    const FileValues B = {-7, 0, 8.75f, 12, 0, {0, 0, 0, 5}};
    const FileValues C = {0, 0, -50, 20, 0, {0, 0, 0, 0}};
    const std::string a = "1.50 2.00 -3.25 20.00 0.50 1 -2 3 4";
    const std::string b = "-7.00 0.00 8.75 12.00 0.00 0 0 0 5";
    const std::string c = "0 0 -50 20 0 0 0 0 0";
    struct Case {
        const char* name;
        std::string text;
        std::vector<FileValues> points;
    };
    const Case cases[] = {
        {"LF", a + "\n" + b + "\n", {A, B}},
        {"CR LF", a + "\r\n" + b + "\r\n", {A, B}},
        {"last line without a line feed", a + "\n" + b, {A, B}},
        {"empty data", "", {}},
        {"one point", c + "\r\n", {C}},
        // The scan skips the line break and reads the next line's values.
        {"empty line in the middle", a + "\n\n" + b + "\n", {A, B, B}},
        // A short line borrows from the next; the next still gives its own point.
        {"short line",
         "1.5 2 -3.25 20\n0.5 1 -2 3 4 9 9\n",
         {A, {0.5f, 1, -2, 3, 4, {9, 9, 0, 0}}}},
        {"values after the ninth are ignored", a + " 77 88\n" + b + "\n", {A, B}},
        // What the scan cannot fill stays zero.
        {"short last line", a + "\n1 2 3", {A, {1, 2, 3, 0, 0, {0, 0, 0, 0}}}},
        {"line not starting with a number",
         "x 1 2\n" + b + "\n",
         {{0, 0, 0, 0, 0, {0, 0, 0, 0}}, B}},
        // Values the race cannot work with leave their point out.
        {"not a number", a + "\nnan 0 0 20 0 0 0 0 0\n" + b + "\n", {A, B}},
        {"infinite width", "0 0 0 inf 0 0 0 0 0\n" + a + "\n", {A}},
        {"minus infinity", a + "\n0 -INFINITY 0 20 0 0 0 0 0\n", {A}},
        {"absurd position", "1e30 0 0 20 0 0 0 0 0\n" + b + "\n", {B}},
        {"absurd extra value", a + "\n0 0 0 20 -1e30 0 0 0 0\n", {A}},
        {"values at the limit",
         "1e6 -1e6 1e6 1e6 -1e6 0 0 0 0\n",
         {{1e6f, -1e6f, 1e6f, 1e6f, -1e6f, {0, 0, 0, 0}}}},
        {"every line absurd", "1e7 0 0 20 0 0 0 0 0\n0 0 0 nan 0 0 0 0 0\n", {}},
    };
    for (const Case& k : cases) {
        testing::internal::CaptureStderr();
        parse(k.text);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(stage.count, int(k.points.size())) << k.name;
        ASSERT_EQ(stage.points.size(), k.points.size()) << k.name;
        for (size_t i = 0; i < k.points.size(); i++)
            expect_values(stage.points[i], k.points[i],
                          std::string(k.name) + " point " + std::to_string(i));
    }
    parse("");
    EXPECT_EQ(stage.totalLength, 0);
}

// Every line the race does not take as written is reported with its number; a
// line short of numbers keeps its point, as the race always had it.
TEST(StageReader, ABadLineIsReportedWithItsLineNumber)
{
    const std::string good = "0 0 0 20 0 0 0 0 0\n0 0 -10 20 0 0 0 0 0\n";
    struct Case {
        const char* line;
        const char* said;
        int points;
    } cases[] = {
        {"0 0 -20 nan 0 0 0 0 0",
         "zorvane: course line 3: nan is not a usable number; the point is left out\n", 2},
        {"0 0 -20 1e30 0 0 0 0 0",
         "zorvane: course line 3: 1e+30 is not a usable number; the point is left out\n", 2},
        {"0 0 -20 -5 0 0 0 0 0",
         "zorvane: course line 3: the half width -5 is negative; the point is left out\n", 2},
        {"50 0 -50 abc",
         "zorvane: course line 3: 3 of its 9 values are numbers; the others are taken as 0\n", 3},
        {"0 0 -20 20 0 0 0 0 x",
         "zorvane: course line 3: 8 of its 9 values are numbers; the others are taken as 0\n", 3},
        {"0 0 -20 20 0 0 0 0 0", "", 3},
        {"0 0 -20 -0 0 0 0 0 0", "", 3},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        parse(good + c.line + "\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.line;
        EXPECT_EQ(stage.count, c.points) << c.line;
        EXPECT_GT(stage.totalLength, 0) << c.line;
    }
}

TEST(StageReader, LoadingReplacesThePoints)
{
    parse("0 0 0 20 0 0 0 0 0\n0 0 -10 20 0 0 0 0 0\n0 0 -20 20 0 0 0 0 0\n");
    parse("5 0 0 20 0 0 0 0 0\n");
    ASSERT_EQ(stage.count, 1);
    EXPECT_EQ(stage.points[0].x, 5);
}

TEST(StageDerive, OneAndTwoPoints)
{
    parse("3 4 5 20 0 0 0 0 0\n");
    EXPECT_EQ(stage.points[0].segLength, 0);
    EXPECT_EQ(stage.points[0].joinAngle, 0);
    EXPECT_EQ(stage.totalLength, 0);

    parse("0 0 0 20 0 0 0 0 0\n3 0 -4 20 0 0 0 0 0\n");
    EXPECT_EQ(stage.points[0].segLength, 5);
    EXPECT_EQ(stage.points[1].segLength, 5);
    EXPECT_EQ(stage.points[0].endDistance, 5);
    EXPECT_EQ(stage.totalLength, 10);
    // The chord from point 0 to itself has angle 0.
    EXPECT_EQ(stage.points[0].joinAngle, 1.570796f);
    EXPECT_EQ(stage.points[1].joinAngle, 0);
}

// ---- Geometry on small courses ------------------------------------------------

TEST(StageGeometry, EmptyAndZeroLengthSegments)
{
    parse("");
    EXPECT_EQ(stage_segment_at(10), 0);

    // A point added on top of point 0 makes segment 0 zero long; the walk can stop
    // on it behind the start line, or run out on a zero-long last segment.
    struct Case {
        const char* name;
        const char* course;
        float distance;
        float x, z;
    };
    const Case cases[] = {
        {"negative distance on a zero-long segment 0",
         "0 0 0 20 0 0 0 0 0\n0 0 0 20 0 0 0 0 0\n0 0 -10 20 0 0 0 0 0\n", -5, 0, 0},
        {"two laps run out on a zero-long last segment",
         "2 0 0 20 0 0 0 0 0\n2 0 -10 20 0 0 0 0 0\n2 0 0 20 0 0 0 0 0\n", 1000, 2, 0},
    };
    for (const Case& c : cases) {
        parse(c.course);
        float x, y, z;
        stage_world_pos(c.distance, 0, 0, &x, &y, &z);
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, 0) << c.name;
        EXPECT_EQ(z, c.z) << c.name;
    }
}

TEST(StageGeometry, BeyondTwoLapsExtrapolatesAlongTheLastSegment)
{
    parse("0 0 0 20 0 0 0 0 0\n0 0 -30 20 0 0 0 0 0\n40 0 -30 20 0 0 0 0 0\n");
    // Segments 30, 40 and 50 long: two laps are 240 and end on the last point, not
    // on point 0; beyond, the last segment (40,-30) to (0,0) is extended.
    struct Case {
        float distance, x, z;
    };
    const Case cases[] = {{240, 40, -30}, {265, 20, -15}, {300, -8, 6}};
    for (const Case& c : cases) {
        float x, y, z;
        stage_world_pos(c.distance, 0, 0, &x, &y, &z);
        EXPECT_NEAR(x, c.x, 1e-4) << "distance " << c.distance;
        EXPECT_NEAR(z, c.z, 1e-4) << "distance " << c.distance;
    }
    EXPECT_EQ(stage_segment_at(120), 3);
    EXPECT_EQ(stage_segment_at(119.9f), 2);
}

// ---- Writer -------------------------------------------------------------------

// Runs each test in a fresh temporary directory (with data/ unless told not to)
// and returns to the old working directory afterwards.
class StageDump : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir = cwd;
        char pattern[] = "/tmp/zorvane_stage_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        ASSERT_EQ(mkdir("data", 0755), 0);
    }
    void TearDown() override
    {
        ASSERT_EQ(chdir(oldDir.c_str()), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Names in data/ other than the stage file: leftovers of a failed dump.
    std::vector<std::string> strays()
    {
        std::string cmd = "ls -A data | grep -vx stg1.txt";
        std::vector<std::string> names;
        FILE* p = popen(cmd.c_str(), "r");
        char line[512];
        while (p && std::fgets(line, sizeof line, p))
            names.push_back(line);
        if (p)
            pclose(p);
        return names;
    }
    std::string oldDir, dir;
};

const char* const COURSE_TEXT = "-0.304 0.00 0.006 20.00 1.235 0 0 0 0\r\n"
                                "0.00 -1.996 -72.50 19.994 0.00 1 -2 3 2147483647\r\n"
                                "8.125 0.00 -108.60 20.00 0.00 0 0 0 -7\r\n";

TEST_F(StageDump, RoundTripsAtTwoDecimalsWithCrLf)
{
    parse(COURSE_TEXT);
    ASSERT_TRUE(stage_dump());
    const std::string expected = "-0.30 0.00 0.01 20.00 1.24 0 0 0 0\r\n"
                                 "0.00 -2.00 -72.50 19.99 0.00 1 -2 3 2147483647\r\n"
                                 "8.12 0.00 -108.60 20.00 0.00 0 0 0 -7\r\n";
    // 1.235 and 8.125 are the nearest floats; the float 1.235 lies just above,
    // 8.125 is exact and rounds to even.
    std::string written = read_file(STAGE_DUMP_PATH);
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(strays().empty());

    parse(written);
    ASSERT_EQ(stage.count, 3);
    expect_values(stage.points[1], {0, -2, -72.5f, 19.99f, 0, {1, -2, 3, 2147483647}}, "point 1");
    EXPECT_EQ(stage.points[0].segLength, stage_distance(stage.points[0], stage.points[1]));
}

// The writer's form is the shipped file's, to the byte.
TEST_F(StageDump, TheShippedCourseDumpsToItself)
{
    ASSERT_TRUE(archive_has_course());
    unzFile archive = archive_open();
    unsigned long length = 0;
    char* member = archive_read_file(archive, "stg1.txt", &length);
    archive_close(archive);
    std::string shipped(member, length);
    std::free(member);
    stage_load();
    ASSERT_TRUE(stage_dump());
    EXPECT_EQ(read_file(STAGE_DUMP_PATH), shipped);
}

// Extreme values make lines longer than 255 characters; each is written whole.
TEST_F(StageDump, TheLongestLinesAreWrittenWhole)
{
    StagePoint p = {};
    p.x = p.y = p.z = p.halfWidth = p.aux = -FLT_MAX;
    for (int32_t& v : p.auxInt)
        v = INT32_MIN;
    stage.points.assign(2, p);
    stage.count = 2;
    ASSERT_TRUE(stage_dump());
    std::string big = "-" + std::to_string(FLT_MAX);
    big = big.substr(0, big.find('.')) + ".00 ";
    const std::string line =
        big + big + big + big + big + "-2147483648 -2147483648 -2147483648 -2147483648\r\n";
    ASSERT_GT(line.size(), 255u);
    EXPECT_EQ(read_file(STAGE_DUMP_PATH), line + line);
}

TEST_F(StageDump, ReplacesAnOlderFile)
{
    std::ofstream("data/stg1.txt") << "old old old old old old old old old old old\n";
    parse(COURSE_TEXT);
    ASSERT_TRUE(stage_dump());
    EXPECT_EQ(read_file(STAGE_DUMP_PATH).substr(0, 6), "-0.30 ");
}

// The name the dump writes its temporary file under.
static std::string temp_name()
{
    return std::string("data/stg1.txt.tmp.") + std::to_string(getpid());
}

TEST_F(StageDump, FailureLeavesTheOldFileAndNoLeftovers)
{
    const std::string old = "1.00 2.00 3.00 20.00 0.00 0 0 0 0\r\n";
    struct Case {
        const char* name;
        void (*arrange)();
    };
    const Case cases[] = {
        {"the temporary file cannot be created",
         [] { ASSERT_EQ(mkdir(temp_name().c_str(), 0755), 0); }},
        {"the disk fills while writing",
         [] {
             // Writes past this size fail with EFBIG instead of raising SIGXFSZ.
             std::signal(SIGXFSZ, SIG_IGN);
             struct rlimit limit = {100, RLIM_INFINITY};
             ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
         }},
    };
    // More than 100 bytes of lines.
    parse(std::string(COURSE_TEXT) + COURSE_TEXT);
    for (const Case& c : cases) {
        std::ofstream("data/stg1.txt", std::ios::binary) << old;
        c.arrange();
        EXPECT_FALSE(stage_dump()) << c.name;
        struct rlimit unlimited = {RLIM_INFINITY, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &unlimited);
        std::signal(SIGXFSZ, SIG_DFL);
        EXPECT_EQ(read_file(STAGE_DUMP_PATH), old) << c.name;
        rmdir(temp_name().c_str());
        EXPECT_TRUE(strays().empty()) << c.name;
    }
    EXPECT_EQ(stage.count, 6);
}

// What stands at data/stg1.txt before the dump, and what the dump must leave.
TEST_F(StageDump, RespectsTheFileItReplaces)
{
    const std::string old = "1.00 2.00 3.00 20.00 0.00 0 0 0 0\r\n";
    struct Case {
        const char* name;
        mode_t mode;    // of the old file (or of the link's target)
        bool viaLink;   // data/stg1.txt is a link to data/real.txt
        bool staleTemp; // a link named like the temporary file points elsewhere
        bool dumped;
        bool noTarget; // the link's file is missing
    };
    const Case cases[] = {
        {"a read-only file stays as it is", 0444, false, false, false, false},
        {"a writable file keeps its mode", 0640, false, false, true, false},
        {"a link keeps pointing at the replaced file", 0600, true, false, true, false},
        {"a leftover temporary link is not followed", 0644, false, true, true, false},
        {"a link to a missing file is refused", 0, true, false, false, true},
    };
    parse(COURSE_TEXT);
    for (const Case& c : cases) {
        std::string file = c.viaLink ? "data/real.txt" : STAGE_DUMP_PATH;
        if (!c.noTarget) {
            std::ofstream(file, std::ios::binary) << old;
            ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        }
        if (c.viaLink) {
            ASSERT_EQ(symlink("real.txt", STAGE_DUMP_PATH), 0);
        }
        if (c.staleTemp) {
            ASSERT_EQ(symlink("../elsewhere", temp_name().c_str()), 0);
        }
        std::string why;
        EXPECT_EQ(stage_dump(&why), c.dumped) << c.name;
        EXPECT_EQ(why.empty(), c.dumped) << c.name << ": " << why;
        struct stat st;
        if (c.noTarget) {
            EXPECT_FALSE(exists(file)) << c.name;
            EXPECT_NE(why.find("a link to a missing file"), std::string::npos) << why;
        } else {
            EXPECT_EQ(read_file(file) == old, !c.dumped) << c.name;
            ASSERT_EQ(stat(file.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
        }
        ASSERT_EQ(lstat(STAGE_DUMP_PATH, &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), c.viaLink) << c.name;
        EXPECT_FALSE(exists("elsewhere")) << c.name;
        unlink(STAGE_DUMP_PATH);
        unlink("data/real.txt");
        EXPECT_TRUE(strays().empty()) << c.name;
    }
}

// What Dump writes loads again at the next start: a course whose dump would be
// more than a course file may have is refused with the reason. Lines of whole
// numbers ("1 0 0 0 0 0 0 0 0") nearly double when written ("1.00 0.00 ...").
TEST_F(StageDump, WhatIsWrittenLoadsAgain)
{
    struct Case {
        int points;
        bool dumped;
    } cases[] = {{120000, true}, {130000, false}};
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < c.points; i++)
            text += i % 2 ? "1 0 0 0 0 0 0 0 0\n" : "0 0 0 0 0 0 0 0 0\n";
        parse(text);
        ASSERT_EQ(stage.count, c.points);
        std::string why;
        EXPECT_EQ(stage_dump(&why), c.dumped) << c.points << ": " << why;
        if (!c.dumped) {
            EXPECT_NE(why.find("more than"), std::string::npos) << why;
            EXPECT_FALSE(exists(STAGE_DUMP_PATH));
            continue;
        }
        testing::internal::CaptureStderr();
        bool read = stage_choose_course(STAGE_DUMP_PATH, &why);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(read) << c.points << ": " << why;
        stage_load_course();
        EXPECT_EQ(stage.count, c.points);
        unlink(STAGE_DUMP_PATH);
    }
}

TEST_F(StageDump, MissingDirectoryReportsFailure)
{
    ASSERT_EQ(rmdir("data"), 0);
    parse(COURSE_TEXT);
    EXPECT_FALSE(stage_dump());
    EXPECT_FALSE(exists("data"));
    FILE* p = popen("ls -A", "r");
    char line[256] = "";
    EXPECT_EQ(std::fgets(line, sizeof line, p), nullptr) << "left behind: " << line;
    pclose(p);
}

// ---- Locale -------------------------------------------------------------------

// A process whose numbers use a decimal comma still reads and writes full stops.
// The locale is built here from a five-line source; without localedef the test
// is skipped.
TEST_F(StageDump, FullStopWhateverTheLocale)
{
    std::ofstream("comma.src") << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \".\"\n"
                                  "grouping 3;3\nEND LC_NUMERIC\n";
    std::string cmd = "localedef -c -i comma.src -f UTF-8 " + dir + "/xx_XX.UTF-8 >/dev/null 2>&1";
    std::system(cmd.c_str());
    const char* oldPath = std::getenv("LOCPATH");
    std::string savedPath = oldPath ? oldPath : "";
    setenv("LOCPATH", dir.c_str(), 1);
    bool switched = std::setlocale(LC_NUMERIC, "xx_XX.UTF-8") != nullptr;
    if (!switched) {
        oldPath ? setenv("LOCPATH", savedPath.c_str(), 1) : unsetenv("LOCPATH");
        GTEST_SKIP() << "no locale with a decimal comma could be made here";
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.2f", 1.5);
    EXPECT_STREQ(probe, "1,50");

    parse("1.25 0.5 -3.75 20.00 0.00 0 0 0 0\n");
    bool dumped = stage_dump();
    std::setlocale(LC_NUMERIC, "C");
    oldPath ? setenv("LOCPATH", savedPath.c_str(), 1) : unsetenv("LOCPATH");

    expect_values(stage.points[0], {1.25f, 0.5f, -3.75f, 20, 0, {0, 0, 0, 0}}, "read");
    ASSERT_TRUE(dumped);
    EXPECT_EQ(read_file(STAGE_DUMP_PATH), "1.25 0.50 -3.75 20.00 0.00 0 0 0 0\r\n");
}
