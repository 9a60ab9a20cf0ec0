// intro_view.cpp: the intro screens.
#include "render/intro_view.h"

void render_intro() {}
