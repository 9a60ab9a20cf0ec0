// SPDX-License-Identifier: GPL-3.0-or-later
// stage.cpp: the course text's reader and writer, derived data and geometry
// queries.
#include "stage.h"

#include "maths.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

Stage stage;
// Quarter turn in radians, as the course data was made with it (not the nearest
// float to pi/2).
static const float QUARTER_TURN = 1.570796f;
static const int STAGE_FIELDS = 9;

// Numbers in the stage file always use a full stop, whatever the user's locale.
static locale_t stage_c_locale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return c;
}

// ---- Reader -------------------------------------------------------------------

static bool stage_is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static const char* stage_skip_space(const char* p)
{
    while (stage_is_space(*p))
        p++;
    return p;
}

// Scans one decimal number like "%f"; null when there is none at p.
static const char* stage_scan_float(const char* p, float* out)
{
    char* end = nullptr;
    float v = strtof_l(p, &end, stage_c_locale());
    if (end == p)
        return nullptr;
    *out = v;
    return end;
}

// Scans one integer like "%d"; null when there is none at p.
static const char* stage_scan_int(const char* p, int32_t* out)
{
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p)
        return nullptr;
    *out = int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    return end;
}

// Fills the point's nine file values in order from p, free format: any white
// space, line breaks included, separates them. Stops at the first value that is
// not there, leaving it and the rest as they were. Returns how many it filled.
static int stage_scan_point(const char* p, StagePoint* point)
{
    float* floats[5] = {&point->x, &point->y, &point->z, &point->halfWidth, &point->aux};
    int field = 0;
    for (; field < STAGE_FIELDS; field++) {
        p = stage_skip_space(p);
        if (field < 5)
            p = stage_scan_float(p, floats[field]);
        else
            p = stage_scan_int(p, &point->auxInt[field - 5]);
        if (!p)
            break;
    }
    return field;
}

// A course's numbers stay well inside this, in world units; past it the race's
// float arithmetic overflows or loses the machine's motion.
static const float STAGE_VALUE_LIMIT = 1e6f;

// False, with the reason on report (when given), for a value that would freeze
// the race or, as a negative half width, turn the walls inside out.
static bool stage_point_usable(const StagePoint& point, int line, FILE* report)
{
    const float values[5] = {point.x, point.y, point.z, point.halfWidth, point.aux};
    for (float v : values) {
        if (!(std::fabs(v) <= STAGE_VALUE_LIMIT)) {
            if (report)
                std::fprintf(report,
                             "zorvane: course line %d: %g is not a usable number; the point is "
                             "left out\n",
                             line, double(v));
            return false;
        }
    }
    if (point.halfWidth < 0) {
        if (report)
            std::fprintf(report,
                         "zorvane: course line %d: the half width %g is negative; the point is "
                         "left out\n",
                         line, double(point.halfWidth));
        return false;
    }
    return true;
}

int stage_parse(const char* data, size_t length, FILE* report)
{
    int faults = 0;
    std::vector<StagePoint> points;
    const char* p = data;
    const char* end = data + length;
    // One record per line, whatever the scan consumed: a short line borrows values
    // from the next, and the next line still gives its own record.
    for (int line = 1; p && p < end; line++) {
        points.push_back(StagePoint{});
        int scanned = stage_scan_point(p, &points.back());
        // The point keeps what was read, as the race always had it; the player
        // hears of it.
        faults += scanned < STAGE_FIELDS;
        if (scanned < STAGE_FIELDS && report)
            std::fprintf(report,
                         "zorvane: course line %d: %d of its %d values are numbers; the others "
                         "are taken as 0\n",
                         line, scanned, STAGE_FIELDS);
        if (!stage_point_usable(points.back(), line, report)) {
            points.pop_back();
            faults++;
        }
        const char* lineFeed = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        p = lineFeed ? lineFeed + 1 : nullptr;
    }
    stage.points.swap(points);
    stage.count = int(stage.points.size());
    stage_derive();
    return faults;
}

// ---- Derived data -------------------------------------------------------------

float stage_distance(const StagePoint& a, const StagePoint& b)
{
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    float dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void stage_derive()
{
    int count = stage.count;
    stage.totalLength = 0;
    for (int i = 0; i < count; i++) {
        StagePoint& p = stage.points[i];
        const StagePoint& next = stage.points[(i + 1) % count];
        const StagePoint& after = stage.points[(i + 2) % count];
        p.segLength = stage_distance(p, next);
        stage.totalLength += p.segLength;
        p.endDistance = stage.totalLength;
        // The chord over the next point gives the road's direction at the far end
        // of this segment; a quarter turn makes it the cross-section there.
        p.joinAngle = maths_atan2(after.z - p.z, after.x - p.x) + QUARTER_TURN;
        // The start line lies along x, matching how the first segment's near end
        // is drawn.
        if (i == count - 1)
            p.joinAngle = 0;
    }
}

// ---- Writer -------------------------------------------------------------------

// The longest line: five floats of up to 43 characters ("-", the 39 digits of
// the largest float, ".00"), four ints of up to 11, eight spaces and CR LF.
static const int STAGE_LINE_MAX = 5 * 43 + 4 * 11 + 8 + 2;

// Appends one stage file line, CR LF ended like the shipped file; false if it
// would not fit whole.
static bool stage_format_point(const StagePoint& p, std::string* text)
{
    char line[STAGE_LINE_MAX + 1];
    locale_t previous = uselocale(stage_c_locale());
    int n = std::snprintf(line, sizeof line, "%.2f %.2f %.2f %.2f %.2f %d %d %d %d\r\n",
                          double(p.x), double(p.y), double(p.z), double(p.halfWidth), double(p.aux),
                          int(p.auxInt[0]), int(p.auxInt[1]), int(p.auxInt[2]), int(p.auxInt[3]));
    uselocale(previous);
    if (n < 0 || n > STAGE_LINE_MAX)
        return false;
    text->append(line, size_t(n));
    return true;
}

bool stage_format(std::string* text, std::string* why)
{
    text->clear();
    for (const StagePoint& p : stage.points) {
        if (!stage_format_point(p, text)) {
            if (why)
                *why = "a point too long to write";
            return false;
        }
    }
    // The game must be able to read back whatever it writes; its lines can be
    // far longer than those it read, so the check is on what is written.
    if (text->size() > STAGE_FILE_MAX_BYTES) {
        if (why)
            *why = "the course would take " + std::to_string(text->size()) +
                   " bytes, more than the " + std::to_string(STAGE_FILE_MAX_BYTES) +
                   " a course file may have";
        return false;
    }
    return true;
}

// ---- Geometry queries ---------------------------------------------------------

int stage_segment_at(float distance)
{
    int count = stage.count;
    if (count <= 0)
        return 0;
    // Subtracting the lengths one by one, not comparing with endDistance: the
    // remainders, and so the race's numbers, depend on this order of rounding.
    float r = distance;
    for (int i = 0; i < count; i++) {
        float d = stage.points[i].segLength;
        if (!(r >= d))
            return i;
        r = r - d;
    }
    return count;
}

void stage_world_pos(float distance, float lateral, float height, float* x, float* y, float* z)
{
    int count = stage.count;
    if (count <= 0) {
        *x = *y = *z = 0;
        return;
    }
    // Walk at most two laps; past that, extrapolate along the last segment.
    float r = distance;
    const StagePoint* a = nullptr;
    const StagePoint* b = nullptr;
    float d = 0;
    for (int i = 0; i < 2 * count; i++) {
        a = &stage.points[i % count];
        b = &stage.points[(i + 1) % count];
        d = a->segLength;
        if (!(r >= d))
            break;
        r = r - d;
    }
    float dx = b->x - a->x;
    float dy = b->y - a->y;
    float dz = b->z - a->z;
    float angle = maths_atan2(dz, dx) - QUARTER_TURN;
    // A zero-length segment has no inside: stand on its point.
    float t = d != 0 ? r / d : 0;
    *x = a->x + lateral * maths_cos(angle) + t * dx;
    *y = a->y + t * dy + height;
    *z = a->z + lateral * maths_sin(angle) + t * dz;
}
