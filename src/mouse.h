// SPDX-License-Identifier: GPL-3.0-or-later
// mouse.h: the pointer and its buttons in the picture's own units, gathered from
// SDL's events by the shell and read by the editor like the control record.
#pragma once

#include "display.h"

#include <SDL/SDL.h>

#include <cstdint>

// ---- Types --------------------------------------------------------------------
enum MouseButton { MOUSE_LEFT = 0, MOUSE_RIGHT = 1, MOUSE_BUTTONS = 2 };

struct MouseState {
    float x, y;                     // pointer in the picture, -1..1 left to right and bottom to top
    int32_t held[MOUSE_BUTTONS];    // down now
    int32_t pressed[MOUSE_BUTTONS]; // went down since the edges were last taken
    int32_t wheel;                  // notches since then; positive rolled away from the player
};
extern MouseState mouse;

// ---- Events (the shell) -------------------------------------------------------
// Takes a mouse event into the record; false for any other event.
bool mouse_handle_event(const SDL_Event& event);
// A window pixel (x right, y down from the top) in the picture's units: the
// picture is the letterboxed part of a window windowHeight pixels high.
void mouse_picture_pos(int x, int y, const Viewport& view, int windowHeight, float* px, float* py);

// ---- Reading (the editor) -----------------------------------------------------
// Forgets the presses and the wheel once they have been acted on.
void mouse_take_edges();
