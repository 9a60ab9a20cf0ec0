// SPDX-License-Identifier: GPL-3.0-or-later
// test_pictures.cpp: the screenshot tool's moments, and a few black ones, drawn
// off-screen and compared pixel for pixel with the pictures in tests/pictures.
// After an intended change of the picture, redraw them with
//   build/tools/screenshot --all tests/pictures
#include "support/gl_offscreen.h"
#include "support/picture_scenes.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

// The reference's pixels as RGB rows from the top; empty when it cannot be read.
static std::vector<uint8_t> read_reference(const std::string& path, int width, int height)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    // Has to be set before the buffer is sized, because PNG_IMAGE_SIZE depends on it: three bytes
    // per pixel here.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // Only noted here and judged after the read, since png_image_finish_read also releases what
    // the begin call allocated.
    bool sized = int(image.width) == width && int(image.height) == height;
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) || !sized)
        return {};
    return rgb;
}

// The parameter is an index into PICTURE_SCENES. Audio and the scenes are set up once and shared
// by the whole suite.
class Pictures : public testing::TestWithParam<int>
{
  protected:
    static void SetUpTestSuite()
    {
        // The last argument 0 keeps a driver already chosen in the environment. SDL reads the
        // variable when audio starts, so this must come before SDL_Init.
        setenv("SDL_AUDIODRIVER", "dummy", 0); // no sound card here
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0);
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_U8, 2, 1024), 0);
        Mix_AllocateChannels(64);
        ASSERT_TRUE(picture_scenes_begin());
    }
    static void TearDownTestSuite()
    {
        Mix_CloseAudio();
        SDL_Quit();
    }
};

TEST_P(Pictures, SameAsTheReference)
{
    const PictureScene& scene = PICTURE_SCENES[GetParam()];
    const int width = scene.width, height = scene.height;
    const char* source = std::getenv("ZORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::vector<uint8_t> expected =
        read_reference(std::string(source) + "/tests/pictures/" + scene.file, width, height);
    // Empty stands for missing, unreadable or of the wrong size; past this check the buffer holds
    // width * height * 3 bytes, as the loop needs.
    ASSERT_FALSE(expected.empty()) << "no " << width << "x" << height << " reference for "
                                   << scene.file;
    ASSERT_TRUE(scene.draw());
    std::vector<uint8_t> actual = gl_offscreen_pixels();

    int differing = 0, firstX = -1, firstY = -1, worst = 0;
    for (int i = 0; i < width * height; i++) {
        int pixelWorst = 0;
        // The drawn pixels have four bytes and the reference three, so pixel i starts at i * 4 in
        // one and i * 3 in the other; alpha is not compared. Channels off by 3, 0 and 7 make a
        // pixelWorst of 7.
        for (int c = 0; c < 3; c++)
            pixelWorst = std::max(pixelWorst, std::abs(actual[i * 4 + c] - expected[i * 3 + c]));
        if (pixelWorst == 0)
            continue;
        // True for the first differing pixel only. In a picture 640 wide, i = 1290 is reported as
        // (10, 2).
        if (differing++ == 0)
            firstX = i % width, firstY = i / width;
        worst = std::max(worst, pixelWorst);
    }
    if (differing > 0)
        gl_offscreen_save_png((std::string("actual-") + scene.file).c_str());
    EXPECT_EQ(differing, 0) << scene.file << ": the first at (" << firstX << ", " << firstY
                            << "), up to " << worst << " levels; the drawn picture is actual-"
                            << scene.file << " in the test's folder";
}

INSTANTIATE_TEST_SUITE_P(Scenes, Pictures, testing::Range(0, PICTURE_SCENE_COUNT),
                         [](const testing::TestParamInfo<int>& info) {
                             std::string name = PICTURE_SCENES[info.param].file;
                             name = name.substr(0, name.find('.'));
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, and each must be unique: "a-b.png" becomes a_b.
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });
