// SPDX-License-Identifier: GPL-3.0-or-later
// test_render.cpp: the race view's pieces without pixels, then drawing checked in
// an off-screen context, on regions of the picture.
#include "app.h"
#include "assets/catalogue.h"
#include "race_mode.h"
#include "render/course.h"
#include "render/machine.h"
#include "render/render.h"
#include "render/sparks.h"
#include "render/text.h"
#include "stage_file.h"
#include "support/gl_offscreen.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// ---- Pure pieces -----------------------------------------------------------------

TEST(ChaseCamera, FieldOfViewWidensWithSpeed)
{
    EXPECT_FLOAT_EQ(render_chase_fov(0), 40);
    EXPECT_FLOAT_EQ(render_chase_fov(1), 55);
}

static double dot3(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

TEST(SparkBillboard, UnitOrthogonalAndFacingTheEye)
{
    const double eyeSpace[][3] = {{3, 1, -10}, {-5, -2, -1}, {0.5, 8, 0.1}, {0, 0, -7}, {4, 0, 0}};
    for (const auto& e : eyeSpace) {
        double m[16];
        for (int i = 0; i < 16; i++)
            m[i] = 0.5 * i + 3; // a skewed, scaled rotation part to be replaced
        m[12] = e[0], m[13] = e[1], m[14] = e[2];
        ASSERT_TRUE(spark_billboard_matrix(m));
        const double* r = m;
        const double* u = m + 4;
        const double* f = m + 8;
        double len = std::sqrt(dot3(e, e));
        SCOPED_TRACE(testing::Message()
                     << "eye-space position " << e[0] << ", " << e[1] << ", " << e[2]);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(f[i], -e[i] / len, 1e-12);
        EXPECT_EQ(r[1], 0);
        EXPECT_NEAR(dot3(r, r), 1, 1e-12);
        EXPECT_NEAR(dot3(u, u), 1, 1e-12);
        EXPECT_NEAR(dot3(r, u), 0, 1e-12);
        EXPECT_NEAR(dot3(r, f), 0, 1e-12);
        EXPECT_NEAR(dot3(u, f), 0, 1e-12);
        // Right-handed: x cross y is the facing, so the picture is not mirrored.
        EXPECT_NEAR(r[1] * u[2] - r[2] * u[1], f[0], 1e-12);
        // The rest of the matrix is kept.
        EXPECT_EQ(m[3], 0.5 * 3 + 3);
        EXPECT_EQ(m[7], 0.5 * 7 + 3);
        EXPECT_EQ(m[11], 0.5 * 11 + 3);
        EXPECT_EQ(m[15], 0.5 * 15 + 3);
        EXPECT_EQ(m[12], e[0]);
        EXPECT_EQ(m[13], e[1]);
        EXPECT_EQ(m[14], e[2]);
    }
}

TEST(SparkBillboard, NoFacingOnTheEyesVerticalAxis)
{
    const double onAxis[][3] = {{0, 5, 0}, {0, -3, 0}, {0, 0, 0}};
    for (const auto& e : onAxis) {
        double m[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, e[0], e[1], e[2], 1};
        EXPECT_FALSE(spark_billboard_matrix(m));
        EXPECT_EQ(m[0], 1);
        EXPECT_EQ(m[10], 11);
    }
}

TEST(MachineMarkers, NamesBeginningWithEngDot)
{
    struct Case {
        const char* name;
        bool marker;
    } cases[] = {{"eng.", true},   {"eng.000", true},  {"eng.left exhaust", true},
                 {"Eng.0", false}, {"eng0", false},    {"eng", false},
                 {"", false},      {"machine", false}, {"xeng.", false}};
    for (const Case& c : cases)
        EXPECT_EQ(machine_is_engine_marker(c.name), c.marker) << '"' << c.name << '"';
}

TEST(MachineMarkers, AnchorIsTheObjectsFirstVertex)
{
    Model3ds model{};
    model.vertices = {9, 9, 9, 0.5f, 0.25f, -1, 7, 8, 9};
    model.vertexCount = 3;
    model.objects = {{"machine", 0, 0, 1, 0},
                     {"eng.000", 1, 0, 1, 0},
                     {"Eng.001", 2, 0, 1, 0},
                     {"eng.empty", 3, 0, 0, 0},    // no vertex at all
                     {"eng.between", 2, 0, 0, 0}}; // none of its own; 2 is the next's
    model.objectCount = 5;
    float anchor[3];
    EXPECT_FALSE(machine_engine_anchor(&model, 0, anchor));
    ASSERT_TRUE(machine_engine_anchor(&model, 1, anchor));
    EXPECT_EQ(anchor[0], 0.5f);
    EXPECT_EQ(anchor[1], 0.25f);
    EXPECT_EQ(anchor[2], -1);
    EXPECT_FALSE(machine_engine_anchor(&model, 2, anchor));
    EXPECT_FALSE(machine_engine_anchor(&model, 3, anchor));
    EXPECT_FALSE(machine_engine_anchor(&model, 4, anchor));
    EXPECT_FALSE(machine_engine_anchor(&model, 5, anchor));
    EXPECT_FALSE(machine_engine_anchor(nullptr, 0, anchor));
}

// ---- Drawing in an off-screen context ----------------------------------------------

static const int W = 640, H = 480;

struct Rect {
    int x0, y0, x1, y1; // pixels, y from the top, x1 and y1 excluded
};

static int count_pixels(const Rect& r, const std::function<bool(uint32_t)>& match)
{
    std::vector<uint8_t> px = gl_offscreen_pixels();
    int n = 0;
    for (int y = r.y0; y < r.y1; y++)
        for (int x = r.x0; x < r.x1; x++) {
            const uint8_t* p = &px[(size_t(y) * W + x) * 4];
            n += match(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    return n;
}

static bool is_black(uint32_t rgb)
{
    return rgb == 0;
}

static bool is_bright(uint32_t rgb)
{
    return (rgb >> 16 & 0xff) > 160 && (rgb >> 8 & 0xff) > 160 && (rgb & 0xff) > 160;
}

static int area(const Rect& r)
{
    return (r.x1 - r.x0) * (r.y1 - r.y0);
}

static GLuint make_texture(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint8_t texels[4 * 4 * 4];
    for (int i = 0; i < 16; i++) {
        texels[i * 4] = r, texels[i * 4 + 1] = g, texels[i * 4 + 2] = b, texels[i * 4 + 3] = a;
    }
    GLuint name;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    return name;
}

class OffscreenTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl_offscreen_begin(W, H));
        app_gl_init();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

TEST_F(OffscreenTest, TextAdvancesThePenPerCharacterSpacesIncluded)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    text_draw("a b!");
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_NEAR(m[12], 4 * TEXT_ADVANCE, 1e-6);
    EXPECT_EQ(m[13], 0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

// One glyph draw reads the modelview once and works out where each glyph goes:
// exactly where the GL's own translations put them, and the matrix ends the same.
TEST_F(OffscreenTest, TextPenFollowsTheGlsTranslations)
{
    const struct {
        float scale, x, y;
    } frames[] = {
        {0.1f, 0.4f, 0.8f},          // the race time
        {0.0666667f, 0.5333333f, 0}, // the lap times
        {0.045f, -0.95f, 0.3f},      // the key table
        {0.05f, -0.3f, 0},           // the retry prompt
        {0.2f, -0.2f, -0.1f},        // "Go!"
        {0.013f, 0.123456f, 0.5f},   // and an odd one
    };
    const char* text = "Press Accel to retry, 0'00\"000 and the key table's longest row ok";
    for (const auto& f : frames) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(f.x, f.y, 0);
        glScalef(f.scale, f.scale, 1);
        float m[16], want[16], got[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glPushMatrix();
        for (size_t n = 0; n < std::strlen(text); n++) {
            EXPECT_EQ(text_pen_x(m[0], m[12], n),
                      (glGetFloatv(GL_MODELVIEW_MATRIX, want), want[12]))
                << f.scale << " glyph " << n;
            glTranslatef(TEXT_ADVANCE, 0, 0);
        }
        glGetFloatv(GL_MODELVIEW_MATRIX, want);
        glPopMatrix();
        text_draw(text);
        glGetFloatv(GL_MODELVIEW_MATRIX, got);
        EXPECT_EQ(std::memcmp(got, want, sizeof got), 0) << f.scale;
    }
}

TEST_F(OffscreenTest, MachineWithoutAModelDrawsNothing)
{
    Model3ds* loaded = modelMachine;
    modelMachine = nullptr;
    race.speed = 1;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    render_machine(race.speed, 0);
    modelMachine = loaded;
    EXPECT_EQ(count_pixels({0, 0, W, H}, is_black), W * H);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

// A spark straight above the eye is skipped; its neighbour still draws. Drawing
// ages neither: sparks age with the updates.
TEST_F(OffscreenTest, SparkOnTheVerticalAxisIsSkipped)
{
    GLuint white = make_texture(255, 255, 255, 255);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40, double(W) / H, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    sparks_clear();
    sparks[0] = {1, 0, 10, 0, white, 0};  // straight above the eye
    sparks[1] = {1, 0, 0, -20, white, 5}; // straight ahead
    GLint depthBefore, depthAfter;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    sparks_draw();
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    EXPECT_EQ(depthAfter, depthBefore);
    EXPECT_EQ(sparks[0].age, 0);
    EXPECT_EQ(sparks[1].age, 5);
    EXPECT_GT(count_pixels({300, 220, 340, 260}, is_bright), 0) << "the spark ahead";
    sparks_clear();
    glDeleteTextures(1, &white);
}

// A square course of four points seen from above, in the editor: the selected
// segment shows for 15 updates and hides for the next 15; the race never blinks.
TEST_F(OffscreenTest, SelectedSegmentBlinks)
{
    GLuint ground = texGround, guard = texGuard, start = texStart;
    Model3ds* poles = modelGatepoll;
    texGround = texGuard = make_texture(255, 255, 255, 255);
    texStart = 0;
    modelGatepoll = nullptr;
    Stage saved = stage;
    const float side = 100, pi = 3.14159265f;
    stage.points.assign(4, StagePoint{});
    const float xs[4] = {0, 0, -side, -side}, zs[4] = {0, -side, -side, 0};
    for (int i = 0; i < 4; i++) {
        StagePoint& p = stage.points[i];
        p.x = xs[i], p.z = zs[i], p.halfWidth = 10, p.segLength = side;
        p.joinAngle = i == 3 ? 0 : -pi / 4 * (2 * i + 1) + 0.0f; // halfway between segments
    }
    stage.count = 4;
    auto draw = [](int mode, int frame, int blinkPoint) {
        gameMode = mode;
        frameIndex = frame;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(40, double(W) / H, 1, 5000);
        gluLookAt(-50, 400, -50, -50, 0, -50, 0, 0, -1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        render_course(blinkPoint);
    };
    // Segment 0 runs up the right side of the square (x = 0), segment 2 down the left.
    Rect seg0 = {392, 200, 412, 280}, seg2 = {228, 200, 248, 280};
    draw(GAME_MODE_EDITOR, 14, 0);
    EXPECT_GT(count_pixels(seg0, is_bright), area(seg0) / 2);
    draw(GAME_MODE_EDITOR, 15, 0);
    EXPECT_EQ(count_pixels(seg0, is_bright), 0);
    EXPECT_GT(count_pixels(seg2, is_bright), area(seg2) / 2);
    draw(GAME_MODE_EDITOR, 30, 0);
    EXPECT_GT(count_pixels(seg0, is_bright), area(seg0) / 2);
    draw(GAME_MODE_RACE, 15, -1);
    EXPECT_GT(count_pixels(seg0, is_bright), area(seg0) / 2);
    glDeleteTextures(1, &texGround);
    texGround = ground, texGuard = guard, texStart = start;
    modelGatepoll = poles;
    stage = saved;
}

// A course far off at the eye's height is thinner than a pixel row: in the race
// its segments cover no pixel centre and are not sent to the renderer at all
// (GL's feedback mode returns every polygon that would be drawn).
TEST_F(OffscreenTest, SegmentsThinnerThanAPixelRowAreNotSent)
{
    Model3ds* poles = modelGatepoll;
    modelGatepoll = nullptr;
    Stage saved = stage;
    const std::string square = "0 0 0 20 0 0 0 0 0\n0 0 -100 20 0 0 0 0 0\n"
                               "-100 0 -100 20 0 0 0 0 0\n-100 0 0 20 0 0 0 0 0\n";
    stage_parse(square.c_str(), square.size());
    auto polygons_in_the_band = [](double eyeDistance, int mode) {
        gameMode = mode;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(40, double(W) / H, 1, 5000);
        // Level with the middle of the rails: the course lies about row 240.
        gluLookAt(-50, 0.5, eyeDistance, -50, 0.5, 0, 0, 1, 0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        std::vector<GLfloat> feedback(1 << 16);
        glFeedbackBuffer(GLsizei(feedback.size()), GL_3D, feedback.data());
        glRenderMode(GL_FEEDBACK);
        render_course(-1);
        int values = glRenderMode(GL_RENDER), polygons = 0;
        for (int i = 0; i < values;) {
            GLfloat token = feedback[i];
            if (token != GL_POLYGON_TOKEN) {
                bool line = token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN;
                i += token == GL_PASS_THROUGH_TOKEN ? 2 : line ? 7 : 4;
                continue;
            }
            int n = int(feedback[i + 1]);
            bool inBand = true;
            for (int v = 0; v < n; v++)
                inBand = inBand && std::fabs(feedback[i + 2 + 3 * v + 1] - 240) < 2;
            polygons += inBand;
            i += 2 + 3 * n;
        }
        return polygons;
    };
    EXPECT_EQ(polygons_in_the_band(3000, GAME_MODE_RACE), 0);
    EXPECT_GT(polygons_in_the_band(3000, GAME_MODE_EDITOR), 0)
        << "the editor sends every segment in view";
    EXPECT_GT(polygons_in_the_band(300, GAME_MODE_RACE), 0) << "nearer, taller than a row";
    modelGatepoll = poles;
    stage = saved;
}

// ---- The race view with the game's assets ------------------------------------------

class RaceViewTest : public OffscreenTest
{
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(gl_offscreen_begin(W, H));
        setenv("SDL_AUDIODRIVER", "dummy", 0); // no sound card here
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0);
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_U8, 2, 1024), 0);
        Mix_AllocateChannels(64);
        assets_load();
    }
    static void TearDownTestSuite()
    {
        Mix_CloseAudio();
        SDL_Quit();
    }

    void SetUp() override
    {
        OffscreenTest::SetUp();
        app_mode_reset();
        stage_load();
        ASSERT_TRUE(race_enter());
    }
    void TearDown() override
    {
        sparks_clear();
    }

    // Race updates at 62.5 per second until the clock reaches t; then one frame.
    static void race_until(float t)
    {
        while (race.clock < t)
            race_step(0.016f);
    }
    static std::vector<uint8_t> frame()
    {
        frameIndex = 7; // the light and the flames hold still between pictures
        render_frame();
        return gl_offscreen_pixels();
    }
};

// Where two pictures differ: the count and the bounding box.
struct Difference {
    int count = 0;
    Rect box = {W, H, 0, 0};
};

static Difference difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                             const Rect& within = {0, 0, W, H})
{
    Difference d;
    for (int y = within.y0; y < within.y1; y++)
        for (int x = within.x0; x < within.x1; x++) {
            size_t i = (size_t(y) * W + x) * 4;
            if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2])
                continue;
            d.count++;
            d.box = {std::min(d.box.x0, x), std::min(d.box.y0, y), std::max(d.box.x1, x + 1),
                     std::max(d.box.y1, y + 1)};
        }
    return d;
}

TEST_F(RaceViewTest, RoadBelowBlackSkyAtTheStart)
{
    race_until(-2.5f);
    frame();
    // The ground texture has a few black texels of its own; the top rows hold the
    // faint lower edge of the banner, which hangs above the picture.
    Rect roadLeft = {20, 400, 220, 470}, roadRight = {420, 400, 620, 470}, sky = {0, 8, 160, 60};
    EXPECT_LT(count_pixels(roadLeft, is_black), area(roadLeft) / 50);
    EXPECT_LT(count_pixels(roadRight, is_black), area(roadRight) / 50);
    EXPECT_EQ(count_pixels(sky, is_black), area(sky));
}

// The camera looks down at the road, so the banner 12 units up enters the picture
// only from farther back: here 100 units before the line, looking straight along it.
TEST_F(RaceViewTest, StartBannerAboveTheRoadOnTheApproach)
{
    race_until(-2.5f);
    race.distance = stage.totalLength - 100;
    race.moveAngle = race.yaw = 0;
    std::vector<uint8_t> withBanner = frame();
    GLuint start = texStart;
    texStart = make_texture(0, 0, 0, 0);
    std::vector<uint8_t> withoutBanner = frame();
    glDeleteTextures(1, &texStart);
    texStart = start;

    Difference banner = difference(withBanner, withoutBanner);
    EXPECT_GT(banner.count, 1000);
    EXPECT_GT(banner.box.x0, 120);
    EXPECT_LT(banner.box.x1, 520);
    EXPECT_LT(banner.box.x0, 320);
    EXPECT_GT(banner.box.x1, 320);
    // Up the middle column from the bottom: road, machine, road, then the black
    // beyond the road's far end; the banner is all above that.
    int roadTop = H - 1;
    while (roadTop > 0 && (withoutBanner[(size_t(roadTop - 1) * W + W / 2) * 4] != 0 ||
                           withoutBanner[(size_t(roadTop - 1) * W + W / 2) * 4 + 1] != 0))
        roadTop--;
    EXPECT_GT(roadTop, 40);
    EXPECT_LE(banner.box.y1, roadTop);
}

TEST_F(RaceViewTest, CountdownGlyphAndTimeFromTheTopRight)
{
    race_until(-2.5f);
    std::vector<uint8_t> counting = frame();
    float clock = race.clock;
    race.clock = -3.25f; // before the countdown and after the start fade
    std::vector<uint8_t> before = frame();
    race.clock = clock;
    // "3" in the cell from (-0.1, 0.1) to (0.1, 0.3): pixels 288 to 352 across, 168 to 216 down.
    Difference glyph = difference(counting, before);
    EXPECT_GT(glyph.count, 200);
    EXPECT_GE(glyph.box.x0, 288);
    EXPECT_LE(glyph.box.x1, 352);
    EXPECT_GE(glyph.box.y0, 168);
    EXPECT_LE(glyph.box.y1, 216);

    GLuint font = texFont;
    texFont = make_texture(0, 0, 0, 0);
    std::vector<uint8_t> noText = frame();
    glDeleteTextures(1, &texFont);
    texFont = font;
    // The race time's first glyph stands at (0.4, 0.8): from pixel 448 across, 24 to 48 down.
    Difference time = difference(counting, noText, {0, 0, W, 60});
    EXPECT_GT(time.count, 300);
    EXPECT_GE(time.box.x0, 448);
    EXPECT_GT(time.box.x1, 580);
    EXPECT_GE(time.box.y0, 24);
    EXPECT_LE(time.box.y1, 48);
}

TEST_F(RaceViewTest, FourSecondsAfterTheFinishOnlyTheTimesShow)
{
    race_until(-2.5f);
    race.clock = 190;
    race.finished = 1;
    race.lap = race.lineCrossings = 4;
    race.speed = 2;
    race.lapTimes[0] = 61.234f, race.lapTimes[1] = 60.5f, race.lapTimes[2] = 59.75f;
    race.totalTime = 181.484f;
    race.sinceFinish = 4;
    frame();
    // The race time from (0.4, 0.8) and three lap lines at two-thirds size below it.
    Rect times = {440, 20, W, 100}, thirdLap = {490, 80, W, 97};
    EXPECT_GT(count_pixels(times, is_bright), 300);
    EXPECT_GT(count_pixels(thirdLap, is_bright), 30);
    int outside =
        count_pixels({0, 0, W, H}, is_black) + area(times) - count_pixels(times, is_black);
    EXPECT_EQ(outside, W * H) << "the scene and the speed are black";
}

// With the depth test off, a spark behind the machine still covers it.
// A press swells the engine glow: the flare pulse grows it by half again.
TEST_F(RaceViewTest, TheFlarePulseSwellsTheEngineGlow)
{
    race_until(-2.5f);
    race.flarePulse = 0;
    std::vector<uint8_t> calm = frame();
    race.flarePulse = 0.5f;
    std::vector<uint8_t> swollen = frame();
    race.flarePulse = 0;
    EXPECT_GT(difference(calm, swollen).count, 20);
}

TEST_F(RaceViewTest, SparksDrawOverTheMachine)
{
    race_until(-2.5f);
    std::vector<uint8_t> withMachine = frame();
    Model3ds* machine = modelMachine;
    modelMachine = nullptr;
    std::vector<uint8_t> withoutMachine = frame();
    modelMachine = machine;
    Difference drawn = difference(withMachine, withoutMachine);
    ASSERT_GT(drawn.count, 100) << "the machine shows";

    GLuint white = make_texture(255, 255, 255, 255);
    float x, y, z;
    stage_world_pos(race.distance + 3, race.lateral, 0, &x, &y, &z);
    sparks[0] = {1, x, y + 0.5f, z, white, 0};
    std::vector<uint8_t> withSpark = frame();
    glDeleteTextures(1, &white);
    int covered = 0, total = 0;
    for (int py = drawn.box.y0; py < drawn.box.y1; py++)
        for (int px = drawn.box.x0; px < drawn.box.x1; px++) {
            size_t i = (size_t(py) * W + px) * 4;
            if (withMachine[i] == withoutMachine[i] && withMachine[i + 1] == withoutMachine[i + 1])
                continue;
            total++;
            covered += withSpark[i] == 255 && withSpark[i + 1] == 255 && withSpark[i + 2] == 255;
        }
    EXPECT_GT(covered, total * 9 / 10);
}
