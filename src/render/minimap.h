// SPDX-License-Identifier: GPL-3.0-or-later
// minimap.h: the course from above in the race view's bottom left corner, with
// the player's machine and the ghost as dots.
#pragma once

// ---- Types --------------------------------------------------------------------
// Where the course's x-z plane lands in the map's box: device x = x0 + sx * x,
// device y = y0 - sy * z (the course's -z is up in the map).
struct MinimapFit {
    float x0, sx; // device units, device units per world unit
    float y0, sy;
};

// ---- Drawing ------------------------------------------------------------------
// The whole course, kept to its shape, centred in the map's box; the course needs
// at least one point.
MinimapFit minimap_fit();
// In the overlay space, under the head-up display: nothing while prefs hides it.
void minimap_draw();
