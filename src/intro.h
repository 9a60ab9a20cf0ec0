// SPDX-License-Identifier: GPL-3.0-or-later
// intro.h: the intro's clock, entry and skip rule (its drawing is
// render/intro_view).
#pragma once

#include "mode.h"

extern float introClock; // s since the intro began

// Clock back to 0 (after the shell's reset).
void intro_enter();
// One update; returns a race on a freshly read course once the intro ends.
ModeChange intro_step(float dt);
