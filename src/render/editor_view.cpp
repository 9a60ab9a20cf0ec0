// editor_view.cpp: the editor's top-down view.
#include "render/editor_view.h"

void render_editor() {}
