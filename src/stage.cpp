// stage.cpp: stage file reader and writer, derived data and geometry queries.
#include "stage.h"

Stage stage;
const char* const STAGE_DUMP_PATH = "data/stg1.txt";

void stage_load() {}
void stage_parse(const char*, size_t) {}
void stage_derive() {}
float stage_distance(const StagePoint&, const StagePoint&) { return 0; }
bool stage_dump() { return false; }
int stage_segment_at(float) { return 0; }
void stage_world_pos(float, float, float, float* x, float* y, float* z) { *x = *y = *z = 0; }
