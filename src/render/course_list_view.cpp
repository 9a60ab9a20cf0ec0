// SPDX-License-Identifier: GPL-3.0-or-later
// course_list_view.cpp: the list of courses drawn.
#include "render/course_list_view.h"

#include "core/times.h"
#include "course_list.h"
#include "courses.h"
#include "render/pace_view.h"
#include "render/render.h"
#include "render/text.h"
#include "render/world_view.h"
#include "world.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

// Device units; the picture runs from -1 to 1 both ways.
static const float TITLE_SIZE = 0.08f;
static const float LEFT = -0.95f;
static const float TOP = 0.9f;
static const float ROWS_TOP = 0.74f;
static const float ROW_HEIGHT = 0.2f;
static const float ROWS_RIGHT = 0.2f;
static const float OUTLINE_HALF = 0.075f;  // of the outline's box, up and down
static const float OUTLINE_ASPECT = 0.75f; // 480 / 640: across, so the shape stays
static const float NAME_LEFT = -0.78f;
static const float NAME_SIZE = 0.05f;
static const size_t NAME_GLYPHS = 32; // to ROWS_RIGHT at NAME_SIZE
static const float LINE_SIZE = 0.035f;
static const float MEDAL_LEFT = -0.18f;
static const float SCROLL_X = 0.235f;
static const float PANEL_LEFT = 0.3f;
static const float HEAD_SIZE = 0.045f;
static const float MESSAGE_Y = -0.62f;
static const float HIDDEN_LEFT = -0.5f; // right of the title
static const float HELP_Y = -0.86f;
static const float HELP_SIZE = 0.032f;
static const size_t MESSAGE_GLYPHS = COURSE_LIST_MESSAGE_GLYPHS; // across at LINE_SIZE
static const float MESSAGE_LINE = 0.07f;
static const int TEXT_SIZE = 96;

static const float WHITE[4] = {1, 1, 1, 1};
static const float DIM[4] = {0.6f, 0.6f, 0.65f, 1};
static const float WARN[4] = {1, 0.45f, 0.4f, 1};
static const float DONE[4] = {0.5f, 1, 0.55f, 1};   // an export's path: done, not refused
static const float PLAYER[4] = {0.6f, 0.85f, 1, 1}; // a course of the player's
static const float HIGHLIGHT[4] = {0.25f, 0.35f, 0.6f, 0.6f};
static const char* const MEDAL_NAMES[] = {"", "Gold", "Silver", "Bronze"};

static void list_text(float k, float x, float y, const std::string& text, const float* colour)
{
    glColor4fv(colour);
    hud_text(k, x / k, y / k, text.c_str());
}

static void list_quad(float x0, float y0, float x1, float y1, const float* colour)
{
    glDisable(GL_TEXTURE_2D);
    glColor4fv(colour);
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

static std::string list_date(int64_t date)
{
    if (date <= 0)
        return "-";
    time_t t = time_t(date);
    struct tm local;
    char text[32];
    if (!localtime_r(&t, &local) || !std::strftime(text, sizeof text, "%Y-%m-%d", &local))
        return "-";
    return text;
}

// The course from above, north up, in a box centred at (x, y); its start a dot.
static void list_outline(const Course& c, float x, float y, const float* colour)
{
    if (c.outline.empty())
        return;
    glDisable(GL_TEXTURE_2D);
    glColor4fv(colour);
    glBegin(GL_LINE_LOOP);
    for (size_t i = 0; i + 1 < c.outline.size(); i += 2)
        glVertex2f(x + c.outline[i] * OUTLINE_HALF * OUTLINE_ASPECT,
                   y - c.outline[i + 1] * OUTLINE_HALF);
    glEnd();
    glPointSize(3);
    glBegin(GL_POINTS);
    glVertex2f(x + c.outline[0] * OUTLINE_HALF * OUTLINE_ASPECT, y - c.outline[1] * OUTLINE_HALF);
    glEnd();
}

static void list_row(int index, float top)
{
    const Course& c = courses.list[index];
    bool selected = index == courseList.selected;
    if (selected)
        list_quad(LEFT - 0.02f, top - ROW_HEIGHT + 0.01f, ROWS_RIGHT, top, HIGHLIGHT);
    list_outline(c, LEFT + OUTLINE_HALF * OUTLINE_ASPECT, top - 0.5f * ROW_HEIGHT,
                 index == courses.current ? WHITE : DIM);
    const float* nameColour = c.kind == COURSE_SHIPPED ? WHITE : PLAYER;
    list_text(NAME_SIZE, NAME_LEFT, top - 0.08f, course_list_fit(c.name, NAME_GLYPHS), nameColour);
    if (!c.damage.empty()) {
        list_text(LINE_SIZE, NAME_LEFT, top - 0.155f, "damaged", WARN);
        return;
    }
    const CourseSummary& s = course_list_summary(index);
    if (s.bestRace <= 0) {
        list_text(LINE_SIZE, NAME_LEFT, top - 0.155f, "no time yet", DIM);
        return;
    }
    std::string times = times_text_of(s.bestRace) + "  lap " + times_text_of(s.bestLap);
    list_text(LINE_SIZE, NAME_LEFT, top - 0.155f, times, WHITE);
    int medal = courses_medal(index, s.bestRace);
    if (medal != MEDAL_NONE)
        list_text(LINE_SIZE, MEDAL_LEFT, top - 0.155f, MEDAL_NAMES[medal], MEDAL_COLOURS[medal]);
}

// A bar beside the rows: where the rows in view lie in the whole list.
static void list_scroll_bar()
{
    int count = int(courses.list.size());
    if (count <= COURSE_LIST_ROWS)
        return;
    float height = ROW_HEIGHT * COURSE_LIST_ROWS;
    float top = ROWS_TOP - height * float(courseList.first) / float(count);
    float shown = height * float(COURSE_LIST_ROWS) / float(count);
    list_quad(SCROLL_X - 0.005f, ROWS_TOP - height, SCROLL_X + 0.005f, ROWS_TOP, HIGHLIGHT);
    list_quad(SCROLL_X - 0.008f, top - shown, SCROLL_X + 0.008f, top, WHITE);
}

// The chosen course's best five with their dates, and its targets.
static void list_panel()
{
    int index = courseList.selected;
    const Course& c = courses.list[index];
    float y = ROWS_TOP - 0.06f;
    list_text(HEAD_SIZE, PANEL_LEFT, y, "Best five", WHITE);
    const CourseSummary& s = course_list_summary(index);
    for (int i = 0; i < TOP_TIMES; i++) {
        y -= 0.07f;
        char text[TEXT_SIZE];
        if (i < int(s.top.size()))
            std::snprintf(text, sizeof text, "%d %s %s", i + 1,
                          times_text_of(s.top[i].race).c_str(), list_date(s.top[i].date).c_str());
        else
            std::snprintf(text, sizeof text, "%d -", i + 1);
        list_text(LINE_SIZE, PANEL_LEFT, y, text, i < int(s.top.size()) ? WHITE : DIM);
    }
    y -= 0.13f;
    // With a world board its top ten stands where the targets do.
    if (world_on()) {
        world_view_top(c.digest, PANEL_LEFT, y);
        return;
    }
    list_text(HEAD_SIZE, PANEL_LEFT, y, "Targets", WHITE);
    if (c.targets[0] <= 0) {
        list_text(LINE_SIZE, PANEL_LEFT, y - 0.07f, "none on your courses", DIM);
        return;
    }
    for (int m = MEDAL_GOLD; m <= MEDAL_BRONZE; m++) {
        y -= 0.07f;
        std::string line = std::string(MEDAL_NAMES[m]) + "      ";
        // Targets are set in whole thousandths; the float a hair under must not
        // read a thousandth less.
        line = line.substr(0, 7) + times_text_of(c.targets[m - MEDAL_GOLD] + 0.0004f);
        list_text(LINE_SIZE, PANEL_LEFT, y, line, MEDAL_COLOURS[m]);
    }
}

static void list_footer()
{
    float y = MESSAGE_Y;
    if (courseList.renaming) {
        list_text(LINE_SIZE, LEFT, MESSAGE_Y,
                  course_list_fit("New name: " + courseList.name + "_", MESSAGE_GLYPHS), WHITE);
    } else {
        // A reason is said whole, over two lines where it needs them.
        for (const std::string& line : course_list_message_lines()) {
            list_text(LINE_SIZE, LEFT, y, line, courseList.messageDone ? DONE : WARN);
            y -= MESSAGE_LINE;
        }
    }
    list_text(HELP_SIZE, LEFT, HELP_Y, course_list_help(), DIM);
}

void render_course_list()
{
    render_overlay_space();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    list_text(TITLE_SIZE, LEFT, TOP - TITLE_SIZE, "Courses", WHITE);
    list_text(LINE_SIZE, HIDDEN_LEFT, TOP - TITLE_SIZE, course_list_hidden_line(), WARN);
    int last = std::min(int(courses.list.size()), courseList.first + COURSE_LIST_ROWS);
    for (int i = courseList.first; i < last; i++)
        list_row(i, ROWS_TOP - ROW_HEIGHT * float(i - courseList.first));
    list_scroll_bar();
    if (!courses.list.empty())
        list_panel();
    list_footer();
    glColor4f(1, 1, 1, 1);
}
