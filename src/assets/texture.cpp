// SPDX-License-Identifier: GPL-3.0-or-later
// texture.cpp: PNG to texture on libpng, with glpng's conversions and scaling.
#include "assets/texture.h"

#include "assets/archive.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static const uint32_t PNG_SIGNATURE_BYTES = 8;
// The screen gamma glpng assumes, and the file gamma of a picture that states none.
static const double DEFAULT_SCREEN_GAMMA = 2.2;
static const double DEFAULT_FILE_GAMMA = 1.0 / 2.2;
// Our largest picture decodes to 1.2 MB; a header promising more than this is a
// damaged file, not a picture to allocate for.
static const size_t PNG_DECODE_LIMIT_BYTES = 64u << 20;

void png_memread_func(png_structp png, png_bytep out, png_size_t requested)
{
    PngMemSource* source = static_cast<PngMemSource*>(png_get_io_ptr(png));
    // Whole or not at all; subtracting keeps a huge request from wrapping around.
    if (requested > source->length - source->position)
        png_error(png, "png_memread_func overrun");
    std::memcpy(out, source->bytes + source->position, requested);
    source->position += uint32_t(requested);
}

// 2.2 over "VIEWING_GAMMA" when that holds a usable number; anything else (unset,
// text, 0, negative) would divide by zero or invert the curve, so 2.2 stays.
static double texture_screen_gamma()
{
    const char* text = std::getenv("VIEWING_GAMMA");
    double viewing = 0;
    if (!text || std::sscanf(text, "%lf", &viewing) != 1)
        return DEFAULT_SCREEN_GAMMA;
    if (!std::isfinite(viewing) || viewing <= 0 || !std::isfinite(DEFAULT_SCREEN_GAMMA / viewing))
        return DEFAULT_SCREEN_GAMMA;
    return DEFAULT_SCREEN_GAMMA / viewing;
}

// Every picture ends as 8-bit RGB or RGBA: grey widened, palettes expanded with
// their transparency as alpha, 16-bit samples cut to 8.
static void texture_png_conversions(png_structp png, png_infop info, int color, int trans)
{
    png_set_strip_16(png);
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand_gray_1_2_4_to_8(png);
        png_set_gray_to_rgb(png);
    }
    if (color == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(png);
    if (trans != PNG_ALPHA)
        png_set_strip_alpha(png);
    double fileGamma = DEFAULT_FILE_GAMMA;
    if (!png_get_gAMA(png, info, &fileGamma))
        fileGamma = DEFAULT_FILE_GAMMA;
    png_set_gamma(png, texture_screen_gamma(), fileGamma);
}

// The libpng part of a decode. libpng leaves through longjmp on any error, so no
// object with a destructor lives in this frame; the buffers belong to the caller.
static bool texture_png_read(png_structp png, png_infop info, png_infop endInfo,
                             PngMemSource* source, int trans, PngImage* image,
                             std::vector<png_bytep>* rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, source, png_memread_func);
    png_set_sig_bytes(png, PNG_SIGNATURE_BYTES);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, color = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &color, nullptr, nullptr, nullptr);
    texture_png_conversions(png, info, color, trans);
    // An interlaced picture's passes are combined by libpng into whole rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    size_t rowBytes = png_get_rowbytes(png, info);
    int channels = png_get_channels(png, info);
    if (channels != 3 && channels != 4)
        return false;
    if (height == 0 || rowBytes != size_t(width) * channels ||
        rowBytes > PNG_DECODE_LIMIT_BYTES / height)
        return false;
    image->pixels.resize(rowBytes * height);
    rows->resize(height);
    for (png_uint_32 y = 0; y < height; y++)
        (*rows)[y] = image->pixels.data() + y * rowBytes; // top row first
    png_read_image(png, rows->data());
    png_read_end(png, endInfo);

    image->width = width;
    image->height = height;
    image->channels = channels;
    image->depth = depth;
    return true;
}

bool texture_decode_png(const unsigned char* bytes, uint32_t size, int trans, PngImage* image)
{
    if (size < PNG_SIGNATURE_BYTES || png_sig_cmp(bytes, 0, PNG_SIGNATURE_BYTES) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    png_infop endInfo = png_create_info_struct(png);
    PngMemSource source = {bytes + PNG_SIGNATURE_BYTES, size - PNG_SIGNATURE_BYTES, 0};
    std::vector<png_bytep> rows;
    bool ok = info && endInfo && texture_png_read(png, info, endInfo, &source, trans, image, &rows);
    png_destroy_read_struct(&png, &info, &endInfo);
    if (!ok)
        image->pixels.clear();
    return ok;
}

// The picture's size raised to a power of two, but never above what GL takes.
static uint32_t texture_safe_size(uint32_t size, uint32_t maxSize)
{
    uint32_t p = 1;
    while (p < size && p < maxSize)
        p <<= 1;
    return p < maxSize ? p : maxSize;
}

// Halves the longer side until the resized picture fits the decode cap too: a
// picture just past a power of two would otherwise nearly double.
static void texture_fit_cap(uint32_t* width, uint32_t* height, int channels)
{
    while (size_t(*width) * *height * size_t(channels) > PNG_DECODE_LIMIT_BYTES) {
        if (*width >= *height)
            *width >>= 1;
        else
            *height >>= 1;
    }
}

// Nearest-sample scaling of the whole picture, so it still spans 0..1 in s and t.
static void texture_resize(PngImage* image, uint32_t width, uint32_t height)
{
    const float scaleX = float(image->width) / float(width);
    const float scaleY = float(image->height) / float(height);
    const size_t channels = size_t(image->channels);
    std::vector<unsigned char> out(size_t(width) * height * channels);
    unsigned char* to = out.data();
    for (uint32_t y = 0; y < height; y++) {
        uint32_t fromY = uint32_t(float(y) * scaleY);
        if (fromY >= image->height)
            fromY = image->height - 1;
        for (uint32_t x = 0; x < width; x++) {
            uint32_t fromX = uint32_t(float(x) * scaleX);
            if (fromX >= image->width)
                fromX = image->width - 1;
            const unsigned char* from =
                image->pixels.data() + (size_t(fromY) * image->width + fromX) * channels;
            std::memcpy(to, from, channels);
            to += channels;
        }
    }
    image->pixels.swap(out);
    image->width = width;
    image->height = height;
}

// Level 0 of the bound texture, with byte alignment only for the upload.
static void texture_upload(const PngImage& image)
{
    GLint pack = 0, unpack = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum format = image.channels == 4 ? GL_RGBA : GL_RGB;
    glTexImage2D(GL_TEXTURE_2D, 0, image.channels, GLsizei(image.width), GLsizei(image.height), 0,
                 format, GL_UNSIGNED_BYTE, image.pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
}

// Only PNG_NOMIPMAPS is supported: the texture always has level 0 alone.
GLuint texture_from_png(const unsigned char* bytes, uint32_t size, int, int trans, PngInfo* info,
                        GLint wrapst, GLint minfilter, GLint magfilter)
{
    // The name comes first and stays even when the picture fails.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapst);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapst);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magfilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minfilter);
    if (texture == 0)
        return 0;

    PngImage image = {};
    if (!texture_decode_png(bytes, size, trans, &image))
        return 0;
    if (info) {
        info->width = image.width;
        info->height = image.height;
        info->depth = unsigned(image.depth);
        info->alpha = image.channels == 4 ? 8 : 0;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    uint32_t limit = maxSize > 0 ? uint32_t(maxSize) : 1;
    uint32_t width = texture_safe_size(image.width, limit);
    uint32_t height = texture_safe_size(image.height, limit);
    texture_fit_cap(&width, &height, image.channels);
    if (width != image.width || height != image.height)
        texture_resize(&image, width, height);
    texture_upload(image);
    return texture;
}

GLuint texture_load(unzFile archive, const char* name, int mipmap, int trans, PngInfo* info,
                    GLint wrapst, GLint minfilter, GLint magfilter)
{
    unsigned long size = 0;
    char* bytes = archive_read_required(archive, name, &size);
    GLuint texture = texture_from_png(reinterpret_cast<const unsigned char*>(bytes), uint32_t(size),
                                      mipmap, trans, info, wrapst, minfilter, magfilter);
    std::free(bytes);
    return texture;
}
