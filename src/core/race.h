// SPDX-License-Identifier: GPL-3.0-or-later
// race.h: the race variables, the race's entry and the per-update vehicle
// dynamics and race progression.
#pragma once

#include "mode.h"

#include <cstdint>

// One update of the race, in play and in replay alike: a race replays to its
// time only at the step it was driven at.
constexpr uint32_t UPDATE_STEP_MS = 16;
constexpr float UPDATE_STEP = UPDATE_STEP_MS / 1000.0f; // s of race clock per update

// The start heading needs the first segment, and the race a closed loop.
constexpr int RACE_MIN_POINTS = 2;

// ---- Race state ---------------------------------------------------------------
struct RaceState {
    float clock;           // s; -5 at entry, start signal at 0
    float lapStartClock;   // s; clock as the machine crossed the line into this lap
    float distance;        // world units along the course from point 0
    float lateral;         // world units from the centre line, left positive
    float moveAngle;       // rad; direction of travel
    float yaw;             // rad; heading of the nose
    float speed;           // world units per update, never negative
    float bank;            // rad; drawn roll, within +-0.3
    float flarePulse;      // s; engine flare swell left
    int32_t finished;      // 1 from the update the last lap completes
    int32_t lap;           // lap being driven; lapCount + 1 after the finish
    int32_t lineCrossings; // forward minus backward start-line crossings
    int32_t lapCount;      // laps in a race (3)
    float lapTimes[3];     // s; not cleared between races
    float totalTime;       // s; clock as the machine crossed the finish line
    float lapBannerTime;   // s; "laps to go" banner time left
    float sinceFinish;     // s since the finish
    int32_t scrapeChannel; // mixer channel of the wall-scrape loop, -1 for none
};
extern RaceState race;

// ---- Entry (after the shell's reset) -------------------------------------------
// True when the stage in memory gives a race: RACE_MIN_POINTS points or more, not
// all in one place (a lap longer than 0).
bool race_course_ok();
// Starts a race on the stage in memory; refuses (false, nothing changed) when
// race_course_ok says no.
bool race_enter();

// ---- Update -------------------------------------------------------------------
// One update; returns the editor (edit key) or a new race (restart, or the retry
// after the finish) when asked for.
ModeChange race_step(float dt);
