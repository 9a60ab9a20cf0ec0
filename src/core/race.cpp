// SPDX-License-Identifier: GPL-3.0-or-later
// race.cpp: race state, mode entries and vehicle dynamics.
#include "race.h"

#include "assets/catalogue.h"
#include "assets/sound.h"
#include "input.h"
#include "maths.h"
#include "pace.h"
#include "records.h"
#include "render/sparks.h"
#include "stage.h"

#include <cmath>
#include <cstdlib>

RaceState race;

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

// World units from the start line with the laps counted, as the pace judges it.
static float race_progress()
{
    return float(race.lineCrossings - 1) * stage.totalLength + race.distance;
}

static void race_play_once(Mix_Chunk* sound)
{
    sound_play(sound);
}

// ---- Entry --------------------------------------------------------------------

bool race_course_ok()
{
    // A lap of no length would be over the moment it began.
    return stage.count >= RACE_MIN_POINTS && stage.totalLength > 0;
}

bool race_enter()
{
    if (!race_course_ok())
        return false;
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
    race.scrapeChannel = -1;
    gameMode = GAME_MODE_RACE;
    const StagePoint& p0 = stage.points[0];
    const StagePoint& p1 = stage.points[1];
    race.yaw = race.moveAngle = maths_atan2(-(p1.x - p0.x), -(p1.z - p0.z));
    records_race_enter();
    pace_race_enter(records.course.ghost, stage.totalLength, race_progress(), race.clock);
    return true;
}

// ---- Update steps -------------------------------------------------------------

// The nose turns at once; the drawn roll follows the steering and relaxes.
static void race_steer()
{
    race.yaw = race.yaw - controls.steer * STEER_RATE;
    race.bank = race.bank + controls.steer * BANK_GAIN * race.speed;
    race.bank = race_sign(race.bank) * clampf(0, std::fabs(race.bank) - BANK_RELAX, BANK_LIMIT);
}

// Sounds for the whole seconds the clock passes during this update, judged on
// the float clock as it is stored: a sum rounded onto a whole second must not
// count as passing it now and again on the next update.
static void race_countdown(float dt)
{
    float next = race.clock + dt;
    int c0 = int(std::ceil(race.clock));
    int c1 = int(std::ceil(next));
    if (c1 == c0)
        return;
    if (c0 >= COUNTDOWN_FIRST_BEEP && c0 < 0) {
        race_play_once(soundCountdw);
    } else if (c0 == 0) {
        race_play_once(soundCountgo);
        sound_play_music(music);
    }
}

static void race_stop_scrape()
{
    if (race.scrapeChannel < 0)
        return;
    sound_halt_channel(race.scrapeChannel);
    race.scrapeChannel = -1;
}

// Speed after the brake, which bites harder the faster the machine goes.
static float race_braked_speed()
{
    if (!controls.held[BIND_BRAKE])
        return race.speed;
    float v = float(double(race.speed) - (maths_pow(BRAKE_BASE, double(race.speed)) - 1));
    return v < 0 ? 0 : v;
}

// Thrust pushes along the nose; the travel direction swings toward the nose and
// a skid (nose away from travel) loses speed.
static void race_move(float v, float a)
{
    float hx = maths_cos(race.yaw), hy = maths_sin(race.yaw);
    float mx = maths_cos(race.moveAngle), my = maths_sin(race.moveAngle);
    float sx = a * hx + v * mx + SKID_FACTOR * v * hx;
    float sy = a * hy + v * my + SKID_FACTOR * v * hy;
    race.speed = std::sqrt(sx * sx + sy * sy) - SKID_FACTOR * v;
    race.moveAngle = maths_atan2((v + a) * hy + v * my, (v + a) * hx + v * mx);
}

static void race_drag()
{
    double d = double(race.speed) - (maths_pow(DRAG_BASE, double(race.speed)) - 1);
    race.speed = d > 0 ? float(d) : 0;
}

// One spark in the first free slot, on the road edge just outside the wall.
static void race_spawn_spark(float distance, float lateral)
{
    for (Spark& s : sparks) {
        if (s.active)
            continue;
        stage_world_pos(distance, lateral + race_sign(lateral), 0, &s.x, &s.y, &s.z);
        s.active = 1;
        s.texture = texSpark[std::rand() % 3];
        s.age = 0;
        return;
    }
}

// Clamps the new lateral offset at the walls of the segment starting at p, with
// speed lost by the angle of impact, sparks and the looping scrape sound.
static float race_walls(const StagePoint& p, float sigma, float nd, float nl)
{
    float w = p.halfWidth - WALL_INSET;
    if (!(nl <= -w || nl >= w)) {
        race_stop_scrape();
        return nl;
    }
    race.speed = race.speed * std::fabs(maths_cos(race.moveAngle - sigma));
    nl = clampf(-w, nl, w);
    if (race.scrapeChannel == -1)
        race.scrapeChannel = sound_play_looped(soundSpark);
    race_spawn_spark(nd, nl);
    return nl;
}

// The clock when the machine crossed the line during this update: the update's
// end less the share of its travel, from the previous distance, beyond the line.
// Times are then kept to the millisecond, not to the step.
static float race_crossing_clock(float previous, float dt)
{
    float travel = race.distance - previous;
    float beyond = race.distance - stage.totalLength;
    if (!(travel > 0))
        return race.clock;
    return race.clock - dt * clampf(0, beyond / travel, 1);
}

static void race_complete_lap(float crossed)
{
    if (race.lap <= race.lapCount)
        race.lapTimes[race.lap - 1] = crossed - race.lapStartClock;
    race.lapStartClock = crossed;
    race.lap = race.lineCrossings;
    if (race.lap <= race.lapCount) {
        race.lapBannerTime = LAP_BANNER_TIME;
        race_play_once(soundLap);
    }
    if (race.lap == race.lapCount + 1) {
        race_play_once(soundClear2);
        race.totalTime = crossed;
        sound_halt_music();
        race.finished = 1;
        race.sinceFinish = 0;
    }
}

// Laps count only when the crossings exceed the lap, so shuttling back and forth
// over the line counts nothing. previous: the distance before this update's move.
static void race_cross_start_line(float previous, float dt)
{
    if (race.distance >= stage.totalLength) {
        float crossed = race_crossing_clock(previous, dt);
        race.distance = race.distance - stage.totalLength;
        race.lineCrossings++;
        if (race.lap < race.lineCrossings)
            race_complete_lap(crossed);
    }
    if (race.distance < 0) {
        race.distance = race.distance + stage.totalLength;
        race.lineCrossings--;
    }
}

// ---- Update -------------------------------------------------------------------

ModeChange race_step(float dt)
{
    sparks_age();
    if (race.clock >= 0)
        race_steer();
    race.flarePulse = std::fmax(race.flarePulse - dt, 0.0f);
    race.lapBannerTime = std::fmax(race.lapBannerTime - dt, 0.0f);
    if (race.clock < COUNTDOWN_END)
        race_countdown(dt);
    race.clock = race.clock + dt;

    if (controls.pressed[BIND_EDIT]) {
        race_stop_scrape();
        return MODE_CHANGE_EDITOR;
    }
    // Restart: the retry's new race, at any moment; the race left unfinished
    // judges nothing and saves nothing.
    if (controls.restart) {
        race_stop_scrape();
        return MODE_CHANGE_RACE;
    }
    // The editor can leave a course no race can use: nothing moves then.
    if (!race_course_ok())
        return MODE_CHANGE_NONE;
    int count = stage.count;
    int s = stage_segment_at(race.distance) % count;
    const StagePoint& p = stage.points[s];
    const StagePoint& q = stage.points[(s + 1) % count];

    float v = race_braked_speed();
    bool driven = race.finished == 1 || controls.held[BIND_ACCEL] == 1;
    float a = driven && race.clock >= 0 ? ACCELERATION : 0;
    race_move(v, a);
    if (controls.pressed[BIND_ACCEL] && race.clock >= 0)
        race.flarePulse = FLARE_PULSE;
    race_drag();

    // Project the travel onto the course's current segment.
    float sigma = maths_atan2(-(q.x - p.x), -(q.z - p.z));
    float delta = race.moveAngle - sigma;
    float nd = race.distance + race.speed * maths_cos(delta);
    float nl = race.lateral + race.speed * maths_sin(delta);
    // After the finish the machine drives itself along the centre line.
    if (race.finished == 1)
        race.moveAngle = race.yaw = sigma;
    nl = race_walls(p, sigma, nd, nl);
    if (race.finished == 1)
        nl = 0;
    float previous = race.distance;
    float along = nd - previous;
    race.distance = nd;
    race.lateral = nl;
    race_cross_start_line(previous, dt);
    records_race_step();
    pace_race_step(race.clock, race_progress(), along, race.speed, dt);

    if (race.lap > race.lapCount) {
        race.sinceFinish = race.sinceFinish + dt;
        if (race.sinceFinish > RETRY_DELAY && controls.pressed[BIND_ACCEL])
            return MODE_CHANGE_RACE;
    }
    return MODE_CHANGE_NONE;
}
