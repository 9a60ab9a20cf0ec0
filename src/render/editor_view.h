// SPDX-License-Identifier: GPL-3.0-or-later
// editor_view.h: the stage editor seen from above.
#pragma once

void render_editor();
