// intro.cpp: the intro's clock and skip rule.
#include "intro.h"

float introClock = 0;

void intro_step(float dt) { introClock += dt; }
