// SPDX-License-Identifier: GPL-3.0-or-later
// course_list_view.h: the list of courses, drawn over black in the game's
// bitmap text: a row per course in view with its outline, best times and medal,
// and the chosen course's best five and target times.
#pragma once

// The whole picture while the list is shown (course_list.h), in normalised
// device coordinates.
void render_course_list();
