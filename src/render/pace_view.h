// SPDX-License-Identifier: GPL-3.0-or-later
// pace_view.h: the race's pace and records on the head-up display: the split at
// each sector line, "Wrong way!", the best race and lap, and at the finish each
// lap against the best race's and what the race did to the records.
#pragma once

#include <cstddef>

// ---- Texts --------------------------------------------------------------------
// "Best 1'08\"325" and "Lap 0'22\"480": the records as this race began, or once
// it has been judged the records it left; "" where there is none.
void pace_view_best_texts(char* race, char* lap, size_t size);
// The news of a judged finish: "First time set", "New record!" or "" for none.
const char* pace_view_news();

// ---- Drawing (in the head-up display's space and state) ---------------------------
// Over the race picture, darkened by the finish fade: the split and "Wrong way!".
void pace_view_draw_live();
// Over the fade, with the race's times: the best lines, the laps' differences
// and the records' news.
void pace_view_draw_records();
