// SPDX-License-Identifier: GPL-3.0-or-later
// png_write.h: writes 8-bit RGB or RGBA pixels as a PNG file. No time or gamma
// chunk is written, so the same pixels always give the same bytes and the
// loader passes the stored values through unchanged.
#pragma once

#include <png.h>

#include <cstdio>
#include <cstdlib>

// libpng must not return from its error handler; a tool may simply stop.
[[noreturn]] inline void png_write_error(png_structp, png_const_charp message)
{
    std::fprintf(stderr, "png_write: %s\n", message);
    std::exit(1);
}

inline void png_write_warning(png_structp, png_const_charp message)
{
    std::fprintf(stderr, "png_write: warning: %s\n", message);
}

// channels is 3 (RGB, colour type 2) or 4 (RGBA, colour type 6); rows top first.
inline bool png_write_file(const char* path, int width, int height, int channels,
                           const unsigned char* pixels)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_write_error, png_write_warning);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    int colourType = channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    size_t stride = size_t(width) * size_t(channels);
    for (int y = 0; y < height; y++)
        png_write_row(png, pixels + stride * size_t(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}
