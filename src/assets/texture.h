// SPDX-License-Identifier: GPL-3.0-or-later
// texture.h: PNG pictures to OpenGL textures, decoded from memory with libpng.
#pragma once

#include <GL/gl.h>
#include <minizip/unzip.h>
#include <png.h>

#include <cstdint>
#include <vector>

// Transparency and mipmap modes of the loader's interface (the game uses these).
constexpr int PNG_NOMIPMAPS = 0;
constexpr int PNG_ALPHA = -2;

// Optional out-record of a load: the picture's own size and depth.
struct PngInfo {
    unsigned width, height, depth, alpha;
};

// State of png_memread_func for one load.
struct PngMemSource {
    const unsigned char* bytes; // PNG data after its 8-byte signature
    uint32_t length;            // bytes after the signature
    uint32_t position;          // bytes handed to libpng so far
};

// A decoded picture: 8-bit RGB or RGBA rows, the top row first.
struct PngImage {
    uint32_t width, height; // pixels
    int channels;           // 3 (RGB) or 4 (RGBA)
    int depth;              // bits per sample in the file
    std::vector<unsigned char> pixels;
};

// The texture of archive member name; ends the program if it is missing.
GLuint texture_load(unzFile archive, const char* name, int mipmap, int trans, PngInfo* info,
                    GLint wrapst, GLint minfilter, GLint magfilter);
// The texture of size bytes of PNG file, or 0 when they do not decode.
GLuint texture_from_png(const unsigned char* bytes, uint32_t size, int mipmap, int trans,
                        PngInfo* info, GLint wrapst, GLint minfilter, GLint magfilter);
// Decodes size bytes of PNG file into image (no GL needed); false when libpng
// rejects them. trans other than PNG_ALPHA drops the picture's alpha.
bool texture_decode_png(const unsigned char* bytes, uint32_t size, int trans, PngImage* image);
// libpng read callback over a PngMemSource.
void png_memread_func(png_structp png, png_bytep out, png_size_t requested);
