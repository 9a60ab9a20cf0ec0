// sparks.cpp: spark slots, billboards and their ageing.
#include "render/sparks.h"

Spark sparks[SPARK_COUNT];

void sparks_clear()
{
    for (Spark& s : sparks)
        s.active = 0;
}
void sparks_draw() {}
void render_spark(const Spark&) {}
