// SPDX-License-Identifier: GPL-3.0-or-later
// display.h: the window or the full screen, its size, and the 4:3 picture the game
// draws inside it with black bars beside.
#pragma once

// ---- Types --------------------------------------------------------------------
struct Viewport {
    int x, y;          // pixels from the window's bottom-left corner
    int width, height; // pixels
};

// ---- State --------------------------------------------------------------------
// The 4:3 part of the window the game draws in; 640 x 480 fills a 640 x 480 window.
extern Viewport picture;

// ---- Sizes --------------------------------------------------------------------
// The largest 4:3 rectangle centred in a window of w x h pixels, at least 1 x 1.
Viewport display_letterbox(int w, int h);
// The picture's width over its height, for the cameras.
double display_aspect();

// ---- Mode changes -------------------------------------------------------------
// Opens the window of w x h pixels, or the full screen at the desktop's size; sets
// videoWidth, videoHeight, videoFullscreen and the picture. False when SDL refuses.
bool display_open(bool fullscreen, int w, int h);
// Between the window (at its last size) and the full screen.
void display_toggle_fullscreen();
// The window after the user resized it.
void display_resize(int w, int h);
