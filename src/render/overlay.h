// SPDX-License-Identifier: GPL-3.0-or-later
// overlay.h: what the shell shows over every mode: a paused race darkened with
// "Paused", the key table, and the sound notice.
#pragma once

// Draws over the frame in normalised device coordinates; nothing at all when
// nothing is to be shown.
void overlay_draw();
