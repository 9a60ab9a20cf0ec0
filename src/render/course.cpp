// course.cpp: road, rails, gate poles and the start banner.
#include "render/course.h"

void render_course(int) {}
