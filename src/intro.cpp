// SPDX-License-Identifier: GPL-3.0-or-later
// intro.cpp: the intro's clock and skip rule.
#include "intro.h"

#include "input.h"

float introClock = 0;

static const float INTRO_LENGTH = 17.0f; // s; the race starts once the clock passes it

// A press jumps to the next moment a screen stands fully shown, or to the start of
// the fade to black; ranges are closed and the first match wins.
struct IntroSkip {
    float from, to; // s
    float target;   // s
};
static const IntroSkip INTRO_SKIPS[] = {
    {0, 1, 1},    // "Zorvane"
    {1, 4, 4},    // "Made with..."
    {4, 7, 7},    // madewith.png
    {7, 10, 10},  // thanks.png
    {10, 13, 13}, // jingle.png
    {13, 16, 16}, // the fade to black
};

// False when the clock is past the last skip target, where a press starts the race.
static bool intro_skip()
{
    for (const IntroSkip& s : INTRO_SKIPS) {
        if (introClock >= s.from && introClock <= s.to) {
            introClock = s.target;
            return true;
        }
    }
    return false;
}

void intro_enter()
{
    introClock = 0;
    gameMode = GAME_MODE_INTRO;
}

// The course is read afresh for the race: the race heads the machine along its
// first segment.
ModeChange intro_step(float dt)
{
    introClock += dt;
    if (controls.pressed[BIND_ACCEL])
        return intro_skip() ? MODE_CHANGE_NONE : MODE_CHANGE_NEW_COURSE;
    if (introClock > INTRO_LENGTH)
        return MODE_CHANGE_NEW_COURSE;
    return MODE_CHANGE_NONE;
}
