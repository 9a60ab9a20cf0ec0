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
#include <vector>

// Device units; the picture runs from -1 to 1 both ways.
static constexpr float TITLE_SIZE = 0.08f;
static constexpr float NAME_SIZE = TEXT_READABLE; // a shipped course's name whole
static constexpr float PITCH = 1.2f * TEXT_READABLE;
static constexpr float LEFT = -0.95f;
static constexpr float RIGHT = 0.95f;
static constexpr float NAME_LEFT = -0.78f;
static constexpr size_t TIME_GLYPHS = 9; // "10'00\"000": a time under an hour
static constexpr float MEDAL_LEFT = NAME_LEFT + TEXT_ADVANCE * (TIME_GLYPHS + 1) * TEXT_READABLE;
static constexpr float ROWS_RIGHT = 0.06f;
static constexpr float PANEL_LEFT = 0.12f;

// How many glyphs of cell k fit across width.
static constexpr size_t list_glyphs(float width, float k)
{
    return size_t((width / k - 1) / TEXT_ADVANCE + 1.001f);
}

const CourseListLayout COURSE_LIST_LAYOUT = {
    TITLE_SIZE,
    NAME_SIZE,
    TEXT_READABLE,
    PITCH,
    LEFT,
    NAME_LEFT,
    MEDAL_LEFT,
    ROWS_RIGHT,
    PANEL_LEFT,
    RIGHT,
    list_glyphs(ROWS_RIGHT - NAME_LEFT, NAME_SIZE),
    list_glyphs(RIGHT - PANEL_LEFT, TEXT_READABLE),
};
static const CourseListLayout& L = COURSE_LIST_LAYOUT;

static const float TOP = 0.9f;
static const float ROWS_TOP = 0.74f;
static const float ROW_HEIGHT = 0.2f;
static const float NAME_DROP = 0.085f;     // from a row's top to its name's lower edge
static const float TIME_DROP = 0.175f;     // and to its time's
static const float OUTLINE_HALF = 0.075f;  // of the outline's box, up and down
static const float OUTLINE_ASPECT = 0.75f; // 480 / 640: across, so the shape stays
static const float SCROLL_X = 0.09f;
static const float HEADING_DROP = 0.08f; // from the rows' top to the panel's heading
static const float SECTION_GAP = 0.03f;  // more before the panel's second heading
static const float HIDDEN_LEFT = -0.5f;  // right of the title
static const float BOTTOM = -0.95f;      // the last help line's lower edge
static const float FOOTER_GAP = 0.03f;   // between the message and the help
static const int TEXT_SIZE = 96;

static const float WHITE[4] = {1, 1, 1, 1};
static const float DIM[4] = {0.6f, 0.6f, 0.65f, 1};
static const float WARN[4] = {1, 0.45f, 0.4f, 1};
static const float DONE[4] = {0.5f, 1, 0.55f, 1};   // an export's path: done, not refused
static const float PLAYER[4] = {0.6f, 0.85f, 1, 1}; // a course of the player's
static const float HIGHLIGHT[4] = {0.25f, 0.35f, 0.6f, 0.6f};
static const char* const MEDAL_NAMES[] = {"", "Gold", "Silver", "Bronze"};

// The game's own texts: outlined, so that they read over the highlight as well.
static void list_text(float k, float x, float y, const std::string& text, const float* colour)
{
    hud_text_clear(k, x, y, text.c_str(), colour);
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
        hud_rect(LEFT - 0.02f, top - ROW_HEIGHT + 0.01f, L.rowsRight, top, HIGHLIGHT);
    list_outline(c, LEFT + OUTLINE_HALF * OUTLINE_ASPECT, top - 0.5f * ROW_HEIGHT,
                 index == courses.current ? WHITE : DIM);
    const float* nameColour = c.kind == COURSE_SHIPPED ? WHITE : PLAYER;
    list_text(L.nameSize, L.nameLeft, top - NAME_DROP, course_list_fit(c.name, L.nameGlyphs),
              nameColour);
    float y = top - TIME_DROP;
    if (!c.damage.empty()) {
        list_text(L.textSize, L.nameLeft, y, "damaged", WARN);
        return;
    }
    const CourseSummary& s = course_list_summary(index);
    if (s.bestRace <= 0) {
        list_text(L.textSize, L.nameLeft, y, "no time yet", DIM);
        return;
    }
    list_text(L.textSize, L.nameLeft, y, times_text_of(s.bestRace), WHITE);
    int medal = courses_medal(index, s.bestRace);
    if (medal != MEDAL_NONE)
        list_text(L.textSize, L.medalLeft, y, MEDAL_NAMES[medal], MEDAL_COLOURS[medal]);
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
    hud_rect(SCROLL_X - 0.005f, ROWS_TOP - height, SCROLL_X + 0.005f, ROWS_TOP, HIGHLIGHT);
    hud_rect(SCROLL_X - 0.008f, top - shown, SCROLL_X + 0.008f, top, WHITE);
}

// The chosen course's best five with their dates and its best lap, under y.
static float list_best(const CourseSummary& s, float y)
{
    list_text(L.nameSize, L.panelLeft, y, "Best five", WHITE);
    for (int i = 0; i < TOP_TIMES; i++) {
        y -= L.pitch;
        char text[TEXT_SIZE];
        if (i < int(s.top.size()))
            std::snprintf(text, sizeof text, "%d %s %s", i + 1,
                          times_text_of(s.top[i].race).c_str(), list_date(s.top[i].date).c_str());
        else
            std::snprintf(text, sizeof text, "%d -", i + 1);
        list_text(L.textSize, L.panelLeft, y, text, i < int(s.top.size()) ? WHITE : DIM);
    }
    y -= L.pitch;
    bool lap = s.bestLap > 0;
    list_text(L.textSize, L.panelLeft, y, "Best lap " + (lap ? times_text_of(s.bestLap) : "-"),
              lap ? WHITE : DIM);
    return y;
}

// The course's targets, their heading's lower edge at y.
static void list_targets(const Course& c, float y)
{
    list_text(L.nameSize, L.panelLeft, y, "Targets", WHITE);
    if (c.targets[0] <= 0) {
        list_text(L.textSize, L.panelLeft, y - L.pitch, "none on your courses", DIM);
        return;
    }
    for (int m = MEDAL_GOLD; m <= MEDAL_BRONZE; m++) {
        y -= L.pitch;
        std::string line = std::string(MEDAL_NAMES[m]) + "      ";
        // Targets are set in whole thousandths; the float a hair under must not
        // read a thousandth less.
        line = line.substr(0, 7) + times_text_of(c.targets[m - MEDAL_GOLD] + 0.0004f);
        list_text(L.textSize, L.panelLeft, y, line, MEDAL_COLOURS[m]);
    }
}

// The chosen course's records, then its targets or the world's top ten.
static void list_panel()
{
    int index = courseList.selected;
    const Course& c = courses.list[index];
    float y = list_best(course_list_summary(index), ROWS_TOP - HEADING_DROP);
    y -= L.pitch + SECTION_GAP + (L.nameSize - L.textSize);
    // With a world board its top ten stands where the targets do.
    if (world_on())
        world_view_top(c.digest, L.panelLeft, y, L.textSize, L.pitch, L.panelGlyphs);
    else
        list_targets(c, y);
}

// The help at the bottom, the message or the name being typed above it.
static void list_footer()
{
    std::vector<std::string> help = course_list_help_lines();
    float y = BOTTOM + L.pitch * float(help.size());
    for (const std::string& line : help) {
        y -= L.pitch;
        list_text(L.textSize, L.left, y, line, DIM);
    }
    std::vector<std::string> message = course_list_message_lines();
    const float* colour = courseList.messageDone ? DONE : WARN;
    if (courseList.renaming) {
        message = {
            course_list_fit("New name: " + courseList.name + "_", COURSE_LIST_MESSAGE_GLYPHS)};
        colour = WHITE;
    }
    // A reason is said whole, over two lines where it needs them.
    y = BOTTOM + L.pitch * float(help.size() - 1) + L.textSize + FOOTER_GAP +
        L.pitch * float(message.size());
    for (const std::string& line : message) {
        y -= L.pitch;
        list_text(L.textSize, L.left, y, line, colour);
    }
}

void render_course_list()
{
    render_overlay_space();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    list_text(L.titleSize, LEFT, TOP - L.titleSize, "Courses", WHITE);
    std::string hidden =
        course_list_fit(course_list_hidden_line(), list_glyphs(RIGHT - HIDDEN_LEFT, L.textSize));
    list_text(L.textSize, HIDDEN_LEFT, TOP - L.titleSize, hidden, WARN);
    int last = std::min(int(courses.list.size()), courseList.first + COURSE_LIST_ROWS);
    for (int i = courseList.first; i < last; i++)
        list_row(i, ROWS_TOP - ROW_HEIGHT * float(i - courseList.first));
    list_scroll_bar();
    if (!courses.list.empty())
        list_panel();
    list_footer();
    glColor4f(1, 1, 1, 1);
}
