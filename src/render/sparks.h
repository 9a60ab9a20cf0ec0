// sparks.h: the spark slots that the race fills and the race view draws.
#pragma once

#include <cstdint>

constexpr int SPARK_COUNT = 16;
constexpr int SPARK_LIFE_FRAMES = 15; // drawn frames before a slot frees

struct Spark {
    int32_t active;   // non-zero while the slot holds a spark
    float x, y, z;    // world position
    uint32_t texture; // animation sheet: one of texSpark
    int32_t age;      // frames drawn so far: the cell drawn next
};
extern Spark sparks[SPARK_COUNT];

// Frees every slot.
void sparks_clear();
// Draws every active spark as a billboard and ages it by one frame.
void sparks_draw();
void render_spark(const Spark& s);
