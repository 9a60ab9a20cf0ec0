// SPDX-License-Identifier: GPL-3.0-or-later
// race.h: the race's state, its start and the per-update vehicle dynamics and
// race progression. The race decides; what it gives to be heard or seen goes
// out through hooks the game sets and a replay leaves empty.
#pragma once

#include "controls.h"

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
    int32_t scraping;      // 1 while the machine is against a wall
};

// ---- Hooks ----------------------------------------------------------------------
// What the race gives to be heard or seen. Any hook may be null; none changes
// what the race decides.
enum RaceSound {
    RACE_SOUND_COUNTDOWN, // the clock passed -3, -2 or -1
    RACE_SOUND_START,     // the start signal: the music begins with it
    RACE_SOUND_LAP,       // a lap completed, more to go
    RACE_SOUND_FINISH,    // the last lap completed: the music ends with it
};
struct RaceHooks {
    void (*sound)(RaceSound sound);           // played once
    void (*scrape)(bool on);                  // on every update against a wall; off as it leaves
    void (*spark)(float x, float y, float z); // a spark at this world position
};

// What an update asks of whoever runs the race.
enum RaceRequest {
    RACE_GO_ON = 0,
    RACE_TO_EDITOR, // the edit control
    RACE_AGAIN,     // restart, or the retry after the finish
};
struct RaceUpdate {
    RaceRequest request;
    int32_t moved; // 1 when the machine moved: the records and the pace follow it
    float along;   // world units moved along the course, minus against it
};

// ---- Start ---------------------------------------------------------------------
// True when the stage in memory gives a race: RACE_MIN_POINTS points or more, not
// all in one place (a lap longer than 0).
bool race_course_ok();
// Puts *r at the start of a race on the stage in memory: clock -5, the machine
// 30 units behind the start line facing along the first segment. Refuses (false,
// *r unchanged) when race_course_ok says no. Lap times are kept.
bool race_start(RaceState* r);

// ---- Update -------------------------------------------------------------------
// One update of dt seconds of race clock with these controls.
RaceUpdate race_update(RaceState* r, const Controls& controls, const RaceHooks& hooks, float dt);
// World units from the start line with the laps counted, as the pace judges it.
float race_progress(const RaceState& r);
