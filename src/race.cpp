// race.cpp: race state, mode entries and vehicle dynamics.
#include "race.h"

#include "app.h"
#include "intro.h"

RaceState race;

bool race_enter() { gameMode = GAME_MODE_RACE; return true; }
void editor_enter() { gameMode = GAME_MODE_EDITOR; }
void intro_enter() { introClock = 0; gameMode = GAME_MODE_INTRO; }
void race_step(float) {}
