// SPDX-License-Identifier: GPL-3.0-or-later
// course_check.h: what makes a course bad to race, found before racing or saving
// it. Pure functions over a course; nothing here refuses a course the race runs.
#pragma once

#include "stage.h"

#include <string>

// ---- Types --------------------------------------------------------------------
enum CourseFaultKind {
    COURSE_GOOD = 0,
    COURSE_TOO_FEW,    // fewer points than a race needs: the one refusal
    COURSE_CROSSES,    // two segments' roads cross at about the same height
    COURSE_TIGHT_BEND, // a wall runs backwards between a segment's ends
    COURSE_CLOSE,      // two points nearer than a machine's length
    COURSE_STEEP,      // a segment rises or falls faster than the camera allows
};

struct CourseFault {
    int kind;  // CourseFaultKind
    int point; // the first point (or segment) concerned; -1 for none
    int other; // the second; -1 for none
};

// ---- Limits -------------------------------------------------------------------
// The machine's model reaches from 3.6 behind its origin to its nose.
constexpr float COURSE_MACHINE_LENGTH = 3.6f; // world units
// The chase camera rides 5 above the road and 10 behind the machine, looking at
// the road's height: where the road ahead climbs more than 5 in 10 it fills the
// view, and where the road behind does, the camera sits inside it.
constexpr float COURSE_MAX_SLOPE = 0.5f; // rise per unit run
// Roads crossing this far apart in height pass as a bridge: above the camera's
// 5 units and its lift of up to 10 more with Up.
constexpr float COURSE_CLEARANCE = 15; // world units
// Past this many points the crossing test (every pair of segments) is skipped:
// at 1024 it takes about 12 ms, a frame's worth on a press of Dump or Game.
constexpr int COURSE_CROSSING_MAX_POINTS = 1024;

// ---- Checks -------------------------------------------------------------------
// The first fault of the course, in the order of the kinds above; its derived
// fields must be current (stage_derive).
CourseFault course_check(const Stage& course);
// One line for the editor's message: "Road crosses itself at points 3 and 17".
std::string course_fault_text(const CourseFault& fault);
