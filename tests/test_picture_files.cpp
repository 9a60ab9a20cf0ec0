// SPDX-License-Identifier: GPL-3.0-or-later
// test_picture_files.cpp: the pictures in the linked archive have the sizes, colour
// types and transparency that the drawing code relies on.
#include "assets/archive.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// A decoded picture, widened to four bytes per pixel (RGB gets alpha 255).
struct Picture {
    // These defaults are what a failed load leaves behind: no pixels, and a colour type of -1,
    // which matches no PNG type, so the size and type checks fail on it.
    unsigned width = 0, height = 0;
    int colourType = -1, bitDepth = 0;
    std::vector<unsigned char> rgba;

    unsigned char alpha(unsigned x, unsigned y) const
    {
        // Alpha is the last of a pixel's four bytes: in a picture 64 wide, pixel (2, 1) starts at
        // byte (64 + 2) * 4 = 264 and its alpha is byte 267. The caller must keep x below width
        // and y below height.
        return rgba[(size_t(y) * width + x) * 4 + 3];
    }
};

// The place reached in a PNG held in memory, handed to libpng as its io pointer. It borrows the
// bytes, and position stays at or below length.
struct ByteSource {
    const unsigned char* bytes;
    size_t length, position;
};

void read_bytes(png_structp png, png_bytep out, png_size_t count)
{
    ByteSource* source = static_cast<ByteSource*>(png_get_io_ptr(png));
    // Compared by subtraction because position never exceeds length, so nothing can wrap, as
    // position + count might. png_error does not return: it jumps to the setjmp in decode_rows.
    if (count > source->length - source->position)
        png_error(png, "picture ends early");
    std::memcpy(out, source->bytes + source->position, count);
    source->position += count;
}

// libpng reports errors by jumping back here; only plain locals live in this frame.
bool decode_rows(png_structp png, png_infop info, ByteSource* source, Picture* out)
{
    // setjmp gives 0 when it arms the jump, and non-zero when a libpng call below fails, which
    // ends the decoding with false. It has to stand before the first of those calls.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, source, read_bytes);
    png_read_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    // Asked before the conversions below take effect, so type and depth describe the file itself
    // and not the widened rows.
    out->colourType = png_get_color_type(png, info);
    out->bitDepth = png_get_bit_depth(png, info);
    // Together these four settings turn whatever the file holds into 8-bit RGBA: palettes and
    // small depths are expanded, 16-bit samples cut to 8, grey spread to RGB, and alpha 255 added
    // where there is none. The buffer and the row offsets count on exactly four bytes per pixel.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    // Puts the settings above into force, so it must follow the last of them and come before the
    // first row is read.
    png_read_update_info(png, info);
    out->rgba.resize(size_t(out->width) * out->height * 4);
    for (unsigned y = 0; y < out->height; y++)
        png_read_row(png, &out->rgba[size_t(y) * out->width * 4], nullptr);
    return true;
}

bool decode_png(const unsigned char* bytes, size_t length, Picture* out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    ByteSource source = {bytes, length, 0};
    bool ok = png && info && decode_rows(png, info, &source, out);
    // Reached after success and failure alike, since a libpng error comes back from decode_rows as
    // a plain false.
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

// The member decoded, or a failed assertion.
Picture load_picture(const char* name)
{
    Picture picture;
    unzFile archive = archive_open();
    unsigned long length = 0;
    char* bytes = archive_read_file(archive, name, &length);
    archive_close(archive);
    EXPECT_NE(bytes, nullptr) << name << " is missing";
    // ASSERT macros return without a value and cannot be used in a function that returns a
    // Picture, hence the explicit return. The empty picture has width 0, which stops the tests
    // that assert the width before reading pixels.
    if (!bytes)
        return picture;
    bool decoded = decode_png(reinterpret_cast<unsigned char*>(bytes), length, &picture);
    // The buffer can go only now, as decoding reads straight from it.
    std::free(bytes);
    EXPECT_TRUE(decoded) << name << " does not decode";
    return picture;
}

// Alpha statistics of the square cell (cx, cy) of side size.
struct CellAlpha {
    int maximum = 0;        // highest alpha in the cell
    int borderMaximum = 0;  // highest alpha on the cell's outermost ring of pixels
    unsigned rightmost = 0; // last column (within the cell) with any alpha, plus one
};

// cx and cy count cells, not pixels: cell (1, 2) of size 64 covers x 64 to 127 and y 128 to 191.
// The whole cell must lie inside the picture.
CellAlpha cell_alpha(const Picture& p, unsigned cx, unsigned cy, unsigned size)
{
    CellAlpha cell;
    for (unsigned y = 0; y < size; y++)
        for (unsigned x = 0; x < size; x++) {
            int a = p.alpha(cx * size + x, cy * size + y);
            cell.maximum = std::max(cell.maximum, a);
            if (x == 0 || y == 0 || x == size - 1 || y == size - 1)
                cell.borderMaximum = std::max(cell.borderMaximum, a);
            if (a > 0)
                cell.rightmost = std::max(cell.rightmost, x + 1);
        }
    return cell;
}

// The font test wants a glyph for each of these and an empty cell for every other code, the space
// included, so this string and the sheet have to change together.
const std::string FONT_GLYPHS = "!\"#%'+,-./0123456789:=ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                "abcdefghijklmnopqrstuvwxyz";

} // namespace

TEST(PictureFiles, SizesAndColourTypesMatchTheirUse)
{
    struct Expected {
        const char* name;
        unsigned width, height;
        int colourType;
    };
    const Expected table[] = {
        {"flair.png", 64, 64, PNG_COLOR_TYPE_RGBA},
        {"ground.png", 64, 64, PNG_COLOR_TYPE_RGB},
        {"guard.png", 64, 64, PNG_COLOR_TYPE_RGB},
        {"spark1.png", 256, 256, PNG_COLOR_TYPE_RGBA},
        {"spark2.png", 256, 256, PNG_COLOR_TYPE_RGBA},
        {"spark3.png", 256, 256, PNG_COLOR_TYPE_RGBA},
        {"start.png", 256, 64, PNG_COLOR_TYPE_RGBA},
        {"font1.png", 512, 512, PNG_COLOR_TYPE_RGBA},
        {"madewith.png", 640, 480, PNG_COLOR_TYPE_RGB},
        {"thanks.png", 640, 480, PNG_COLOR_TYPE_RGBA},
        {"jingle.png", 640, 480, PNG_COLOR_TYPE_RGBA},
    };
    for (const Expected& e : table) {
        Picture p = load_picture(e.name);
        EXPECT_EQ(p.width, e.width) << e.name;
        EXPECT_EQ(p.height, e.height) << e.name;
        EXPECT_EQ(p.colourType, e.colourType) << e.name;
        EXPECT_EQ(p.bitDepth, 8) << e.name;
    }
}

TEST(PictureFiles, FontHasGlyphsExactlyForItsCharacters)
{
    // 0.6 * 32 = 19.2 reaches into the 20th column; one more makes 21, so a glyph may use columns
    // 0 to 20.
    const unsigned cell = 32, advanceColumns = 21; // 0.6 of a cell, and a pixel of slack
    Picture font = load_picture("font1.png");
    ASSERT_EQ(font.width, 16 * cell);
    ASSERT_EQ(font.height, 16 * cell);
    for (int code = 0; code < 256; code++) {
        // Cells follow the character codes, 16 to a row: 'A' is 65, so column 1, row 4, with its
        // pixels starting at (32, 128).
        CellAlpha a = cell_alpha(font, unsigned(code % 16), unsigned(code / 16), cell);
        bool glyph = code > 0 && code < 128 && FONT_GLYPHS.find(char(code)) != std::string::npos;
        if (!glyph) {
            EXPECT_EQ(a.maximum, 0) << "cell " << code << " should be empty";
            continue;
        }
        EXPECT_EQ(a.maximum, 255) << "glyph '" << char(code) << "' has no opaque pixel";
        EXPECT_EQ(a.borderMaximum, 0) << "glyph '" << char(code) << "' touches its cell edge";
        EXPECT_LE(a.rightmost, advanceColumns) << "glyph '" << char(code) << "' is too wide";
    }
}

TEST(PictureFiles, SparkSheetsHoldFifteenFramesAndAnEmptyLastCell)
{
    for (const char* name : {"spark1.png", "spark2.png", "spark3.png"}) {
        Picture sheet = load_picture(name);
        ASSERT_EQ(sheet.width, 256u) << name;
        for (unsigned k = 0; k < 16; k++) {
            // Sixteen cells of 64 pixels, four to a row: frame 6 is column 2, row 1, and starts at
            // (128, 64).
            CellAlpha a = cell_alpha(sheet, k % 4, k / 4, 64);
            if (k == 15) {
                EXPECT_EQ(a.maximum, 0) << name << ": the last cell should be empty";
                continue;
            }
            EXPECT_GT(a.maximum, 0) << name << ": frame " << k << " is empty";
            EXPECT_EQ(a.borderMaximum, 0) << name << ": frame " << k << " touches its cell edge";
        }
    }
}

TEST(PictureFiles, IntroScreensAreOpaque)
{
    for (const char* name : {"madewith.png", "thanks.png", "jingle.png"}) {
        Picture screen = load_picture(name);
        // A picture that failed to load has no pixels, so the count below would stay 0 and prove
        // nothing.
        ASSERT_EQ(screen.width, 640u) << name;
        // Counted first and checked once, so a bad screen gives one failure with its number of
        // pixels, not up to 307200 failures.
        int translucent = 0;
        for (unsigned y = 0; y < screen.height; y++)
            for (unsigned x = 0; x < screen.width; x++)
                translucent += screen.alpha(x, y) != 255;
        EXPECT_EQ(translucent, 0) << name;
    }
}
