// SPDX-License-Identifier: GPL-3.0-or-later
// pace_view.h: the race's pace and records on the head-up display: the split at
// each sector line, "Wrong way!", the best race and lap, and at the finish each
// lap against the best race's and what the race did to the records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ---- Medals -------------------------------------------------------------------
// RGBA of each Medal (courses.h): none (white), gold, silver, bronze.
extern const float MEDAL_COLOURS[4][4];

// ---- Texts --------------------------------------------------------------------
// "Best 1'08\"325" and "Best lap 0'22\"480": the records as this race began, or once
// it has been judged the records it left; "" where there is none.
void pace_view_best_texts(char* race, char* lap, size_t size);
// A time apart from another, whole ms: "1\"204" under a minute, else "1'02\"047".
std::string pace_view_gap_text(uint32_t ms);
// The finish against the course's targets (listed course index): "" when the
// course has none or the race earned gold, else how far the next better medal
// was: "Gold missed by 1\"204".
std::string pace_view_medal_gap(int index, float raceTime);
// The finish against a sent race's time: "Beaten by 1\"204", "Missed by
// 14\"412" or "Level with it".
std::string pace_view_verdict(float raceTime, uint32_t sentMs);
// The news of a judged finish: "First time set", "New record!" or "" for none.
const char* pace_view_news();

// ---- Drawing (in the head-up display's space and state) ---------------------------
// Over the race picture, darkened by the finish fade: the split and "Wrong way!".
void pace_view_draw_live();
// Over the fade, with the race's times: the best lines, the laps' differences
// and the records' news with the medal the race earned.
void pace_view_draw_records();
