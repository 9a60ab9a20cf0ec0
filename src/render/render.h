// SPDX-License-Identifier: GPL-3.0-or-later
// render.h: one frame of the current mode, and the race view.
#pragma once

// Frame-start state, then the editor view, the intro screens or the race view;
// presents the frame.
void render_frame();

// Vertical field of view of the chase camera, degrees: it widens with speed
// (world units per update).
float render_chase_fov(float speed);

// Identity projection and modelview: overlays draw in normalised device
// coordinates, -1 to 1 across and up the window. Leaves the modelview current.
void render_overlay_space();
