// SPDX-License-Identifier: GPL-3.0-or-later
// gen_pictures.cpp: draws every picture of the game (font, sparks, engine glow,
// road, rails, START banner and the three intro screens) and writes them as PNG
// files into the directory given as the only argument. Same bytes every run.
#include "raster.h"

#include <cstring>

// ---- Fonts --------------------------------------------------------------------
static const char* const FONT_DIR = "/usr/share/fonts/truetype/dejavu/";

struct Fonts {
    FT_Library library;
    FT_Face mono;    // bitmap font sheet
    FT_Face bold;    // titles and names
    FT_Face regular; // small print
};

static Fonts fonts_open()
{
    Fonts f;
    if (FT_Init_FreeType(&f.library) != 0) {
        std::fprintf(stderr, "cannot start FreeType\n");
        std::exit(1);
    }
    f.mono = font_open(f.library, (std::string(FONT_DIR) + "DejaVuSansMono-Bold.ttf").c_str());
    f.bold = font_open(f.library, (std::string(FONT_DIR) + "DejaVuSans-Bold.ttf").c_str());
    f.regular = font_open(f.library, (std::string(FONT_DIR) + "DejaVuSans.ttf").c_str());
    return f;
}

static void fonts_close(Fonts& f)
{
    FT_Done_Face(f.mono);
    FT_Done_Face(f.bold);
    FT_Done_Face(f.regular);
    FT_Done_FreeType(f.library);
}

static const Rgba CLEAR = {0, 0, 0, 0};

// ---- Styled text --------------------------------------------------------------
// How a line of text is dressed: a fill running from top to bottom of the ink
// through evenly spaced colours, an outline, a soft drop shadow and a glow.
struct TextLook {
    std::vector<Rgba> fill = {{1, 1, 1, 1}};
    Rgba outline = CLEAR;
    float outlineWidth = 0; // pixels
    Rgba shadow = CLEAR;
    int shadowDx = 0, shadowDy = 0;
    float shadowSigma = 1;
    Rgba glow = CLEAR;
    float glowSigma = 1;
    float glowGain = 1;
};

// Draws text centred on cx with its baseline on row baseline.
static void paint_text(Canvas& c, const TextStyle& style, const char* text, float cx, int baseline,
                       const TextLook& look)
{
    int pad = int(std::ceil(look.glowSigma * 3 + look.outlineWidth + look.shadowSigma * 3)) +
              std::abs(look.shadowDx) + std::abs(look.shadowDy) + 2;
    int maskBaseline = 0;
    Mask ink = mask_text(style, text, pad, &maskBaseline);
    int ox = int(std::lround(cx - ink.width / 2.0f));
    int oy = baseline - maskBaseline;
    Mask body = look.outlineWidth > 0 ? mask_dilate(ink, look.outlineWidth) : ink;
    auto solid = [](Rgba colour) { return [colour](int, int) { return colour; }; };
    if (look.glow.a > 0) {
        Mask glow = body;
        mask_blur(glow, look.glowSigma);
        canvas_glow(c, glow, ox, oy, solid(look.glow), look.glowGain);
    }
    if (look.shadow.a > 0) {
        Mask shadow = body;
        mask_blur(shadow, look.shadowSigma);
        canvas_paint(c, shadow, ox + look.shadowDx, oy + look.shadowDy, solid(look.shadow));
    }
    if (look.outlineWidth > 0)
        canvas_paint(c, body, ox, oy, solid(look.outline));
    float inkTop = float(oy + pad), inkHeight = float(ink.height - 2 * pad);
    canvas_paint(c, ink, ox, oy, [&](int, int y) {
        return ramp(look.fill, (float(y) + 0.5f - inkTop) / inkHeight);
    });
}

// The largest size up to pixels at which text fits in width.
static TextStyle style_fitting(TextStyle style, const char* text, int width)
{
    while (style.pixels > 6 && mask_text(style, text, 0).width > width)
        style.pixels--;
    return style;
}

// ---- Shapes -------------------------------------------------------------------
// Coverage of a rounded rectangle at (x, y), with a one-pixel soft edge.
static float rounded_rect_cover(float x, float y, float x0, float y0, float x1, float y1,
                                float radius)
{
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    float qx = std::fabs(x - cx) - ((x1 - x0) / 2 - radius);
    float qy = std::fabs(y - cy) - ((y1 - y0) / 2 - radius);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    float distance = outside + std::min(std::max(qx, qy), 0.0f) - radius;
    return clamp01(0.5f - distance);
}

// Distance from (x, y) to the segment a-b, and where along it the nearest point lies.
static float segment_distance(float x, float y, float ax, float ay, float bx, float by,
                              float* along)
{
    float dx = bx - ax, dy = by - ay;
    float lengthSq = dx * dx + dy * dy;
    float u = lengthSq > 0 ? clamp01(((x - ax) * dx + (y - ay) * dy) / lengthSq) : 0;
    if (along)
        *along = u;
    return std::hypot(x - (ax + u * dx), y - (ay + u * dy));
}

// A soft line of light from a to b, its colour running from ca to cb.
static void light_line(Canvas& c, float ax, float ay, float bx, float by, float width, Rgba ca,
                       Rgba cb)
{
    int reach = int(std::ceil(width * 3)) + 1;
    Box box = {int(std::min(ax, bx)) - reach, int(std::min(ay, by)) - reach,
               int(std::max(ax, bx)) + reach + 1, int(std::max(ay, by)) + reach + 1};
    box = {std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, c.width),
           std::min(box.y1, c.height)};
    for (int y = box.y0; y < box.y1; y++)
        for (int x = box.x0; x < box.x1; x++) {
            float u = 0;
            float d = segment_distance(x + 0.5f, y + 0.5f, ax, ay, bx, by, &u);
            float cover = std::exp(-(d * d) / (width * width));
            if (cover > 0.002f)
                pixel_add(c.px[size_t(y) * size_t(c.width) + size_t(x)], rgba_mix(ca, cb, u),
                          cover);
        }
}

// A round soft dot of light.
static void light_dot(Canvas& c, float cx, float cy, float radius, Rgba colour)
{
    light_line(c, cx, cy, cx, cy, radius, colour, colour);
}

// ---- Font sheet ---------------------------------------------------------------
static const char FONT_GLYPHS[] = "!\"#%'+,-./0123456789:=ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                  "abcdefghijklmnopqrstuvwxyz";
const int FONT_GRID = 16;         // cells across and down
const int FONT_CELL = 32;         // pixels per cell side
const int FONT_SUPER = 4;         // glyphs are drawn at four times the size, then shrunk
const int FONT_PIXELS = 25;       // glyph size in sheet pixels
const float FONT_SQUEEZE = 0.92f; // narrower than drawn, so the outline fits the advance
const float FONT_ADVANCE = 0.6f;  // pen step in cells
const float FONT_OUTLINE = 2.0f;  // black edge in sheet pixels
const int FONT_MARGIN = 1;        // clear pixels inside every cell edge (linear filtering)

// Lowest baseline (in super-sampled pixels) that keeps every descender and its
// outline inside the cell.
static int font_baseline(FT_Face face)
{
    TextStyle style = {face, FONT_PIXELS * FONT_SUPER, FONT_SQUEEZE};
    int bottom = 0;
    text_layout(style, FONT_GLYPHS, [&](const FT_Bitmap& b, int, int top) {
        bottom = std::max(bottom, top + int(b.rows));
    });
    return (FONT_CELL - FONT_MARGIN) * FONT_SUPER - int(FONT_OUTLINE * FONT_SUPER) - bottom;
}

// White glyph with a black outline in cell code of the sheet.
static void font_glyph(Canvas& sheet, FT_Face face, char code, int baseline)
{
    const int size = FONT_CELL * FONT_SUPER;
    Mask ink = mask_make(size, size);
    TextStyle style = {face, FONT_PIXELS * FONT_SUPER, FONT_SQUEEZE};
    char text[2] = {code, 0};
    // Each glyph centred in the 0.6-cell column the pen advances by, just past the
    // clear margin; the font is monospaced, so this keeps its own spacing.
    float column = FONT_ADVANCE * FONT_CELL * FONT_SUPER;
    text_layout(style, text, [&](const FT_Bitmap& b, int, int top) {
        int x = FONT_MARGIN * FONT_SUPER + int(std::lround((column - float(b.width)) / 2));
        mask_put_bitmap(ink, b, x, baseline + top);
    });
    Mask edge = mask_shrink(mask_dilate(ink, FONT_OUTLINE * FONT_SUPER), FONT_SUPER);
    Mask fill = mask_shrink(ink, FONT_SUPER);
    int cellX = (code % FONT_GRID) * FONT_CELL, cellY = (code / FONT_GRID) * FONT_CELL;
    float lost = 0; // outline cut off by the cell's clear margin
    for (int y = 0; y < FONT_CELL; y++)
        for (int x = 0; x < FONT_CELL; x++) {
            float f = fill.at(x, y), a = std::max(edge.at(x, y), f);
            bool inside = std::min(x, y) >= FONT_MARGIN && std::max(x, y) < FONT_CELL - FONT_MARGIN;
            if (!inside) {
                lost += a;
                continue;
            }
            sheet.px[size_t(cellY + y) * size_t(sheet.width) + size_t(cellX + x)] = {f, f, f, a};
        }
    if (lost > 0.01f)
        std::fprintf(stderr, "font1.png: glyph '%c' does not fit its cell\n", code);
}

static Canvas make_font(const Fonts& fonts)
{
    Canvas sheet = canvas_make(FONT_GRID * FONT_CELL, FONT_GRID * FONT_CELL, CLEAR);
    int baseline = font_baseline(fonts.mono);
    for (const char* p = FONT_GLYPHS; *p; p++)
        font_glyph(sheet, fonts.mono, *p, baseline);
    return sheet;
}

// ---- Spark sheets -------------------------------------------------------------
const int SPARK_CELL = 64;   // pixels per animation frame
const int SPARK_FRAMES = 15; // cells 0..14; cell 15 stays empty
const float PI = 3.14159265f;

// One burst: a white-hot flash, streaks flying out and cooling to orange embers.
struct SparkBurst {
    uint32_t seed;
    int streaks;
    float aim, spread;        // mean direction (radians, 0 = up) and total fan width
    float reachMin, reachMax; // pixels travelled over a streak's life
    float gravity;            // pixels of fall by the end of the burst
    float originX, originY;   // where the burst starts in the cell
    float flash;              // radius of the flash in pixels
    float ring;               // strength of the expanding shock ring, 0 for none
};

static const SparkBurst SPARK_BURSTS[3] = {
    {0x5eed0001u, 30, 0.0f, 2 * PI, 12, 27, 7, 32, 32, 8, 0},
    {0x5eed0002u, 16, 0.0f, 2 * PI, 10, 24, 4, 32, 32, 10, 1},
    {0x5eed0003u, 26, 0.0f, 1.7f, 24, 36, 18, 32, 48, 7, 0},
};

// Heat 1 is white-hot, 0 a dull red ember.
static Rgba spark_colour(float heat)
{
    static const std::vector<Rgba> stops = {rgb8(140, 20, 5), rgb8(230, 70, 10), rgb8(255, 150, 30),
                                            rgb8(255, 220, 110), rgb8(255, 255, 240)};
    return ramp(stops, heat);
}

struct Streak {
    float angle, reach, life, width, drag;
};

static std::vector<Streak> spark_streaks(const SparkBurst& burst)
{
    Rng rng = {burst.seed};
    std::vector<Streak> streaks;
    for (int i = 0; i < burst.streaks; i++) {
        Streak s;
        s.angle = burst.aim + (rng_float(rng) - 0.5f) * burst.spread;
        s.reach = rng_range(rng, burst.reachMin, burst.reachMax);
        s.life = rng_range(rng, 0.6f, 1.2f);
        s.width = rng_range(rng, 0.5f, 0.9f);
        s.drag = rng_range(rng, 1.5f, 3.0f);
        streaks.push_back(s);
    }
    return streaks;
}

// Where a streak is at burst time t (0..1), in cell pixels.
static void streak_position(const SparkBurst& burst, const Streak& s, float t, float* x, float* y)
{
    float travel = s.reach * (1 - std::exp(-s.drag * t)) / (1 - std::exp(-s.drag));
    *x = burst.originX + std::sin(s.angle) * travel;
    *y = burst.originY - std::cos(s.angle) * travel + burst.gravity * t * t;
}

// One streak at time t: a short curved trail, brightest at its head.
static void spark_streak(Canvas& c, const SparkBurst& burst, const Streak& s, float t)
{
    float age = t / s.life;
    if (age >= 1)
        return;
    float heat = std::pow(1 - age, 1.3f);
    float fade = 1 - smoothstep(0.55f, 1.0f, age);
    const int pieces = 4;
    float tail = std::max(0.0f, t - 0.3f);
    for (int i = 0; i < pieces; i++) {
        float ta = tail + (t - tail) * i / pieces, tb = tail + (t - tail) * (i + 1) / pieces;
        float ax, ay, bx, by;
        streak_position(burst, s, ta, &ax, &ay);
        streak_position(burst, s, tb, &bx, &by);
        Rgba ca = spark_colour(heat * 0.7f), cb = spark_colour(heat);
        ca.a = fade * (0.15f + 0.85f * i / pieces);
        cb.a = fade * (0.15f + 0.85f * (i + 1) / pieces);
        light_line(c, ax, ay, bx, by, s.width, ca, cb);
    }
    float hx, hy;
    streak_position(burst, s, t, &hx, &hy);
    Rgba head = spark_colour(heat);
    head.a = fade;
    light_dot(c, hx, hy, s.width * 1.4f, head);
}

// The flash and the shock ring of frame time t.
static void spark_flash(Canvas& c, const SparkBurst& burst, float t)
{
    float strength = std::exp(-t * 7);
    Rgba core = spark_colour(1 - t * 1.5f), halo = spark_colour(0.55f - t);
    core.a = strength;
    halo.a = strength * 0.6f;
    light_dot(c, burst.originX, burst.originY, burst.flash * (0.6f + t), core);
    light_dot(c, burst.originX, burst.originY, burst.flash * (1.6f + 2 * t), halo);
    if (burst.ring <= 0 || t > 0.6f)
        return;
    float radius = 6 + 40 * t, fade = burst.ring * (1 - t / 0.6f);
    Rgba ring = spark_colour(0.7f - t);
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            float d = std::hypot(x + 0.5f - burst.originX, y + 0.5f - burst.originY);
            float cover = fade * 0.5f * std::exp(-std::pow((d - radius) / 1.8f, 2.0f));
            pixel_add(c.px[size_t(y) * size_t(c.width) + size_t(x)], ring, cover);
        }
}

// Fades a frame to nothing at its edges, so linear filtering never reaches a neighbour.
static void spark_window(Canvas& c)
{
    for (int y = 0; y < c.height; y++)
        for (int x = 0; x < c.width; x++) {
            int edge = std::min(std::min(x, y), std::min(c.width - 1 - x, c.height - 1 - y));
            float keep = smoothstep(1, 6, float(edge));
            Rgba& p = c.px[size_t(y) * size_t(c.width) + size_t(x)];
            p = {p.r * keep, p.g * keep, p.b * keep, p.a * keep};
        }
}

static Canvas make_sparks(const SparkBurst& burst)
{
    Canvas sheet = canvas_make(4 * SPARK_CELL, 4 * SPARK_CELL, CLEAR);
    std::vector<Streak> streaks = spark_streaks(burst);
    for (int k = 0; k < SPARK_FRAMES; k++) {
        float t = (float(k) + 0.25f) / float(SPARK_FRAMES);
        Canvas frame = canvas_make(SPARK_CELL, SPARK_CELL, CLEAR);
        spark_flash(frame, burst, t);
        for (const Streak& s : streaks)
            spark_streak(frame, burst, s, t);
        spark_window(frame);
        int ox = (k % 4) * SPARK_CELL, oy = (k / 4) * SPARK_CELL;
        for (int y = 0; y < SPARK_CELL; y++)
            for (int x = 0; x < SPARK_CELL; x++)
                sheet.px[size_t(oy + y) * size_t(sheet.width) + size_t(ox + x)] =
                    frame.px[size_t(y) * SPARK_CELL + size_t(x)];
    }
    return sheet;
}

static Canvas make_spark1(const Fonts&)
{
    return make_sparks(SPARK_BURSTS[0]);
}
static Canvas make_spark2(const Fonts&)
{
    return make_sparks(SPARK_BURSTS[1]);
}
static Canvas make_spark3(const Fonts&)
{
    return make_sparks(SPARK_BURSTS[2]);
}

// ---- Engine glow --------------------------------------------------------------
// A blue-white glow, bright at the centre and gone before the edge (clamped wrap).
static Canvas make_flair(const Fonts&)
{
    const float size = 64, radius = 31;
    Canvas c = canvas_make(int(size), int(size), CLEAR);
    static const std::vector<Rgba> heat = {rgb8(40, 60, 255), rgb8(80, 150, 255),
                                           rgb8(170, 220, 255), rgb8(255, 255, 255)};
    canvas_shade(c, 4, [&](float x, float y) {
        float r = std::hypot(x - size / 2, y - size / 2) / radius;
        float glow = std::exp(-r * r * 4.5f) * (1 - smoothstep(0.7f, 1.0f, r));
        float core = std::exp(-r * r * 30);
        Rgba colour = ramp(heat, std::min(1.0f, core + glow * 0.6f));
        colour.a = clamp01(glow * 0.85f + core * 0.15f);
        return colour;
    });
    return c;
}

// ---- Road surface -------------------------------------------------------------
// Fine dark asphalt: soft blotches, grain and a few stones, all tiling.
static Canvas make_ground(const Fonts&)
{
    const int size = 64;
    Rng rng = {0xa5fa1700u};
    Lattice coarse = lattice_make(rng, 4), medium = lattice_make(rng, 16);
    Canvas c = canvas_make(size, size, {0, 0, 0, 1});
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            float u = float(x) / size, v = float(y) / size;
            float shade = 0.30f + 0.035f * (noise_at(coarse, u * 4, v * 4) - 0.5f) +
                          0.04f * (noise_at(medium, u * 16, v * 16) - 0.5f) +
                          0.035f * (rng_float(rng) - 0.5f);
            c.px[size_t(y * size + x)] = {shade * 0.97f, shade * 0.98f, shade * 1.04f, 1};
        }
    for (int i = 0; i < 70; i++) { // stones: light chips and dark pits
        int x = int(rng_next(rng) % size), y = int(rng_next(rng) % size);
        float lift = i % 3 == 0 ? -0.06f : 0.07f;
        Rgba& p = c.px[size_t(y * size + x)];
        p = {p.r + lift, p.g + lift, p.b + lift * 0.9f, 1};
    }
    return c;
}

// ---- Guard rail ---------------------------------------------------------------
// Across (s, columns): steel edges around a band of amber and black chevrons.
// Along (t, rows): two chevrons per world unit, riveted steel.
static Rgba guard_at(float x, float y)
{
    const float size = 64, steel = 9, groove = 1.2f, period = 32;
    float edge = std::min(x, size - x); // distance from the nearer rail edge
    if (edge < steel) {
        float bevel = 0.55f + 0.35f * std::sin(edge / steel * PI * 0.9f);
        float brush = 0.04f * std::sin(y * 0.9f + x * 3.1f) + 0.03f * std::sin(y * 2.3f);
        float shade = bevel + brush;
        float rivetX = x < size / 2 ? 4.5f : size - 4.5f;
        float rivetY = std::fmod(y, 16.0f) - 8;
        float rivet = std::hypot(x - rivetX, rivetY);
        if (rivet < 2.2f)
            shade = 0.45f + 0.5f * clamp01(1 - std::hypot(x - rivetX + 0.7f, rivetY + 0.7f) / 2);
        return {shade * 0.92f, shade * 0.95f, shade, 1};
    }
    if (edge < steel + groove)
        return rgb8(22, 22, 26);
    float u = std::fmod(y + std::fabs(x - size / 2) + size, period) / period;
    bool amber = u < 0.5f;
    return amber ? rgb8(255, 170, 20) : rgb8(28, 26, 30);
}

static Canvas make_guard(const Fonts&)
{
    Canvas c = canvas_make(64, 64, {0, 0, 0, 1});
    canvas_shade(c, 4, guard_at);
    return c;
}

// ---- START banner -------------------------------------------------------------
// Glowing letters on black: drawn additively, so colour times alpha is the light.
static Canvas make_start(const Fonts& fonts)
{
    Canvas c = canvas_make(256, 64, CLEAR);
    // The banner is stretched wider than the picture: squeeze the letters to match.
    TextStyle style = {fonts.bold, 52, 0.75f, 0, 5};
    TextLook look;
    look.fill = {rgb8(255, 255, 235), rgb8(255, 225, 150)};
    look.glow = rgb8(255, 110, 20);
    look.glowSigma = 5;
    look.glowGain = 1.6f;
    paint_text(c, style, "START", 128, 51, look);
    for (float y : {6.0f, 58.0f})
        light_line(c, 20, y, 236, y, 1.2f, rgb8(255, 140, 30, 0.2f), rgb8(255, 140, 30, 0.2f));
    light_line(c, 60, 6, 196, 6, 1.0f, rgb8(255, 200, 90, 0.6f), rgb8(255, 200, 90, 0.6f));
    light_line(c, 60, 58, 196, 58, 1.0f, rgb8(255, 200, 90, 0.6f), rgb8(255, 200, 90, 0.6f));
    return c;
}

// ---- Intro screens ------------------------------------------------------------
const int SCREEN_W = 640, SCREEN_H = 480;

// A vertical gradient through evenly spaced colours.
static void paint_sky(Canvas& c, const std::vector<Rgba>& stops, int y0, int y1)
{
    canvas_shade(c, 1, [&](float, float y) { return ramp(stops, (y - y0) / float(y1 - y0)); },
                 {0, y0, c.width, y1});
}

static void paint_stars(Canvas& c, uint32_t seed, int count, int yMax)
{
    Rng rng = {seed};
    for (int i = 0; i < count; i++) {
        float x = rng_range(rng, 0, float(c.width)), y = rng_range(rng, 0, float(yMax));
        float bright = std::pow(rng_float(rng), 3.0f);
        Rgba colour = rgba_mix(rgb8(150, 180, 255), rgb8(255, 240, 220), rng_float(rng));
        colour.a = 0.25f + 0.75f * bright;
        light_dot(c, x, y, 0.5f + bright, colour);
    }
}

// Darkens the corners a little.
static void paint_vignette(Canvas& c, float strength)
{
    canvas_shade(c, 1, [&](float x, float y) {
        float dx = x / c.width - 0.5f, dy = y / c.height - 0.5f;
        return Rgba{0, 0, 0, strength * smoothstep(0.2f, 0.75f, std::hypot(dx, dy))};
    });
}

struct Library {
    const char* name;
    const char* role;
    Rgba accent;
};

static const Library LIBRARIES[] = {
    {"SDL", "window & input", rgb8(60, 200, 255)},
    {"SDL_mixer", "sound & music", rgb8(90, 230, 140)},
    {"OpenGL", "3D graphics", rgb8(255, 110, 70)},
    {"libpng", "pictures", rgb8(190, 120, 255)},
    {"zlib", "compression", rgb8(255, 210, 60)},
    {"minizip", "data archive", rgb8(255, 100, 180)},
    {"Ogg Vorbis", "audio codec", rgb8(120, 160, 255)},
};

// One library's tile: a glassy card with a coloured top edge, name and role.
static void paint_library(Canvas& c, const Fonts& fonts, const Library& lib, Box tile)
{
    float x0 = float(tile.x0), y0 = float(tile.y0), x1 = float(tile.x1), y1 = float(tile.y1);
    Box area = {tile.x0 - 2, tile.y0 - 2, tile.x1 + 2, tile.y1 + 2};
    canvas_shade(
        c, 3,
        [&](float x, float y) {
            float outer = rounded_rect_cover(x, y, x0, y0, x1, y1, 10);
            float inner =
                rounded_rect_cover(x, y, x0 + 1.5f, y0 + 1.5f, x1 - 1.5f, y1 - 1.5f, 8.5f);
            Rgba glass = rgba_mix(rgb8(40, 60, 110), rgb8(20, 30, 64), (y - y0) / (y1 - y0));
            if (y < y0 + 6)
                glass = lib.accent;
            Rgba border = rgba_mix(lib.accent, rgb8(120, 150, 210), 0.6f);
            Rgba colour = rgba_mix(border, glass, inner);
            colour.a = outer * (inner > 0 ? 0.92f : 0.8f);
            return colour;
        },
        area);
    float cx = (x0 + x1) / 2;
    TextStyle name = style_fitting({fonts.bold, 26}, lib.name, int(x1 - x0) - 16);
    TextLook nameLook;
    nameLook.fill = {rgb8(255, 255, 255), rgb8(205, 220, 245)};
    nameLook.shadow = rgb8(0, 0, 0, 0.6f);
    nameLook.shadowDy = 2;
    nameLook.shadowSigma = 1.5f;
    paint_text(c, name, lib.name, cx, tile.y0 + 62, nameLook);
    TextLook roleLook;
    roleLook.fill = {rgba_mix(lib.accent, rgb8(255, 255, 255), 0.45f)};
    paint_text(c, style_fitting({fonts.regular, 13}, lib.role, int(x1 - x0) - 12), lib.role, cx,
               tile.y0 + 92, roleLook);
}

// "Made with": the libraries the game is built on, one tile each.
static Canvas make_madewith(const Fonts& fonts)
{
    Canvas c = canvas_make(SCREEN_W, SCREEN_H, {0, 0, 0, 1});
    paint_sky(c, {rgb8(8, 12, 32), rgb8(16, 26, 62), rgb8(10, 14, 36)}, 0, SCREEN_H);
    canvas_shade(c, 1, [&](float x, float y) { // a faint blueprint grid
        float gx = std::fabs(std::fmod(x, 32.0f) - 16), gy = std::fabs(std::fmod(y, 32.0f) - 16);
        float line = std::max(smoothstep(15, 16, gx), smoothstep(15, 16, gy));
        return rgb8(90, 140, 255, 0.07f * line);
    });
    TextLook title;
    title.fill = {rgb8(255, 255, 255), rgb8(190, 225, 255)};
    title.glow = rgb8(60, 150, 255);
    title.glowSigma = 8;
    title.glowGain = 0.9f;
    paint_text(c, {fonts.bold, 40, 1, 0, 6}, "MADE WITH", SCREEN_W / 2.0f, 86, title);
    light_line(c, 250, 106, 390, 106, 1.3f, rgb8(255, 120, 40), rgb8(255, 60, 140));
    const int tileW = 136, tileH = 112, gap = 14, top = 140;
    for (int i = 0; i < 7; i++) {
        int row = i / 4, column = i % 4, perRow = row == 0 ? 4 : 3;
        int rowWidth = perRow * tileW + (perRow - 1) * gap;
        int x = (SCREEN_W - rowWidth) / 2 + column * (tileW + gap);
        int y = top + row * (tileH + gap);
        paint_library(c, fonts, LIBRARIES[i], {x, y, x + tileW, y + tileH});
    }
    TextLook foot;
    foot.fill = {rgb8(150, 170, 210)};
    paint_text(c, {fonts.regular, 14}, "Free software, with thanks to all of its authors.",
               SCREEN_W / 2.0f, 440, foot);
    paint_vignette(c, 0.45f);
    return c;
}

// A perspective grid on the ground below the horizon, glowing.
static void paint_grid(Canvas& c, float horizon, Rgba colour)
{
    float vx = SCREEN_W / 2.0f;
    for (int k = -12; k <= 12; k++) // lines running into the distance
        light_line(c, vx + k * 8.0f, horizon, vx + k * 110.0f, float(SCREEN_H) + 40, 1.0f,
                   {colour.r, colour.g, colour.b, 0.05f}, colour);
    for (int k = 1; k <= 12; k++) { // lines across, closer together far away
        float depth = float(k) * float(k) * 1.6f;
        float y = horizon + depth;
        if (y > SCREEN_H)
            break;
        Rgba across = colour;
        across.a = colour.a * smoothstep(0, 80, depth);
        light_line(c, 0, y, float(SCREEN_W), y, 0.8f + depth / 120, across, across);
    }
}

// A setting sun cut by bands that widen towards the horizon.
static void paint_sun(Canvas& c, float cx, float horizon, float radius)
{
    canvas_shade(
        c, 3,
        [&](float x, float y) {
            float d = std::hypot(x - cx, y - horizon);
            float cover = clamp01(radius + 0.5f - d);
            float h = (horizon - y) / radius; // 1 at the top, 0 at the horizon
            float band = std::fmod(h * 9, 1.0f);
            if (h < 0.55f && band < 0.5f * (1 - h / 0.55f))
                cover = 0;
            Rgba colour = ramp({rgb8(255, 40, 140), rgb8(255, 120, 90), rgb8(255, 230, 100)}, h);
            colour.a = cover;
            return colour;
        },
        {int(cx - radius) - 1, int(horizon - radius) - 1, int(cx + radius) + 2, int(horizon)});
    Mask halo = mask_make(c.width, int(horizon));
    for (int y = 0; y < halo.height; y++)
        for (int x = 0; x < halo.width; x++) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - horizon) / radius;
            halo.ref(x, y) = 0.35f * std::exp(-(d - 1) * (d - 1) * 6) * (d > 1 ? 1.0f : 0.4f);
        }
    canvas_glow(c, halo, 0, 0, [](int, int) { return rgb8(255, 90, 120); });
}

// Thanks to the player, over a sunset and a glowing grid.
static Canvas make_thanks(const Fonts& fonts)
{
    const float horizon = 318;
    Canvas c = canvas_make(SCREEN_W, SCREEN_H, {0, 0, 0, 1});
    paint_sky(c,
              {rgb8(10, 4, 30), rgb8(40, 10, 70), rgb8(120, 25, 100), rgb8(240, 90, 90),
               rgb8(255, 170, 90)},
              0, int(horizon));
    paint_stars(c, 0x7a4c5001u, 90, 170);
    paint_sun(c, SCREEN_W / 2.0f, horizon, 118);
    paint_sky(c, {rgb8(40, 8, 50), rgb8(14, 4, 26)}, int(horizon), SCREEN_H);
    paint_grid(c, horizon, rgb8(255, 60, 210, 0.9f));
    light_line(c, 0, horizon, SCREEN_W, horizon, 1.6f, rgb8(255, 150, 200), rgb8(255, 150, 200));
    TextLook big;
    big.fill = {rgb8(255, 255, 255), rgb8(255, 235, 250), rgb8(255, 190, 230)};
    big.outline = rgb8(40, 0, 50);
    big.outlineWidth = 3;
    big.glow = rgb8(255, 60, 180);
    big.glowSigma = 10;
    big.glowGain = 1.1f;
    paint_text(c, {fonts.bold, 72, 1, 0, 4}, "THANK YOU", SCREEN_W / 2.0f, 112, big);
    TextLook small = big;
    small.outlineWidth = 2;
    small.glowSigma = 6;
    paint_text(c, {fonts.bold, 30, 1, 0, 8}, "FOR PLAYING", SCREEN_W / 2.0f, 160, small);
    TextLook foot;
    foot.fill = {rgb8(255, 220, 245)};
    foot.shadow = rgb8(0, 0, 0, 0.8f);
    foot.shadowDy = 2;
    foot.shadowSigma = 2;
    paint_text(c, {fonts.bold, 18, 1, 0, 1}, "See you on the next lap.", SCREEN_W / 2.0f, 450,
               foot);
    return c;
}

// The road into the distance, as the game shows it: dark asphalt, amber rails.
static void paint_road(Canvas& c, float horizon)
{
    float vx = SCREEN_W / 2.0f, bottom = float(SCREEN_H);
    float halfNear = 300; // half the road's width at the bottom edge
    canvas_shade(c, 2,
                 [&](float x, float y) {
                     float depth = (y - horizon) / (bottom - horizon);
                     float half = halfNear * depth;
                     float cover = clamp01(half - std::fabs(x - vx) + 0.5f);
                     Rgba asphalt = rgba_mix(rgb8(20, 22, 34), rgb8(46, 48, 60), depth);
                     asphalt.a = cover;
                     return asphalt;
                 },
                 {0, int(horizon), SCREEN_W, SCREEN_H});
    for (int side : {-1, 1})
        light_line(c, vx, horizon, vx + side * halfNear, bottom, 2.2f, rgb8(255, 150, 30, 0.2f),
                   rgb8(255, 170, 40));
    for (int k = 0; k < 6; k++) { // centre dashes, longer near the viewer
        float a = 0.1f + 0.17f * k, b = a + 0.07f + 0.02f * k;
        light_line(c, vx, horizon + a * a * (bottom - horizon), vx,
                   horizon + b * b * (bottom - horizon), 0.6f + 1.5f * a,
                   rgb8(255, 255, 255, 0.6f * a + 0.1f), rgb8(255, 255, 255, 0.6f * b + 0.1f));
    }
}

// Streaks of light rushing past behind the title.
static void paint_speed_lines(Canvas& c, uint32_t seed, float y0, float y1)
{
    Rng rng = {seed};
    for (int i = 0; i < 26; i++) {
        float y = rng_range(rng, y0, y1), x = rng_range(rng, -100, float(SCREEN_W));
        float length = rng_range(rng, 60, 260);
        Rgba colour = rgba_mix(rgb8(80, 180, 255), rgb8(200, 120, 255), rng_float(rng));
        colour.a = rng_range(rng, 0.15f, 0.5f);
        Rgba tail = colour;
        tail.a = 0;
        light_line(c, x, y, x + length, y, rng_range(rng, 0.6f, 1.4f), tail, colour);
    }
}

// The title card: ZORVANE in chrome over a road running into a starry night.
static Canvas make_jingle(const Fonts& fonts)
{
    const float horizon = 300;
    Canvas c = canvas_make(SCREEN_W, SCREEN_H, {0, 0, 0, 1});
    paint_sky(c, {rgb8(2, 3, 12), rgb8(8, 12, 40), rgb8(30, 24, 80), rgb8(90, 50, 110)}, 0,
              int(horizon));
    paint_sky(c, {rgb8(12, 8, 30), rgb8(4, 4, 12)}, int(horizon), SCREEN_H);
    paint_stars(c, 0x57a25001u, 160, int(horizon));
    paint_speed_lines(c, 0x5bee0001u, 110, 250);
    paint_grid(c, horizon, rgb8(90, 110, 255, 0.35f));
    paint_road(c, horizon);
    light_line(c, 0, horizon, SCREEN_W, horizon, 2.0f, rgb8(180, 120, 255, 0.6f),
               rgb8(180, 120, 255, 0.6f));
    TextLook chrome;
    chrome.fill = {rgb8(255, 255, 255), rgb8(190, 230, 255), rgb8(90, 160, 230),
                   rgb8(20, 30, 90),    rgb8(120, 60, 140),  rgb8(255, 170, 110)};
    chrome.outline = rgb8(10, 10, 30);
    chrome.outlineWidth = 3.5f;
    chrome.glow = rgb8(60, 160, 255);
    chrome.glowSigma = 12;
    chrome.glowGain = 1.2f;
    paint_text(c, {fonts.bold, 100, 1, 0.22f, 4}, "ZORVANE", SCREEN_W / 2.0f, 200, chrome);
    TextLook tag;
    tag.fill = {rgb8(255, 200, 90), rgb8(255, 150, 40)};
    tag.glow = rgb8(255, 120, 20);
    tag.glowSigma = 4;
    tag.glowGain = 0.6f;
    paint_text(c, {fonts.bold, 18, 1, 0, 3}, "THREE LAPS.  ONE CLOCK.  NO MERCY.", SCREEN_W / 2.0f,
               252, tag);
    paint_vignette(c, 0.5f);
    return c;
}

// ---- Launcher icons -----------------------------------------------------------
// The title card in a rounded tile: a chrome Z over the road into a starry
// night, drawn afresh at each size so the small ones stay sharp.
static const int ICON_SIZES[] = {48, 128, 256}; // pixels, square

// Coverage of a rounded square filling the icon, corner radius a fifth of it.
static float icon_tile_cover(float x, float y, float size)
{
    float r = size * 0.2f, half = size / 2 - 0.5f;
    float qx = std::fabs(x - size / 2) - (half - r), qy = std::fabs(y - size / 2) - (half - r);
    float outside =
        std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
    return clamp01(0.5f - outside);
}

static void paint_icon_road(Canvas& c, float size, float horizon)
{
    float vx = size / 2, halfNear = size * 0.46f;
    canvas_shade(c, 3,
                 [&](float x, float y) {
                     float depth = (y - horizon) / (size - horizon);
                     float cover = clamp01(halfNear * depth - std::fabs(x - vx) + 0.5f);
                     Rgba asphalt = rgba_mix(rgb8(20, 22, 34), rgb8(52, 54, 68), depth);
                     asphalt.a = cover;
                     return asphalt;
                 },
                 {0, int(horizon), int(size), int(size)});
    for (int side : {-1, 1})
        light_line(c, vx, horizon, vx + side * halfNear, size, std::max(1.0f, size / 110),
                   rgb8(255, 150, 30, 0.3f), rgb8(255, 170, 40));
}

static Canvas make_icon(const Fonts& fonts, int pixels)
{
    float size = float(pixels), horizon = size * 0.56f;
    Canvas c = canvas_make(pixels, pixels, {0, 0, 0, 0});
    canvas_shade(c, 3, [&](float x, float y) {
        Rgba sky = y < horizon
                       ? ramp({rgb8(4, 6, 24), rgb8(30, 24, 80), rgb8(110, 60, 130)}, y / horizon)
                       : rgb8(10, 8, 26);
        sky.a = icon_tile_cover(x, y, size);
        return sky;
    });
    if (pixels >= 128)
        paint_stars(c, 0x1c0e5001u, pixels / 4, int(horizon));
    paint_icon_road(c, size, horizon);
    light_line(c, size * 0.08f, horizon, size * 0.92f, horizon, std::max(0.8f, size / 160),
               rgb8(180, 120, 255, 0.7f), rgb8(180, 120, 255, 0.7f));
    TextLook chrome;
    chrome.fill = {rgb8(255, 255, 255), rgb8(190, 230, 255), rgb8(90, 160, 230),
                   rgb8(20, 30, 90),    rgb8(120, 60, 140),  rgb8(255, 170, 110)};
    chrome.outline = rgb8(10, 10, 30);
    chrome.outlineWidth = std::max(1.0f, size / 70);
    chrome.glow = rgb8(60, 160, 255);
    chrome.glowSigma = std::max(1.5f, size / 24);
    chrome.glowGain = 1.2f;
    paint_text(c, {fonts.bold, int(size * 0.72f), 1, 0.22f, 0}, "Z", size / 2, int(size * 0.74f),
               chrome);
    // Light that spilled past the rounded corners goes.
    for (int y = 0; y < pixels; y++)
        for (int x = 0; x < pixels; x++) {
            Rgba& p = c.px[size_t(y) * size_t(pixels) + size_t(x)];
            float cover = icon_tile_cover(x + 0.5f, y + 0.5f, size);
            p = {p.r * cover, p.g * cover, p.b * cover, p.a * cover};
        }
    return c;
}

static bool icons_write(const Fonts& fonts, const std::string& dir)
{
    bool ok = true;
    for (int size : ICON_SIZES) {
        std::string path = dir + "/zorvane-" + std::to_string(size) + ".png";
        ok = canvas_write(make_icon(fonts, size), path, 4) && ok;
    }
    return ok;
}

// ---- Output -------------------------------------------------------------------
struct Picture {
    const char* name;
    int channels; // 3 RGB, 4 RGBA
    Canvas (*make)(const Fonts&);
};

static const Picture PICTURES[] = {
    {"font1.png", 4, make_font},        {"spark1.png", 4, make_spark1},
    {"spark2.png", 4, make_spark2},     {"spark3.png", 4, make_spark3},
    {"flair.png", 4, make_flair},       {"ground.png", 3, make_ground},
    {"guard.png", 3, make_guard},       {"start.png", 4, make_start},
    {"madewith.png", 3, make_madewith}, {"thanks.png", 4, make_thanks},
    {"jingle.png", 4, make_jingle},
};

int main(int argc, char** argv)
{
    bool icons = argc == 3 && std::strcmp(argv[1], "--icons") == 0;
    if (argc != 2 && !icons) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY | --icons ICON_DIRECTORY\n", argv[0]);
        return 1;
    }
    const char* only = std::getenv("GEN_PICTURES_ONLY"); // one picture, while drawing it
    Fonts fonts = fonts_open();
    if (icons) {
        bool ok = icons_write(fonts, argv[2]);
        fonts_close(fonts);
        return ok ? 0 : 1;
    }
    bool ok = true;
    for (const Picture& p : PICTURES) {
        if (only && std::strcmp(only, p.name) != 0)
            continue;
        Canvas c = p.make(fonts);
        ok = canvas_write(c, std::string(argv[1]) + "/" + p.name, p.channels) && ok;
    }
    fonts_close(fonts);
    return ok ? 0 : 1;
}
