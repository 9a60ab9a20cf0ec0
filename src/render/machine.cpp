// machine.cpp: the machine mesh with engine glow and flames.
#include "render/machine.h"

void render_machine() {}
