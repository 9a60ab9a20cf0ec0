// SPDX-License-Identifier: GPL-3.0-or-later
// course_check.cpp: crossings, tight bends, close points and steep slopes.
#include "course_check.h"

#include "maths.h"
#include "race.h"

#include <cmath>
#include <cstdio>

// Course drawing: the road's cross-section at a segment's near end is the far
// end's of the segment before, and at the start it lies along x.
static float course_near_angle(const Stage& c, int i)
{
    return i == 0 ? 0.0f : c.points[i - 1].joinAngle;
}

// In double precision, squares exact, and the game's own sines below: a course
// passes or fails alike in every build.
static float course_run(const StagePoint& a, const StagePoint& b)
{
    double dx = double(b.x) - double(a.x), dz = double(b.z) - double(a.z);
    return float(std::sqrt(dx * dx + dz * dz));
}

static CourseFault course_fault(int kind, int point, int other = -1)
{
    return CourseFault{kind, point, other};
}

// ---- Crossings ----------------------------------------------------------------

// Where segments a0-a1 and b0-b1 cross in x-z: the fractions along each; false
// for parallel segments and crossings outside either.
static bool course_segments_cross(const StagePoint& a0, const StagePoint& a1, const StagePoint& b0,
                                  const StagePoint& b1, float* ta, float* tb)
{
    float ax = a1.x - a0.x, az = a1.z - a0.z;
    float bx = b1.x - b0.x, bz = b1.z - b0.z;
    float den = ax * bz - az * bx;
    if (den == 0)
        return false;
    float wx = b0.x - a0.x, wz = b0.z - a0.z;
    *ta = (wx * bz - wz * bx) / den;
    *tb = (wx * az - wz * ax) / den;
    return *ta >= 0 && *ta <= 1 && *tb >= 0 && *tb <= 1;
}

// Neighbouring segments share a point, which is no crossing.
static bool course_neighbours(int i, int j, int n)
{
    return j == i || (i + 1) % n == j || (j + 1) % n == i;
}

static CourseFault course_find_crossing(const Stage& c)
{
    int n = c.count;
    if (n > COURSE_CROSSING_MAX_POINTS)
        return course_fault(COURSE_GOOD, -1);
    for (int i = 0; i < n; i++) {
        const StagePoint& a0 = c.points[i];
        const StagePoint& a1 = c.points[(i + 1) % n];
        for (int j = i + 1; j < n; j++) {
            if (course_neighbours(i, j, n))
                continue;
            const StagePoint& b0 = c.points[j];
            const StagePoint& b1 = c.points[(j + 1) % n];
            float ta, tb;
            if (!course_segments_cross(a0, a1, b0, b1, &ta, &tb))
                continue;
            float ya = a0.y + ta * (a1.y - a0.y), yb = b0.y + tb * (b1.y - b0.y);
            if (std::fabs(ya - yb) < COURSE_CLEARANCE)
                return course_fault(COURSE_CROSSES, i, j);
        }
    }
    return course_fault(COURSE_GOOD, -1);
}

// ---- Bends --------------------------------------------------------------------

// The road's edges on each side run from the near cross-section's end to the far
// one's; where one runs against the direction of travel the walls fold over.
static CourseFault course_find_tight_bend(const Stage& c)
{
    int n = c.count;
    for (int i = 0; i < n; i++) {
        const StagePoint& p = c.points[i];
        const StagePoint& q = c.points[(i + 1) % n];
        float run = course_run(p, q);
        if (run == 0)
            continue;
        float dx = (q.x - p.x) / run, dz = (q.z - p.z) / run;
        float nearAngle = course_near_angle(c, i), farAngle = p.joinAngle;
        for (float side : {-1.0f, 1.0f}) {
            float ex = q.x + side * q.halfWidth * maths_cos(farAngle) -
                       (p.x + side * p.halfWidth * maths_cos(nearAngle));
            float ez = q.z + side * q.halfWidth * maths_sin(farAngle) -
                       (p.z + side * p.halfWidth * maths_sin(nearAngle));
            if (ex * dx + ez * dz <= 0)
                return course_fault(COURSE_TIGHT_BEND, i, (i + 1) % n);
        }
    }
    return course_fault(COURSE_GOOD, -1);
}

// ---- Spacing and slope --------------------------------------------------------

static CourseFault course_find_close_points(const Stage& c)
{
    for (int i = 0; i < c.count; i++)
        if (stage_distance(c.points[i], c.points[(i + 1) % c.count]) < COURSE_MACHINE_LENGTH)
            return course_fault(COURSE_CLOSE, i, (i + 1) % c.count);
    return course_fault(COURSE_GOOD, -1);
}

static CourseFault course_find_steep(const Stage& c)
{
    for (int i = 0; i < c.count; i++) {
        const StagePoint& p = c.points[i];
        const StagePoint& q = c.points[(i + 1) % c.count];
        if (std::fabs(q.y - p.y) > COURSE_MAX_SLOPE * course_run(p, q))
            return course_fault(COURSE_STEEP, i, (i + 1) % c.count);
    }
    return course_fault(COURSE_GOOD, -1);
}

// ---- The check ----------------------------------------------------------------

CourseFault course_check(const Stage& course)
{
    if (course.count < RACE_MIN_POINTS)
        return course_fault(COURSE_TOO_FEW, -1);
    // Points on top of each other (as Add leaves them) make any bend look tight:
    // they are said first.
    CourseFault (*const checks[])(const Stage&) = {course_find_close_points, course_find_crossing,
                                                   course_find_tight_bend, course_find_steep};
    for (auto check : checks) {
        CourseFault fault = check(course);
        if (fault.kind != COURSE_GOOD)
            return fault;
    }
    return course_fault(COURSE_GOOD, -1);
}

std::string course_fault_text(const CourseFault& f)
{
    char text[80];
    switch (f.kind) {
    case COURSE_TOO_FEW:
        return "Too few points!";
    case COURSE_CROSSES:
        std::snprintf(text, sizeof text, "Road crosses itself at points %d and %d", f.point,
                      f.other);
        return text;
    case COURSE_TIGHT_BEND:
        std::snprintf(text, sizeof text, "Bend too tight for the width at points %d and %d",
                      f.point, f.other);
        return text;
    case COURSE_CLOSE:
        std::snprintf(text, sizeof text, "Points %d and %d closer than a machine", f.point,
                      f.other);
        return text;
    case COURSE_STEEP:
        std::snprintf(text, sizeof text, "Too steep from point %d to %d", f.point, f.other);
        return text;
    default:
        return "";
    }
}
