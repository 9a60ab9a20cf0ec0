// SPDX-License-Identifier: GPL-3.0-or-later
// scenes.h: the small pictures of scenes.cpp, drawn by native GL
// (web_gl_scene_native) or through the page's immediate mode (web_gl_scene_page).
#pragma once

static const int WEB_GL_SCENE_SIZE = 96; // pixels across and up

enum WebGlScene {
    WEB_GL_SCENE_COLOURS,  // coloured quads, a polygon, culling and depth
    WEB_GL_SCENE_LIT,      // lit models in materials and in a tracked, glowing tint
    WEB_GL_SCENE_TEXTURED, // textures modulated, clamped and added
    WEB_GL_SCENE_OVERLAY,  // a rectangle, lines and points, flat
    WEB_GL_SCENE_COUNT
};

// Clears and draws the scene into the current context, WEB_GL_SCENE_SIZE square.
void web_gl_scene_native(int scene);
void web_gl_scene_page(int scene);
