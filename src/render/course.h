// SPDX-License-Identifier: GPL-3.0-or-later
// course.h: the road, guard rails, gate poles and start banner.
#pragma once

// Draws the whole course; in the editor also its construction lines, with the
// segment of blinkPoint blinking (-1 for none).
void render_course(int blinkPoint);
