// SPDX-License-Identifier: GPL-3.0-or-later
// controls.h: the control record a race update reads, which the input fills in
// the game and a tape fills in a replay.
#pragma once

#include <cstdint>

// ---- Types --------------------------------------------------------------------
// The controls; the first four are those a race reads and a tape records.
enum BindingIndex {
    BIND_ACCEL = 0, // Space
    BIND_PREV = 1,  // left Shift
    BIND_BRAKE = 2, // Z
    BIND_EDIT = 3,  // C
    BIND_LEFT = 4,
    BIND_RIGHT = 5,
    BIND_DOWN = 6,
    BIND_UP = 7,
    BIND_RESTART = 8, // R: the race again from its countdown
    BINDING_COUNT = 9
};

struct Controls {
    int32_t held[4];    // bindings 0..3 held this update
    float steer;        // smoothed right minus left, -1..1
    float pitch;        // smoothed up minus down, -1..1
    int32_t pressed[4]; // 1 only on the update a binding became held
    float pitchStep;    // new direction of pitch on the update it changed, else 0
    int32_t restart;    // 1 only on the update the restart control became held
};

// ---- The live record ------------------------------------------------------------
// Refreshed once per frame by the input, before the update reads it.
extern Controls controls;

// ---- Helpers ---------------------------------------------------------------------
// v held within lo..hi.
float clampf(float lo, float v, float hi);
