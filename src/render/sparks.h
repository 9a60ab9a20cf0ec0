// SPDX-License-Identifier: GPL-3.0-or-later
// sparks.h: the spark slots that the race fills and the race view draws.
#pragma once

#include <cstdint>

constexpr int SPARK_COUNT = 16;
constexpr int SPARK_LIFE_FRAMES = 15; // updates before a slot frees: one cell each

struct Spark {
    int32_t active;   // non-zero while the slot holds a spark
    float x, y, z;    // world position
    uint32_t texture; // animation sheet: one of texSpark
    int32_t age;      // updates since the one that made it: the cell drawn
};
extern Spark sparks[SPARK_COUNT];

// Frees every slot.
void sparks_clear();
// Draws every active spark as a billboard; leaves texturing on.
void sparks_draw();
// At the start of each race update: every active spark on to its next cell, and
// freed after its last. Aged per update, not per frame, a spark lives as long at
// any frame rate.
void sparks_age();
void render_spark(const Spark& s);

// Turns a column-major modelview whose translation is a point in eye space into
// a billboard there: its x, y, z axes become a horizontal right vector, up, and
// the unit vector towards the eye. False (m untouched) for a point on the eye's
// vertical axis, where no facing is defined.
bool spark_billboard_matrix(double m[16]);
