// SPDX-License-Identifier: GPL-3.0-or-later
// picture_scenes.h: fixed moments of the game drawn off-screen, the same pixels on
// every run (fixed updates, fixed random seed): the screenshot tool saves them,
// the picture test compares them with the saved references.
#pragma once

struct PictureScene {
    const char* file; // PNG name, also the reference's name under tests/pictures
    bool shown;       // one of the README's pictures
    bool (*draw)();   // leaves the moment in the colour buffer; false if it never came
    int width;        // pixels of the window it is drawn in
    int height;
};

extern const PictureScene PICTURE_SCENES[];
extern const int PICTURE_SCENE_COUNT;

// The off-screen context at the window's size, the GL state and the assets; the
// caller has opened the audio (or links the mixer log).
bool picture_scenes_begin();
