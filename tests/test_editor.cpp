// SPDX-License-Identifier: GPL-3.0-or-later
// test_editor.cpp: the stage editor's tools, driven through the control record.
#include "app.h"
#include "assets/catalogue.h"
#include "core/race.h"
#include "core/records.h"
#include "core/stage.h"
#include "editor.h"
#include "history.h"
#include "input.h"
#include "keys.h"
#include "mouse.h"
#include "race_mode.h"
#include "shell.h"
#include "stage_file.h"
#include "platform.h"
#include "recovery.h"
#include "shell.h"
#include "support/mixer_log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

// Drives the editor one update at a time and checks the course, selection, view, history and
// messages that result. Tests feed it by one of three routes: a Controls record handed straight to
// step, SDL's key array read through the bindings by step_keys, or the global mouse record set by
// step_mouse. Each route ends in editor_step, whose result goes to app_change_mode so that a mode
// change takes effect. The editor, stage, history, mouse and controls objects are globals shared
// between tests, so the fixture's SetUp rebuilds the state before each Editor test, and loops
// inside a test reset what they need themselves.
static const float DT = 0.016f; // s, one update
// These addresses are mere labels. The tests look them up in the mixer log to tell which sound was
// asked for, so the two must differ and nothing may dereference them.
static Mix_Chunk* const FAKE_HIT = reinterpret_cast<Mix_Chunk*>(0x1001);
static Mix_Chunk* const FAKE_COUNTGO = reinterpret_cast<Mix_Chunk*>(0x1002);

// A ground position. Height, half-width and aux are the same for each point that set_course makes,
// so a test lists just these two.
struct Xz {
    float x, z;
};

// A small course with half-widths other than 20, so an added point shows its own.
static void set_course(std::initializer_list<Xz> xz)
{
    // Replaces the course in memory without going through the editor, so no undo step comes from
    // it; tests that count steps call history_clear as well.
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
    // stage.count repeats the vector's size and has to be set before stage_derive, which works out
    // segment lengths and the total from the new points. A test that edits stage.points by hand
    // calls stage_derive again for the same reason.
    stage.count = int(stage.points.size());
    stage_derive();
}

static void set_square()
{
    // Sides of 100 give a lap of 400. Point 0 is at the origin, 1 lies up the picture at z -100, 2
    // is diagonally opposite 0, and 3 closes the loop back along z 0. Many expected values below
    // are read off these corners.
    set_course({{0, 0}, {0, -100}, {100, -100}, {100, 0}});
}

static Uint8* key_array()
{
    // SDL hands out its own internal array here, not a copy, so writing to it makes a key look
    // held to whatever reads the key state afterwards.
    return SDL_GetKeyState(nullptr);
}

// One frame with these keys down, read through the bindings as the game does.
static void step_keys(std::initializer_list<SDLKey> down)
{
    // The whole array is cleared first, so a key missing from the list counts as released. Calling
    // with an empty list is therefore how tests let go of everything and let ramped controls run
    // down.
    Uint8* keys = key_array();
    std::fill(keys, keys + SDLK_LAST, 0);
    for (SDLKey k : down)
        keys[k] = 1;
    // The bindings turn the key array into the control record here, before the editor's update.
    // Ramps and press edges come from this call, so a key has to be given over several calls to
    // reach full deflection, while a held key gives one press.
    input_update();
    app_change_mode(editor_step(DT));
}

// One frame with this control record.
static void step(const Controls& c, float dt = DT)
{
    // The record is set directly, skipping the bindings: a steer of 1 acts in full at once, with
    // no ramp and no run-down. The editor's own keys such as U and Y are not in it, so tests of
    // those use step_keys.
    controls = c;
    app_change_mode(editor_step(dt));
}

static Controls pressing(int binding)
{
    // The first frame of a press: held and pressed are both set. Passing the result to step twice
    // counts as two presses, because no edge is worked out on this route.
    Controls c = {};
    c.held[binding] = 1;
    c.pressed[binding] = 1;
    return c;
}

// Edits an earlier test kept (a Dump makes the course's digest known) would be
// offered at the editor's next opening and take the first key.
static void forget_kept_edits()
{
    // Pending off-frame work is completed before the delete, so that a recovery file still on its
    // way to the disk does not turn up after it.
    platform_finish_off_frame();
    // An empty directory name would make the pattern start at the root of the disk, hence the
    // check. The directory is quoted but the wildcard stands outside the quotes, since the shell
    // would not expand it inside them.
    std::string dir = platform_data_dir();
    if (!dir.empty())
        std::system(("rm -f '" + dir + "'/recovery-*.txt").c_str());
}

// Base fixture: default bindings, no keys down, stand-alone sound labels and the square course
// opened in the editor with point 0 selected and an unpanned view.
class Editor : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A test may rebind a control, as the gamepad test does with the brake, so the defaults
        // are put back before each test.
        input_set_default_bindings();
        std::fill(key_array(), key_array() + SDLK_LAST, 0);
        input_reset();
        soundHit = FAKE_HIT;
        soundCountgo = FAKE_COUNTGO;
        // Assigning fresh objects clears what an earlier test left: the tool, the selection, the
        // view, a message or a mouse button still held.
        editor = EditorState{};
        mouse = MouseState{};
        history_clear();
        // Has to come before editor_enter, which looks for kept edits of the current course. An
        // offer left open would swallow the first input of the test.
        forget_kept_edits();
        set_square();
        app_mode_reset();
        // Entering may refit the view to the course, so the square has to be in place by now. The
        // mixer log is cleared after this, so sounds from the set-up do not count in a test.
        editor_enter();
        mixer_log_clear();
    }
    void TearDown() override
    {
        std::fill(key_array(), key_array() + SDLK_LAST, 0);
        input_reset();
        // The labels are taken away again, so that code running after this test cannot hand one to
        // the mixer as a real sound.
        soundHit = nullptr;
        soundCountgo = nullptr;
    }
};

// With four points the result is (from + next - prev) modulo 4: from 3 next gives 0, from 0
// previous gives 3, and both together cancel.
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

// At full deflection one update moves the point one unit. Pitch up lowers z, which is up in the
// picture, hence the opposite sign in dz: pitch 0.5 takes z from -100 to -100.5.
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
        // The square is set anew for each case, so that the moves do not add up from one case to
        // the next.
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

// The view moves 3 units per update at full deflection. pan is added to the course's coordinates,
// so steering right makes pan[0] fall: the course slides left and the view goes right. With Space
// held pitch changes panHeight instead and steer does nothing.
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
        // The same arrows move a point under other tools, so the course is checked to be untouched
        // while panning.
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

// The tools form a ring with Nop at one end and Game at the other, so up from Nop lands on Game
// and down from Game returns to Nop. Z is the key that holds the chooser open.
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
    // Z stays down while the pitch returns to rest. That rest is what lets the next Down count as
    // a new direction and take a second step, from Nop to Pan.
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
        // The brake binding holds the chooser open. With it held, full steer and pitch must reach
        // neither the point nor the view, although both tools in the loop would otherwise act on
        // them.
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
    // pitchStep is the single step that the ramped pitch would produce, given here directly. The
    // chooser has to run before the action: had Add been applied first, the count would be 5 and
    // not 3.
    c.pitchStep = -1;
    step(c);
    EXPECT_EQ(editor.tool, TOOL_DEL);
    ASSERT_EQ(stage.count, 3);
    // Deleting point 1 moves the former point 2, at x 100, into its place.
    EXPECT_EQ(stage.points[1].x, 100);
}

// No press of C is in the record, so the mode has to stay on the editor even with Game chosen.
// Arrows, Space and Shift would move, select or pan under the other tools.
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

// The new point takes the position of the selected one but not its half-width 12 or aux 5; it gets
// 20 and 0. It goes in directly after the selected point and becomes the selection, ready to be
// moved away.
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
        // The new point's index, one past the one that was selected. For the last point, 3, this
        // is 4, the new end of the vector.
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
        // The lap stays 400: the selected point's segment shrinks to 0 and the new point takes
        // over the full length to the one that follows.
        EXPECT_FLOAT_EQ(stage.totalLength, 400);
    }
    // Added after the last point, the new point closes the loop back to point 0.
    EXPECT_FLOAT_EQ(stage.points[4].segLength, 100);
    EXPECT_EQ(stage.points[0].x, 0);
}

// The selection index stays where it is, so it falls on the point that followed, except after
// deleting the last point, when it has to step back to remain inside the course.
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
        // Whichever corner goes, the square becomes a right triangle with two sides of 100 and a
        // diagonal of about 141.42.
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

// This goes through the key array because the press edge is made by input_update. Ten updates with
// C down give one press, 4 to 5 points; releasing and pressing again gives the sixth.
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
    // A copy, since the edits below and the reload both change stage.points itself.
    const std::vector<StagePoint> loaded = stage.points;
    ASSERT_GE(loaded.size(), 2u);
    editor.point = 3;
    // Selecting, moving and deleting first make the course and the selection differ from the
    // loaded ones, so the checks after Init show a real reload.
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
    // One sound in the whole log means that the move and the delete made none. For SDL_mixer
    // channel -1 is the first free one, and 0 loops plays the sound once.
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
    // The update that set the message is counted as already shown. At 0.016 s an update, two
    // seconds are 125 updates; the limit of 5 s ends the loop if the message never goes away.
    float shown = DT;
    while (editor.message && shown < 5) {
        step(Controls{});
        shown += DT;
    }
    EXPECT_EQ(editor.message, nullptr);
    EXPECT_NEAR(shown, 2.0f, 2 * DT);
}

// Point 2 is selected and the arrows are given two updates before C, so a Game tool that let them
// through would show as x 102.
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
        // The first pass ends in a race, so the course and the mode are both set back before the
        // second one begins.
        set_square();
        app_mode_reset();
        editor_enter();
        editor.tool = TOOL_DEL;
        // Four presses on four points: the first two delete, the other two are refused, which
        // leaves two points. Point 0 stays selected throughout, because each delete at index 0
        // keeps the index.
        for (int i = 0; i < 4; i++) {
            step(Controls{});
            step(pressing(BIND_EDIT));
        }
        if (coincident) {
            // Add puts a copy of point 0 at index 1 and pushes the other point to index 2.
            // Deleting index 2 then leaves two points in one place, with a total length of 0.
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
            // The count is 2, the same as in the accepted case, so the refusal has to come from
            // the length of the lap and not from the number of points.
            EXPECT_STREQ(editor.message, "Too few points!");
            continue;
        }
        ASSERT_EQ(gameMode, GAME_MODE_RACE);
        Controls accel = {};
        accel.held[BIND_ACCEL] = 1;
        accel.steer = 1;
        controls = accel;
        // 600 updates are 9.6 s of full throttle with the wheel hard over. The race must still be
        // running after that, not finished by a lap counted on so short a course.
        for (int i = 0; i < 600; i++)
            app_change_mode(race_step(DT));
        EXPECT_EQ(gameMode, GAME_MODE_RACE);
    }
}

TEST_F(Editor, GameRefusesACourseTooShortForARace)
{
    // One point is below the two that a race needs. Del never gets there, so the course is set
    // directly.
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
        // Init and Dump are left out: Init would replace the course under test and Dump would
        // write a file.
        for (int tool : {TOOL_NOP, TOOL_PAN, TOOL_ADD, TOOL_DEL, TOOL_GAME}) {
            set_course({{5, 5}});
            // Cuts the one-point course down to none when points is 0. The count is set to match
            // and the lengths are derived again before the editor opens on it.
            stage.points.resize(size_t(points));
            stage.count = points;
            stage_derive();
            editor_enter();
            editor.tool = tool;
            Controls move = {};
            move.steer = 1;
            move.pitch = 1;
            // Selects both ways, moves diagonally and then applies the tool, in that order.
            // Indexing, wrapping by the count and fitting the view all have to cope with an empty
            // vector.
            for (const Controls& c :
                 {pressing(BIND_ACCEL), pressing(BIND_PREV), move, pressing(BIND_EDIT)})
                step(c);
            std::string where = std::to_string(points) + " point(s), tool " + std::to_string(tool);
            EXPECT_EQ(gameMode, GAME_MODE_EDITOR) << where;
            // Add copies the selected point's position, so with no point there is nothing to add
            // to and the course stays empty. With one point the count becomes 2 and the selection
            // 1.
            bool added = tool == TOOL_ADD && points == 1;
            EXPECT_EQ(editor.point, added ? 1 : 0) << where;
            EXPECT_EQ(stage.count, added ? 2 : points) << where;
        }
    }
}

// ---- Undo and redo ---------------------------------------------------------------

// The course's file values and the selection, to compare whole states.
struct Snapshot {
    // Holds the five values of each point that the tests treat as the file's. Derived lengths are
    // left out, so a test that cares about them has to check them apart. Comparison is exact,
    // without tolerance.
    std::vector<std::vector<float>> points;
    int selected;
    bool operator==(const Snapshot& o) const
    {
        return points == o.points && selected == o.selected;
    }
};

static Snapshot snapshot()
{
    Snapshot s{{}, editor.point};
    for (const StagePoint& p : stage.points)
        s.points.push_back({p.x, p.y, p.z, p.halfWidth, p.aux});
    // Checked at each snapshot, so an undo or redo that restored the points but not the count
    // fails here.
    EXPECT_EQ(stage.count, int(stage.points.size()));
    return s;
}

// A frame with the mouse as given: pointer at (x, y), the left button as held.
static void step_mouse(float x, float y, bool left)
{
    // The press edge is worked out from the previous frame's held value, so this line has to come
    // before held is overwritten. Calls with left true, true, false give pressed 1, 0, 0. The
    // control record is neutral, so nothing but the mouse acts.
    mouse.pressed[MOUSE_LEFT] = left && !mouse.held[MOUSE_LEFT];
    mouse.held[MOUSE_LEFT] = left;
    mouse.x = x;
    mouse.y = y;
    step(Controls{});
}

// Each kind of change, from the square with point 2 selected (1 for the drag,
// where the click selects it).
struct ChangeCase {
    // One row of the table below. The change is a plain function pointer, which a lambda without
    // captures converts to; it acts on the globals and ends with its keys or button released where
    // it used them.
    const char* name;
    void (*change)();
    int selected = 2;
};

static const ChangeCase CHANGES[] = {
    {"arrows move",
     [] {
         // The arrow keys ramp, so the move goes on for a few updates after release. Twelve empty
         // updates let it come to rest, which closes the step.
         for (int i = 0; i < 12; i++)
             step_keys({SDLK_RIGHT, SDLK_UP});
         for (int i = 0; i < 12; i++)
             step_keys({});
     }},
    {"add",
     [] {
         editor.tool = TOOL_ADD;
         step(pressing(BIND_EDIT));
     }},
    {"delete",
     [] {
         editor.tool = TOOL_DEL;
         step(pressing(BIND_EDIT));
     }},
    {"wider",
     [] {
         for (int i = 0; i < 8; i++)
             step_keys({SDLK_EQUALS});
         step_keys({});
     }},
    {"narrower",
     [] {
         for (int i = 0; i < 8; i++)
             step_keys({SDLK_KP_MINUS});
         step_keys({});
     }},
    {"raise",
     [] {
         for (int i = 0; i < 8; i++)
             step_keys({SDLK_PAGEUP});
         step_keys({});
     }},
    {"lower",
     [] {
         for (int i = 0; i < 8; i++)
             step_keys({SDLK_PAGEDOWN});
         step_keys({});
     }},
    {"mouse drag",
     [] {
         // Point 1 (0, -100) shows at (0, 0.3435); dragged a little right and down.
         step_mouse(0.01f, 0.34f, true);
         // The same position is given twice to cover a frame in which the button is held but the
         // pointer rests. The pause must not split the drag into two steps.
         step_mouse(0.05f, 0.30f, true);
         step_mouse(0.05f, 0.30f, true);
         step_mouse(0.10f, 0.25f, true);
         step_mouse(0.10f, 0.25f, false);
     },
     1},
    {"init",
     [] {
         // Init counts as a change too: the reload replaces the square as one step that can be
         // undone.
         editor.tool = TOOL_INIT;
         step(pressing(BIND_EDIT));
     }},
};

TEST_F(Editor, EachChangeUndoesAndRedoesAsOneStep)
{
    for (const ChangeCase& k : CHANGES) {
        // set_square bypasses the history, so steps recorded on the former course are cleared with
        // it; undoing them here would bring back points of the previous case.
        set_square();
        history_clear();
        editor.tool = TOOL_NOP;
        editor.point = k.selected;
        step(Controls{});
        const Snapshot before = snapshot();
        k.change();
        step(Controls{});
        const Snapshot after = snapshot();
        ASSERT_FALSE(after == before) << k.name << " changed nothing";
        // The change may span many updates, yet it has to end up as a single entry on the undo
        // stack.
        ASSERT_EQ(history.undo.size(), 1u) << k.name;

        step_keys({SDLK_u});
        step_keys({});
        EXPECT_TRUE(snapshot() == before) << k.name << ": undo";
        EXPECT_STREQ(editor.message, "Undone...") << k.name;
        // The second press finds the stack empty. It must leave the course as it is and, apart
        // from the message, do nothing that would spoil the redo that follows.
        step_keys({SDLK_u});
        step_keys({});
        EXPECT_TRUE(snapshot() == before) << k.name << ": a second undo has nothing to undo";
        EXPECT_STREQ(editor.message, "Nothing to undo") << k.name;
        step_keys({SDLK_y});
        step_keys({});
        EXPECT_TRUE(snapshot() == after) << k.name << ": redo";
        // Snapshots compare file values alone, so stale lengths after a redo would pass unseen.
        // Here the total is checked against the sum of the segments of the restored points.
        EXPECT_EQ(stage.totalLength,
                  [&] {
                      float sum = 0;
                      for (const StagePoint& p : stage.points)
                          sum += p.segLength;
                      return sum;
                  }())
            << k.name << ": derived again";
    }
}

// The count tells the story: 4, two adds to 6, undo to 5, delete to 4. The delete starts a new
// line of changes, so the add that was undone can no longer be redone.
TEST_F(Editor, ANewChangeForgetsWhatWasUndoneAndDumpAndGameAreNoChanges)
{
    ASSERT_EQ(mkdir("/tmp/zorvane_editor_history", 0755) == 0 || errno == EEXIST, true);
    // The dump goes to a directory of its own, so the test does not write to the usual path. A
    // directory left from an earlier run is accepted through EEXIST.
    stageDumpPath = "/tmp/zorvane_editor_history/stg1.txt";
    editor.tool = TOOL_ADD;
    step(pressing(BIND_EDIT));
    step(Controls{});
    step(pressing(BIND_EDIT));
    ASSERT_EQ(stage.count, 6);
    step_keys({SDLK_u});
    step_keys({});
    ASSERT_EQ(stage.count, 5);
    editor.tool = TOOL_DEL;
    step(pressing(BIND_EDIT));
    step_keys({SDLK_y});
    step_keys({});
    EXPECT_STREQ(editor.message, "Nothing to redo");
    EXPECT_EQ(stage.count, 4);

    // Had Dump or Game recorded a step, the single U below would undo that one and the count would
    // stay 4. The history also has to outlive leaving for the race and coming back.
    editor.tool = TOOL_DUMP;
    step(pressing(BIND_EDIT));
    editor.tool = TOOL_GAME;
    step(Controls{});
    step(pressing(BIND_EDIT));
    ASSERT_EQ(gameMode, GAME_MODE_RACE);
    app_change_mode(MODE_CHANGE_EDITOR);
    step_keys({SDLK_u});
    step_keys({});
    EXPECT_EQ(stage.count, 5) << "the delete is undone, past the dump and the race";
    stageDumpPath = STAGE_DUMP_PATH;
    std::remove("/tmp/zorvane_editor_history/stg1.txt");
    rmdir("/tmp/zorvane_editor_history");
}

// Ten moves more than the history holds. With xs[i] the position before move i, undo number i must
// bring back xs[moves - 1 - i]; with 100 steps kept, 110 moves are made and the last undo stops at
// x 10.
TEST_F(Editor, KeepsAtLeastAHundredStepsAndForgetsTheOldest)
{
    // Each move is its own step: the arrow goes back to rest in between.
    const int moves = HISTORY_STEPS + 10;
    ASSERT_GE(HISTORY_STEPS, 100);
    std::vector<float> xs;
    for (int i = 0; i < moves; i++) {
        xs.push_back(stage.points[0].x);
        Controls right = {};
        right.steer = 1;
        // step sets the steering without a ramp, so one neutral update is enough of a rest to end
        // the step, and each move is exactly one unit.
        step(right);
        step(Controls{});
    }
    ASSERT_EQ(stage.points[0].x, float(moves));
    for (int i = 0; i < HISTORY_STEPS; i++) {
        step_keys({SDLK_u});
        step_keys({});
        ASSERT_EQ(stage.points[0].x, xs[size_t(moves - 1 - i)]) << "undo " << i;
    }
    step_keys({SDLK_u});
    step_keys({});
    EXPECT_STREQ(editor.message, "Nothing to undo");
    EXPECT_EQ(stage.points[0].x, xs[moves - HISTORY_STEPS]) << "the oldest steps are gone";
}

TEST_F(Editor, AHeldArrowIsOneStepAndAPauseStartsAnother)
{
    // Held, the key ramps the move up; released, the move ramps down over a few
    // updates: all one step. Another point, or a rest, begins the next.
    for (int i = 0; i < 40; i++)
        step_keys({SDLK_RIGHT});
    for (int i = 0; i < 3; i++)
        step_keys({SDLK_LEFT, SDLK_DOWN}); // a turn while still moving
    for (int i = 0; i < 15; i++)
        step_keys({});
    // Turning from Right to Left and Down while the point is still moving does not begin a new
    // step; coming to rest does.
    EXPECT_EQ(history.undo.size(), 1u);
    for (int i = 0; i < 5; i++)
        step_keys({SDLK_RIGHT});
    for (int i = 0; i < 15; i++)
        step_keys({});
    EXPECT_EQ(history.undo.size(), 2u);
    // Space selects point 1, and the move that follows is a step of its own even though it acts on
    // another axis than the last.
    step_keys({SDLK_SPACE});
    for (int i = 0; i < 5; i++)
        step_keys({SDLK_DOWN});
    // The count is 3 before the keys have run down, so a step is on the stack as soon as its move
    // has begun.
    EXPECT_EQ(history.undo.size(), 3u) << "the next point";
    for (int i = 0; i < 15; i++)
        step_keys({});
    for (int i = 0; i < 3; i++) {
        step_keys({SDLK_u});
        step_keys({});
    }
    // Three undos, one for each step, return both points to the square. The second arrow pair also
    // changed z of point 0, hence the check on both axes.
    EXPECT_EQ(stage.points[0].x, 0);
    EXPECT_EQ(stage.points[0].z, 0);
    EXPECT_EQ(stage.points[1].z, -100);
}

// U pressed at once after a held arrow, while the steering still runs down: the
// whole move goes back, the rest of the run-down moves nothing and Y can redo it.
// A tap too short for any update to see the key down counts as well.
TEST_F(Editor, UndoAtOnceAfterAHeldMoveTakesItAllBack)
{
    // A key event handed straight to the editor while the key array never shows U down. This
    // stands for a press and release that both fall between two updates.
    SDL_Event tap = {};
    tap.type = SDL_KEYDOWN;
    tap.key.keysym.sym = SDLK_u;
    for (bool tapped : {false, true}) {
        SCOPED_TRACE(tapped ? "a tap between updates" : "U held for an update");
        set_square();
        history_clear();
        for (int i = 0; i < 60; i++)
            step_keys({SDLK_RIGHT});
        // Sixty updates at no more than one unit each. The limit of 40 leaves room for the ramp
        // and gives the later checks a distance that no run-down alone could cover.
        ASSERT_GT(stage.points[0].x, 40);
        step_keys({}); // released: the steering runs down over the next updates
        if (tapped) {
            EXPECT_FALSE(editor_handle_event(tap)) << "U is the editor's; the shell goes on";
            step_keys({});
        } else {
            step_keys({SDLK_u});
        }
        // The steering is still running down here. If it moved the point after the undo, it would
        // count as a new change and the redo entry would be lost.
        for (int i = 0; i < 15; i++)
            step_keys({});
        EXPECT_EQ(stage.points[0].x, 0) << "the move stays";
        EXPECT_EQ(history.redo.size(), 1u) << "the run-down made a step of its own";
        step_keys({SDLK_y});
        EXPECT_GT(stage.points[0].x, 40) << "Y redoes the move";
        step_keys({});
    }
}

// Unsaved edits are kept as the game ends and at each pause in editing; the next
// opening of their course offers them back: Return restores them as one step,
// any other key drops them, and a save forgets them.
TEST_F(Editor, UnsavedEditsAreKeptAndOfferedBack)
{
    // XDG_DATA_HOME is pointed at a fresh directory, so recovery files written here stay apart
    // from the user's own data.
    char dir[] = "/tmp/zorvane-recovery-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const char* oldData = std::getenv("XDG_DATA_HOME");
    // Copied into a string, because the pointer from getenv may no longer hold once setenv has
    // changed the variable.
    std::string restoreData = oldData ? oldData : "";
    setenv("XDG_DATA_HOME", dir, 1);
    editor_course_read(false); // the square, as saved
    // Kept edits are looked up by the digest of the course as it was saved, not as edited. It is
    // therefore taken before the first change and used for each look-up in this test.
    uint64_t saved = records_digest();
    std::string kept;

    // Quitting in the middle of a held move: kept at once.
    for (int i = 0; i < 10; i++)
        step_keys({SDLK_RIGHT});
    // Ten updates of a held key are still one unfinished move, and edits are kept at a pause. The
    // call after this keeps them without waiting for one, as a quit needs.
    EXPECT_FALSE(recovery_find(saved, &kept)) << "no pause yet";
    editor_keep_edits_at_exit();
    ASSERT_TRUE(recovery_find(saved, &kept));
    // The pause after it keeps the move as it ended.
    for (int i = 0; i < 15; i++)
        step_keys({});
    float moved = stage.points[0].x;
    ASSERT_TRUE(recovery_find(saved, &kept));
    std::string text, why;
    ASSERT_TRUE(stage_format(&text, &why));
    // The kept text is what stage_format gives for the course now, so it includes the run-down
    // after release and has replaced the copy made in mid-move.
    EXPECT_EQ(kept, text);

    struct Case {
        SDLKey answer;
        float x; // point 0's after the answer
        bool stillKept;
    };
    // The order matters: Return leaves the edits kept, so the second pass has something to offer.
    // Dropping them first would leave nothing for Return to restore.
    const Case cases[] = {{SDLK_RETURN, moved, true}, {SDLK_a, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        set_square(); // the course opened again as saved
        history_clear();
        editor_course_read(false);
        editor_enter();
        ASSERT_TRUE(editor.offered);
        // An arrow during the offer must neither move the point nor answer it. The answer comes as
        // a key event through editor_handle_event, not through the key array.
        step_keys({SDLK_RIGHT});
        EXPECT_EQ(stage.points[0].x, 0) << "the offer waits for its answer";
        SDL_Event key = {};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = c.answer;
        // True here tells the caller that the key has been used up by the offer, unlike U in the
        // undo test, where the editor returns false.
        EXPECT_TRUE(editor_handle_event(key));
        EXPECT_FALSE(editor.offered);
        // Half of a hundredth is the most that rounding to two decimals can shift a value.
        EXPECT_NEAR(stage.points[0].x, c.x, 0.005f) << "the file keeps two decimals";
        for (int i = 0; i < 15; i++)
            step_keys({});
        // Off-frame work is completed before the look-up, so the result shows what the answer and
        // the pause after it have left behind.
        platform_finish_off_frame();
        EXPECT_EQ(recovery_find(saved, &kept), c.stillKept);
    }
    // Edits made anew are kept again; a save forgets them.
    set_square();
    history_clear();
    editor_course_read(false);
    editor_enter();
    ASSERT_FALSE(editor.offered) << "dropped edits are not offered again";
    for (int i = 0; i < 10; i++)
        step_keys({SDLK_RIGHT});
    for (int i = 0; i < 15; i++)
        step_keys({});
    platform_finish_off_frame();
    ASSERT_TRUE(recovery_find(saved, &kept));
    // The argument true marks this as a save, where the calls above pass false for a course that
    // was opened. The look-up still uses the old digest, so it shows that the file kept under it
    // is gone.
    editor_course_read(true);
    platform_finish_off_frame();
    EXPECT_FALSE(recovery_find(saved, &kept));

    if (oldData)
        setenv("XDG_DATA_HOME", restoreData.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::string rm = std::string("rm -rf ") + dir;
    EXPECT_EQ(std::system(rm.c_str()), 0);
}

TEST_F(Editor, UndoAndRedoOnTheGamepadAndNotOnAKeyAControlHas)
{
    // Static, because the functions in JoystickCalls are plain pointers: their lambdas cannot
    // capture, but they can reach static storage.
    static Uint8 buttons[8];
    std::fill(buttons, buttons + 8, 0);
    JoystickCalls saved = joystickCalls;
    // Replaces the joystick functions with ones that read the array and report centred axes and
    // hats. They ignore the pointer they get, which is why the made-up address attached below is
    // never dereferenced.
    joystickCalls = {[] {}, [](SDL_Joystick*, int b) -> Uint8 { return b < 8 ? buttons[b] : 0; },
                     [](SDL_Joystick*, int) -> Sint16 { return 0; },
                     [](SDL_Joystick*, int) -> Uint8 { return 0; }};
    input_attach_gamepad(reinterpret_cast<SDL_Joystick*>(0x1));
    Controls right = {};
    right.steer = 1;
    step(right);
    step(Controls{});
    // Each button is held for one update and let go in the next, so it acts once. The move of 1
    // was made through step and has come to rest, so there is one step to undo.
    buttons[4] = 1;
    step_keys({});
    buttons[4] = 0;
    step_keys({});
    EXPECT_EQ(stage.points[0].x, 0) << "button 4 undoes";
    buttons[5] = 1;
    step_keys({});
    buttons[5] = 0;
    step_keys({});
    EXPECT_EQ(stage.points[0].x, 1) << "button 5 redoes";
    // Detached before the functions are put back, so that the made-up pointer never meets the
    // former ones.
    input_attach_gamepad(nullptr);
    joystickCalls = saved;

    // controls.conf gave U to the brake: U chooses tools and undoes nothing.
    bindings[BIND_BRAKE].code = SDLK_u;
    // The move is on the undo stack again after the redo, so an undo would show as x 0. A key that
    // a control is bound to belongs to that control first.
    step_keys({SDLK_u});
    step_keys({});
    EXPECT_EQ(stage.points[0].x, 1);
}

// ---- The mouse ---------------------------------------------------------------------

struct View {
    // A view in the units of editor.pan and editor.panHeight, so a test can set one and project
    // through it without touching the editor.
    float pan0, pan1, height;
};

// The camera as the picture has it: 800 above the origin, 40 degrees high, 4:3.
static void project(const View& v, float x, float y, float z, float* sx, float* sy)
{
    // Worked out apart from the editor's own formula, so the two check each other. Height brings a
    // point nearer the camera and so farther from the centre. With no pan, point 2 of the square
    // has depth 799 and t is about 0.364, so it shows at about (0.258, 0.344).
    float depth = 800 - (y + v.height);
    float t = std::tan(20 * float(M_PI) / 180);
    *sx = (x + v.pan0) / (depth * t * 4 / 3);
    *sy = -(z + v.pan1) / (depth * t);
}

// Panned both ways, and near as well as far: a height of 650 leaves a depth of about 150, while
// -120 makes it about 920.
static const View VIEWS[] = {
    {0, 0, 0}, {50, -30, 0}, {0, 0, 400}, {-213, -25, -120}, {-60, 60, 650},
};

TEST_F(Editor, AClickSelectsTheNearestPointAndADragMovesItOverTheGround)
{
    for (const View& v : VIEWS) {
        for (int target : {0, 2, 3}) {
            set_square();
            history_clear();
            editor.pan[0] = v.pan0;
            editor.pan[1] = v.pan1;
            editor.panHeight = v.height;
            editor.tool = TOOL_NOP;
            // Point 1 is selected beforehand and is not among the targets, so the click has to
            // change the selection in each case.
            editor.point = 1;
            // p is a copy from before the drag, whereas q below refers to the point after it; the
            // comparisons need both.
            const StagePoint p = stage.points[target];
            float sx, sy;
            project(v, p.x, p.y, p.z, &sx, &sy);
            // Off the point by a little, nearer to it than to any other.
            step_mouse(sx + 0.01f, sy - 0.01f, true);
            EXPECT_EQ(editor.point, target) << v.pan0 << " " << v.height << " " << target;
            // Pressed 0.01 off the point and dragged by 0.10 right and 0.05 down. The point must
            // move by that same amount and keep its offset from the pointer, not jump to it, so
            // 0.1 and 0.05 are expected and not 0.11 and 0.06.
            step_mouse(sx + 0.11f, sy - 0.06f, true);
            step_mouse(sx + 0.11f, sy - 0.06f, false);
            float nx, ny;
            const StagePoint& q = stage.points[target];
            project(v, q.x, q.y, q.z, &nx, &ny);
            EXPECT_NEAR(nx, sx + 0.1f, 1e-4f) << "the point follows the pointer";
            EXPECT_NEAR(ny, sy - 0.05f, 1e-4f);
            EXPECT_EQ(q.y, p.y);
            EXPECT_EQ(q.halfWidth, p.halfWidth);
            // Selecting by the click makes no step; the whole drag makes one.
            EXPECT_EQ(history.undo.size(), 1u);
            for (int i = 0; i < 4; i++) {
                if (i != target) {
                    EXPECT_EQ(stage.points[i].x, (i == 2 || i == 3) ? 100 : 0) << i;
                }
            }
        }
    }
}

TEST_F(Editor, TheWheelZoomsAboutThePointerAndARightDragPans)
{
    for (const View& v : VIEWS) {
        editor.pan[0] = v.pan0;
        editor.pan[1] = v.pan1;
        editor.panHeight = v.height;
        float gx, gz;
        // Remembers which spot of ground at height 0 lies under the pointer before the zoom. After
        // it, that spot must still project to the same place in the picture.
        ASSERT_TRUE(editor_ground_at(0.4f, -0.3f, 0, &gx, &gz));
        mouse.x = 0.4f;
        mouse.y = -0.3f;
        mouse.wheel = 1;
        step(Controls{});
        View now = {editor.pan[0], editor.pan[1], editor.panHeight};
        // Depth from the camera is 800 minus panHeight, so nearer means a larger panHeight.
        EXPECT_LT(800 - now.height, 800 - v.height) << "nearer";
        float sx, sy;
        project(now, gx, 0, gz, &sx, &sy);
        EXPECT_NEAR(sx, 0.4f, 1e-4f) << v.pan0 << " " << v.height;
        EXPECT_NEAR(sy, -0.3f, 1e-4f);
        EXPECT_EQ(mouse.wheel, 0) << "the notch is used once";

        // The first update begins the drag with the pointer where it was. The ground spot is
        // expected to follow from (0.4, -0.3) to (-0.2, 0.5) at an unchanged zoom.
        mouse.pressed[MOUSE_RIGHT] = mouse.held[MOUSE_RIGHT] = 1;
        step(Controls{});
        mouse.x = -0.2f;
        mouse.y = 0.5f;
        step(Controls{});
        mouse.held[MOUSE_RIGHT] = 0;
        step(Controls{});
        project({editor.pan[0], editor.pan[1], editor.panHeight}, gx, 0, gz, &sx, &sy);
        EXPECT_NEAR(sx, -0.2f, 1e-4f) << "the ground goes with the pointer";
        EXPECT_NEAR(sy, 0.5f, 1e-4f);
        EXPECT_EQ(editor.panHeight, now.height);
        EXPECT_EQ(stage.points[0].x, 0);
        EXPECT_TRUE(history.undo.empty()) << "the view is no change to the course";
    }
}

// Every corner of every point's road (and rails) inside the picture; returns the
// largest distance from the centre across or up.
static float course_extent(const View& v)
{
    float widest = 0;
    for (const StagePoint& p : stage.points)
        for (float cx : {-1, 1})
            for (float cz : {-1, 1}) {
                // The 2 added to the half-width is the room for the rails. A result of up to 1
                // means that the whole course is in the picture, whose edges are at -1 and 1 both
                // ways.
                float m = p.halfWidth + 2, sx, sy;
                project(v, p.x + cx * m, p.y, p.z + cz * m, &sx, &sy);
                widest = std::max({widest, std::fabs(sx), std::fabs(sy)});
            }
    return widest;
}

static View view_now()
{
    return {editor.pan[0], editor.pan[1], editor.panHeight};
}

TEST_F(Editor, OpeningFitsACourseOutOfViewAndKeepsAViewThatShowsItAll)
{
    // Far to the right and raised: the unpanned view misses it.
    set_course({{500, 0}, {500, -300}, {900, -300}, {900, 0}});
    // A raised point is nearer the camera and shows farther out, so a fit that looked at x and z
    // alone would put it outside the limit.
    stage.points[2].y = 150;
    stage_derive();
    editor.pan[0] = editor.pan[1] = editor.panHeight = 0;
    // Confirms that the starting view really misses the course; otherwise the fit would have no
    // reason to happen and the test would show nothing.
    ASSERT_GT(course_extent(view_now()), 1);
    editor_enter();
    float extent = course_extent(view_now());
    EXPECT_LE(extent, 0.9f + 1e-4f) << "clear of the texts";
    EXPECT_GE(extent, 0.85f) << "and as large as that allows";

    // The square fits the view left by the Pan tool: it stays.
    set_square();
    const View kept = {10, -5, 20};
    editor.pan[0] = kept.pan0;
    editor.pan[1] = kept.pan1;
    editor.panHeight = kept.height;
    editor_enter();
    EXPECT_EQ(editor.pan[0], kept.pan0);
    EXPECT_EQ(editor.pan[1], kept.pan1);
    EXPECT_EQ(editor.panHeight, kept.height);

    // F fits it all the same, centred: the square's middle at the picture's.
    step_keys({SDLK_f});
    step_keys({});
    float sx, sy;
    project(view_now(), 50, 1, -50, &sx, &sy);
    EXPECT_NEAR(sx, 0, 1e-5f);
    EXPECT_NEAR(sy, 0, 1e-5f);
    EXPECT_NEAR(course_extent(view_now()), 0.9f, 1e-4f);
    EXPECT_TRUE(history.undo.empty()) << "the view is no change to the course";
}

// Eight updates add 2, so a half-width of 12 becomes 14, and the message gives the full road,
// 28.0. Long presses end on the bounds exactly: 6 and 50 for the half-width, -200 and 200 for the
// height. Under Pan and Init the keys change nothing and show no message.
TEST_F(Editor, WidthAndHeightKeysKeepToTheirBoundsAndShowTheValue)
{
    struct Case {
        int tool;
        SDLKey key;
        int updates;
        float halfWidth, y; // after; 12 and 1 before
        const char* message;
    };
    const Case cases[] = {
        {TOOL_NOP, SDLK_EQUALS, 8, 14, 1, "Road width 28.0"},
        {TOOL_ADD, SDLK_KP_PLUS, 400, 50, 1, "Road width 100.0"},
        {TOOL_DEL, SDLK_MINUS, 40, 6, 1, "Road width 12.0"},
        {TOOL_NOP, SDLK_PAGEUP, 8, 12, 3, "Height 3.0"},
        {TOOL_NOP, SDLK_PAGEDOWN, 1000, 12, -200, "Height -200.0"},
        {TOOL_NOP, SDLK_PAGEUP, 1000, 12, 200, "Height 200.0"},
        {TOOL_PAN, SDLK_EQUALS, 8, 12, 1, nullptr},
        {TOOL_INIT, SDLK_PAGEUP, 8, 12, 1, nullptr},
    };
    for (const Case& k : cases) {
        set_square();
        editor.tool = k.tool;
        editor.point = 1;
        // Cleared so that a message from the case before cannot pass for this one's; the last two
        // cases expect it to stay null.
        editor.message = nullptr;
        for (int i = 0; i < k.updates; i++)
            step_keys({k.key});
        EXPECT_EQ(stage.points[1].halfWidth, k.halfWidth) << k.key << " " << k.updates;
        EXPECT_EQ(stage.points[1].y, k.y) << k.key << " " << k.updates;
        EXPECT_STREQ(editor.message, k.message) << k.key << " " << k.updates;
        EXPECT_EQ(stage.points[0].halfWidth, 12);
    }
    // The chooser held shuts them off as it does the arrows.
    set_square();
    editor.point = 1;
    for (int i = 0; i < 8; i++)
        step_keys({SDLK_z, SDLK_EQUALS});
    EXPECT_EQ(stage.points[1].halfWidth, 12);
}

// Unlike a course without length, a faulty one does not stop the race; it just leaves a note.
// Raising point 2 from 1 to 200 makes a climb of 199 over a run of 100, and the note counts points
// from 0 as the course does.
TEST_F(Editor, GameRacesAFaultyCourseAndSaysWhatIsWrong)
{
    struct Case {
        int height; // of point 2
        const char* note;
    };
    const Case cases[] = {{1, ""}, {200, "Too steep from point 1 to 2"}};
    for (const Case& k : cases) {
        set_square();
        stage.points[2].y = float(k.height);
        stage_derive();
        app_mode_reset();
        editor_enter();
        editor.tool = TOOL_GAME;
        step(pressing(BIND_EDIT));
        EXPECT_EQ(gameMode, GAME_MODE_RACE) << k.height;
        EXPECT_STREQ(editor.raceNote, k.note);
    }
}

// F1 and the README list the editor's own keys: each has its row, shown in the
// editor alone.
TEST(EditorKeys, EachHasARowOfTheKeyTable)
{
    for (const EditorKey& k : EDITOR_KEYS) {
        // -1 stands for no match, so a key without a row fails the assertion before the row number
        // is used.
        int row = -1;
        for (int i = 0; i < KEY_TABLE_ROWS; i++)
            if (std::string(KEY_TABLE[i].key) == k.label)
                row = i;
        ASSERT_GE(row, 0) << k.label;
        EXPECT_TRUE(shell_key_row_editor_only(row)) << k.label;
    }
    // The mouse actions are looked up by their names in the key table, since they are not tested
    // through EDITOR_KEYS. A row counts only if it is also limited to the editor.
    for (const char* mouseRow : {"Mouse left", "Mouse right", "Mouse wheel"}) {
        bool found = false;
        for (int i = 0; i < KEY_TABLE_ROWS; i++)
            found = found ||
                    (std::string(KEY_TABLE[i].key) == mouseRow && shell_key_row_editor_only(i));
        EXPECT_TRUE(found) << mouseRow;
    }
}

// A pixel stands for its centre, so column 0 of 640 gives 2 * 0.5 / 640 - 1, which is -1 + 1/640.
// Window rows count downwards and picture units upwards, which flips the sign of y. A pointer over
// the bars is not clamped: x 100 with the view starting at 180 gives about -1.248.
TEST(Mouse, WindowPixelsBecomePictureUnits)
{
    struct Case {
        int x, y;
        Viewport view;
        int windowHeight;
        float px, py;
    };
    const Case cases[] = {
        {0, 0, {0, 0, 640, 480}, 480, -1 + 1 / 640.0f, 1 - 1 / 480.0f},
        {639, 479, {0, 0, 640, 480}, 480, 1 - 1 / 640.0f, -1 + 1 / 480.0f},
        {320, 240, {0, 0, 640, 480}, 480, 1 / 640.0f, -1 / 480.0f},
        {180, 0, {180, 0, 640, 480}, 480, -1 + 1 / 640.0f, 1 - 1 / 480.0f}, // bars beside
        {0, 100, {0, 100, 640, 480}, 680, -1 + 1 / 640.0f, 1 - 1 / 480.0f}, // bars above
        {100, 240, {180, 0, 640, 480}, 480, -1.25f + 1 / 640.0f, -1 / 480.0f},
    };
    for (const Case& k : cases) {
        float px, py;
        mouse_picture_pos(k.x, k.y, k.view, k.windowHeight, &px, &py);
        EXPECT_NEAR(px, k.px, 1e-6f) << k.x << " " << k.y;
        EXPECT_NEAR(py, k.py, 1e-6f) << k.x << " " << k.y;
    }
}

// Runs in a fresh temporary directory and returns to the old one afterwards.
class EditorDump : public Editor
{
  protected:
    void SetUp() override
    {
        // The editor is set up first, while the old directory is still current. The dump path is
        // relative, so after the chdir a dump lands in the temporary directory.
        Editor::SetUp();
        ASSERT_NE(getcwd(oldDir, sizeof oldDir), nullptr);
        // A writable array, because mkdtemp fills in the X characters in place.
        char pattern[] = "/tmp/zorvane_editor_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
    void TearDown() override
    {
        // Leaves the directory before removing it, so the process is not left in one that no
        // longer exists.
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
    // Read as binary so that line ends arrive unchanged. A file that cannot be opened gives an
    // empty string, which then fails the comparison in the test.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(EditorDump, DumpWritesTheCourseThatReadsBackTheSame)
{
    // Made by the test because a dump does not create the directory itself.
    ASSERT_EQ(mkdir("data", 0755), 0);
    stage.points[1].x = 1.234f; // written rounded to two decimals
    stage_derive();
    editor.tool = TOOL_DUMP;
    step(pressing(BIND_EDIT));
    EXPECT_STREQ(editor.message, "Dumped...");
    EXPECT_EQ(mixer_log_count("Mix_PlayChannelTimed", FAKE_COUNTGO), 1);

    std::string text = read_file("data/stg1.txt");
    std::string first = text.substr(0, text.find('\n'));
    // A carriage return is dropped if there is one, so the check accepts either kind of line end.
    // The five decimals are x, y, z, half-width and aux of point 0.
    if (!first.empty() && first.back() == '\r')
        first.pop_back();
    EXPECT_EQ(first, "0.00 1.00 0.00 12.00 5.00 0 0 0 0");
    // A copy is needed because stage_parse replaces the course. The changed x comes back as 1.23,
    // while the whole-number z values survive the two decimals exactly.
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
    // The order matters: the first case needs data to be absent, and the second creates it.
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
        // Both cases expect the same text, so the message is cleared to keep the first failure
        // from passing for the second.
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
            // The directory that stood in the way must still be a directory, neither removed nor
            // replaced by the attempt.
            ASSERT_EQ(stat("data/stg1.txt", &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << k.setup;
        } else {
            EXPECT_NE(stat("data", &st), 0) << "the dump does not create the directory";
        }
    }
}
