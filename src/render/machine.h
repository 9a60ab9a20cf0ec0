// machine.h: the player's machine with its engine glow and flames.
#pragma once

// Draws in the machine's own frame, which the race view has set up.
void render_machine();
