// SPDX-License-Identifier: GPL-3.0-or-later
// test_editor_view.cpp: the editor's picture (the course from above, the tool name
// and the message) and the intro screens, drawn off-screen with the game's assets.
#include "app.h"
#include "assets/archive.h"
#include "assets/catalogue.h"
#include "editor.h"
#include "input.h"
#include "intro.h"
#include "platform.h"
#include "core/race.h"
#include "render/editor_view.h"
#include "render/intro_view.h"
#include "render/render.h"
#include "stage_file.h"
#include "support/gl_offscreen.h"

#include <GL/gl.h>
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct Region {
    int x0, y0, x1, y1; // pixels, y from the top; ends excluded
};

// Pixels of the region whose brightest channel lies in [lo, hi].
static int count_pixels(const std::vector<uint8_t>& px, Region r, int lo, int hi)
{
    int n = 0;
    for (int y = r.y0; y < r.y1; y++)
        for (int x = r.x0; x < r.x1; x++) {
            const uint8_t* p = &px[(size_t(y) * 640 + x) * 4];
            int v = std::max({p[0], p[1], p[2]});
            n += v >= lo && v <= hi;
        }
    return n;
}

static int area(Region r)
{
    return (r.x1 - r.x0) * (r.y1 - r.y0);
}

static const Region WHOLE_WINDOW = {0, 0, 640, 480};

// ---- The game's assets ----------------------------------------------------------

static const char* const ASSET_MEMBERS[] = {
    "boost.ogg",  "clear2.ogg",   "countdw.ogg",  "countgo.ogg", "Galaxy_loop.ogg", "hit.ogg",
    "lap.ogg",    "spark.ogg",    "flair.png",    "ground.png",  "guard.png",       "spark1.png",
    "spark2.png", "spark3.png",   "start.png",    "font1.png",   "madewith.png",    "thanks.png",
    "jingle.png", "machine1.3ds", "gatepoll.3ds", "stg1.txt"};

// The members not yet in the archive, at which the catalogue would stop.
static std::string missing_members()
{
    std::string missing;
    unzFile archive = archive_open();
    for (const char* name : ASSET_MEMBERS) {
        unsigned long length = 0;
        char* bytes = archive_read_file(archive, name, &length);
        if (!bytes)
            missing += std::string(" ") + name;
        std::free(bytes);
    }
    archive_close(archive);
    return missing;
}

// Loads every asset once per test program; the tests skip until they are all there.
class AssetScreen : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        if (loaded || !(missing = missing_members()).empty())
            return;
        ASSERT_TRUE(gl_offscreen_begin());
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0);
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_U8, 2, 1024), 0);
        assets_load();
        stage_load();
        loaded = true;
    }
    void SetUp() override
    {
        if (!missing.empty())
            GTEST_SKIP() << "archive members still missing:" << missing;
        if (!texFont)
            GTEST_SKIP() << "the catalogue loads no textures yet";
        input_reset();
    }
    void TearDown() override
    {
        input_reset();
    }
    static bool loaded;
    static std::string missing;
};
bool AssetScreen::loaded = false;
std::string AssetScreen::missing;

// The top 12 rows from the centre: "Dump" is 4 glyphs of 16 pixels, 9.6 apart.
static const Region TOOL_NAME = {320, 0, 366, 12};
static const Region TOP_LEFT = {0, 0, 300, 12};
// 16 pixels from the left, 12 to 24 above the bottom: "Dumped..." is 9 glyphs.
static const Region MESSAGE = {16, 456, 93, 468};
static const Region RACE_NOTE = {150, 80, 490, 98}; // centred under the split's row
// The road just after the start (world z -18 to -54 around x 0), 0.824 pixels per unit.
static const Region FIRST_SEGMENT = {314, 195, 326, 225};
// World x below -146: the course never comes here.
static const Region LEFT_SIDE = {0, 40, 200, 440};

// ---- The editor view -------------------------------------------------------------

class EditorView : public AssetScreen
{
  protected:
    void SetUp() override
    {
        AssetScreen::SetUp();
        if (IsSkipped())
            return;
        editor = EditorState{};
        editor.tool = TOOL_DUMP;
        app_mode_reset();
        editor_enter();
        // Opening fits the view to the course; these pictures are of the view
        // with no pan and no zoom.
        editor.pan[0] = editor.pan[1] = editor.panHeight = 0;
    }
    // The frame-start state of every frame, then the editor's picture.
    static std::vector<uint8_t> draw()
    {
        glClearColor(0, 0, 0, 0.5f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_FOG);
        render_editor();
        return gl_offscreen_pixels();
    }
};

TEST_F(EditorView, CourseFromAboveWithTheToolNameAtTheTop)
{
    std::vector<uint8_t> px = draw();
    EXPECT_GT(count_pixels(px, TOOL_NAME, 200, 255), 20);
    EXPECT_EQ(count_pixels(px, TOP_LEFT, 0, 20), area(TOP_LEFT)) << "nothing else at the top";
    EXPECT_GT(count_pixels(px, FIRST_SEGMENT, 21, 255), area(FIRST_SEGMENT) * 9 / 10);
    EXPECT_EQ(count_pixels(px, LEFT_SIDE, 0, 20), area(LEFT_SIDE));
    EXPECT_EQ(count_pixels(px, MESSAGE, 0, 20), area(MESSAGE)) << "no message";
}

TEST_F(EditorView, PanMovesTheCourse)
{
    // The course slides 200 units right, 165 pixels; nothing lies left of the start.
    editor.pan[0] = 200;
    std::vector<uint8_t> px = draw();
    EXPECT_EQ(count_pixels(px, FIRST_SEGMENT, 0, 20), area(FIRST_SEGMENT));
    const Region moved = {FIRST_SEGMENT.x0 + 165, FIRST_SEGMENT.y0, FIRST_SEGMENT.x1 + 165,
                          FIRST_SEGMENT.y1};
    EXPECT_GT(count_pixels(px, moved, 21, 255), area(moved) * 9 / 10);
}

TEST_F(EditorView, SelectedSegmentBlinks)
{
    struct Case {
        int point, frame;
        bool drawn;
    };
    const Case cases[] = {{0, 0, true},   {0, 14, true}, {0, 15, false},
                          {0, 29, false}, {0, 30, true}, {5, 15, true}};
    for (const Case& k : cases) {
        editor.point = k.point;
        frameIndex = k.frame;
        std::vector<uint8_t> px = draw();
        int lit = count_pixels(px, FIRST_SEGMENT, 21, 255);
        if (k.drawn)
            EXPECT_GT(lit, area(FIRST_SEGMENT) * 9 / 10) << k.point << " " << k.frame;
        else
            EXPECT_EQ(lit, 0) << k.point << " " << k.frame;
    }
}

TEST_F(EditorView, ToolNameBlinksWhileTheChooserIsHeld)
{
    struct Case {
        int brake, frame;
        bool shown;
    };
    const Case cases[] = {{0, 15, true},  {1, 0, true},   {1, 9, true},
                          {1, 10, false}, {1, 19, false}, {1, 20, true}};
    for (const Case& k : cases) {
        controls.held[BIND_BRAKE] = k.brake;
        frameIndex = k.frame;
        int lit = count_pixels(draw(), TOOL_NAME, 200, 255);
        if (k.shown)
            EXPECT_GT(lit, 20) << k.brake << " " << k.frame;
        else
            EXPECT_EQ(lit, 0) << k.brake << " " << k.frame;
    }
}

TEST_F(EditorView, MessageFadesOverItsLastSecond)
{
    struct Case {
        float time;
        int lo, hi; // range of the brightest glyph pixel
    };
    const Case cases[] = {{2, 240, 255}, {1.0f, 240, 255}, {0.5f, 110, 145}, {0.1f, 15, 40}};
    for (const Case& k : cases) {
        editor.message = "Dumped...";
        editor.messageTime = k.time;
        std::vector<uint8_t> px = draw();
        EXPECT_GT(count_pixels(px, MESSAGE, k.lo, k.hi), 10) << k.time;
        EXPECT_EQ(count_pixels(px, MESSAGE, k.hi + 1, 255), 0) << k.time;
    }
}

// What is wrong with the course Game raced, high in the middle over the race's
// first seconds (clear of the minimap at the bottom left), fading over its last.
TEST_F(EditorView, TheRaceShowsTheCoursesFaultForAFewSeconds)
{
    struct Case {
        const char* note;
        Uint32 left; // ms
        int lo, hi;  // range of the brightest glyph pixel; 0, 0 for nothing drawn
    };
    const Case cases[] = {
        {"Too steep from point 1 to 2", 3900, 240, 255},
        {"Too steep from point 1 to 2", 500, 110, 145},
        {"Too steep from point 1 to 2", Uint32(-100), 0, 0}, // past its time
        {"", 3900, 0, 0},                                    // a good course
    };
    for (const Case& k : cases) {
        std::snprintf(editor.raceNote, sizeof editor.raceNote, "%s", k.note);
        editor.raceNoteUntil = platform_ticks() + k.left;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        render_overlay_space();
        render_editor_race_note();
        std::vector<uint8_t> px = gl_offscreen_pixels();
        if (k.hi == 0) {
            EXPECT_EQ(count_pixels(px, WHOLE_WINDOW, 21, 255), 0) << k.left;
            continue;
        }
        EXPECT_GT(count_pixels(px, RACE_NOTE, k.lo, k.hi), 10) << k.left;
        EXPECT_EQ(count_pixels(px, RACE_NOTE, k.hi + 1, 255), 0) << k.left;
        EXPECT_EQ(count_pixels(px, MESSAGE, 21, 255), 0) << "over the minimap";
    }
    editor.raceNote[0] = 0;
}

// ---- The intro screens -----------------------------------------------------------

class IntroScreens : public AssetScreen
{
  protected:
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
    // "Zorvane" spans x -0.2 to 0.26 and y 0 to 0.1 in device units.
    const Region text = {256, 216, 404, 240};
    EXPECT_GT(count_pixels(px, text, 0, 100), 30) << "dark glyph edges";
    EXPECT_GT(count_pixels(px, text, 250, 255), 30) << "white glyph faces";
    EXPECT_EQ(count_pixels(px, WHOLE_WINDOW, 250, 255),
              area(WHOLE_WINDOW) - area(text) + count_pixels(px, text, 250, 255))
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
    EXPECT_EQ(count_pixels(draw_at(16.9f), WHOLE_WINDOW, 0, 28), area(WHOLE_WINDOW));
}
