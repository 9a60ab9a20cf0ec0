// SPDX-License-Identifier: GPL-3.0-or-later
// controls.cpp: the live control record.
#include "controls.h"

Controls controls;

float clampf(float lo, float v, float hi)
{
    if (v < lo)
        return lo;
    if (hi < v)
        return hi;
    return v;
}
