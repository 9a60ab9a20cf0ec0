// SPDX-License-Identifier: GPL-3.0-or-later
// maths.h: the sine, cosine, arctangent and power the race uses, written with
// nothing but +, -, *, / and sqrt, which IEEE 754 rounds one way on every
// machine. The desktop's and the page's maths libraries differ in their last
// bits; these do not, so a race replays update for update in either build.
#pragma once

// Fast maths lets the compiler reorder and fuse the arithmetic below (and the
// race's own), so that one race would no longer give one time everywhere.
#ifdef __FAST_MATH__
#error "the race's arithmetic must be IEEE 754's own: build without -ffast-math"
#endif

// ---- Angles -------------------------------------------------------------------
// Radians. Within an ulp of the exact value for every finite float (any number
// of turns); NaN for an infinity or NaN.
float maths_sin(float x);
float maths_cos(float x);
// The direction of (x, y) in -pi..pi, with atan2's signed zeros and infinities:
// (+-0, +0) gives +-0, (+-0, -0) gives +-pi. Within an ulp of the exact value.
float maths_atan2(float y, float x);

// ---- Powers -------------------------------------------------------------------
// base raised to x, for a finite base above 0 (NaN otherwise). Within an ulp or
// two of the exact value while |x ln base| stays under 1, as for the brake and
// the drag; the error grows with |x ln base| beyond.
double maths_pow(double base, double x);
