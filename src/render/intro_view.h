// SPDX-License-Identifier: GPL-3.0-or-later
// intro_view.h: the intro screens, derived from the intro clock alone.
#pragma once

void render_intro();
