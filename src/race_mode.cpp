// SPDX-License-Identifier: GPL-3.0-or-later
// race_mode.cpp: the live race, its sounds and sparks, its records and pace.
#include "race_mode.h"

#include "assets/catalogue.h"
#include "assets/sound.h"
#include "core/pace.h"
#include "core/stage.h"
#include "input.h"
#include "player_records.h"
#include "render/sparks.h"

#include <cstdlib>

// Plays the live race: each step runs the core's race_update, whose hooks become sounds, a scrape
// loop and sparks. race_enter has to succeed first, since it starts the race and then sets up its
// records and pace; race_step feeds both whenever the update moved the machine. A wish to change
// mode is returned to the caller, not acted on here.
RaceState race;
RaceSounds raceSounds = {-1};

// ---- Hooks ----------------------------------------------------------------------

static void race_mode_sound(RaceSound sound)
{
    // The music runs from the start signal to the finish; the countdown and lap sounds leave it
    // alone.
    switch (sound) {
    case RACE_SOUND_COUNTDOWN:
        sound_play(soundCountdw);
        break;
    case RACE_SOUND_START:
        sound_play(soundCountgo);
        sound_play_music(music);
        break;
    case RACE_SOUND_LAP:
        sound_play(soundLap);
        break;
    case RACE_SOUND_FINISH:
        sound_play(soundClear2);
        sound_halt_music();
        break;
    }
}

static void race_mode_scrape(bool on)
{
    if (on) {
        // Repeated calls during one scrape keep the same loop; if starting it gave -1, the next
        // call tries again.
        if (raceSounds.scrapeChannel == -1)
            raceSounds.scrapeChannel = sound_play_looped(soundSpark);
        return;
    }
    if (raceSounds.scrapeChannel < 0)
        return;
    sound_halt_channel(raceSounds.scrapeChannel);
    raceSounds.scrapeChannel = -1;
}

// One spark in the first free slot; a full set of slots shows none.
static void race_mode_spark(float x, float y, float z)
{
    for (Spark& s : sparks) {
        if (s.active)
            continue;
        s.x = x;
        s.y = y;
        s.z = z;
        s.active = 1;
        s.texture = texSpark[std::rand() % 3];
        s.age = 0;
        return;
    }
}

const RaceHooks RACE_GAME_HOOKS = {race_mode_sound, race_mode_scrape, race_mode_spark};

// ---- Entry --------------------------------------------------------------------

bool race_enter()
{
    if (!race_start(&race))
        return false;
    raceSounds.scrapeChannel = -1;
    gameMode = GAME_MODE_RACE;
    // Records come before pace, because the pace is set against records.course.ghost, which has to
    // belong to this course by then.
    records_race_enter();
    pace_race_enter(records.course.ghost, stage.totalLength, race_progress(race), race.clock);
    return true;
}

// ---- Update -------------------------------------------------------------------

ModeChange race_step(float dt)
{
    // Aged before the update, so a spark lit during it is not aged in the same step.
    sparks_age();
    RaceUpdate update = race_update(&race, controls, RACE_GAME_HOOKS, dt);
    if (update.moved) {
        records_race_step();
        pace_race_step(race.clock, race_progress(race), update.along, race.speed, dt);
    }
    switch (update.request) {
    case RACE_TO_EDITOR:
        return MODE_CHANGE_EDITOR;
    case RACE_AGAIN:
        return MODE_CHANGE_RACE;
    default:
        return MODE_CHANGE_NONE;
    }
}
