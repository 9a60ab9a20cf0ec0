// SPDX-License-Identifier: GPL-3.0-or-later
// editor_view.h: the stage editor seen from above.
#pragma once

void render_editor();
// Over a race the editor's Game started: what is wrong with the course, for a few
// seconds at the bottom left.
void render_editor_race_note();
