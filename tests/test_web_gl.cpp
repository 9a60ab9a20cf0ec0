// SPDX-License-Identifier: GPL-3.0-or-later
// The page's immediate mode (src/platform_web_gl.cpp), compiled natively: the
// same scenes drawn by Mesa's fixed-function GL and through the layer, whose
// vertices and draws are drawn here as web/library.js draws them, must give the
// same pictures; and primitives that share their state share a draw.
// The layer's declarations without its renaming of GL's calls.
#define ZORVANE_WEB_GL_LAYER
#include "platform_web.h"

#include "support/gl_offscreen.h"
#include "web_gl/scenes.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static int drawsSeen = 0; // WebGL draws asked for since the test began

// The layer's WebGL end (web/library.js) in native GL: clip-space vertices with
// their colours, the texture modulating them, state from each draw's words.
extern "C" void platform_web_gl_draw(const WebGlVertex* vertices, int, const WebGlDraw* draws,
                                     int drawCount)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(4, GL_FLOAT, sizeof(WebGlVertex), &vertices[0].x);
    glColorPointer(4, GL_FLOAT, sizeof(WebGlVertex), &vertices[0].r);
    glTexCoordPointer(2, GL_FLOAT, sizeof(WebGlVertex), &vertices[0].s);
    for (int i = 0; i < drawCount; i++) {
        const WebGlDraw& d = draws[i];
        d.texture ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, GLuint(d.texture));
        (d.flags & WEBGL_BLEND) ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        (d.flags & WEBGL_DEPTH_TEST) ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        glDepthMask((d.flags & WEBGL_DEPTH_MASK) ? GL_TRUE : GL_FALSE);
        (d.flags & WEBGL_CULL) ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        glBlendFunc(GLenum(d.blendSrc), GLenum(d.blendDst));
        glCullFace(GLenum(d.cullFace));
        glFrontFace(GLenum(d.frontFace));
        glPointSize(d.pointSize);
        glLineWidth(d.lineWidth);
        glDrawArrays(GLenum(d.mode), d.first, d.count);
        drawsSeen++;
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

static const int SIZE = WEB_GL_SCENE_SIZE;

static std::vector<uint8_t> picture(void (*draw)(int), int scene)
{
    draw(scene);
    platform_web_gl_flush();
    glFinish();
    return gl_offscreen_pixels();
}

// Pixels whose channels differ by more than 8 of 255, and the largest difference.
static int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int* largest)
{
    int count = 0;
    *largest = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4) {
        int d = 0;
        for (int c = 0; c < 3; c++)
            d = std::max(d, std::abs(int(a[i + c]) - int(b[i + c])));
        count += d > 8;
        *largest = std::max(*largest, d);
    }
    return count;
}

// Pixels that are not the background: the scene drew something.
static int drawn(const std::vector<uint8_t>& p)
{
    int count = 0;
    for (size_t i = 0; i + 3 < p.size(); i += 4)
        count += std::abs(p[i] - 26) + std::abs(p[i + 1] - 26) + std::abs(p[i + 2] - 51) > 12;
    return count;
}

TEST(WebGl, EachSceneMatchesTheNativePicture)
{
    ASSERT_TRUE(gl_offscreen_begin(SIZE, SIZE));
    static const char* names[] = {"colours", "lit", "textured", "overlay"};
    for (int scene = 0; scene < WEB_GL_SCENE_COUNT; scene++) {
        SCOPED_TRACE(names[scene]);
        std::vector<uint8_t> native = picture(web_gl_scene_native, scene);
        std::vector<uint8_t> page = picture(web_gl_scene_page, scene);
        int largest = 0;
        int off = differing(native, page, &largest);
        EXPECT_GT(drawn(native), SIZE * SIZE / 20);
        // Edges may fall a pixel apart where the two round a vertex differently.
        EXPECT_LE(off, SIZE * SIZE / 200) << "largest difference " << largest;
        if (off > SIZE * SIZE / 200) {
            std::string base = std::string("web-gl-") + names[scene];
            picture(web_gl_scene_native, scene);
            gl_offscreen_save_png((base + "-native.png").c_str());
            picture(web_gl_scene_page, scene);
            gl_offscreen_save_png((base + "-page.png").c_str());
        }
    }
}

// Runs of primitives in one state are one draw, however the matrices move
// between them; a change of texture, blending or primitive kind starts another.
TEST(WebGl, PrimitivesInOneStateShareADraw)
{
    ASSERT_TRUE(gl_offscreen_begin(SIZE, SIZE));
    struct Case {
        const char* name;
        void (*between)(); // called between two quads
        int draws;
    };
    static const Case cases[] = {
        {"nothing", [] {}, 1},
        {"a matrix", [] { platform_web_gl_translatef(0.1f, 0, 0); }, 1},
        {"a colour", [] { platform_web_gl_color4f(1, 0, 0, 1); }, 1},
        {"blending on", [] { platform_web_gl_enable(GL_BLEND); }, 2},
        {"another texture", [] { platform_web_gl_bind_texture(GL_TEXTURE_2D, 7); }, 2},
        {"points",
         [] {
             platform_web_gl_begin(GL_POINTS);
             platform_web_gl_vertex2f(0, 0);
             platform_web_gl_end();
         },
         3},
    };
    for (const Case& c : cases) {
        platform_web_gl_flush();
        platform_web_gl_disable(GL_BLEND);
        platform_web_gl_enable(GL_TEXTURE_2D);
        platform_web_gl_bind_texture(GL_TEXTURE_2D, 3);
        drawsSeen = 0;
        for (int quad = 0; quad < 2; quad++) {
            platform_web_gl_rectf(-0.5f, -0.5f, 0.5f, 0.5f);
            if (quad == 0)
                c.between();
        }
        platform_web_gl_flush();
        EXPECT_EQ(drawsSeen, c.draws) << c.name;
    }
    platform_web_gl_disable(GL_TEXTURE_2D);
}
