// SPDX-License-Identifier: GPL-3.0-or-later
// view.h: what the race view draws when a frame falls between two updates: the
// race as it stood before the latest update, carried toward the race as it stands
// by the share of that update's step that has passed. The shell tells it when an
// update comes and how far the frame is; the race view asks it what to draw.
#pragma once

// ---- Types --------------------------------------------------------------------
// The race as the view draws it.
struct RaceSnapshot {
    float clock;      // s of race clock: places the ghost
    float distance;   // world units along the course from point 0
    float lateral;    // world units from the centre line, left positive
    float moveAngle;  // rad; the camera looks along it
    float yaw;        // rad; heading of the nose
    float bank;       // rad; drawn roll
    float speed;      // world units per update: field of view, flames
    float flarePulse; // s of engine flare swell left
    float pitch;      // -1..1: the camera's lift (controls.pitch)
    float lightTurn;  // updates the light has turned (frameIndex)
};

struct ViewState {
    RaceSnapshot before; // the race before the latest update
    float blend;         // 0..1 of the way from before to now; 1 draws the race as it stands
};
extern ViewState view;

// ---- The shell's calls --------------------------------------------------------
// Nothing to draw between until the next update: after a mode reset.
void view_reset();
// Before each update: remembers the race as it stands.
void view_note_update();
// Per frame: the share of the latest update's step that has passed, 0..1.
void view_set_blend(float blend);

// ---- The race view's call -----------------------------------------------------
// What to draw: exactly the race as it stands when blend is 1; between two
// updates, angles turn the short way round and the distance runs on across the
// start line.
RaceSnapshot view_race();
