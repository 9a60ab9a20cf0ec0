// SPDX-License-Identifier: GPL-3.0-or-later
// gl_offscreen.cpp: OSMesa context for the rendering tests.
#include "support/gl_offscreen.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <png.h>

#include <cstdio>

// Draws through one OSMesa context into a buffer in ordinary memory, which the other functions
// read back after glFinish. gl_offscreen_begin has to succeed first: it sizes the buffer and
// records the dimensions the readers index by. Rows are stored bottom-up, so the readers flip
// them.
static OSMesaContext context = nullptr;
static std::vector<uint8_t> buffer;
static int contextWidth = 0;
static int contextHeight = 0;

bool gl_offscreen_begin(int width, int height)
{
    if (!context) {
        context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        if (!context)
            return false;
    }
    if (width != contextWidth || height != contextHeight) {
        // Only a change of size blanks the pixels; at the same size the last picture stays until
        // something draws over it.
        buffer.assign(size_t(width) * height * 4, 0);
        contextWidth = width;
        contextHeight = height;
    }
    // Made current on each call, because a resize may have moved the memory the context draws
    // into.
    return OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, width, height);
}

std::vector<uint8_t> gl_offscreen_pixels()
{
    glFinish();
    // OSMesa's buffer is bottom-up.
    std::vector<uint8_t> out(buffer.size());
    size_t row = size_t(contextWidth) * 4;
    for (int y = 0; y < contextHeight; y++)
        std::copy(buffer.begin() + (contextHeight - 1 - y) * row,
                  buffer.begin() + (contextHeight - y) * row, out.begin() + y * row);
    return out;
}

uint32_t gl_offscreen_rgb(int x, int y)
{
    glFinish();
    // At 640 x 480 the top left pixel (0, 0) is in stored row 479, so it starts at byte 479 * 640
    // * 4 = 1226240.
    const uint8_t* p = &buffer[(size_t(contextHeight - 1 - y) * contextWidth + x) * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

bool gl_offscreen_save_png(const char* path)
{
    std::vector<uint8_t> pixels = gl_offscreen_pixels();
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this branch cleans up for the writing calls
    // below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, contextWidth, contextHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_filler(png, 0, PNG_FILLER_AFTER); // alpha is meaningless here: drop it
    for (int y = 0; y < contextHeight; y++)
        png_write_row(png, &pixels[size_t(y) * contextWidth * 4]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}
