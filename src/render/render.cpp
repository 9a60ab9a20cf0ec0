// render.cpp: frame-start state, mode dispatch and the race view.
#include "render/render.h"

#include <GL/gl.h>
#include "platform.h"

void render_frame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    platform_swap_buffers();
}
