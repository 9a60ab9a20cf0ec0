// SPDX-License-Identifier: GPL-3.0-or-later
// hud.h: the race's head-up display.
#pragma once

// True once the finish fade is fully black: nothing drawn before it would show.
bool hud_scene_hidden();
// The overlay of the race, in normalised device coordinates.
void hud_draw();
