// text.cpp: bitmap text and the head-up display.
#include "render/text.h"

void text_draw(const char*) {}
void hud_format_time(char* out, size_t size, float) { if (size) out[0] = 0; }
void hud_draw() {}
