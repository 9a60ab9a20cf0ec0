// SPDX-License-Identifier: GPL-3.0-or-later
// race_mode.h: the race as the game plays it: the core's race fed by the input,
// heard and seen through its hooks, recorded and judged after every update.
#pragma once

#include "core/race.h"
#include "mode.h"

#include <cstdint>

// ---- State ----------------------------------------------------------------------
// The race being driven.
extern RaceState race;

// What the game does with the race's hooks.
struct RaceSounds {
    int32_t scrapeChannel; // mixer channel of the wall-scrape loop, -1 for none
};
extern RaceSounds raceSounds;
// The sounds, the scrape and the sparks of the live race.
extern const RaceHooks RACE_GAME_HOOKS;

// ---- Entry (after the shell's reset) -------------------------------------------
// Starts a race on the stage in memory, with the course's records and the pace
// against its best run; refuses (false, nothing changed) when race_course_ok
// says no.
bool race_enter();

// ---- Update -------------------------------------------------------------------
// One update with the controls of this frame: the sparks aged, the race moved,
// then its records and pace. Returns the editor (edit key) or a new race
// (restart, or the retry after the finish) when asked for.
ModeChange race_step(float dt);
