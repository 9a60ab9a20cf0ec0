// test_intro.cpp: the intro's skip rule, its hand-over to the race and its screens.
#include "app.h"
#include "assets/catalogue.h"
#include "input.h"
#include "intro.h"
#include "race.h"
#include "render/intro_view.h"
#include "stage.h"
#include "support/gl_offscreen.h"
#include "support/mixer_log.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

static const float DT = 0.016f; // s, one update

static void update(float dt, bool press)
{
    controls = Controls{};
    controls.held[BIND_ACCEL] = press;
    controls.pressed[BIND_ACCEL] = press;
    intro_step(dt);
}

class Intro : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        input_reset();
        // The race may only start on a stage the intro itself loaded.
        stage.points.clear();
        stage.count = 0;
        stage.totalLength = 0;
        app_mode_reset();
        intro_enter();
    }
    void TearDown() override
    {
        input_reset();
    }
};

TEST_F(Intro, FivePressesShowTheFiveScreensFully)
{
    const float shown[] = {1, 4, 7, 10, 13};
    for (float expected : shown) {
        update(DT, true);
        EXPECT_EQ(introClock, expected);
        EXPECT_EQ(gameMode, GAME_MODE_INTRO);
    }
}

TEST_F(Intro, PressesJumpOrStartTheRace)
{
    struct Case {
        float clock, dt;
        bool press;
        float expected; // clock afterwards, or negative for "the race has started"
    };
    const Case cases[] = {
        {13.5f, 0, true, 16},     {16.2f, 0, true, -1}, {4, 0, true, 4},    {16, 0, true, 16},
        {0, DT, true, 1},         {10, 0, true, 10},    {17, 0, false, 17}, {16.99f, DT, false, -1},
        {16.9f, 0, false, 16.9f}, {17.5f, 0, true, -1},
    };
    for (const Case& k : cases) {
        SetUp();
        introClock = k.clock;
        update(k.dt, k.press);
        if (k.expected < 0) {
            EXPECT_EQ(gameMode, GAME_MODE_RACE) << k.clock;
            EXPECT_GE(stage.count, 2) << "the stage is loaded before the race";
        } else {
            EXPECT_EQ(gameMode, GAME_MODE_INTRO) << k.clock;
            EXPECT_FLOAT_EQ(introClock, k.expected) << k.clock;
        }
    }
}

TEST_F(Intro, WithoutKeysTheRaceStartsOnTheFirstUpdatePastSeventeen)
{
    float before = 0;
    int updates = 0;
    while (gameMode == GAME_MODE_INTRO && updates < 2000) {
        before = introClock;
        update(DT, false);
        updates++;
    }
    ASSERT_EQ(gameMode, GAME_MODE_RACE);
    EXPECT_LE(before, 17.0f);
    EXPECT_GT(introClock, 17.0f);
    EXPECT_EQ(frameIndex, 0) << "the mode was reset";
    EXPECT_GE(stage.count, 2);
}

TEST_F(Intro, HoldingTheAcceleratorSkipsOnce)
{
    input_set_default_bindings();
    Uint8* keys = SDL_GetKeyState(nullptr);
    keys[SDLK_SPACE] = 1;
    for (int i = 0; i < 10; i++) {
        input_update();
        intro_step(DT);
    }
    keys[SDLK_SPACE] = 0;
    EXPECT_NEAR(introClock, 1 + 9 * DT, 1e-4);
}

// ---- Screens ------------------------------------------------------------------

struct Region {
    int x0, y0, x1, y1; // pixels, y from the top; ends excluded
};

static int brightest_channel(const uint8_t* p)
{
    return std::max({p[0], p[1], p[2]});
}

// Pixels of the region whose brightest channel lies in [lo, hi].
static int count_pixels(const std::vector<uint8_t>& px, Region r, int lo, int hi)
{
    int n = 0;
    for (int y = r.y0; y < r.y1; y++)
        for (int x = r.x0; x < r.x1; x++) {
            int v = brightest_channel(&px[(size_t(y) * 640 + x) * 4]);
            n += v >= lo && v <= hi;
        }
    return n;
}

static const Region WHOLE_WINDOW = {0, 0, 640, 480};

class IntroScreens : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(gl_offscreen_begin());
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0);
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_U8, 2, 1024), 0);
        assets_load();
    }
    static std::vector<uint8_t> draw_at(float clock)
    {
        introClock = clock;
        render_intro();
        return gl_offscreen_pixels();
    }
};

TEST_F(IntroScreens, TitleStandsDarkEdgedOnWhiteAtTheCentre)
{
    std::vector<uint8_t> px = draw_at(1.5f);
    const int area = 640 * 480;
    // "Zorvane" spans x -0.2 to 0.26 and y 0 to 0.1 in device units.
    const Region text = {256, 216, 404, 240};
    EXPECT_GT(count_pixels(px, text, 0, 100), 30) << "dark glyph edges";
    EXPECT_GT(count_pixels(px, text, 250, 255), 30) << "white glyph faces";
    int textArea = (text.x1 - text.x0) * (text.y1 - text.y0);
    EXPECT_EQ(count_pixels(px, WHOLE_WINDOW, 250, 255),
              area - textArea + count_pixels(px, text, 250, 255))
        << "white everywhere outside the text";
}

// Largest channel difference of got from picture * keep + 255 * white.
static int worst_blend_error(const std::vector<uint8_t>& got, const std::vector<uint8_t>& picture,
                             float keep, float white)
{
    int worst = 0;
    for (size_t i = 0; i < got.size(); i += 4)
        for (int c = 0; c < 3; c++) {
            int expected = int(picture[i + c] * keep + 255 * white + 0.5f);
            worst = std::max(worst, std::abs(got[i + c] - expected));
        }
    return worst;
}

TEST_F(IntroScreens, PictureStandsUnveiledBetweenItsFades)
{
    std::vector<uint8_t> shown = draw_at(7.5f);
    EXPECT_EQ(shown, draw_at(7.9f)) << "no veil from 7 to 8";
    EXPECT_GT(count_pixels(shown, WHOLE_WINDOW, 0, 240), 640 * 48) << "a picture, not white";
    EXPECT_LE(worst_blend_error(draw_at(6.5f), shown, 0.5f, 0.5f), 3) << "half way from white";
    EXPECT_LE(worst_blend_error(draw_at(8.75f), shown, 0.25f, 0.75f), 3) << "going to white";
}

TEST_F(IntroScreens, LastPictureFadesToNearBlack)
{
    std::vector<uint8_t> shown = draw_at(14.5f);
    EXPECT_EQ(shown, draw_at(16.0f)) << "no veil from 13 to 16";
    EXPECT_LE(worst_blend_error(draw_at(16.5f), shown, 0.5f, 0), 3);
    EXPECT_EQ(count_pixels(draw_at(16.9f), WHOLE_WINDOW, 0, 28), 640 * 480);
}
