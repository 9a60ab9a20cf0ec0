// SPDX-License-Identifier: GPL-3.0-or-later
// test_editor.cpp: the stage editor's tools, driven through the control record.
#include "app.h"
#include "assets/catalogue.h"
#include "editor.h"
#include "input.h"
#include "race.h"
#include "stage.h"
#include "support/mixer_log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

static const float DT = 0.016f; // s, one update
static Mix_Chunk* const FAKE_HIT = reinterpret_cast<Mix_Chunk*>(0x1001);
static Mix_Chunk* const FAKE_COUNTGO = reinterpret_cast<Mix_Chunk*>(0x1002);

struct Xz {
    float x, z;
};

// A small course with half-widths other than 20, so an added point shows its own.
static void set_course(std::initializer_list<Xz> xz)
{
    stage.points.clear();
    for (const Xz& p : xz) {
        StagePoint s = {};
        s.x = p.x;
        s.y = 1;
        s.z = p.z;
        s.halfWidth = 12;
        s.aux = 5;
        stage.points.push_back(s);
    }
    stage.count = int(stage.points.size());
    stage_derive();
}

static void set_square()
{
    set_course({{0, 0}, {0, -100}, {100, -100}, {100, 0}});
}

static Uint8* key_array()
{
    return SDL_GetKeyState(nullptr);
}

// One frame with these keys down, read through the bindings as the game does.
static void step_keys(std::initializer_list<SDLKey> down)
{
    Uint8* keys = key_array();
    std::fill(keys, keys + SDLK_LAST, 0);
    for (SDLKey k : down)
        keys[k] = 1;
    input_update();
    app_change_mode(editor_step(DT));
}

// One frame with this control record.
static void step(const Controls& c, float dt = DT)
{
    controls = c;
    app_change_mode(editor_step(dt));
}

static Controls pressing(int binding)
{
    Controls c = {};
    c.held[binding] = 1;
    c.pressed[binding] = 1;
    return c;
}

class Editor : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        input_set_default_bindings();
        std::fill(key_array(), key_array() + SDLK_LAST, 0);
        input_reset();
        soundHit = FAKE_HIT;
        soundCountgo = FAKE_COUNTGO;
        editor = EditorState{};
        set_square();
        app_mode_reset();
        editor_enter();
        mixer_log_clear();
    }
    void TearDown() override
    {
        std::fill(key_array(), key_array() + SDLK_LAST, 0);
        input_reset();
        soundHit = nullptr;
        soundCountgo = nullptr;
    }
};

TEST_F(Editor, SelectionWrapsBothWaysAndNextWithPreviousStays)
{
    struct Case {
        int from, next, prev, expected;
    };
    const Case cases[] = {
        {3, 1, 0, 0}, {0, 0, 1, 3}, {1, 1, 0, 2}, {2, 0, 1, 1},
        {0, 1, 1, 0}, {3, 1, 1, 3}, {2, 0, 0, 2},
    };
    for (int tool : {TOOL_NOP, TOOL_ADD, TOOL_DEL}) {
        for (const Case& k : cases) {
            editor.tool = tool;
            editor.point = k.from;
            Controls c = {};
            c.pressed[BIND_ACCEL] = c.held[BIND_ACCEL] = k.next;
            c.pressed[BIND_PREV] = c.held[BIND_PREV] = k.prev;
            step(c);
            EXPECT_EQ(editor.point, k.expected) << "tool " << tool << " from " << k.from << " next "
                                                << k.next << " prev " << k.prev;
        }
    }
}

TEST_F(Editor, MovesOnlyXAndZOfTheSelectedPointBeyondTheDeadZone)
{
    struct Case {
        float steer, pitch, dx, dz;
    };
    const Case cases[] = {
        {0.5f, 0, 0.5f, 0},
        {0, 0.5f, 0, -0.5f},
        {-1, -1, -1, 1},
        {0.2f, -0.2f, 0, 0}, // the dead zone is strict
    };
    for (const Case& k : cases) {
        set_square();
        editor.point = 2;
        Controls c = {};
        c.steer = k.steer;
        c.pitch = k.pitch;
        step(c);
        const StagePoint& p = stage.points[2];
        EXPECT_FLOAT_EQ(p.x, 100 + k.dx) << k.steer << " " << k.pitch;
        EXPECT_FLOAT_EQ(p.z, -100 + k.dz) << k.steer << " " << k.pitch;
        EXPECT_EQ(p.y, 1);
        EXPECT_EQ(p.halfWidth, 12);
        EXPECT_EQ(stage.points[1].x, 0);
    }
}

TEST_F(Editor, PansAndZoomsWithThePanTool)
{
    struct Case {
        int zoom; // Space held
        float steer, pitch;
        float pan0, pan1, height;
    };
    const Case cases[] = {
        {0, 1, 0, -3, 0, 0}, {0, 0, 1, 0, 3, 0},   {0, -0.5f, -0.5f, 1.5f, -1.5f, 0},
        {1, 1, 1, 0, 0, 3},  {1, 0, -1, 0, 0, -3}, {0, 0.2f, 0.2f, 0, 0, 0},
    };
    for (const Case& k : cases) {
        editor.tool = TOOL_PAN;
        editor.pan[0] = editor.pan[1] = editor.panHeight = 0;
        Controls c = {};
        c.held[BIND_ACCEL] = k.zoom;
        c.steer = k.steer;
        c.pitch = k.pitch;
        step(c);
        EXPECT_FLOAT_EQ(editor.pan[0], k.pan0);
        EXPECT_FLOAT_EQ(editor.pan[1], k.pan1);
        EXPECT_FLOAT_EQ(editor.panHeight, k.height);
        EXPECT_EQ(stage.points[0].x, 0);
    }
    // Applying the tool recentres the view but keeps the zoom.
    editor.pan[0] = 7;
    editor.pan[1] = -4;
    editor.panHeight = 50;
    step(pressing(BIND_EDIT));
    EXPECT_EQ(editor.pan[0], 0);
    EXPECT_EQ(editor.pan[1], 0);
    EXPECT_EQ(editor.panHeight, 50);
}

TEST_F(Editor, ChooserWrapsBothWaysOneStepPerDirectionChange)
{
    // Up from Nop: pitch reaches the step threshold on the fifth update only.
    for (int i = 0; i < 30; i++)
        step_keys({SDLK_z, SDLK_UP});
    EXPECT_EQ(editor.tool, TOOL_GAME);
    // Straight over to Down: one step back, however long it is held.
    for (int i = 0; i < 40; i++)
        step_keys({SDLK_z, SDLK_DOWN});
    EXPECT_EQ(editor.tool, TOOL_NOP);
    for (int i = 0; i < 30; i++)
        step_keys({SDLK_z});
    for (int i = 0; i < 30; i++)
        step_keys({SDLK_z, SDLK_DOWN});
    EXPECT_EQ(editor.tool, TOOL_PAN);
    EXPECT_EQ(stage.points[0].z, 0) << "the chooser does not move the point";
}

TEST_F(Editor, ChooserBlocksMovingSelectingAndPanningButNotTheAction)
{
    for (int tool : {TOOL_NOP, TOOL_PAN}) {
        editor.tool = tool;
        editor.point = 1;
        Controls c = {};
        c.held[BIND_BRAKE] = 1;
        c.steer = 1;
        c.pitch = 1;
        c.held[BIND_ACCEL] = c.pressed[BIND_ACCEL] = 1;
        c.held[BIND_PREV] = c.pressed[BIND_PREV] = 1;
        step(c);
        EXPECT_EQ(editor.point, 1);
        EXPECT_EQ(stage.points[1].x, 0);
        EXPECT_EQ(stage.points[1].z, -100);
        EXPECT_EQ(editor.pan[0], 0);
        EXPECT_EQ(editor.panHeight, 0);
    }
    // Down from Add picks Del in the same update that C applies it.
    editor.tool = TOOL_ADD;
    editor.point = 1;
    Controls c = pressing(BIND_EDIT);
    c.held[BIND_BRAKE] = 1;
    c.pitchStep = -1;
    step(c);
    EXPECT_EQ(editor.tool, TOOL_DEL);
    ASSERT_EQ(stage.count, 3);
    EXPECT_EQ(stage.points[1].x, 100);
}

TEST_F(Editor, InitDumpAndGameIgnoreArrowsSpaceAndShift)
{
    for (int tool : {TOOL_INIT, TOOL_DUMP, TOOL_GAME}) {
        editor.tool = tool;
        editor.point = 1;
        Controls c = {};
        c.steer = 1;
        c.pitch = 1;
        c.held[BIND_ACCEL] = c.pressed[BIND_ACCEL] = 1;
        c.held[BIND_PREV] = c.pressed[BIND_PREV] = 1;
        step(c);
        EXPECT_EQ(editor.point, 1) << EDITOR_TOOL_NAMES[tool];
        EXPECT_EQ(stage.points[1].x, 0) << EDITOR_TOOL_NAMES[tool];
        EXPECT_EQ(stage.points[1].z, -100) << EDITOR_TOOL_NAMES[tool];
        EXPECT_EQ(editor.pan[0], 0) << EDITOR_TOOL_NAMES[tool];
        EXPECT_EQ(editor.panHeight, 0) << EDITOR_TOOL_NAMES[tool];
        EXPECT_EQ(gameMode, GAME_MODE_EDITOR);
    }
}

TEST_F(Editor, AddPutsATwentyWidePointOnTopOfTheSelectedOne)
{
    struct Case {
        int selected;
        float x, z;
    };
    const Case cases[] = {{1, 0, -100}, {3, 100, 0}}; // the middle and the last point
    for (const Case& k : cases) {
        set_square();
        editor.tool = TOOL_ADD;
        editor.point = k.selected;
        step(pressing(BIND_EDIT));
        ASSERT_EQ(stage.count, 5);
        ASSERT_EQ(stage.points.size(), 5u);
        int n = k.selected + 1;
        EXPECT_EQ(editor.point, n);
        const StagePoint& p = stage.points[n];
        EXPECT_EQ(p.x, k.x);
        EXPECT_EQ(p.y, 1);
        EXPECT_EQ(p.z, k.z);
        EXPECT_EQ(p.halfWidth, 20);
        EXPECT_EQ(p.aux, 0);
        EXPECT_EQ(stage.points[k.selected].halfWidth, 12);
        EXPECT_EQ(stage.points[k.selected].segLength, 0) << "the new segment starts empty";
        EXPECT_FLOAT_EQ(stage.totalLength, 400);
    }
    // Added after the last point, the new point closes the loop back to point 0.
    EXPECT_FLOAT_EQ(stage.points[4].segLength, 100);
    EXPECT_EQ(stage.points[0].x, 0);
}

TEST_F(Editor, DelKeepsTheSelectionOnTheCourse)
{
    struct Case {
        int selected;
        int expected;    // selection afterwards
        float firstZ;    // z of point 0 afterwards
        float selectedX; // x of the point selected afterwards
    };
    const Case cases[] = {
        {0, 0, -100, 0}, // the former point 1 is the new start
        {1, 1, 0, 100},  // the point that followed is selected
        {3, 2, 0, 100},  // deleting the last point selects the new last point
    };
    for (const Case& k : cases) {
        set_square();
        editor.tool = TOOL_DEL;
        editor.point = k.selected;
        step(pressing(BIND_EDIT));
        ASSERT_EQ(stage.count, 3);
        EXPECT_EQ(editor.point, k.expected);
        EXPECT_EQ(stage.points[0].z, k.firstZ);
        EXPECT_EQ(stage.points[editor.point].x, k.selectedX);
        EXPECT_FLOAT_EQ(stage.totalLength, 100 + 100 + std::sqrt(20000.0f));
    }
    // A race needs two points: deleting stops there.
    step(Controls{});
    step(pressing(BIND_EDIT));
    ASSERT_EQ(stage.count, 2);
    step(Controls{});
    step(pressing(BIND_EDIT));
    EXPECT_EQ(stage.count, 2);
    EXPECT_EQ(stage.points.size(), 2u);
    EXPECT_LT(editor.point, 2);
}

TEST_F(Editor, HoldingCActsOnce)
{
    editor.tool = TOOL_ADD;
    for (int i = 0; i < 10; i++)
        step_keys({SDLK_c});
    EXPECT_EQ(stage.count, 5);
    step_keys({});
    step_keys({SDLK_c});
    EXPECT_EQ(stage.count, 6);
}

TEST_F(Editor, InitReloadsTheCourseAndStaysOnInit)
{
    stage_load();
    const std::vector<StagePoint> loaded = stage.points;
    ASSERT_GE(loaded.size(), 2u);
    editor.point = 3;
    step(pressing(BIND_ACCEL));
    Controls move = {};
    move.steer = 1;
    step(move);
    editor.tool = TOOL_DEL;
    step(pressing(BIND_EDIT));
    editor.tool = TOOL_INIT;
    step(pressing(BIND_EDIT));

    EXPECT_EQ(editor.tool, TOOL_INIT);
    EXPECT_EQ(editor.point, 0);
    EXPECT_EQ(gameMode, GAME_MODE_EDITOR);
    ASSERT_EQ(stage.points.size(), loaded.size());
    EXPECT_EQ(stage.count, int(loaded.size()));
    for (size_t i = 0; i < loaded.size(); i++) {
        EXPECT_EQ(stage.points[i].x, loaded[i].x) << i;
        EXPECT_EQ(stage.points[i].z, loaded[i].z) << i;
    }
    EXPECT_STREQ(editor.message, "Initialized...");
    EXPECT_EQ(mixer_log_count("Mix_PlayChannelTimed", FAKE_HIT), 1);
    ASSERT_EQ(mixerLog.size(), 1u);
    EXPECT_EQ(mixerLog[0].channel, -1);
    EXPECT_EQ(mixerLog[0].loops, 0);
}

TEST_F(Editor, MessageLastsAboutTwoSeconds)
{
    stage_load();
    editor.tool = TOOL_INIT;
    step(pressing(BIND_EDIT));
    ASSERT_NE(editor.message, nullptr);
    float shown = DT;
    while (editor.message && shown < 5) {
        step(Controls{});
        shown += DT;
    }
    EXPECT_EQ(editor.message, nullptr);
    EXPECT_NEAR(shown, 2.0f, 2 * DT);
}

TEST_F(Editor, GameStartsARaceOnTheEditedCourse)
{
    editor.tool = TOOL_GAME;
    editor.point = 2;
    Controls move = {};
    move.steer = 1;
    step(move);
    step(move);
    step(pressing(BIND_EDIT));
    EXPECT_EQ(gameMode, GAME_MODE_RACE);
    EXPECT_EQ(stage.count, 4);
    EXPECT_EQ(stage.points[2].x, 100) << "the Game tool ignores the arrows";
    EXPECT_EQ(frameIndex, 0) << "the mode was reset";
}

TEST_F(Editor, ShortestCoursesTheEditorLeavesRaceUnlessTheirPointsCoincide)
{
    // Two points as Del leaves them, and two on top of each other (Add, then Del):
    // a lap of no length would finish at once.
    for (bool coincident : {false, true}) {
        set_square();
        app_mode_reset();
        editor_enter();
        editor.tool = TOOL_DEL;
        for (int i = 0; i < 4; i++) {
            step(Controls{});
            step(pressing(BIND_EDIT));
        }
        if (coincident) {
            editor.tool = TOOL_ADD;
            step(Controls{});
            step(pressing(BIND_EDIT));
            editor.tool = TOOL_DEL;
            editor.point = 2;
            step(Controls{});
            step(pressing(BIND_EDIT));
        }
        ASSERT_EQ(stage.count, 2);
        EXPECT_EQ(stage.totalLength == 0, coincident);
        editor.tool = TOOL_GAME;
        step(Controls{});
        step(pressing(BIND_EDIT));
        if (coincident) {
            EXPECT_EQ(gameMode, GAME_MODE_EDITOR);
            EXPECT_STREQ(editor.message, "Too few points!");
            continue;
        }
        ASSERT_EQ(gameMode, GAME_MODE_RACE);
        Controls accel = {};
        accel.held[BIND_ACCEL] = 1;
        accel.steer = 1;
        controls = accel;
        for (int i = 0; i < 600; i++)
            app_change_mode(race_step(DT));
        EXPECT_EQ(gameMode, GAME_MODE_RACE);
    }
}

TEST_F(Editor, GameRefusesACourseTooShortForARace)
{
    set_course({{5, 5}});
    editor.tool = TOOL_GAME;
    step(pressing(BIND_EDIT));
    EXPECT_EQ(gameMode, GAME_MODE_EDITOR);
    EXPECT_NE(editor.message, nullptr);
    EXPECT_EQ(stage.count, 1);
}

// A course read with no point (or one) leaves every key safe to press.
TEST_F(Editor, EveryToolIsSafeOnACourseOfNoOrOnePoint)
{
    for (int points : {0, 1}) {
        for (int tool : {TOOL_NOP, TOOL_PAN, TOOL_ADD, TOOL_DEL, TOOL_GAME}) {
            set_course({{5, 5}});
            stage.points.resize(size_t(points));
            stage.count = points;
            stage_derive();
            editor_enter();
            editor.tool = tool;
            Controls move = {};
            move.steer = 1;
            move.pitch = 1;
            for (const Controls& c :
                 {pressing(BIND_ACCEL), pressing(BIND_PREV), move, pressing(BIND_EDIT)})
                step(c);
            std::string where = std::to_string(points) + " point(s), tool " + std::to_string(tool);
            EXPECT_EQ(gameMode, GAME_MODE_EDITOR) << where;
            bool added = tool == TOOL_ADD && points == 1;
            EXPECT_EQ(editor.point, added ? 1 : 0) << where;
            EXPECT_EQ(stage.count, added ? 2 : points) << where;
        }
    }
}

// Runs in a fresh temporary directory and returns to the old one afterwards.
class EditorDump : public Editor
{
  protected:
    void SetUp() override
    {
        Editor::SetUp();
        ASSERT_NE(getcwd(oldDir, sizeof oldDir), nullptr);
        char pattern[] = "/tmp/zorvane_editor_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(chdir(oldDir), 0);
        std::string command = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        Editor::TearDown();
    }
    char oldDir[PATH_MAX];
    std::string dir;
};

static std::string read_file(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(EditorDump, DumpWritesTheCourseThatReadsBackTheSame)
{
    ASSERT_EQ(mkdir("data", 0755), 0);
    stage.points[1].x = 1.234f; // written rounded to two decimals
    stage_derive();
    editor.tool = TOOL_DUMP;
    step(pressing(BIND_EDIT));
    EXPECT_STREQ(editor.message, "Dumped...");
    EXPECT_EQ(mixer_log_count("Mix_PlayChannelTimed", FAKE_COUNTGO), 1);

    std::string text = read_file("data/stg1.txt");
    std::string first = text.substr(0, text.find('\n'));
    if (!first.empty() && first.back() == '\r')
        first.pop_back();
    EXPECT_EQ(first, "0.00 1.00 0.00 12.00 5.00 0 0 0 0");
    const std::vector<StagePoint> before = stage.points;
    stage_parse(text.c_str(), text.size());
    ASSERT_EQ(stage.count, 4);
    EXPECT_FLOAT_EQ(stage.points[1].x, 1.23f);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(stage.points[i].z, before[i].z) << i;
}

TEST_F(EditorDump, FailedDumpSaysSoAndLeavesTheDiskAlone)
{
    struct Case {
        const char* setup; // what stands in the way of the dump
        bool dataDir;      // data exists as a directory
    };
    const Case cases[] = {
        {"no data directory", false},
        {"data/stg1.txt is a directory", true},
    };
    for (const Case& k : cases) {
        if (k.dataDir) {
            ASSERT_EQ(mkdir("data", 0755), 0);
            ASSERT_EQ(mkdir("data/stg1.txt", 0755), 0);
        }
        mixer_log_clear();
        editor.message = nullptr;
        const std::vector<StagePoint> before = stage.points;
        editor.tool = TOOL_DUMP;
        step(Controls{});
        step(pressing(BIND_EDIT));
        EXPECT_STREQ(editor.message, "Dump failed!") << k.setup;
        EXPECT_TRUE(mixerLog.empty()) << k.setup << ": no sound of a written file";
        EXPECT_EQ(stage.points.size(), before.size());
        struct stat st;
        if (k.dataDir) {
            ASSERT_EQ(stat("data/stg1.txt", &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << k.setup;
        } else {
            EXPECT_NE(stat("data", &st), 0) << "the dump does not create the directory";
        }
    }
}
