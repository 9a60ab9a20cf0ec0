// SPDX-License-Identifier: GPL-3.0-or-later
// race.cpp: the race's start, its vehicle dynamics and its laps. The state is
// the caller's: the game's live race and a replay's own are raced alike.
#include "race.h"

#include "maths.h"
#include "stage.h"

#include <cmath>

static const int RACE_LAPS = 3;
static const float START_CLOCK = -5;      // s; the start signal comes at 0
static const float START_DISTANCE = -30;  // world units behind the start line
static const float STEER_RATE = 0.07f;    // rad per update at full lock
static const float BANK_GAIN = 0.1f;      // rad per update per unit of steer x speed
static const float BANK_RELAX = 0.07f;    // rad per update back toward level
static const float BANK_LIMIT = 0.3f;     // rad
static const float ACCELERATION = 0.021f; // world units per update, per update
static const float SKID_FACTOR = 3;       // how much speed a skid costs
static const float FLARE_PULSE = 0.5f;    // s of engine flare swell per press
static const float LAP_BANNER_TIME = 3;   // s
static const float RETRY_DELAY = 5;       // s after the finish before Accel retries
static const float WALL_INSET = 1;        // walls stand this far inside the road edge
// Single-precision 1.03 and 1.01, raised to the speed in double precision.
static const double BRAKE_BASE = 1.0299999713897705;
static const double DRAG_BASE = 1.0099999904632568;
// Countdown beeps as the clock passes -3, -2 and -1; the start signal at 0.
static const int COUNTDOWN_FIRST_BEEP = -3;
// The countdown is over by then; no need to watch the clock any longer.
static const float COUNTDOWN_END = 1;

static float race_sign(float v)
{
    return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f;
}

float race_progress(const RaceState& race)
{
    return float(race.lineCrossings - 1) * stage.totalLength + race.distance;
}

static void race_play_once(const RaceHooks& hooks, RaceSound sound)
{
    if (hooks.sound)
        hooks.sound(sound);
}

// ---- Start --------------------------------------------------------------------

bool race_course_ok()
{
    // A lap of no length would be over the moment it began.
    return stage.count >= RACE_MIN_POINTS && stage.totalLength > 0;
}

bool race_start(RaceState* r)
{
    if (!race_course_ok())
        return false;
    RaceState& race = *r;
    race.distance = START_DISTANCE;
    race.lateral = 0;
    race.speed = 0;
    race.finished = 0;
    race.bank = 0;
    race.flarePulse = 0;
    race.lap = 1;
    race.lineCrossings = 1;
    race.lapCount = RACE_LAPS;
    race.clock = START_CLOCK;
    race.lapStartClock = 0;
    race.lapBannerTime = 0;
    race.sinceFinish = 0;
    race.scraping = 0;
    const StagePoint& p0 = stage.points[0];
    const StagePoint& p1 = stage.points[1];
    race.yaw = race.moveAngle = maths_atan2(-(p1.x - p0.x), -(p1.z - p0.z));
    return true;
}

// ---- Update steps -------------------------------------------------------------

// The nose turns at once; the drawn roll follows the steering and relaxes.
static void race_steer(RaceState& race, const Controls& controls)
{
    race.yaw = race.yaw - controls.steer * STEER_RATE;
    race.bank = race.bank + controls.steer * BANK_GAIN * race.speed;
    race.bank = race_sign(race.bank) * clampf(0, std::fabs(race.bank) - BANK_RELAX, BANK_LIMIT);
}

// Sounds for the whole seconds the clock passes during this update, judged on
// the float clock as it is stored: a sum rounded onto a whole second must not
// count as passing it now and again on the next update.
static void race_countdown(const RaceState& race, const RaceHooks& hooks, float dt)
{
    float next = race.clock + dt;
    int c0 = int(std::ceil(race.clock));
    int c1 = int(std::ceil(next));
    if (c1 == c0)
        return;
    if (c0 >= COUNTDOWN_FIRST_BEEP && c0 < 0) {
        race_play_once(hooks, RACE_SOUND_COUNTDOWN);
    } else if (c0 == 0) {
        race_play_once(hooks, RACE_SOUND_START);
    }
}

static void race_stop_scrape(RaceState& race, const RaceHooks& hooks)
{
    if (!race.scraping)
        return;
    race.scraping = 0;
    if (hooks.scrape)
        hooks.scrape(false);
}

// Speed after the brake, which bites harder the faster the machine goes.
static float race_braked_speed(const RaceState& race, const Controls& controls)
{
    if (!controls.held[BIND_BRAKE])
        return race.speed;
    float v = float(double(race.speed) - (maths_pow(BRAKE_BASE, double(race.speed)) - 1));
    return v < 0 ? 0 : v;
}

// Thrust pushes along the nose; the travel direction swings toward the nose and
// a skid (nose away from travel) loses speed.
static void race_move(RaceState& race, float v, float a)
{
    float hx = maths_cos(race.yaw), hy = maths_sin(race.yaw);
    float mx = maths_cos(race.moveAngle), my = maths_sin(race.moveAngle);
    float sx = a * hx + v * mx + SKID_FACTOR * v * hx;
    float sy = a * hy + v * my + SKID_FACTOR * v * hy;
    race.speed = std::sqrt(sx * sx + sy * sy) - SKID_FACTOR * v;
    race.moveAngle = maths_atan2((v + a) * hy + v * my, (v + a) * hx + v * mx);
}

static void race_drag(RaceState& race)
{
    double d = double(race.speed) - (maths_pow(DRAG_BASE, double(race.speed)) - 1);
    race.speed = d > 0 ? float(d) : 0;
}

// A spark on the road edge just outside the wall.
static void race_spark(const RaceHooks& hooks, float distance, float lateral)
{
    if (!hooks.spark)
        return;
    float x, y, z;
    stage_world_pos(distance, lateral + race_sign(lateral), 0, &x, &y, &z);
    hooks.spark(x, y, z);
}

// Clamps the new lateral offset at the walls of the segment starting at p, with
// speed lost by the angle of impact, sparks and the looping scrape sound.
static float race_walls(RaceState& race, const RaceHooks& hooks, const StagePoint& p, float sigma,
                        float nd, float nl)
{
    float w = p.halfWidth - WALL_INSET;
    if (!(nl <= -w || nl >= w)) {
        race_stop_scrape(race, hooks);
        return nl;
    }
    race.speed = race.speed * std::fabs(maths_cos(race.moveAngle - sigma));
    nl = clampf(-w, nl, w);
    race.scraping = 1;
    if (hooks.scrape)
        hooks.scrape(true);
    race_spark(hooks, nd, nl);
    return nl;
}

// The clock when the machine crossed the line during this update: the update's
// end less the share of its travel, from the previous distance, beyond the line.
// Times are then kept to the millisecond, not to the step.
static float race_crossing_clock(const RaceState& race, float previous, float dt)
{
    float travel = race.distance - previous;
    float beyond = race.distance - stage.totalLength;
    if (!(travel > 0))
        return race.clock;
    return race.clock - dt * clampf(0, beyond / travel, 1);
}

static void race_complete_lap(RaceState& race, const RaceHooks& hooks, float crossed)
{
    if (race.lap <= race.lapCount)
        race.lapTimes[race.lap - 1] = crossed - race.lapStartClock;
    race.lapStartClock = crossed;
    race.lap = race.lineCrossings;
    if (race.lap <= race.lapCount) {
        race.lapBannerTime = LAP_BANNER_TIME;
        race_play_once(hooks, RACE_SOUND_LAP);
    }
    if (race.lap == race.lapCount + 1) {
        race_play_once(hooks, RACE_SOUND_FINISH);
        race.totalTime = crossed;
        race.finished = 1;
        race.sinceFinish = 0;
    }
}

// Laps count only when the crossings exceed the lap, so shuttling back and forth
// over the line counts nothing. previous: the distance before this update's move.
static void race_cross_start_line(RaceState& race, const RaceHooks& hooks, float previous, float dt)
{
    if (race.distance >= stage.totalLength) {
        float crossed = race_crossing_clock(race, previous, dt);
        race.distance = race.distance - stage.totalLength;
        race.lineCrossings++;
        if (race.lap < race.lineCrossings)
            race_complete_lap(race, hooks, crossed);
    }
    if (race.distance < 0) {
        race.distance = race.distance + stage.totalLength;
        race.lineCrossings--;
    }
}

// ---- Update -------------------------------------------------------------------

RaceUpdate race_update(RaceState* r, const Controls& controls, const RaceHooks& hooks, float dt)
{
    RaceState& race = *r;
    if (race.clock >= 0)
        race_steer(race, controls);
    race.flarePulse = std::fmax(race.flarePulse - dt, 0.0f);
    race.lapBannerTime = std::fmax(race.lapBannerTime - dt, 0.0f);
    if (race.clock < COUNTDOWN_END)
        race_countdown(race, hooks, dt);
    race.clock = race.clock + dt;

    if (controls.pressed[BIND_EDIT]) {
        race_stop_scrape(race, hooks);
        return RaceUpdate{RACE_TO_EDITOR, 0, 0};
    }
    // Restart: the retry's new race, at any moment; the race left unfinished
    // judges nothing and saves nothing.
    if (controls.restart) {
        race_stop_scrape(race, hooks);
        return RaceUpdate{RACE_AGAIN, 0, 0};
    }
    // The editor can leave a course no race can use: nothing moves then.
    if (!race_course_ok())
        return RaceUpdate{RACE_GO_ON, 0, 0};
    int count = stage.count;
    int s = stage_segment_at(race.distance) % count;
    const StagePoint& p = stage.points[s];
    const StagePoint& q = stage.points[(s + 1) % count];

    float v = race_braked_speed(race, controls);
    bool driven = race.finished == 1 || controls.held[BIND_ACCEL] == 1;
    float a = driven && race.clock >= 0 ? ACCELERATION : 0;
    race_move(race, v, a);
    if (controls.pressed[BIND_ACCEL] && race.clock >= 0)
        race.flarePulse = FLARE_PULSE;
    race_drag(race);

    // Project the travel onto the course's current segment.
    float sigma = maths_atan2(-(q.x - p.x), -(q.z - p.z));
    float delta = race.moveAngle - sigma;
    float nd = race.distance + race.speed * maths_cos(delta);
    float nl = race.lateral + race.speed * maths_sin(delta);
    // After the finish the machine drives itself along the centre line.
    if (race.finished == 1)
        race.moveAngle = race.yaw = sigma;
    nl = race_walls(race, hooks, p, sigma, nd, nl);
    if (race.finished == 1)
        nl = 0;
    float previous = race.distance;
    float along = nd - previous;
    race.distance = nd;
    race.lateral = nl;
    race_cross_start_line(race, hooks, previous, dt);

    RaceUpdate done{RACE_GO_ON, 1, along};
    if (race.lap > race.lapCount) {
        race.sinceFinish = race.sinceFinish + dt;
        if (race.sinceFinish > RETRY_DELAY && controls.pressed[BIND_ACCEL])
            done.request = RACE_AGAIN;
    }
    return done;
}
