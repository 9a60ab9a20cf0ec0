// SPDX-License-Identifier: GPL-3.0-or-later
// mouse.cpp: SDL's mouse events into the pointer record.
#include "mouse.h"

#include "app.h"

// SDL events are folded into this one record, with window pixels turned into picture units on the
// way. Position and held buttons follow the latest event, while presses and wheel notches build up
// until mouse_take_edges clears them.
MouseState mouse;

// Positions on the letterbox bars fall outside -1..1 and are not clamped. The view's width and
// height must not be zero.
void mouse_picture_pos(int x, int y, const Viewport& view, int windowHeight, float* px, float* py)
{
    // Pixel centres; the viewport counts rows from the bottom.
    float fromLeft = float(x) + 0.5f - float(view.x);
    float fromBottom = float(windowHeight - y) - 0.5f - float(view.y);
    *px = 2 * fromLeft / float(view.width) - 1;
    *py = 2 * fromBottom / float(view.height) - 1;
}

static void mouse_move_to(int x, int y)
{
    mouse_picture_pos(x, y, picture, videoHeight, &mouse.x, &mouse.y);
}

// SDL 1.2 reports the wheel as buttons 4 (away) and 5 (towards the player).
static void mouse_button(const SDL_MouseButtonEvent& e, bool down)
{
    mouse_move_to(e.x, e.y);
    if (e.button == SDL_BUTTON_WHEELUP || e.button == SDL_BUTTON_WHEELDOWN) {
        // A notch comes as a press and a release; counting both would double it.
        if (down)
            mouse.wheel += e.button == SDL_BUTTON_WHEELUP ? 1 : -1;
        return;
    }
    int b = e.button == SDL_BUTTON_LEFT    ? MOUSE_LEFT
            : e.button == SDL_BUTTON_RIGHT ? MOUSE_RIGHT
                                           : -1;
    if (b < 0)
        return;
    // A click that starts and ends between two reads still leaves pressed set, though held is 0
    // again.
    if (down && !mouse.held[b])
        mouse.pressed[b] = 1;
    mouse.held[b] = down;
}

bool mouse_handle_event(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEMOTION:
        mouse_move_to(event.motion.x, event.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        mouse_button(event.button, event.type == SDL_MOUSEBUTTONDOWN);
        return true;
    default:
        return false;
    }
}

// Held buttons and the position stay, so a drag carries on.
void mouse_take_edges()
{
    for (int32_t& p : mouse.pressed)
        p = 0;
    mouse.wheel = 0;
}
