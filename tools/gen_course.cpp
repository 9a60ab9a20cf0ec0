// SPDX-License-Identifier: GPL-3.0-or-later
// gen_course.cpp: lays out the first course, fits it to the course's published
// figures and writes <dir>/stg1.txt. The layout is a few straights and filleted
// corners; the fit picks grid points for the constrained spots and checks every
// figure in the same single-precision arithmetic the game uses. Then lays out the
// other shipped courses (shipped_*.txt), each a closed curve of a few harmonics.
// With --preview DIR it also draws each course from above into DIR/<name>.png.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "png_write.h"

namespace
{

// ---- Published figures ----------------------------------------------------------
const int POINT_COUNT = 64;
const float PI_HALF_GAME = 1.570796f;       // the game's own quarter turn
const float TOTAL_LENGTH = 2104.462890625f; // one lap, as the game sums it
const double X_MIN = -14.3, X_MAX = 441.2;  // world units
const double Z_MIN = -207.0, Z_MAX = 256.4;
const double SEG_MIN = 11.34, SEG_MAX = 166.2; // world units
const float JOIN_ANGLE_2 = 0.119022f;          // radians, cross-section at point 3
const double HALF_WIDTH = 20.0;
const double RAIL_WIDTH = 2.0;
const double ROAD_GAP = 48.0; // centre line to centre line between unrelated roads
const int NEIGHBOUR_SPAN = 3; // segments this close along the loop may come closer

// Fixed lines of the file: the start straight and the last point.
struct GridPoint {
    long x, z; // hundredths of a world unit
};
const GridPoint START_POINTS[] = {{-30, 0}, {0, -7250}, {0, -10860}, {130, -13470}};
const GridPoint LAST_POINT = {120, 6650};

struct Vec {
    double x, z;
};

// ---- Layout ---------------------------------------------------------------------
struct Layout {
    std::vector<Vec> points;
    int hairpinIndex; // the point where the hairpin begins
};

void layout_add(Layout& l, Vec p)
{
    l.points.push_back(p);
}

// Points strictly between the last point and b, splitting the straight into n parts.
void layout_straight_to(Layout& l, Vec b, int n)
{
    Vec a = l.points.back();
    for (int k = 1; k < n; k++)
        layout_add(l, {a.x + (b.x - a.x) * k / n, a.z + (b.z - a.z) * k / n});
}

// A straight of `parts` parts from the last point into a corner at vertex v, which
// turns from direction din to dout on radius r in `chords` chords.
void layout_corner(Layout& l, Vec v, Vec din, Vec dout, double r, int chords, int parts)
{
    double turn = std::atan2(din.x * dout.z - din.z * dout.x, din.x * dout.x + din.z * dout.z);
    double back = r * std::tan(std::fabs(turn) / 2);
    Vec start = {v.x - din.x * back, v.z - din.z * back};
    double side = turn > 0 ? 1 : -1;
    Vec centre = {start.x - din.z * side * r, start.z + din.x * side * r};
    double a0 = std::atan2(start.z - centre.z, start.x - centre.x);
    layout_straight_to(l, start, parts);
    for (int k = 0; k <= chords; k++) {
        double a = a0 + turn * k / chords;
        layout_add(l, {centre.x + r * std::cos(a), centre.z + r * std::sin(a)});
    }
}

// The first bend: from point 4 in equal turns and equal chords to heading east
// on the top line.
void layout_first_bend(Layout& l, int chords)
{
    Vec p3 = l.points[3], p4 = l.points[4];
    double h = std::atan2(p4.x - p3.x, -(p4.z - p3.z)); // 0 north, right positive
    double step = (M_PI / 2 - h) / (chords + 1);
    double cosSum = 0;
    for (int k = 1; k <= chords; k++)
        cosSum += std::cos(h + k * step);
    double len = (p4.z - Z_MIN) / cosSum;
    Vec p = p4;
    for (int k = 1; k <= chords; k++) {
        p = {p.x + len * std::sin(h + k * step), p.z - len * std::cos(h + k * step)};
        layout_add(l, p);
    }
    l.points.back().z = Z_MIN;
}

// A half turn to the left from heading west at (x, z) round a circle of radius r.
void layout_hairpin(Layout& l, double x, double z, double r, int chords, int parts)
{
    layout_straight_to(l, {x, z}, parts);
    l.hairpinIndex = (int)l.points.size();
    for (int c = 0; c <= chords; c++) {
        double a = -M_PI / 2 - M_PI * c / chords;
        layout_add(l, {x + r * std::cos(a), z + r + r * std::sin(a)});
    }
}

// The layout's knobs: where point 4 lies and where the hairpin turns.
struct Knobs {
    Vec point4;
    double hairpinX;
};

const Vec EAST = {1, 0}, WEST = {-1, 0}, NORTH = {0, -1}, SOUTH = {0, 1};
const double TONGUE_Z = -32; // the straight into the hairpin
const double HAIRPIN_R = 30; // tight: needs the brake at full speed
const double CORNER_R = 55;  // flat out
const double WIDE_CORNER_R = 60;
const double SOUTH_LINE_X = 380;
const double JOG_Z = 135;                  // where the south straight steps east
const Vec JOG = {0.5, 0.8660254037844386}; // 30 degrees left of south
const double JOG_LENGTH = 40;
const double CHICANE_X = 200;
const Vec CHICANE_STEP = {-8.81, -7.14}; // the short flick north, 11.34 long

// The course in driving order, clockwise seen from above with -z up the screen.
Layout layout_build(const Knobs& k)
{
    Layout l;
    // The start straight north, then the quick first bend onto the top line.
    for (const GridPoint& g : START_POINTS)
        layout_add(l, {g.x / 100.0, g.z / 100.0});
    layout_add(l, k.point4);
    layout_first_bend(l, 4);
    // The long top straight east, its first part the longest segment.
    layout_add(l, {l.points.back().x + SEG_MAX, Z_MIN});
    layout_corner(l, {X_MAX, Z_MIN}, EAST, SOUTH, CORNER_R, 5, 4);
    // Down the east side, then west along the tongue into the hairpin and back.
    layout_corner(l, {X_MAX, TONGUE_Z}, SOUTH, WEST, CORNER_R, 5, 4);
    layout_hairpin(l, k.hairpinX, TONGUE_Z, HAIRPIN_R, 4, 3);
    layout_corner(l, {SOUTH_LINE_X, TONGUE_Z + 2 * HAIRPIN_R}, EAST, SOUTH, CORNER_R, 5, 2);
    // South with a jog to the east, then the wide corner onto the bottom line.
    Vec jog = {SOUTH_LINE_X, JOG_Z};
    layout_add(l, jog);
    jog = {jog.x + JOG.x * JOG_LENGTH, jog.z + JOG.z * JOG_LENGTH};
    layout_add(l, jog);
    layout_corner(l, {jog.x, Z_MAX}, SOUTH, WEST, WIDE_CORNER_R, 5, 1);
    // West along the bottom through the chicane, whose flick is the shortest segment.
    Vec a = {CHICANE_X, Z_MAX};
    layout_straight_to(l, a, 3);
    layout_add(l, a);
    layout_add(l, {a.x + CHICANE_STEP.x, a.z + CHICANE_STEP.z});
    // The last corner ends at the westmost point; a small kink at the last point
    // lines the road up with the start.
    layout_corner(l, {X_MIN, a.z + CHICANE_STEP.z}, WEST, NORTH, WIDE_CORNER_R, 5, 4);
    layout_add(l, {LAST_POINT.x / 100.0, LAST_POINT.z / 100.0});
    return l;
}

// ---- Grid and file -----------------------------------------------------------------
std::vector<GridPoint> grid_from_layout(const Layout& l)
{
    std::vector<GridPoint> g;
    for (Vec p : l.points)
        g.push_back({std::lround(p.x * 100), std::lround(p.z * 100)});
    return g;
}

std::string course_text(const std::vector<GridPoint>& g)
{
    std::string text;
    char line[96];
    for (GridPoint p : g) {
        snprintf(line, sizeof line, "%.2f %.2f %.2f %.2f %.2f %d %d %d %d\r\n", p.x / 100.0, 0.0,
                 p.z / 100.0, HALF_WIDTH, 0.0, 0, 0, 0, 0);
        text += line;
    }
    return text;
}

// ---- The game's arithmetic ----------------------------------------------------------
struct Point {
    float x, y, z, halfWidth;
    float segLength, endDistance, joinAngle;
};

// Reads the text the way the game's loader does, one record per line.
std::vector<Point> course_parse(const std::string& text)
{
    std::vector<Point> pts;
    const char* s = text.c_str();
    const char* end = s + text.size();
    while (s < end) {
        Point p = {};
        float aux;
        int n[4];
        sscanf(s, "%f %f %f %f %f %d %d %d %d", &p.x, &p.y, &p.z, &p.halfWidth, &aux, &n[0], &n[1],
               &n[2], &n[3]);
        pts.push_back(p);
        const char* lf = strchr(s, '\n');
        if (!lf)
            break;
        s = lf + 1;
    }
    return pts;
}

float course_distance(const Point& a, const Point& b)
{
    float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The join angle as the game computes it, and as it comes out when atan2 runs in
// double: the fit wants both to agree on the printed figure.
float course_join_angle(const Point& a, const Point& c, bool wide)
{
    float dz = c.z - a.z, dx = c.x - a.x;
    float base = wide ? (float)std::atan2((double)dz, (double)dx) : std::atan2(dz, dx);
    return base + PI_HALF_GAME;
}

float course_derive(std::vector<Point>& pts)
{
    int n = (int)pts.size();
    float total = 0;
    for (int i = 0; i < n; i++) {
        Point& p = pts[i];
        p.segLength = course_distance(p, pts[(i + 1) % n]);
        total += p.segLength;
        p.endDistance = total;
        p.joinAngle = i == n - 1 ? 0.0f : course_join_angle(p, pts[(i + 2) % n], false);
    }
    return total;
}

// ---- Drivability ---------------------------------------------------------------------
double cross(Vec a, Vec b)
{
    return a.x * b.z - a.z * b.x;
}

double segment_point_distance(Vec p, Vec a, Vec b)
{
    Vec ab = {b.x - a.x, b.z - a.z};
    double len2 = ab.x * ab.x + ab.z * ab.z;
    double t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    return std::hypot(p.x - (a.x + t * ab.x), p.z - (a.z + t * ab.z));
}

bool segments_cross(Vec a, Vec b, Vec c, Vec d)
{
    Vec ab = {b.x - a.x, b.z - a.z}, cd = {d.x - c.x, d.z - c.z};
    double s1 = cross(ab, {c.x - a.x, c.z - a.z}), s2 = cross(ab, {d.x - a.x, d.z - a.z});
    double s3 = cross(cd, {a.x - c.x, a.z - c.z}), s4 = cross(cd, {b.x - c.x, b.z - c.z});
    return s1 * s2 < 0 && s3 * s4 < 0;
}

double segment_distance(Vec a, Vec b, Vec c, Vec d)
{
    if (segments_cross(a, b, c, d))
        return 0;
    double m = segment_point_distance(a, c, d);
    m = std::fmin(m, segment_point_distance(b, c, d));
    m = std::fmin(m, segment_point_distance(c, a, b));
    return std::fmin(m, segment_point_distance(d, a, b));
}

Vec vec_of(const Point& p)
{
    return {p.x, p.z};
}

// Smallest centre-line gap between segments more than NEIGHBOUR_SPAN apart along
// the loop, and whether any two segments that share no point cross.
double course_min_gap(const std::vector<Point>& pts, bool* crosses)
{
    int n = (int)pts.size();
    double gap = 1e9;
    *crosses = false;
    for (int i = 0; i < n; i++)
        for (int j = i + 2; j < n; j++) {
            int apart = std::min(j - i, n - (j - i));
            if (apart < 2)
                continue;
            double d = segment_distance(vec_of(pts[i]), vec_of(pts[(i + 1) % n]), vec_of(pts[j]),
                                        vec_of(pts[(j + 1) % n]));
            if (d <= 0)
                *crosses = true;
            if (apart > NEIGHBOUR_SPAN)
                gap = std::fmin(gap, d);
        }
    return gap;
}

// True when every road quad, rails included, is convex with its corners in order:
// the cross-sections at the two ends of a segment never meet within the road.
bool course_quads_sound(const std::vector<Point>& pts)
{
    int n = (int)pts.size();
    for (int i = 0; i < n; i++) {
        const Point &p = pts[i], &q = pts[(i + 1) % n];
        double b = i == 0 ? 0 : pts[i - 1].joinAngle, d = p.joinAngle;
        for (double k : {double(p.halfWidth), p.halfWidth + RAIL_WIDTH}) {
            Vec c[4] = {{p.x - k * std::cos(b), p.z - k * std::sin(b)},
                        {p.x + k * std::cos(b), p.z + k * std::sin(b)},
                        {q.x + k * std::cos(d), q.z + k * std::sin(d)},
                        {q.x - k * std::cos(d), q.z - k * std::sin(d)}};
            int sign = 0;
            for (int e = 0; e < 4; e++) {
                Vec u = {c[(e + 1) % 4].x - c[e].x, c[(e + 1) % 4].z - c[e].z};
                Vec v = {c[(e + 2) % 4].x - c[(e + 1) % 4].x, c[(e + 2) % 4].z - c[(e + 1) % 4].z};
                int s = cross(u, v) > 0 ? 1 : -1;
                if (sign != 0 && s != sign)
                    return false;
                sign = s;
            }
        }
    }
    return true;
}

// ---- Verification ---------------------------------------------------------------------
struct Check {
    std::vector<std::string> failures;
    void expect(bool ok, const std::string& what)
    {
        if (!ok)
            failures.push_back(what);
    }
};

std::string fmt(const char* f, double v)
{
    char s[64];
    snprintf(s, sizeof s, f, v);
    return s;
}

struct Row {
    int point;
    const char *segLength, *endDistance, *joinAngle;
};
const Row WORKED_EXAMPLE[] = {{0, "72.5006", "72.5006", "0.002762"},
                              {1, "36.1000", "108.6006", "0.020897"},
                              {2, "26.1324", "134.7330", "0.119022"},
                              {63, "66.5169", "2104.4629", "0.000000"}};

void check_figures(Check& c, std::vector<Point> pts)
{
    c.expect(pts.size() == POINT_COUNT, "64 points");
    if (pts.size() != POINT_COUNT)
        return;
    float total = course_derive(pts);
    c.expect(total == TOTAL_LENGTH, "total length is " + fmt("%.9g", total));
    for (const Row& r : WORKED_EXAMPLE) {
        const Point& p = pts[r.point];
        std::string got = fmt("%.4f", p.segLength) + " " + fmt("%.4f", p.endDistance) + " " +
                          fmt("%.6f", p.joinAngle);
        std::string want = std::string(r.segLength) + " " + r.endDistance + " " + r.joinAngle;
        c.expect(got == want, "point " + std::to_string(r.point) + ": " + got + ", not " + want);
    }
    float wide = course_join_angle(pts[2], pts[4], true);
    c.expect(fmt("%.6f", wide) == "0.119022", "join angle of point 2 with a double atan2");
    float xmin = 1e9, xmax = -1e9, zmin = 1e9, zmax = -1e9, smin = 1e9, smax = 0;
    for (const Point& p : pts) {
        xmin = std::fmin(xmin, p.x), xmax = std::fmax(xmax, p.x);
        zmin = std::fmin(zmin, p.z), zmax = std::fmax(zmax, p.z);
        smin = std::fmin(smin, p.segLength), smax = std::fmax(smax, p.segLength);
        c.expect(p.y == 0 && p.halfWidth == (float)HALF_WIDTH, "flat, half width 20");
    }
    c.expect(xmin == (float)X_MIN && xmax == (float)X_MAX,
             "x range " + fmt("%g", xmin) + " to " + fmt("%g", xmax));
    c.expect(zmin == (float)Z_MIN && zmax == (float)Z_MAX,
             "z range " + fmt("%g", zmin) + " to " + fmt("%g", zmax));
    c.expect(std::fabs(smin - SEG_MIN) < 1e-4 && std::fabs(smax - SEG_MAX) < 1e-4,
             "segments " + fmt("%.4f", smin) + " to " + fmt("%.4f", smax));
}

void check_drivable(Check& c, std::vector<Point> pts)
{
    course_derive(pts);
    bool crosses;
    double gap = course_min_gap(pts, &crosses);
    c.expect(!crosses, "the loop crosses itself");
    c.expect(gap >= ROAD_GAP, "roads only " + fmt("%.2f", gap) + " apart");
    c.expect(course_quads_sound(pts), "a road quad folds over");
}

// ---- Fitting ----------------------------------------------------------------------
const double POINT4_REACH = 50; // from point 2 along the required direction
const double POINT4_SEARCH = 4; // world units either way
// The float nearest to the tabled join angle: a sum of two floats in [1, 2) is
// a whole multiple of 2^-23, so this is as close as the game's arithmetic gets.
const double JOIN_ANGLE_STEP = 1.0 / (1 << 23);

float grid_float(long c)
{
    char s[32];
    snprintf(s, sizeof s, "%.2f", c / 100.0);
    return std::strtof(s, nullptr);
}

// The grid point nearest POINT4_REACH along the direction from point 2 whose join
// angle is the float nearest the tabled one, in both kinds of atan2.
bool fit_point4(GridPoint* out)
{
    const GridPoint p2g = START_POINTS[2];
    Point p2 = {grid_float(p2g.x), 0, grid_float(p2g.z), 0, 0, 0, 0};
    double a = JOIN_ANGLE_2 - PI_HALF_GAME;
    double best = std::round(JOIN_ANGLE_2 / JOIN_ANGLE_STEP) * JOIN_ANGLE_STEP;
    double bestReach = 1e9;
    for (long zc = std::lround((p2.z + std::sin(a) * (POINT4_REACH + POINT4_SEARCH)) * 100);
         zc <= std::lround((p2.z + std::sin(a) * (POINT4_REACH - POINT4_SEARCH)) * 100); zc++) {
        double s = (zc / 100.0 - p2.z) / std::sin(a);
        long xc0 = std::lround(std::cos(a) * s * 100);
        for (long xc = xc0 - 1; xc <= xc0 + 1; xc++) {
            Point p4 = {grid_float(xc), 0, grid_float(zc), 0, 0, 0, 0};
            bool hit = course_join_angle(p2, p4, false) == (float)best &&
                       course_join_angle(p2, p4, true) == (float)best;
            if (hit && std::fabs(s - POINT4_REACH) < bestReach) {
                bestReach = std::fabs(s - POINT4_REACH);
                *out = {xc, zc};
            }
        }
    }
    return bestReach < 1e9;
}

double layout_length(const Layout& l)
{
    double sum = 0;
    size_t n = l.points.size();
    for (size_t i = 0; i < n; i++) {
        Vec a = l.points[i], b = l.points[(i + 1) % n];
        sum += std::hypot(b.x - a.x, b.z - a.z);
    }
    return sum;
}

// The hairpin's place sets the lap's length: moving it east shortens both
// straights of the tongue.
double fit_hairpin(Knobs k)
{
    double lo = 100, hi = 300;
    for (int it = 0; it < 60; it++) {
        k.hairpinX = (lo + hi) / 2;
        if (layout_length(layout_build(k)) > TOTAL_LENGTH)
            lo = k.hairpinX;
        else
            hi = k.hairpinX;
    }
    return lo;
}

float grid_total(const std::vector<GridPoint>& g, const std::vector<float>& xs,
                 const std::vector<float>& zs)
{
    size_t n = g.size();
    float total = 0;
    for (size_t i = 0; i < n; i++) {
        float dx = xs[(i + 1) % n] - xs[i], dz = zs[(i + 1) % n] - zs[i];
        total += std::sqrt(dx * dx + dz * dz);
    }
    return total;
}

struct Candidate {
    long cost, hairpinStep, dx, dz;
};

const int SLACK_POINT_FROM_HAIRPIN = -2; // a point on the straight into the hairpin
const long HAIRPIN_STEPS = 25;           // hundredths either way
const long SLACK_STEPS = 80;

// Lap lengths in single precision land on a 0.000244 grid near 2104, finer than
// the 0.01 grid of the file: nudge the hairpin and one point on the straight into
// it until the game's own sum is exactly the published length.
bool fit_total(Knobs k, std::vector<GridPoint>* out)
{
    double centre = k.hairpinX;
    std::vector<Candidate> hits;
    for (long h = -HAIRPIN_STEPS; h <= HAIRPIN_STEPS; h++) {
        k.hairpinX = std::round(centre * 100 + h) / 100;
        Layout l = layout_build(k);
        std::vector<GridPoint> g = grid_from_layout(l);
        if (g.size() != POINT_COUNT)
            return false;
        std::vector<float> xs, zs;
        for (GridPoint p : g)
            xs.push_back(grid_float(p.x)), zs.push_back(grid_float(p.z));
        int slack = l.hairpinIndex + SLACK_POINT_FROM_HAIRPIN;
        GridPoint s = g[slack];
        for (long dx = -SLACK_STEPS; dx <= SLACK_STEPS; dx++)
            for (long dz = -SLACK_STEPS; dz <= SLACK_STEPS; dz++) {
                xs[slack] = (float)((s.x + dx) / 100.0);
                zs[slack] = (float)((s.z + dz) / 100.0);
                if (grid_total(g, xs, zs) == TOTAL_LENGTH)
                    hits.push_back({std::labs(h) + std::labs(dx) + 3 * std::labs(dz), h, dx, dz});
            }
    }
    std::sort(hits.begin(), hits.end(),
              [](const Candidate& a, const Candidate& b) { return a.cost < b.cost; });
    for (const Candidate& c : hits) {
        k.hairpinX = std::round(centre * 100 + c.hairpinStep) / 100;
        Layout l = layout_build(k);
        std::vector<GridPoint> g = grid_from_layout(l);
        g[l.hairpinIndex + SLACK_POINT_FROM_HAIRPIN].x += c.dx;
        g[l.hairpinIndex + SLACK_POINT_FROM_HAIRPIN].z += c.dz;
        Check check;
        std::vector<Point> pts = course_parse(course_text(g));
        check_figures(check, pts);
        check_drivable(check, pts);
        if (check.failures.empty()) {
            *out = g;
            return true;
        }
    }
    return false;
}

void report(const std::vector<Point>& parsed, const std::string& text)
{
    std::vector<Point> pts = parsed;
    float total = course_derive(pts);
    printf("stg1.txt: %zu points, %zu bytes, lap %.4f (float %.9g)\n", pts.size(), text.size(),
           total, total);
    for (const Row& r : WORKED_EXAMPLE) {
        const Point& p = pts[r.point];
        printf("  point %2d: segLength %.4f endDistance %.4f joinAngle %.6f\n", r.point,
               p.segLength, p.endDistance, p.joinAngle);
    }
    float xmin = 1e9, xmax = -1e9, zmin = 1e9, zmax = -1e9, smin = 1e9, smax = 0;
    for (const Point& p : pts) {
        xmin = std::fmin(xmin, p.x), xmax = std::fmax(xmax, p.x);
        zmin = std::fmin(zmin, p.z), zmax = std::fmax(zmax, p.z);
        smin = std::fmin(smin, p.segLength), smax = std::fmax(smax, p.segLength);
    }
    printf("  x %.2f to %.2f, z %.2f to %.2f, segments %.4f to %.4f\n", xmin, xmax, zmin, zmax,
           smin, smax);
    bool crosses;
    double gap = course_min_gap(pts, &crosses);
    printf("  %s, closest unrelated roads %.2f apart, road quads %s\n",
           crosses ? "crosses itself" : "no crossing", gap,
           course_quads_sound(pts) ? "sound" : "folded");
}

// ---- The other shipped courses --------------------------------------------------
// Each is a curve r(t) = radius (1 + sum of a cos(k t + phase)) round the origin,
// squashed along z, so it closes on itself and never crosses; the road's height is
// a sum of sines. Points are placed along it closer where it bends.
struct Harmonic {
    int k;
    double amount, phase; // fraction of the radius (of world units for heights), rad
};
const int HARMONICS = 4;

struct ShippedLayout {
    const char* file;
    double radius;              // world units
    double squash;              // z scale
    Harmonic shape[HARMONICS];  // k 0: unused
    Harmonic height[HARMONICS]; // amount in world units
    double halfWidth;           // world units
    double maxSegment;          // world units between points on a straight
    double turnStep;            // rad of heading between points in a bend
};

const ShippedLayout SHIPPED[] = {
    // Fast and flowing: long sweepers on a wide road.
    {"shipped_sweep.txt", 430, 0.72, {{2, 0.16, 0.6}, {3, 0.07, 2.2}}, {}, 24, 60, 0.2},
    // Tight and technical: five lobes and a narrow road.
    {"shipped_needle.txt",
     300,
     0.9,
     {{5, 0.25, 0.3}, {3, 0.1, 1.9}, {8, 0.035, 0.8}},
     {},
     13,
     30,
     0.16},
    // Long: a wide loop with a few kinks, over two kilometres to the lap.
    {"shipped_long.txt",
     900,
     0.62,
     {{2, 0.1, 0.4}, {4, 0.07, 1.3}, {6, 0.035, 0.2}},
     {},
     20,
     70,
     0.2},
    // Climbs and drops: a three-lobed loop over two hills and a dip.
    {"shipped_hills.txt",
     420,
     0.8,
     {{3, 0.14, 0.9}, {2, 0.05, 0.2}},
     {{2, 28, 0.0}, {3, 16, 1.1}, {5, 4, 0.4}},
     18,
     40,
     0.18},
    // A short sprint: an oval with a kink.
    {"shipped_dash.txt", 170, 0.55, {{2, 0.04, 0.0}, {3, 0.05, 0.7}}, {}, 20, 40, 0.2},
};

const int DENSE_SAMPLES = 40000;
const double TWO_PI = 6.283185307179586;
const double MAX_SLOPE = 0.3; // rise per unit run; the game allows 0.5
const double MIN_SEGMENT = 8; // world units: over two machines' length

struct Sample {
    double x, y, z;
};

double heading(const Sample& a, const Sample& b)
{
    return std::atan2(b.z - a.z, b.x - a.x);
}

Sample shipped_at(const ShippedLayout& l, double t)
{
    double r = 1;
    for (const Harmonic& h : l.shape)
        if (h.k)
            r += h.amount * std::cos(h.k * t + h.phase);
    double y = 0;
    for (const Harmonic& h : l.height)
        if (h.k)
            y += h.amount * std::sin(h.k * t + h.phase);
    return {l.radius * r * std::cos(t), y, -l.radius * l.squash * r * std::sin(t)};
}

// The curve turned about its first sample so that it leaves it along -z, and moved
// so that sample is the origin: the start line then lies along x, as the game
// draws it.
std::vector<Sample> shipped_dense(const ShippedLayout& l)
{
    std::vector<Sample> s;
    for (int i = 0; i < DENSE_SAMPLES; i++)
        s.push_back(shipped_at(l, TWO_PI * i / DENSE_SAMPLES));
    // The start where the road is straightest.
    const int reach = DENSE_SAMPLES / 200;
    int start = 0;
    double least = 1e9;
    for (int i = 0; i < DENSE_SAMPLES; i++) {
        const Sample &a = s[(i + DENSE_SAMPLES - reach) % DENSE_SAMPLES], &b = s[i],
                     &c = s[(i + reach) % DENSE_SAMPLES];
        double bend = std::fabs(std::remainder(heading(b, c) - heading(a, b), TWO_PI));
        if (bend < least)
            least = bend, start = i;
    }
    std::rotate(s.begin(), s.begin() + start, s.end());
    Sample a = s[DENSE_SAMPLES - 1], b = s[1];
    double turn = std::atan2(b.x - a.x, -(b.z - a.z)); // heading from -z
    double c = std::cos(turn), sn = std::sin(turn);
    Sample o = s[0];
    for (Sample& p : s) {
        double x = p.x - o.x, z = p.z - o.z;
        p = {x * c + z * sn, p.y - o.y, -x * sn + z * c};
    }
    return s;
}

// A point where the road has gone maxSegment since the last, or turned turnStep.
std::vector<Sample> shipped_points(const ShippedLayout& l, const std::vector<Sample>& s)
{
    std::vector<Sample> pts = {s[0]};
    double run = 0, lastHeading = heading(s[0], s[1]);
    for (int i = 1; i < DENSE_SAMPLES; i++) {
        const Sample &a = s[i - 1], &b = s[i];
        run += std::hypot(b.x - a.x, b.z - a.z);
        double turned = std::fabs(std::remainder(heading(a, b) - lastHeading, TWO_PI));
        if (run >= l.maxSegment || (turned >= l.turnStep && run >= MIN_SEGMENT)) {
            pts.push_back(b);
            run = 0;
            lastHeading = heading(a, b);
        }
    }
    // The last point must not crowd the start.
    const Sample &last = pts.back(), &first = pts.front();
    if (std::hypot(first.x - last.x, first.z - last.z) < 0.4 * l.maxSegment)
        pts.pop_back();
    return pts;
}

std::string shipped_text(const ShippedLayout& l, const std::vector<Sample>& pts)
{
    std::string text;
    char line[128];
    for (const Sample& p : pts) {
        // Adding 0 turns a -0.00 into 0.00.
        snprintf(line, sizeof line, "%.2f %.2f %.2f %.2f %.2f %d %d %d %d\r\n",
                 std::round(p.x * 100) / 100 + 0.0, std::round(p.y * 100) / 100 + 0.0,
                 std::round(p.z * 100) / 100 + 0.0, l.halfWidth, 0.0, 0, 0, 0, 0);
        text += line;
    }
    return text;
}

// Smallest centre-line gap between segments further apart along the loop than
// half a turn round a bend at the road's width.
double shipped_min_gap(const std::vector<Point>& pts, double halfWidth, bool* crosses)
{
    int n = (int)pts.size();
    double lap = pts[n - 1].endDistance, near = 3.2 * (halfWidth + RAIL_WIDTH), gap = 1e9;
    *crosses = false;
    for (int i = 0; i < n; i++)
        for (int j = i + 2; j < n; j++) {
            double along = pts[j].endDistance - pts[j].segLength - pts[i].endDistance;
            if (i == 0 && j == n - 1)
                continue;
            double d = segment_distance(vec_of(pts[i]), vec_of(pts[(i + 1) % n]), vec_of(pts[j]),
                                        vec_of(pts[(j + 1) % n]));
            if (d <= 0)
                *crosses = true;
            if (std::fmin(along, lap - along - pts[i].segLength - pts[j].segLength) > near)
                gap = std::fmin(gap, d);
        }
    return gap;
}

void check_shipped(Check& c, const ShippedLayout& l, std::vector<Point> pts)
{
    course_derive(pts);
    bool crosses;
    double gap = shipped_min_gap(pts, l.halfWidth, &crosses);
    c.expect(!crosses, "the loop crosses itself");
    c.expect(gap >= 2 * (l.halfWidth + RAIL_WIDTH) + 4,
             "roads only " + fmt("%.2f", gap) + " apart");
    c.expect(course_quads_sound(pts), "a road quad folds over");
    double steepest = 0;
    for (size_t i = 0; i < pts.size(); i++) {
        const Point &a = pts[i], &b = pts[(i + 1) % pts.size()];
        steepest = std::fmax(steepest, std::fabs(b.y - a.y) / std::hypot(b.x - a.x, b.z - a.z));
    }
    c.expect(steepest <= MAX_SLOPE, "a slope of " + fmt("%.2f", steepest));
}

// The course from above, white on black, for whoever lays out the next one.
bool shipped_preview(const std::string& path, const std::vector<Point>& pts)
{
    const int size = 400, margin = 20;
    double x0 = 1e9, x1 = -1e9, z0 = 1e9, z1 = -1e9;
    for (const Point& p : pts) {
        x0 = std::fmin(x0, p.x), x1 = std::fmax(x1, p.x);
        z0 = std::fmin(z0, p.z), z1 = std::fmax(z1, p.z);
    }
    double scale = (size - 2 * margin) / std::fmax(x1 - x0, z1 - z0);
    std::vector<unsigned char> px(size * size * 3, 0);
    for (size_t i = 0; i < pts.size(); i++) {
        const Point &a = pts[i], &b = pts[(i + 1) % pts.size()];
        for (int k = 0; k <= 200; k++) {
            double x = a.x + (b.x - a.x) * k / 200, z = a.z + (b.z - a.z) * k / 200;
            int u = margin + int((x - x0) * scale), v = margin + int((z - z0) * scale);
            unsigned char shade = (unsigned char)(i == 0 ? 255 : 128 + std::lround(a.y));
            for (int c = 0; c < 3; c++)
                px[(v * size + u) * 3 + c] = c == 0 || i != 0 ? shade : 0;
        }
        int u = margin + int((a.x - x0) * scale), v = margin + int((a.z - z0) * scale);
        px[(v * size + u) * 3 + 1] = 255;
    }
    return png_write_file(path.c_str(), size, size, 3, px.data());
}

// The smallest radius of the circle through three points in a row.
double shipped_tightest(const std::vector<Point>& pts)
{
    double tightest = 1e9;
    size_t n = pts.size();
    for (size_t i = 0; i < n; i++) {
        Vec a = vec_of(pts[i]), b = vec_of(pts[(i + 1) % n]), c = vec_of(pts[(i + 2) % n]);
        double area2 = std::fabs(cross({b.x - a.x, b.z - a.z}, {c.x - a.x, c.z - a.z}));
        double abc = std::hypot(b.x - a.x, b.z - a.z) * std::hypot(c.x - b.x, c.z - b.z) *
                     std::hypot(c.x - a.x, c.z - a.z);
        if (area2 > 0)
            tightest = std::fmin(tightest, abc / (2 * area2));
    }
    return tightest;
}

bool write_text(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || fclose(f) != 0) {
        fprintf(stderr, "gen_course: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool write_shipped(const std::string& dir, const std::string& previewDir)
{
    for (const ShippedLayout& l : SHIPPED) {
        std::vector<Sample> pts = shipped_points(l, shipped_dense(l));
        std::string text = shipped_text(l, pts);
        std::vector<Point> parsed = course_parse(text);
        Check check;
        check_shipped(check, l, parsed);
        float total = course_derive(parsed);
        printf("%s: %zu points, lap %.1f, tightest bend radius %.1f\n", l.file, parsed.size(),
               total, shipped_tightest(parsed));
        for (const std::string& f : check.failures)
            fprintf(stderr, "gen_course: %s: %s\n", l.file, f.c_str());
        if (!previewDir.empty())
            shipped_preview(previewDir + "/" + l.file + ".png", parsed);
        if (!check.failures.empty() && !previewDir.empty())
            continue;
        if (!check.failures.empty() || !write_text(dir + "/" + l.file, text))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 4 && !strcmp(argv[2], "--preview"))) {
        fprintf(stderr, "usage: gen_course <output directory> [--preview <directory>]\n");
        return 2;
    }
    Knobs k;
    GridPoint p4 = {};
    if (!fit_point4(&p4)) {
        fprintf(stderr, "gen_course: no grid point gives point 2's join angle\n");
        return 1;
    }
    k.point4 = {p4.x / 100.0, p4.z / 100.0};
    k.hairpinX = fit_hairpin(k);
    std::vector<GridPoint> g;
    if (!fit_total(k, &g)) {
        // Say what the unfitted layout misses, to steer the next change.
        std::string text = course_text(grid_from_layout(layout_build(k)));
        Check check;
        check_figures(check, course_parse(text));
        check_drivable(check, course_parse(text));
        for (const std::string& f : check.failures)
            fprintf(stderr, "gen_course: layout: %s\n", f.c_str());
        fprintf(stderr, "gen_course: no fit meets every figure (layout: %zu points, %.2f long)\n",
                layout_build(k).points.size(), layout_length(layout_build(k)));
        return 1;
    }
    std::string text = course_text(g);
    std::vector<Point> pts = course_parse(text);
    Check check;
    check_figures(check, pts);
    check_drivable(check, pts);
    report(pts, text);
    for (const std::string& f : check.failures)
        fprintf(stderr, "gen_course: %s\n", f.c_str());
    if (!check.failures.empty())
        return 1;
    if (!write_text(std::string(argv[1]) + "/stg1.txt", text))
        return 1;
    return write_shipped(argv[1], argc == 4 ? argv[3] : "") ? 0 : 1;
}
