// SPDX-License-Identifier: GPL-3.0-or-later
// test_course_check.cpp: what the check says of courses that cross themselves,
// bend too tightly, bunch their points or climb too steeply, and of good ones.
#include "core/course_check.h"
#include "stage_file.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// Judges small hand-made courses, then the built-in one, with course_check, and compares the kind
// of fault and, for the hand-made ones, its exact message. Each row of the table goes through
// course, which fills the global stage, derives the rest and returns a copy, so a later row does
// not change an earlier one.
struct Point {
    float x, y, z, halfWidth;
};

static Stage course(std::initializer_list<Point> points)
{
    // Emptied first, as the global still holds the points of the course built before.
    stage.points.clear();
    for (const Point& p : points) {
        StagePoint s = {};
        s.x = p.x;
        s.y = p.y;
        s.z = p.z;
        s.halfWidth = p.halfWidth;
        stage.points.push_back(s);
    }
    stage.count = int(stage.points.size());
    stage_derive();
    return stage;
}

struct CheckCase {
    const char* name;
    Stage course;
    int kind;
    const char* text;
};

TEST(CourseCheck, SaysTheFirstFaultOfEachCourse)
{
    // In the figure of eight, segments 0 and 2 meet at x 200, z -200; a height difference of 20
    // there passes and 14 does not. The hairpin's legs lie 20 apart: half widths of 20 and 20
    // overlap, while 6 and 6 leave 8 between. A climb of 150 in 200 is a slope of 0.75 and fails;
    // 100 in 200, or 0.5, passes.
    const CheckCase cases[] = {
        {"a square", course({{0, 0, 0, 20}, {0, 0, -200, 20}, {200, 0, -200, 20}, {200, 0, 0, 20}}),
         COURSE_GOOD, ""},
        {"one point", course({{0, 0, 0, 20}}), COURSE_TOO_FEW, "Too few points!"},
        {"a figure of eight",
         course({{0, 0, 0, 10}, {400, 0, -400, 10}, {400, 0, 0, 10}, {0, 0, -400, 10}}),
         COURSE_CROSSES, "Road crosses itself at points 0 and 2"},
        {"a figure of eight with a bridge",
         course({{0, 0, 0, 10}, {400, 0, -400, 10}, {400, 20, 0, 10}, {0, 20, -400, 10}}),
         COURSE_GOOD, ""},
        {"a bridge too low",
         course({{0, 0, 0, 10}, {400, 0, -400, 10}, {400, 14, 0, 10}, {0, 14, -400, 10}}),
         COURSE_CROSSES, "Road crosses itself at points 0 and 2"},
        {"a hairpin narrower than the road",
         course({{0, 0, 0, 20}, {0, 0, -300, 20}, {20, 0, -300, 20}, {20, 0, 0, 20}}),
         COURSE_TIGHT_BEND, "Bend too tight for the width at points 1 and 2"},
        {"the same hairpin with a narrow road",
         course({{0, 0, 0, 6}, {0, 0, -300, 6}, {20, 0, -300, 6}, {20, 0, 0, 6}}), COURSE_GOOD, ""},
        {"a point added on top of another",
         course({{0, 0, 0, 20},
                 {0, 0, -200, 20},
                 {0, 0, -200, 20},
                 {200, 0, -200, 20},
                 {200, 0, 0, 20}}),
         COURSE_CLOSE, "Points 1 and 2 closer than a machine"},
        {"points a little less than a machine apart",
         course({{0, 0, 0, 20},
                 {0, 0, -200, 20},
                 {0, 0, -203.5f, 20},
                 {200, 0, -203.5f, 20},
                 {200, 0, 0, 20}}),
         COURSE_CLOSE, "Points 1 and 2 closer than a machine"},
        {"a climb of 150 in 200",
         course({{0, 0, 0, 20}, {0, 150, -200, 20}, {200, 150, -200, 20}, {200, 0, 0, 20}}),
         COURSE_STEEP, "Too steep from point 0 to 1"},
        {"a climb of 100 in 200, the steepest that passes",
         course({{0, 0, 0, 20}, {0, 100, -200, 20}, {200, 100, -200, 20}, {200, 0, 0, 20}}),
         COURSE_GOOD, ""},
    };
    for (const CheckCase& k : cases) {
        CourseFault fault = course_check(k.course);
        EXPECT_EQ(fault.kind, k.kind) << k.name;
        EXPECT_EQ(course_fault_text(fault), k.text) << k.name;
    }
}

TEST(CourseCheck, TheBuiltInCourseIsGood)
{
    stage_load();
    // The count shows that the built-in course is the one loaded; with another count the test
    // stops before judging it.
    ASSERT_EQ(stage.count, 64);
    EXPECT_EQ(course_check(stage).kind, COURSE_GOOD) << course_fault_text(course_check(stage));
}
