// SPDX-License-Identifier: GPL-3.0-or-later
// machine.h: the player's machine and the ghost's, with engine glow and flames.
#pragma once

struct Model3ds;

// Draws in the machine's own frame, which the race view has set up, with flames
// as long as the speed (world units per update) and the flare's swell (s) make them.
void render_machine(float speed, float flarePulse);
// The ghost's machine, likewise placed: a cool translucent tint, writing no depth,
// its flames
// as long as its speed (world units per update) makes them.
void render_machine_ghost(float speed);
// The warm colour of a race sent by someone, and its ghost drawn in it, lit.
constexpr float GHOST_SENT_TINT[4] = {1, 0.5f, 0.1f, 0.5f};
void render_machine_ghost_sent(float speed);

// True for an engine marker's object name: one that begins with "eng.".
bool machine_is_engine_marker(const char* name);
// The anchor of object index i of model when it is an engine marker with a
// vertex; false otherwise (also for a null model).
bool machine_engine_anchor(const Model3ds* model, int i, float anchor[3]);
