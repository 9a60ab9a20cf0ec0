// SPDX-License-Identifier: GPL-3.0-or-later
// test_texture.cpp: PNG pictures made here, loaded into textures of an off-screen context.
#include "assets/texture.h"
#include "support/gl_offscreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// A picture as libpng's simplified writer takes it; colormap only for palettes.
struct Picture {
    uint32_t width, height;
    uint32_t format; // PNG_FORMAT_*
    // Rows run from the top with no padding between them, one byte per sample. In a palette
    // picture each byte is instead an index into colormap.
    std::vector<unsigned char> pixels;
    // Four bytes an entry, which is how png_encode counts the entries from the size.
    std::vector<unsigned char> colormap;
};

// Runs the writer twice, first to learn the size and then to fill a buffer of that size. A failed
// write is recorded as a test failure but does not stop the caller.
static std::string png_encode(const Picture& picture)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = picture.width;
    image.height = picture.height;
    image.format = picture.format;
    // The two-entry palette below holds 8 bytes, so 8 / 4 = 2; a picture without a palette gives
    // 0.
    image.colormap_entries = uint32_t(picture.colormap.size() / 4);
    const void* colormap = picture.colormap.empty() ? nullptr : picture.colormap.data();
    png_alloc_size_t size = 0;
    // With a null buffer libpng only measures and puts the byte count in size. The row stride of 0
    // tells it that the rows are packed.
    EXPECT_TRUE(
        png_image_write_to_memory(&image, nullptr, &size, 0, picture.pixels.data(), 0, colormap));
    std::string bytes(size, '\0');
    // Here size goes in as the room in the buffer and comes back as the bytes written, so the
    // string is trimmed to it afterwards.
    EXPECT_TRUE(
        png_image_write_to_memory(&image, &bytes[0], &size, 0, picture.pixels.data(), 0, colormap));
    bytes.resize(size);
    return bytes;
}

// The same picture through libpng's full writer, Adam7-interlaced (RGB, RGBA or
// grey only: the simplified writer cannot interlace).
static std::string png_encode_interlaced(const Picture& picture)
{
    // Everything with a destructor exists before libpng may jump back here.
    std::string bytes;
    size_t channels = PNG_IMAGE_SAMPLE_CHANNELS(picture.format);
    // One pointer per row, straight into picture.pixels without a copy, so the picture must stay
    // alive until png_write_png returns.
    std::vector<png_bytep> rows(picture.height);
    for (uint32_t y = 0; y < picture.height; y++)
        rows[y] = const_cast<png_bytep>(&picture.pixels[size_t(y) * picture.width * channels]);
    // volatile: libpng may jump back to the setjmp below.
    volatile int color = channels == 4   ? PNG_COLOR_TYPE_RGBA
                         : channels == 3 ? PNG_COLOR_TYPE_RGB
                                         : PNG_COLOR_TYPE_GRAY;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 the first time through. An error inside a later libpng call jumps back here
    // with a nonzero value, and the writer is freed before the empty string is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write the interlaced picture";
        return std::string();
    }
    // libpng hands over the file in pieces; each is appended to bytes, which the callback gets
    // back as its io pointer.
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
        },
        nullptr);
    png_set_IHDR(png, info, picture.width, picture.height, 8, color, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    // Writes the header, all seven passes and the end chunk in one call, so the IHDR fields and
    // the row pointers have to be set before it.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Every sample differs from its neighbours, so a wrong row or channel shows.
static Picture make_picture(uint32_t width, uint32_t height, uint32_t format)
{
    Picture picture = {width, height, format, {}, {}};
    size_t channels = PNG_IMAGE_SAMPLE_CHANNELS(format);
    // The byte at i is 7 * i plus 13 for each row above it, modulo 256. The row term matters: a
    // 256-wide RGBA row has 1024 bytes, and 1024 * 7 is a multiple of 256, so without the 13 every
    // row would be the same.
    picture.pixels.resize(size_t(width) * height * channels);
    for (size_t i = 0; i < picture.pixels.size(); i++)
        picture.pixels[i] = (unsigned char)(i * 7 + i / (width * channels) * 13);
    return picture;
}

// Loads with the settings the tests share and no info record. The result is 0 when the picture is
// refused. The helpers below take no texture name, because they read whatever this call left
// bound.
static GLuint load(const std::string& png, GLint wrap = GL_CLAMP)
{
    return texture_from_png(reinterpret_cast<const unsigned char*>(png.data()),
                            uint32_t(png.size()), PNG_NOMIPMAPS, PNG_ALPHA, nullptr, wrap,
                            GL_LINEAR, GL_LINEAR);
}

// Asks about level 0 of the texture bound to GL_TEXTURE_2D, so it must follow the load it is meant
// to check.
static GLint level_parameter(GLenum name)
{
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    return value;
}

// The bound texture's level 0 as RGBA bytes.
static std::vector<unsigned char> texels()
{
    // The size comes from GL itself, since glGetTexImage writes without knowing how big the buffer
    // is. Four bytes a texel also keep the rows free of padding at the default pack alignment of
    // 4.
    std::vector<unsigned char> out(size_t(level_parameter(GL_TEXTURE_WIDTH)) *
                                   level_parameter(GL_TEXTURE_HEIGHT) * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

// The picture's pixel (x, y) widened to RGBA the way the texture must hold it.
static uint32_t picture_rgba(const Picture& picture, uint32_t x, uint32_t y)
{
    // Packs a pixel as 0xRRGGBBAA. Grey 0x40 becomes 0x404040ff, and RGB gets alpha 255. It does
    // not suit palette pictures, whose pixels are indices and not samples.
    size_t channels = PNG_IMAGE_SAMPLE_CHANNELS(picture.format);
    const unsigned char* p = &picture.pixels[(size_t(y) * picture.width + x) * channels];
    if (channels == 1)
        return uint32_t(p[0]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[0]) << 8 | 255;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 |
           (channels == 4 ? p[3] : 255);
}

// Same 0xRRGGBBAA packing as picture_rgba, so the two results compare directly. The width is the
// texture's, which can be larger than the picture's.
static uint32_t texel_rgba(const std::vector<unsigned char>& texture, int width, int x, int y)
{
    const unsigned char* p = &texture[(size_t(y) * width + x) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Gives each test an off-screen GL context and starts and ends it with VIEWING_GAMMA unset,
// because that variable changes the texels a load produces.
class Texture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no GL call is made without a
        // context.
        ASSERT_TRUE(gl_offscreen_begin(64, 64));
        // A value inherited from the shell would darken the texels that the tests compare exactly.
        unsetenv("VIEWING_GAMMA");
    }
    void TearDown() override
    {
        // The gamma test ends with the variable set to 2.2, which would otherwise carry over to
        // whatever runs next in this process.
        unsetenv("VIEWING_GAMMA");
    }
};

struct SizeCase {
    uint32_t width, height, format;
    // The internal format is GL's old component count: 3 for RGB, 4 for RGBA.
    GLint textureWidth, textureHeight, internalFormat;
    bool interlaced = false;
};

TEST_F(Texture, SizesFormatsAndTexelsFollowThePicture)
{
    // Each side grows to the next power of two unless it is one already: 640 x 480 becomes 1024 x
    // 512, 3 x 5 becomes 4 x 8, and 256 x 64 stays.
    const SizeCase cases[] = {
        {64, 64, PNG_FORMAT_RGB, 64, 64, 3},
        {256, 64, PNG_FORMAT_RGBA, 256, 64, 4},
        {640, 480, PNG_FORMAT_RGB, 1024, 512, 3},
        {3, 5, PNG_FORMAT_RGBA, 4, 8, 4},
        {16, 8, PNG_FORMAT_GRAY, 16, 8, 3}, // grey widens to RGB
        // Adam7: seven passes that libpng must put together.
        {37, 19, PNG_FORMAT_RGB, 64, 32, 3, true},
        {16, 16, PNG_FORMAT_RGBA, 16, 16, 4, true},
        {2, 9, PNG_FORMAT_GRAY, 2, 16, 3, true},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Picture picture = make_picture(c.width, c.height, c.format);
        std::string png = c.interlaced ? png_encode_interlaced(picture) : png_encode(picture);
        // Capturing starts after the encoding, so only what the load prints is held against it.
        testing::internal::CaptureStderr();
        GLuint texture = load(png);
        // libpng warns when it has to combine the passes on its own.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // Stops the test here, as the checks below would read some other texture.
        ASSERT_NE(texture, 0u);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), texture);
        EXPECT_EQ(level_parameter(GL_TEXTURE_WIDTH), c.textureWidth);
        EXPECT_EQ(level_parameter(GL_TEXTURE_HEIGHT), c.textureHeight);
        EXPECT_EQ(level_parameter(GL_TEXTURE_INTERNAL_FORMAT), c.internalFormat);

        // Nearest-sample scaling of the whole picture, top row first.
        std::vector<unsigned char> got = texels();
        for (GLint y = 0; y < c.textureHeight; y++)
            for (GLint x = 0; x < c.textureWidth; x++) {
                // The column is scaled down and truncated. For 3 pixels in 4 texels the factor is
                // 0.75, so texels 0 to 3 take pixels 0, 0, 1 and 2.
                uint32_t fromX = uint32_t(float(x) * (float(c.width) / float(c.textureWidth)));
                uint32_t fromY = uint32_t(float(y) * (float(c.height) / float(c.textureHeight)));
                ASSERT_EQ(texel_rgba(got, c.textureWidth, x, y),
                          picture_rgba(picture, fromX, fromY))
                    << "texel " << x << "," << y;
            }
        // The corners again without the scaling formula: the last texel must show the last pixel.
        // For 37 in 64, 63 * 0.578 is 36.4, which gives pixel 36.
        EXPECT_EQ(texel_rgba(got, c.textureWidth, 0, 0), picture_rgba(picture, 0, 0));
        EXPECT_EQ(texel_rgba(got, c.textureWidth, c.textureWidth - 1, c.textureHeight - 1),
                  picture_rgba(picture, c.width - 1, c.height - 1));
    }
}

TEST_F(Texture, ParametersAlignmentAndPaletteTransparency)
{
    // A palette picture with a half-transparent entry becomes RGBA with that alpha.
    Picture picture = {2, 2, PNG_FORMAT_RGBA_COLORMAP, {0, 1, 1, 0}, {}};
    // Entry 0 is opaque red and entry 1 is blue with alpha 128. The indices 0 1 / 1 0 put blue at
    // (1, 0) and (0, 1).
    picture.colormap = {255, 0, 0, 255, 0, 0, 255, 128};
    // Neither value is GL's default of 4, so a load that changes an alignment and leaves it, or
    // resets it to the default, shows up below.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    GLuint texture = load(png_encode(picture), GL_REPEAT);
    ASSERT_NE(texture, 0u);

    GLint value = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 8);
    glGetIntegerv(GL_PACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 2);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_EQ(level_parameter(GL_TEXTURE_INTERNAL_FORMAT), 4);
    std::vector<unsigned char> got = texels();
    EXPECT_EQ(texel_rgba(got, 2, 0, 0), 0xff0000ffu);
    EXPECT_EQ(texel_rgba(got, 2, 1, 0), 0x0000ff80u);
    EXPECT_EQ(texel_rgba(got, 2, 0, 1), 0x0000ff80u);

    // Entry i here is checked against expected[i]; load passes one wrap mode, which must reach
    // both S and T.
    const GLenum parameters[] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_MIN_FILTER,
                                 GL_TEXTURE_MAG_FILTER};
    const GLint expected[] = {GL_REPEAT, GL_REPEAT, GL_LINEAR, GL_LINEAR};
    for (int i = 0; i < 4; i++) {
        glGetTexParameteriv(GL_TEXTURE_2D, parameters[i], &value);
        EXPECT_EQ(value, expected[i]) << i;
    }
}

TEST_F(Texture, InfoRecordGetsThePicturesOwnSize)
{
    std::string png = png_encode(make_picture(640, 480, PNG_FORMAT_RGBA));
    PngInfo info = {};
    // Called directly because load passes no info record.
    EXPECT_NE(texture_from_png(reinterpret_cast<const unsigned char*>(png.data()),
                               uint32_t(png.size()), PNG_NOMIPMAPS, PNG_ALPHA, &info, GL_CLAMP,
                               GL_LINEAR, GL_LINEAR),
              0u);
    // The picture's 640 x 480, not the 1024 x 512 of the texture made from it. Depth and alpha are
    // bits per sample.
    EXPECT_EQ(info.width, 640u);
    EXPECT_EQ(info.height, 480u);
    EXPECT_EQ(info.depth, 8u);
    EXPECT_EQ(info.alpha, 8u);
}

// Just past a power of two: 4097 x 4095 decodes to 50 MB and would double to
// 100 MB at 8192 x 4096; the resized picture stays within the 64 MB cap too.
TEST_F(Texture, TheDecodeCapBoundsTheResizedPicture)
{
    Picture picture = {4097, 4095, PNG_FORMAT_RGB, {}, {}};
    picture.pixels.assign(size_t(4097) * 4095 * 3, 0x40);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // With a smaller limit the result could come from GL's maximum and would prove nothing about
    // the memory cap.
    ASSERT_GE(maxSize, 8192) << "this GL would cap the size by itself";
    ASSERT_NE(load(png_encode(picture)), 0u);
    GLint width = level_parameter(GL_TEXTURE_WIDTH), height = level_parameter(GL_TEXTURE_HEIGHT);
    EXPECT_LE(size_t(width) * size_t(height) * 3, size_t(64) << 20) << width << "x" << height;
    // The width goes down by one and the height up by one. 4096 x 4096 x 3 is 48 MB, within the
    // cap.
    EXPECT_EQ(width, 4096);
    EXPECT_EQ(height, 4096);
}

TEST_F(Texture, BrokenPicturesGiveZeroAndTheNextLoadWorks)
{
    const std::string good = png_encode(make_picture(32, 32, PNG_FORMAT_RGB));
    std::string wrongFirstByte = good;
    wrongFirstByte[0] = 'X';
    std::string badCrc = good;
    // XOR with a nonzero value always changes the byte, so the chunk no longer matches its
    // checksum.
    badCrc[good.size() / 2] ^= 0x55; // inside the image data
    const std::string cases[] = {
        good.substr(0, good.size() / 2), // ends in the middle of the image data
        good.substr(0, 40),              // ends inside the header chunk
        good.substr(0, 7),               // shorter than the signature
        std::string(),
        wrongFirstByte,
        badCrc,
        good.substr(0, 8) + std::string(200, '\xff'), // signature, then noise
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(load(cases[i]), 0u);
        // The name was made before the picture failed, and stays bound.
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_NE(bound, 0);
        // A good load follows each failure, so state left behind by the abandoned decode would be
        // caught. The width of 32 shows that the new picture really arrived.
        EXPECT_NE(load(good), 0u);
        EXPECT_EQ(level_parameter(GL_TEXTURE_WIDTH), 32);
    }
}

TEST_F(Texture, ViewingGammaDarkensOnlyWhenItIsAUsableNumber)
{
    // Every sample is 128, so the first red byte stands for the whole texture.
    Picture grey = {4, 4, PNG_FORMAT_RGB, std::vector<unsigned char>(4 * 4 * 3, 128), {}};
    const std::string png = png_encode(grey);
    struct GammaCase {
        const char* value; // null: unset
        bool changes;
    };
    // The one value that changes anything comes last, after seven loads that leave the grey alone,
    // so it passes only if the variable is read again on later loads.
    const GammaCase cases[] = {
        {nullptr, false}, {"1", false},   {"0", false},   {"-2.2", false},
        {"abc", false},   {"inf", false}, {"nan", false}, {"2.2", true},
    };
    for (const GammaCase& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("VIEWING_GAMMA", c.value, 1);
        else
            unsetenv("VIEWING_GAMMA");
        ASSERT_NE(load(png), 0u);
        unsigned char red = texels()[0];
        if (c.changes)
            EXPECT_LT(red, 100); // 128 under a 2.2 curve is about 56
        else
            EXPECT_EQ(red, 128);
    }
}
