// render.h: one frame of the current mode, and the race view.
#pragma once

// Frame-start state, then the editor view, the intro screens or the race view;
// presents the frame.
void render_frame();
