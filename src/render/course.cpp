// SPDX-License-Identifier: GPL-3.0-or-later
// course.cpp: road, rails, gate poles and the start banner.
#include "render/course.h"

#include "app.h"
#include "assets/catalogue.h"
#include "core/stage.h"

#include <GL/gl.h>

#include <cmath>

static const double RAIL_WIDTH = 2;    // world units outside the road edge
static const double RAIL_HEIGHT = 1;   // world units
static const int BLINK_PERIOD = 30;    // updates
static const int BLINK_SHOWN = 15;     // updates of each period the segment shows
static const float BANNER_HEIGHT = 12; // world units above the origin
static const float BANNER_INSET = 4;   // the banner's half-width is point 0's less this
static const float BANNER_HALF_HEIGHT = 3;

// One end of a segment: a centre point and its horizontal cross-section direction,
// which points to the right of travel.
struct CrossSection {
    double x, y, z;
    double cx, cz;
};

static CrossSection course_cross_section(const StagePoint& p, float angle)
{
    return {p.x, p.y, p.z, std::cos(double(angle)), std::sin(double(angle))};
}

// The point at signed offset k along the cross-section, raised by up.
static void course_vertex(const CrossSection& c, double k, double up)
{
    glVertex3d(c.x + k * c.cx, c.y + up, c.z + k * c.cz);
}

static void course_editor_lines(const StagePoint& p, const StagePoint& q, const CrossSection& near,
                                double hp)
{
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_LINES);
    glVertex3f(p.x, p.y, p.z);
    glVertex3f(q.x, q.y, q.z);
    glEnd();
    glBegin(GL_LINES);
    glVertex3f(float(near.x - hp * near.cx), float(near.y), float(near.z - hp * near.cz));
    glVertex3f(float(near.x + hp * near.cx), float(near.y), float(near.z + hp * near.cz));
    glEnd();
}

// The ground repeats once per world unit; t starts again at every control point.
// Texturing on, lighting off and white, as course_segments sets them.
static void course_road(const CrossSection& near, const CrossSection& far, double hp, double hq,
                        double length)
{
    glBindTexture(GL_TEXTURE_2D, texGround);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    course_vertex(near, -hp, 0);
    glTexCoord2d(2 * hp, 0);
    course_vertex(near, hp, 0);
    glTexCoord2d(2 * hp, length);
    course_vertex(far, hq, 0);
    glTexCoord2d(0, length);
    course_vertex(far, -hq, 0);
    glEnd();
}

// One quad of a rail between offsets (near a, far b) at heights ua then ub.
static void course_rail_quad(const CrossSection& near, const CrossSection& far, double nearA,
                             double nearB, double farB, double farA, double upA, double upB,
                             double length)
{
    glTexCoord2d(0, 0);
    course_vertex(near, nearA, upA);
    glTexCoord2d(1, 0);
    course_vertex(near, nearB, upB);
    glTexCoord2d(1, length);
    course_vertex(far, farB, upB);
    glTexCoord2d(0, length);
    course_vertex(far, farA, upA);
}

// A rail on each side: top, inner face and outer face, seen from both sides.
static void course_rails(const CrossSection& near, const CrossSection& far, double hp, double hq,
                         double length)
{
    glDisable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, texGuard);
    for (int j = -1; j <= 1; j += 2) {
        double in0 = j * hp, out0 = j * (hp + RAIL_WIDTH);
        double in1 = j * hq, out1 = j * (hq + RAIL_WIDTH);
        glBegin(GL_QUADS);
        course_rail_quad(near, far, out0, in0, in1, out1, RAIL_HEIGHT, RAIL_HEIGHT, length);
        course_rail_quad(near, far, in0, in0, in1, in1, RAIL_HEIGHT, 0, length);
        course_rail_quad(near, far, out0, out0, out1, out1, RAIL_HEIGHT, 0, length);
        glEnd();
    }
    glEnable(GL_CULL_FACE);
}

// The view the segments are tested against: clip = m * (x, y, z, 1), and the
// viewport's origin and size in pixels.
struct CourseView {
    double m[16];
    double x0, y0, width, height;
    bool pixelTest; // leave out segments that cover no pixel centre
};

// Clip-space tolerance of the view test: GL works in single precision, the test
// in double, so a segment is left out only when it is clearly outside.
static const double CULL_MARGIN = 1e-3;

// The current modelview-projection, column-major: clip = m * (x, y, z, 1), and
// the viewport.
static void course_view(CourseView* v)
{
    double* m = v->m;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    v->x0 = viewport[0];
    v->y0 = viewport[1];
    v->width = viewport[2];
    v->height = viewport[3];
    double projection[16], modelview[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    for (int col = 0; col < 4; col++)
        for (int row = 0; row < 4; row++) {
            double sum = 0;
            for (int k = 0; k < 4; k++)
                sum += projection[k * 4 + row] * modelview[col * 4 + k];
            m[col * 4 + row] = sum;
        }
}

// Pixel positions are judged with this tolerance, far above the single-precision
// error of GL's own transform.
static const double PIXEL_MARGIN = 0.01;

// True when no pixel centre (i + 0.5) lies within lo..hi, with the margin.
static bool course_misses_centres(double lo, double hi)
{
    return std::floor(hi + PIXEL_MARGIN - 0.5) < std::ceil(lo - PIXEL_MARGIN - 0.5);
}

// True when no part of the segment can reach the picture: all eight corners of
// its bounds (road and rails on both sides, ground to rail top) lie beyond one
// of the view's six planes, or (with the pixel test) the bounds, wholly in front
// of the eye, span no pixel centre across or up: a far segment thinner than a
// pixel row, which the rasteriser would give no pixel. Every vertex of the
// segment lies inside those bounds.
static bool course_segment_hidden(const CourseView& v, const CrossSection& near,
                                  const CrossSection& far, double hp, double hq)
{
    int outside[6] = {0, 0, 0, 0, 0, 0}; // corners beyond -x, +x, -y, +y, near, far
    bool inFront = true;
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL}; // pixels
    for (int corner = 0; corner < 8; corner++) {
        const CrossSection& c = corner & 4 ? far : near;
        double k = ((corner & 4) ? hq : hp) + RAIL_WIDTH;
        k = corner & 1 ? k : -k;
        double up = corner & 2 ? RAIL_HEIGHT : 0;
        double x = c.x + k * c.cx, y = c.y + up, z = c.z + k * c.cz;
        double clip[4];
        for (int row = 0; row < 4; row++)
            clip[row] = v.m[row] * x + v.m[4 + row] * y + v.m[8 + row] * z + v.m[12 + row];
        double w = clip[3], tolerance = CULL_MARGIN * (1 + std::fabs(w));
        for (int axis = 0; axis < 3; axis++) {
            outside[2 * axis] += clip[axis] < -w - tolerance;
            outside[2 * axis + 1] += clip[axis] > w + tolerance;
        }
        inFront = inFront && w > CULL_MARGIN;
        const double pixel[2] = {v.x0 + (clip[0] / w + 1) * 0.5 * v.width,
                                 v.y0 + (clip[1] / w + 1) * 0.5 * v.height};
        for (int axis = 0; axis < 2; axis++) {
            lo[axis] = std::fmin(lo[axis], pixel[axis]);
            hi[axis] = std::fmax(hi[axis], pixel[axis]);
        }
    }
    for (int plane = 0; plane < 6; plane++)
        if (outside[plane] == 8)
            return true;
    return v.pixelTest && inFront &&
           (course_misses_centres(lo[0], hi[0]) || course_misses_centres(lo[1], hi[1]));
}

// The state the last segment leaves behind, whether it was drawn or not.
static void course_segments_end_state()
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texGuard);
    glColor4f(1, 1, 1, 1);
    glDisable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
}

// Segments out of view are not sent: they would give no pixel.
static void course_segments(int blinkPoint)
{
    float nearAngle = 0;
    bool blinkHidden = frameIndex % BLINK_PERIOD >= BLINK_SHOWN;
    bool anyShown = false, anyHidden = false;
    CourseView view;
    course_view(&view);
    // A line can light a pixel whose centre it misses: the editor's are drawn.
    view.pixelTest = gameMode != GAME_MODE_EDITOR;
    bool anyDrawn = false;
    for (int i = 0; i < stage.count; i++) {
        const StagePoint& p = stage.points[i];
        const StagePoint& q = stage.points[(i + 1) % stage.count];
        float farAngle = p.joinAngle;
        if (blinkPoint >= 0 && blinkPoint == i && blinkHidden) {
            nearAngle = farAngle;
            continue;
        }
        CrossSection near = course_cross_section(p, nearAngle);
        CrossSection far = course_cross_section(q, farAngle);
        double hp = p.halfWidth, hq = q.halfWidth, length = p.segLength;
        nearAngle = farAngle;
        anyShown = true;
        if (course_segment_hidden(view, near, far, hp, hq)) {
            anyHidden = true;
            continue;
        }
        // Roads and rails are drawn white, textured and unlit: set once, before the
        // first (the editor's lines turn texturing off).
        if (!anyDrawn || gameMode == GAME_MODE_EDITOR) {
            if (gameMode == GAME_MODE_EDITOR)
                course_editor_lines(p, q, near, hp);
            glEnable(GL_TEXTURE_2D);
            glColor4f(1, 1, 1, 1);
            glDisable(GL_LIGHTING);
            anyDrawn = true;
        }
        course_road(near, far, hp, hq, length);
        course_rails(near, far, hp, hq, length);
    }
    if (anyShown && anyHidden)
        course_segments_end_state();
}

// The pole mesh reaches towards +x from its origin: the right copy is turned round.
static void course_gate_poles(const StagePoint& p0)
{
    float offset = p0.halfWidth + float(RAIL_WIDTH);
    glPushMatrix();
    glTranslatef(p0.x - offset, p0.y, p0.z);
    model_draw(modelGatepoll);
    glPopMatrix();
    glPushMatrix();
    glTranslatef(p0.x + offset, p0.y, p0.z);
    glRotatef(180, 0, 1, 0);
    model_draw(modelGatepoll);
    glPopMatrix();
}

// Additive, above the world origin, facing +z: it reads from the approach.
static void course_start_banner(const StagePoint& p0)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texStart);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glPushMatrix();
    glTranslatef(0, BANNER_HEIGHT, 0);
    glScalef(p0.halfWidth - BANNER_INSET, BANNER_HALF_HEIGHT, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1);
    glVertex3f(-1, -1, 0);
    glTexCoord2f(1, 1);
    glVertex3f(1, -1, 0);
    glTexCoord2f(1, 0);
    glVertex3f(1, 1, 0);
    glTexCoord2f(0, 0);
    glVertex3f(-1, 1, 0);
    glEnd();
    glPopMatrix();
    glDisable(GL_BLEND);
}

void render_course(int blinkPoint)
{
    course_segments(blinkPoint);
    // A course read from a file can have no point: then there is no start to mark.
    if (stage.count < 1)
        return;
    course_gate_poles(stage.points[0]);
    course_start_banner(stage.points[0]);
}
