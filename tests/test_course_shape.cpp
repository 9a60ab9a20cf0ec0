// SPDX-License-Identifier: GPL-3.0-or-later
// test_course_shape.cpp: the shipped course is a loop a machine can drive round:
// it never crosses itself, unrelated stretches of road keep apart, and no road
// quad folds over in a bend.
#include "assets/archive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

const float HALF_WIDTH = 20;
const double RAIL_WIDTH = 2;          // world units outside each road edge
const double ROAD_GAP = 48;           // centre line to centre line: road, rails and a gap
const int NEIGHBOUR_SPAN = 3;         // segments this close along the loop may come closer
const float QUARTER_TURN = 1.570796f; // the game's own constant for the cross-section

struct CoursePoint {
    float x, y, z, halfWidth, aux;
    int auxInt[4];
};

struct Vec {
    double x, z;
};

std::string course_member()
{
    unzFile archive = archive_open();
    unsigned long length = 0;
    char* bytes = archive_read_file(archive, "stg1.txt", &length);
    archive_close(archive);
    std::string text = bytes ? std::string(bytes, length) : std::string();
    free(bytes);
    return text;
}

// One point per line; false when a line does not hold exactly nine values.
bool course_parse(const std::string& text, std::vector<CoursePoint>* out)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        CoursePoint p;
        char extra;
        if (sscanf(line.c_str(), "%f %f %f %f %f %d %d %d %d %c", &p.x, &p.y, &p.z, &p.halfWidth,
                   &p.aux, &p.auxInt[0], &p.auxInt[1], &p.auxInt[2], &p.auxInt[3], &extra) != 9)
            return false;
        out->push_back(p);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

std::vector<CoursePoint> shipped_course()
{
    std::vector<CoursePoint> points;
    EXPECT_TRUE(course_parse(course_member(), &points));
    return points;
}

// ---- Plane geometry, seen from above -----------------------------------------------
double cross(Vec a, Vec b)
{
    return a.x * b.z - a.z * b.x;
}

Vec sub(Vec a, Vec b)
{
    return {a.x - b.x, a.z - b.z};
}

double point_segment_distance(Vec p, Vec a, Vec b)
{
    Vec ab = sub(b, a), ap = sub(p, a);
    double len2 = ab.x * ab.x + ab.z * ab.z;
    double t = len2 > 0 ? (ap.x * ab.x + ap.z * ab.z) / len2 : 0;
    t = std::fmax(0, std::fmin(1, t));
    return std::hypot(ap.x - t * ab.x, ap.z - t * ab.z);
}

// Zero when the segments cross; touching shows as an end point at distance zero.
double segment_distance(Vec a, Vec b, Vec c, Vec d)
{
    double s1 = cross(sub(b, a), sub(c, a)), s2 = cross(sub(b, a), sub(d, a));
    double s3 = cross(sub(d, c), sub(a, c)), s4 = cross(sub(d, c), sub(b, c));
    if (s1 * s2 < 0 && s3 * s4 < 0)
        return 0;
    return std::fmin(std::fmin(point_segment_distance(a, c, d), point_segment_distance(b, c, d)),
                     std::fmin(point_segment_distance(c, a, b), point_segment_distance(d, a, b)));
}

Vec at(const std::vector<CoursePoint>& pts, int i)
{
    const CoursePoint& p = pts[i % pts.size()];
    return {p.x, p.z};
}

int loop_apart(int i, int j, int n)
{
    int d = std::abs(i - j) % n;
    return std::min(d, n - d);
}

// Smallest distance between segments at least minApart apart along the loop.
double course_min_gap(const std::vector<CoursePoint>& pts, int minApart)
{
    int n = (int)pts.size();
    double gap = INFINITY;
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            if (loop_apart(i, j, n) >= minApart)
                gap = std::fmin(
                    gap, segment_distance(at(pts, i), at(pts, i + 1), at(pts, j), at(pts, j + 1)));
    return gap;
}

// The cross-section angle at the far end of segment i, as the course is drawn: across
// the chord to the point after next; the last point's is 0.
float cross_section_angle(const std::vector<CoursePoint>& pts, int i)
{
    int n = (int)pts.size();
    if (i < 0 || i == n - 1)
        return 0;
    const CoursePoint &a = pts[i], &c = pts[(i + 2) % n];
    return std::atan2(c.z - a.z, c.x - a.x) + QUARTER_TURN;
}

// Index of the first segment whose road quad (rails included, out to `reach` from
// the centre line) is not convex with its corners in order; -1 when none folds.
int course_folded_segment(const std::vector<CoursePoint>& pts, double reach)
{
    int n = (int)pts.size();
    for (int i = 0; i < n; i++) {
        double b = cross_section_angle(pts, i - 1), d = cross_section_angle(pts, i);
        Vec p = at(pts, i), q = at(pts, i + 1);
        Vec c[4] = {{p.x - reach * std::cos(b), p.z - reach * std::sin(b)},
                    {p.x + reach * std::cos(b), p.z + reach * std::sin(b)},
                    {q.x + reach * std::cos(d), q.z + reach * std::sin(d)},
                    {q.x - reach * std::cos(d), q.z - reach * std::sin(d)}};
        int turns = 0;
        for (int e = 0; e < 4; e++)
            turns += cross(sub(c[(e + 1) % 4], c[e]), sub(c[(e + 2) % 4], c[(e + 1) % 4])) > 0;
        if (turns != 0 && turns != 4)
            return i;
    }
    return -1;
}

std::vector<CoursePoint> loop_of(const std::vector<Vec>& corners)
{
    std::vector<CoursePoint> pts;
    for (Vec v : corners)
        pts.push_back({(float)v.x, 0, (float)v.z, HALF_WIDTH, 0, {0, 0, 0, 0}});
    return pts;
}

} // namespace

TEST(CourseShape, LinesEndInCrLf)
{
    std::string text = course_member();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at byte " << i;
        }
        if (text[i] == '\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at byte " << i;
        }
    }
}

TEST(CourseShape, FlatFortyWideAndNothingElseCarried)
{
    std::vector<CoursePoint> pts = shipped_course();
    ASSERT_GE(pts.size(), 3u);
    for (size_t i = 0; i < pts.size(); i++) {
        const CoursePoint& p = pts[i];
        EXPECT_EQ(p.y, 0.0f) << "point " << i;
        EXPECT_EQ(p.halfWidth, HALF_WIDTH) << "point " << i;
        EXPECT_EQ(p.aux, 0.0f) << "point " << i;
        for (int v : p.auxInt)
            EXPECT_EQ(v, 0) << "point " << i;
    }
}

TEST(CourseShape, LoopNeverCrossesItself)
{
    std::vector<CoursePoint> pts = shipped_course();
    // Segments that share no point must not even touch.
    EXPECT_GT(course_min_gap(pts, 2), 0.0);
}

TEST(CourseShape, UnrelatedRoadsKeepApart)
{
    std::vector<CoursePoint> pts = shipped_course();
    EXPECT_GE(course_min_gap(pts, NEIGHBOUR_SPAN + 1), ROAD_GAP);
}

TEST(CourseShape, RoadQuadsDoNotFold)
{
    std::vector<CoursePoint> pts = shipped_course();
    EXPECT_EQ(course_folded_segment(pts, HALF_WIDTH), -1);
    EXPECT_EQ(course_folded_segment(pts, HALF_WIDTH + RAIL_WIDTH), -1);
}

// The checks above must see the faults they are for.
TEST(CourseShape, ChecksCatchFaultyLoops)
{
    // Like the real course, each loop arrives at point 0 along -z: the start line
    // lies along x.
    std::vector<CoursePoint> square =
        loop_of({{0, 0}, {0, -200}, {200, -200}, {200, 100}, {0, 100}});
    std::vector<CoursePoint> figureEight =
        loop_of({{0, 0}, {0, -200}, {200, 100}, {200, -100}, {0, 100}});
    std::vector<CoursePoint> narrowU = loop_of({{0, 0},
                                                {0, -100},
                                                {0, -200},
                                                {40, -200},
                                                {40, -100},
                                                {40, 0},
                                                {40, 100},
                                                {-60, 100},
                                                {-60, 0}});
    std::vector<CoursePoint> sharpKink =
        loop_of({{0, 0}, {0, -200}, {10, -200}, {200, -300}, {200, 0}});
    EXPECT_GT(course_min_gap(square, 2), 0.0);
    EXPECT_GE(course_min_gap(square, NEIGHBOUR_SPAN + 1), ROAD_GAP);
    EXPECT_EQ(course_folded_segment(square, HALF_WIDTH), -1);
    EXPECT_EQ(course_min_gap(figureEight, 2), 0.0);
    EXPECT_LT(course_min_gap(narrowU, NEIGHBOUR_SPAN + 1), ROAD_GAP);
    EXPECT_NE(course_folded_segment(sharpKink, HALF_WIDTH), -1);
}
