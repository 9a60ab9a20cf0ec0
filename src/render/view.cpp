// SPDX-License-Identifier: GPL-3.0-or-later
// view.cpp: the race as drawn between two updates.
#include "render/view.h"

#include "app.h"
#include "input.h"
#include "race_mode.h"
#include "core/stage.h"

#include <cmath>

ViewState view = {{}, 1};

static const float FULL_TURN = 6.2831853f; // rad

static RaceSnapshot view_now()
{
    return RaceSnapshot{race.clock,     race.distance,    race.lateral, race.moveAngle,
                        race.yaw,       race.bank,        race.speed,   race.flarePulse,
                        controls.pitch, float(frameIndex)};
}

void view_reset()
{
    view.before = view_now();
    view.blend = 1;
}

void view_note_update()
{
    view.before = view_now();
}

void view_set_blend(float blend)
{
    view.blend = blend;
}

static float view_lerp(float a, float b, float t)
{
    return a + t * (b - a);
}

// The short way round: the travel angle wraps at half a turn, and the nose is set
// to the course's heading at the finish.
static float view_turn(float a, float b, float t)
{
    return a + t * std::remainder(b - a, FULL_TURN);
}

// Across the start line the distance wraps by a course length (and a new race's
// first update takes it from behind the line to the lap's end): run on instead.
static float view_along(float a, float b, float t)
{
    float along = b - a;
    float length = stage.totalLength;
    if (along > length * 0.5f)
        along -= length;
    else if (along < -length * 0.5f)
        along += length;
    float d = a + t * along;
    if (d < 0)
        d += length;
    else if (d >= length)
        d -= length;
    return d;
}

RaceSnapshot view_race()
{
    RaceSnapshot now = view_now();
    float t = view.blend;
    if (t >= 1)
        return now;
    const RaceSnapshot& b = view.before;
    return RaceSnapshot{
        view_lerp(b.clock, now.clock, t),     view_along(b.distance, now.distance, t),
        view_lerp(b.lateral, now.lateral, t), view_turn(b.moveAngle, now.moveAngle, t),
        view_turn(b.yaw, now.yaw, t),         view_lerp(b.bank, now.bank, t),
        view_lerp(b.speed, now.speed, t),     view_lerp(b.flarePulse, now.flarePulse, t),
        view_lerp(b.pitch, now.pitch, t),     view_lerp(b.lightTurn, now.lightTurn, t)};
}
