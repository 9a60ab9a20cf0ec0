// SPDX-License-Identifier: GPL-3.0-or-later
// course_list_view.h: the list of courses, drawn over black in the game's
// bitmap text: a row per course in view with its outline, best time and medal,
// and the chosen course's best five, best lap and target times.
#pragma once

#include <cstddef>

// ---- Layout -------------------------------------------------------------------
// Where the list's texts go, in device units of the 4:3 picture (-1 to 1 both
// ways): every glyph cell at least TEXT_READABLE, every text inside its column.
struct CourseListLayout {
    float titleSize;    // glyph cell of "Courses"
    float nameSize;     // of a course's name and the panel's headings
    float textSize;     // of every other text: times, medals, the panel, messages, help
    float pitch;        // from one line of text to the next below
    float left;         // left edge of the title, the messages and the help
    float nameLeft;     // of a row's name and its time
    float medalLeft;    // of a row's medal, past the longest time
    float rowsRight;    // right edge of the rows
    float panelLeft;    // left edge of the chosen course's panel
    float right;        // no text goes past it
    size_t nameGlyphs;  // of a name, at most: to rowsRight
    size_t panelGlyphs; // of a panel's line: to right
};
extern const CourseListLayout COURSE_LIST_LAYOUT;

// ---- Drawing ------------------------------------------------------------------
// The whole picture while the list is shown (course_list.h), in normalised
// device coordinates.
void render_course_list();
