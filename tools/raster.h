// SPDX-License-Identifier: GPL-3.0-or-later
// raster.h: the picture generator's drawing kit: a float canvas with premultiplied
// colour, coverage masks (shapes, text through FreeType), compositing, blur and
// dilation, and a seeded random generator with tiling value noise.
#pragma once

#include "png_write.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// ---- Colour -------------------------------------------------------------------
// Straight (not premultiplied) colour, each channel 0..1.
struct Rgba {
    float r, g, b, a;
};

inline Rgba rgb8(int r, int g, int b, float a = 1)
{
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

inline Rgba rgba_mix(Rgba p, Rgba q, float t)
{
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t,
            p.a + (q.a - p.a) * t};
}

inline float clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

inline float smoothstep(float edge0, float edge1, float v)
{
    float t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// Colour along a ramp of evenly spaced stops, t from 0 to 1.
inline Rgba ramp(const std::vector<Rgba>& stops, float t)
{
    if (stops.size() == 1)
        return stops[0];
    float f = clamp01(t) * float(stops.size() - 1);
    size_t i = std::min(size_t(f), stops.size() - 2);
    return rgba_mix(stops[i], stops[i + 1], f - float(i));
}

// ---- Canvas -------------------------------------------------------------------
// Premultiplied pixels, top row first. Light added on top may push colour above
// alpha; it is clipped when written.
struct Canvas {
    int width = 0, height = 0;
    std::vector<Rgba> px;
};

inline Canvas canvas_make(int width, int height, Rgba fill)
{
    Canvas c;
    c.width = width;
    c.height = height;
    c.px.assign(size_t(width) * size_t(height),
                {fill.r * fill.a, fill.g * fill.a, fill.b * fill.a, fill.a});
    return c;
}

// Source over destination, the source's alpha scaled by cover.
inline void pixel_over(Rgba& dst, Rgba src, float cover)
{
    float a = src.a * cover;
    dst.r = src.r * a + dst.r * (1 - a);
    dst.g = src.g * a + dst.g * (1 - a);
    dst.b = src.b * a + dst.b * (1 - a);
    dst.a = a + dst.a * (1 - a);
}

// Light added to the destination, as glows and sparks are.
inline void pixel_add(Rgba& dst, Rgba src, float cover)
{
    float a = src.a * cover;
    dst.r += src.r * a;
    dst.g += src.g * a;
    dst.b += src.b * a;
    dst.a = a + dst.a * (1 - a);
}

// A pixel rectangle, x1 and y1 excluded.
struct Box {
    int x0, y0, x1, y1;
};

// Composites shade(x, y) (straight colour, alpha as coverage) over the pixels of
// box (the whole canvas when x1 is 0), averaged over samples x samples points.
template <class Shade>
void canvas_shade(Canvas& c, int samples, Shade shade, Box box = {0, 0, 0, 0})
{
    if (box.x1 == 0)
        box = {0, 0, c.width, c.height};
    box = {std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, c.width),
           std::min(box.y1, c.height)};
    float step = 1.0f / float(samples);
    float norm = 1.0f / float(samples * samples);
    for (int y = box.y0; y < box.y1; y++)
        for (int x = box.x0; x < box.x1; x++) {
            Rgba sum = {0, 0, 0, 0};
            for (int j = 0; j < samples; j++)
                for (int i = 0; i < samples; i++) {
                    Rgba s = shade(x + (i + 0.5f) * step, y + (j + 0.5f) * step);
                    sum.r += s.r * s.a;
                    sum.g += s.g * s.a;
                    sum.b += s.b * s.a;
                    sum.a += s.a;
                }
            if (sum.a <= 0)
                continue;
            Rgba src = {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, 1};
            pixel_over(c.px[size_t(y) * size_t(c.width) + size_t(x)], src, sum.a * norm);
        }
}

// 8-bit output: RGB drops alpha (opaque pictures), RGBA un-premultiplies; fully
// transparent pixels come out as transparent black.
inline bool canvas_write(const Canvas& c, const std::string& path, int channels)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(c.px.size() * size_t(channels));
    for (const Rgba& p : c.px) {
        float a = clamp01(p.a);
        float scale = channels == 4 ? (a > 0 ? 1 / a : 0) : 1;
        float rgb[3] = {p.r * scale, p.g * scale, p.b * scale};
        for (float v : rgb)
            bytes.push_back((unsigned char)std::lround(clamp01(v) * 255));
        if (channels == 4)
            bytes.push_back((unsigned char)std::lround(a * 255));
    }
    bool ok = png_write_file(path.c_str(), c.width, c.height, channels, bytes.data());
    if (!ok)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

// ---- Masks --------------------------------------------------------------------
// Coverage 0..1 per pixel, top row first.
struct Mask {
    int width = 0, height = 0;
    std::vector<float> v;
    float at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return v[size_t(y) * size_t(width) + size_t(x)];
    }
    float& ref(int x, int y)
    {
        return v[size_t(y) * size_t(width) + size_t(x)];
    }
};

inline Mask mask_make(int width, int height)
{
    Mask m;
    m.width = width;
    m.height = height;
    m.v.assign(size_t(width) * size_t(height), 0.0f);
    return m;
}

// Composites colour(x, y) over the canvas through the mask placed at (ox, oy).
template <class Colour>
void canvas_paint(Canvas& c, const Mask& m, int ox, int oy, Colour colour, float opacity = 1)
{
    for (int y = 0; y < m.height; y++)
        for (int x = 0; x < m.width; x++) {
            int cx = ox + x, cy = oy + y;
            float cover = m.at(x, y) * opacity;
            if (cover <= 0 || cx < 0 || cy < 0 || cx >= c.width || cy >= c.height)
                continue;
            pixel_over(c.px[size_t(cy) * size_t(c.width) + size_t(cx)], colour(cx, cy), cover);
        }
}

// Adds colour(x, y) as light through the mask placed at (ox, oy).
template <class Colour>
void canvas_glow(Canvas& c, const Mask& m, int ox, int oy, Colour colour, float gain = 1)
{
    for (int y = 0; y < m.height; y++)
        for (int x = 0; x < m.width; x++) {
            int cx = ox + x, cy = oy + y;
            float cover = m.at(x, y) * gain;
            if (cover <= 0 || cx < 0 || cy < 0 || cx >= c.width || cy >= c.height)
                continue;
            pixel_add(c.px[size_t(cy) * size_t(c.width) + size_t(cx)], colour(cx, cy),
                      std::min(cover, 1.0f));
        }
}

// Gaussian blur in place, separable; outside the mask counts as empty.
inline void mask_blur(Mask& m, float sigma)
{
    int radius = int(std::ceil(sigma * 3));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float total = 0;
    for (int i = -radius; i <= radius; i++)
        total += kernel[size_t(i + radius)] = std::exp(-0.5f * float(i * i) / (sigma * sigma));
    for (float& k : kernel)
        k /= total;
    for (int pass = 0; pass < 2; pass++) {
        Mask out = mask_make(m.width, m.height);
        for (int y = 0; y < m.height; y++)
            for (int x = 0; x < m.width; x++) {
                float sum = 0;
                for (int i = -radius; i <= radius; i++)
                    sum +=
                        kernel[size_t(i + radius)] * (pass == 0 ? m.at(x + i, y) : m.at(x, y + i));
                out.ref(x, y) = sum;
            }
        m = out;
    }
}

// Grows the covered area by radius pixels (a round pen), keeping soft edges.
inline Mask mask_dilate(const Mask& m, float radius)
{
    struct Tap {
        int dx, dy;
        float weight;
    };
    std::vector<Tap> taps;
    int r = int(std::ceil(radius + 0.5f));
    for (int dy = -r; dy <= r; dy++)
        for (int dx = -r; dx <= r; dx++) {
            float w = clamp01(radius + 0.5f - std::sqrt(float(dx * dx + dy * dy)));
            if (w > 0)
                taps.push_back({dx, dy, w});
        }
    Mask out = mask_make(m.width, m.height);
    for (int y = 0; y < m.height; y++)
        for (int x = 0; x < m.width; x++) {
            float best = 0;
            for (const Tap& t : taps)
                best = std::max(best, m.at(x + t.dx, y + t.dy) * t.weight);
            out.ref(x, y) = best;
        }
    return out;
}

// Box-filters a mask down by an integer factor.
inline Mask mask_shrink(const Mask& m, int factor)
{
    Mask out = mask_make(m.width / factor, m.height / factor);
    float norm = 1.0f / float(factor * factor);
    for (int y = 0; y < out.height; y++)
        for (int x = 0; x < out.width; x++) {
            float sum = 0;
            for (int j = 0; j < factor; j++)
                for (int i = 0; i < factor; i++)
                    sum += m.at(x * factor + i, y * factor + j);
            out.ref(x, y) = sum * norm;
        }
    return out;
}

// ---- Random numbers and noise -------------------------------------------------
// xorshift32: small, fast and the same on every machine for a given seed.
struct Rng {
    uint32_t state;
};

inline uint32_t rng_next(Rng& rng)
{
    uint32_t x = rng.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return rng.state = x;
}

inline float rng_float(Rng& rng)
{
    return float(rng_next(rng) >> 8) * (1.0f / 16777216.0f);
}

inline float rng_range(Rng& rng, float lo, float hi)
{
    return lo + (hi - lo) * rng_float(rng);
}

// Value noise over a square lattice of period x period random values that wraps
// around, so noise sampled over a whole period tiles seamlessly.
struct Lattice {
    int period = 0;
    std::vector<float> v;
};

inline Lattice lattice_make(Rng& rng, int period)
{
    Lattice l;
    l.period = period;
    for (int i = 0; i < period * period; i++)
        l.v.push_back(rng_float(rng));
    return l;
}

// Smooth noise 0..1 at (x, y) in lattice cells.
inline float noise_at(const Lattice& l, float x, float y)
{
    float fx = std::floor(x), fy = std::floor(y);
    float tx = smoothstep(0, 1, x - fx), ty = smoothstep(0, 1, y - fy);
    auto cell = [&](int i, int j) {
        i = ((i % l.period) + l.period) % l.period;
        j = ((j % l.period) + l.period) % l.period;
        return l.v[size_t(j * l.period + i)];
    };
    int ix = int(fx), iy = int(fy);
    float top = cell(ix, iy) + (cell(ix + 1, iy) - cell(ix, iy)) * tx;
    float bottom = cell(ix, iy + 1) + (cell(ix + 1, iy + 1) - cell(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

// ---- Text ---------------------------------------------------------------------
// One line of text in one face: size in pixels, horizontal squeeze, slant (x
// moves right by shear times the height above the baseline) and extra spacing.
struct TextStyle {
    FT_Face face;
    int pixels;
    float xScale = 1;
    float shear = 0;
    float tracking = 0;
};

inline FT_Face font_open(FT_Library library, const char* path)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, 0, &face) != 0) {
        std::fprintf(stderr, "cannot open font %s\n", path);
        std::exit(1);
    }
    return face;
}

// Renders each glyph of text and hands put(bitmap, left, top) its position,
// relative to the pen's start on the baseline (top is y of the bitmap's first
// row, negative above the baseline).
template <class Put> void text_layout(const TextStyle& style, const char* text, Put put)
{
    FT_Set_Pixel_Sizes(style.face, 0, FT_UInt(style.pixels));
    FT_Matrix matrix = {FT_Fixed(style.xScale * 65536), FT_Fixed(style.shear * 65536), 0, 65536};
    FT_Set_Transform(style.face, &matrix, nullptr);
    float pen = 0;
    for (const char* p = text; *p; p++) {
        if (FT_Load_Char(style.face, FT_ULong((unsigned char)*p), FT_LOAD_RENDER) != 0)
            continue;
        FT_GlyphSlot slot = style.face->glyph;
        put(slot->bitmap, int(std::lround(pen)) + slot->bitmap_left, -slot->bitmap_top);
        pen += float(slot->advance.x) / 64.0f + style.tracking;
    }
    FT_Set_Transform(style.face, nullptr, nullptr);
}

// Copies a grey glyph bitmap into the mask at (x, y), keeping the larger cover.
inline void mask_put_bitmap(Mask& m, const FT_Bitmap& bitmap, int x, int y)
{
    for (int j = 0; j < int(bitmap.rows); j++)
        for (int i = 0; i < int(bitmap.width); i++) {
            int mx = x + i, my = y + j;
            if (mx < 0 || my < 0 || mx >= m.width || my >= m.height)
                continue;
            float cover = bitmap.buffer[j * bitmap.pitch + i] / 255.0f;
            m.ref(mx, my) = std::max(m.ref(mx, my), cover);
        }
}

// The text's coverage in a mask fitted to its ink plus pad pixels on every side.
// *baseline gets the baseline's row in the mask.
inline Mask mask_text(const TextStyle& style, const char* text, int pad, int* baseline = nullptr)
{
    int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
    text_layout(style, text, [&](const FT_Bitmap& b, int x, int y) {
        if (b.width == 0 || b.rows == 0)
            return;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + int(b.width));
        bottom = std::max(bottom, y + int(b.rows));
    });
    if (right < left)
        return mask_make(1, 1);
    Mask m = mask_make(right - left + 2 * pad, bottom - top + 2 * pad);
    text_layout(style, text, [&](const FT_Bitmap& b, int x, int y) {
        mask_put_bitmap(m, b, x - left + pad, y - top + pad);
    });
    if (baseline)
        *baseline = pad - top;
    return m;
}
