// intro.h: the intro's clock and skip rule (its drawing is render/intro_view).
#pragma once

extern float introClock; // s since the intro began

void intro_step(float dt);
