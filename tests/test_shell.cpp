// SPDX-License-Identifier: GPL-3.0-or-later
// test_shell.cpp: pause, mute, the key table and the letterbox: a paused race
// stands exactly still and goes on as if never stopped.
#include "app.h"
#include "assets/catalogue.h"
#include "assets/sound.h"
#include "core/race.h"
#include "core/records.h"
#include "core/stage.h"
#include "course_list.h"
#include "courses.h"
#include "display.h"
#include "input.h"
#include "keys.h"
#include "platform.h"
#include "player_records.h"
#include "prefs.h"
#include "race_mode.h"
#include "render/course_list_view.h"
#include "render/overlay.h"
#include "render/render.h"
#include "render/sparks.h"
#include "render/text.h"
#include "shell.h"
#include "stage_file.h"
#include "support/gl_offscreen.h"
#include "support/mixer_log.h"

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

Uint32 fakeTicks = 0;
Uint32 fake_ticks()
{
    return fakeTicks;
}

SDL_Event key_down(SDLKey key, SDLMod mod = KMOD_NONE)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event focus(bool gained)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_ACTIVEEVENT;
    e.active.gain = gained;
    e.active.state = SDL_APPINPUTFOCUS;
    return e;
}

// A race on the shipped course, drawn off-screen, on a tick source the test sets.
struct Shell : ::testing::Test {
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(gl_offscreen_begin(640, 480));
        app_gl_init();
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0);
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_U8, 2, 1024), 0);
        soundMixer = SoundMixer{true, false};
        assets_load();
    }
    static void TearDownTestSuite()
    {
        Mix_CloseAudio();
        SDL_Quit();
    }
    void SetUp() override
    {
        // The race's frames are drawn in a corner: the pictures checked here are
        // drawn at full size.
        glViewport(0, 0, 8, 6);
        platform_set_tick_source(fake_ticks);
        fakeTicks = 100000;
        shell = ShellState{};
        soundMixer = SoundMixer{true, false};
        input_set_default_bindings();
        input_reset();
        app_mode_reset();
        stage_load();
        ASSERT_TRUE(race_enter());
        mixer_log_clear();
    }
    void TearDown() override
    {
        shell = ShellState{};
        std::memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
        platform_set_tick_source(nullptr);
        sparks_clear();
    }
    // One turn of the main loop, 16 ms after the last. The keys follow the race
    // clock, so a paused run meets the same ones; while paused the player steers.
    void turn()
    {
        Uint8* keys = SDL_GetKeyState(nullptr);
        keys[SDLK_SPACE] = 1;
        keys[SDLK_LEFT] = race.clock > 1 && race.clock < 3;
        keys[SDLK_RIGHT] = shell.paused;
        fakeTicks += 16;
        app_frame_step();
    }
};

} // namespace

TEST_F(Shell, APausedRaceStandsStillAndGoesOnAsIfNeverStopped)
{
    // Without a pause: 8 s from the entry, steering left from 1 s to 3 s.
    for (int i = 0; i < 520; i++)
        turn();
    RaceState unpaused = race;
    int unpausedFrames = frameIndex;
    ASSERT_GT(race.clock, 1.5f);
    ASSERT_GT(race.speed, 0.05f); // moving, after a scrape along the wall

    app_mode_reset();
    ASSERT_TRUE(race_enter());
    input_reset();
    for (int i = 0; i < 400; i++) // racing, steering left
        turn();
    sparks[0] = {1, 0, 0, 0, texSpark[0], 3};
    shell_handle_event(key_down(SDLK_p));
    ASSERT_EQ(shell.paused, 1);
    EXPECT_EQ(mixer_log_count("Mix_Pause"), 1);
    EXPECT_EQ(mixer_log_count("Mix_PauseMusic"), 1);
    RaceState before = race;
    Spark sparksBefore[SPARK_COUNT];
    std::memcpy(sparksBefore, sparks, sizeof sparks);
    int framesBefore = frameIndex;
    for (int i = 0; i < 5 * 62; i++) // five seconds, and the player steers meanwhile
        turn();
    EXPECT_EQ(std::memcmp(&race, &before, sizeof race), 0) << "the race moved while paused";
    EXPECT_EQ(std::memcmp(sparks, sparksBefore, sizeof sparks), 0) << "sparks aged while paused";
    EXPECT_EQ(frameIndex, framesBefore);

    shell_handle_event(key_down(SDLK_p));
    ASSERT_EQ(shell.paused, 0);
    EXPECT_EQ(mixer_log_count("Mix_Resume"), 1);
    EXPECT_EQ(mixer_log_count("Mix_ResumeMusic"), 1);
    for (int i = 0; i < 120; i++)
        turn();
    EXPECT_EQ(frameIndex, unpausedFrames);
    EXPECT_EQ(race.clock, unpaused.clock);
    EXPECT_EQ(race.distance, unpaused.distance);
    EXPECT_EQ(race.lateral, unpaused.lateral);
    EXPECT_EQ(race.speed, unpaused.speed);
    EXPECT_EQ(race.yaw, unpaused.yaw);
}

TEST_F(Shell, WhatPausesAndWhatResumes)
{
    struct Step {
        SDL_Event event;
        int paused, table;
    };
    const Step raceSteps[] = {
        {focus(false), 1, 0}, // losing the focus pauses
        {focus(true), 1, 0},  // getting it back does not resume
        {key_down(SDLK_p), 0, 0},
        {key_down(SDLK_F1), 1, 1}, // the table pauses a race
        {key_down(SDLK_F1), 0, 0}, // and closing it resumes
        {key_down(SDLK_p), 1, 0},
        {key_down(SDLK_F1), 1, 1},
        {key_down(SDLK_F1), 1, 0}, // paused before the table: stays paused
        {key_down(SDLK_p), 0, 0},
        {key_down(SDLK_F1), 1, 1},
        {focus(false), 1, 1},
        {key_down(SDLK_F1), 1, 0}, // a focus loss meanwhile keeps the pause
        {key_down(SDLK_p, KMOD_LSHIFT), 0, 0},
    };
    int n = 0;
    for (const Step& s : raceSteps) {
        n++;
        EXPECT_EQ(shell_handle_event(s.event), s.event.type == SDL_KEYDOWN || !s.event.active.gain)
            << "step " << n;
        EXPECT_EQ(shell.paused, s.paused) << "step " << n;
        EXPECT_EQ(shell.tableShown, s.table) << "step " << n;
    }
    EXPECT_FALSE(shell_handle_event(key_down(SDLK_z)));
    EXPECT_FALSE(shell_handle_event(key_down(SDLK_RETURN)));
    EXPECT_EQ(shell.paused, 0);

    // Outside a race nothing pauses; the table still shows.
    for (int mode : {GAME_MODE_EDITOR, GAME_MODE_INTRO}) {
        gameMode = mode;
        shell_handle_event(key_down(SDLK_p));
        shell_handle_event(focus(false));
        shell_handle_event(key_down(SDLK_F1));
        EXPECT_EQ(shell.paused, 0) << "mode " << mode;
        EXPECT_EQ(shell.tableShown, 1) << "mode " << mode;
        shell_handle_event(key_down(SDLK_F1));
    }
    EXPECT_EQ(mixer_log_count("Mix_Pause"), 4);
    EXPECT_EQ(mixer_log_count("Mix_Resume"), 4);
}

// Each of the game's own keys does what its row says, with or without Shift; the
// key that needs Alt does nothing without it, and Escape is left to the main loop.
TEST_F(Shell, TheGamesOwnKeysFollowTheKeyTable)
{
    for (int i = 0; i < KEY_TABLE_ROWS; i++) {
        const KeyRow& row = KEY_TABLE[i];
        if (row.action == GAME_KEY_NONE)
            continue;
        EXPECT_EQ(keys_action(row.sym, row.mod), row.action) << row.key;
        EXPECT_EQ(keys_action(row.sym, row.mod | KMOD_LSHIFT), row.action) << row.key;
        if (row.mod) {
            EXPECT_EQ(keys_action(row.sym, 0), GAME_KEY_NONE) << row.key;
        }
    }
    EXPECT_EQ(keys_action(SDLK_SPACE, 0), GAME_KEY_NONE);
    EXPECT_FALSE(shell_handle_event(key_down(SDLK_ESCAPE)));

    const KeyRow* ghost = keys_row_of(GAME_KEY_GHOST);
    ASSERT_NE(ghost, nullptr);
    records.ghostShown = 1;
    EXPECT_TRUE(shell_handle_event(key_down(ghost->sym)));
    EXPECT_EQ(records.ghostShown, 0);
    EXPECT_TRUE(shell_handle_event(key_down(ghost->sym)));
    EXPECT_EQ(records.ghostShown, 1);
}

TEST_F(Shell, MuteSilencesEverythingAndSaysSoForAMoment)
{
    EXPECT_EQ(shell_notice(), nullptr);
    shell_handle_event(key_down(SDLK_m));
    ASSERT_EQ(mixerLog.size(), 2u);
    EXPECT_EQ(mixerLog[0].function, "Mix_Volume");
    EXPECT_EQ(mixerLog[0].channel, -1);
    EXPECT_EQ(mixerLog[0].loops, 0);
    EXPECT_EQ(mixerLog[1].function, "Mix_VolumeMusic");
    EXPECT_EQ(mixerLog[1].loops, 0);
    EXPECT_STREQ(shell_notice(), "Sound off");
    fakeTicks += 1999;
    EXPECT_STREQ(shell_notice(), "Sound off");
    fakeTicks += 2;
    EXPECT_EQ(shell_notice(), nullptr);
    shell_handle_event(key_down(SDLK_m));
    EXPECT_EQ(mixerLog[2].loops, MIX_MAX_VOLUME);
    EXPECT_EQ(mixerLog[3].loops, MIX_MAX_VOLUME);
    EXPECT_STREQ(shell_notice(), "Sound on");
    // Near the tick counter's wrap the notice still ends.
    fakeTicks = 0xFFFFFF00u;
    shell_handle_event(key_down(SDLK_m));
    fakeTicks += 0x200;
    EXPECT_STREQ(shell_notice(), "Sound off");
    fakeTicks += 2000;
    EXPECT_EQ(shell_notice(), nullptr);

    // After a muted start (--mute), M brings the sound in.
    shell = ShellState{};
    soundMixer.muted = true;
    shell_handle_event(key_down(SDLK_m));
    EXPECT_STREQ(shell_notice(), "Sound on");
    EXPECT_FALSE(soundMixer.muted);
    EXPECT_EQ(mixerLog.back().loops, MIX_MAX_VOLUME);

    // Without a sound device nothing can be heard, whichever way M turns.
    for (bool muted : {false, true}) {
        shell = ShellState{};
        soundMixer = SoundMixer{false, muted};
        shell_handle_event(key_down(SDLK_m));
        EXPECT_STREQ(shell_notice(), "No sound device") << muted;
        shell_handle_event(key_down(SDLK_m));
        EXPECT_STREQ(shell_notice(), "No sound device") << muted;
    }
}

// G and N say what they did, as M does; the last switch's word shows.
TEST_F(Shell, GhostAndMinimapSwitchesSaySo)
{
    records.ghostShown = 1;
    prefs.minimapShown = 1;
    struct Case {
        SDLKey key;
        const char* said;
        int ghost, minimap;
    };
    const Case cases[] = {
        {SDLK_g, "Ghost off", 0, 1}, {SDLK_g, "Ghost on", 1, 1},   {SDLK_n, "Minimap off", 1, 0},
        {SDLK_m, "Sound off", 1, 0}, {SDLK_n, "Minimap on", 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(shell_handle_event(key_down(c.key)));
        EXPECT_STREQ(shell_notice(), c.said);
        EXPECT_EQ(records.ghostShown, c.ghost) << c.said;
        EXPECT_EQ(prefs.minimapShown, c.minimap) << c.said;
    }
    fakeTicks += 2001;
    EXPECT_EQ(shell_notice(), nullptr);
    shell_handle_event(key_down(SDLK_m));
}

// The race's music runs from the start signal to the finish; after a muted start
// M brings it in only inside that stretch, paused if the race is.
TEST_F(Shell, UnmutingAMutedStartBringsInTheRacesMusic)
{
    const struct {
        const char* when;
        float clock;
        int finished, paused;
        bool plays;
    } cases[] = {
        {"during the countdown", -1.5f, 0, 0, false},
        {"after the start signal", 10, 0, 0, true},
        {"paused after the signal", 10, 0, 1, true},
        {"after the finish", 70, 1, 0, false},
    };
    for (const auto& c : cases) {
        shell = ShellState{};
        soundMixer.muted = true;
        race.clock = c.clock;
        race.finished = c.finished;
        if (c.paused)
            shell_set_paused(true);
        mixer_log_clear();
        shell_handle_event(key_down(SDLK_m));
        EXPECT_EQ(mixer_log_count("Mix_PlayMusic"), c.plays ? 1 : 0) << c.when;
        if (c.plays) {
            EXPECT_EQ(mixerLog.back().function, c.paused ? "Mix_PauseMusic" : "Mix_PlayMusic")
                << c.when;
        }
        // Unmuting what was only silent leaves the playing music alone.
        mixer_log_clear();
        shell_handle_event(key_down(SDLK_m));
        shell_handle_event(key_down(SDLK_m));
        EXPECT_EQ(mixer_log_count("Mix_PlayMusic"), 0) << c.when;
    }
}

// Nothing of the key table on the picture's bottom edge.
TEST_F(Shell, KeyTableKeepsOffThePicturesBottomEdge)
{
    glViewport(0, 0, 640, 480);
    shell_toggle_table();
    render_frame();
    std::vector<uint8_t> shown = gl_offscreen_pixels();
    int bright = 0, brightEdge = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            size_t i = (size_t(y) * 640 + x) * 4;
            bool white = shown[i] > 200 && shown[i + 1] > 200 && shown[i + 2] > 200;
            bright += white;
            brightEdge += white && y > 468;
        }
    EXPECT_GT(bright, 2000) << "no table";
    EXPECT_EQ(brightEdge, 0);
}

TEST_F(Shell, PausedFrameIsDarkenedWithItsWordInTheMiddle)
{
    for (int i = 0; i < 100; i++)
        turn();
    glViewport(0, 0, 640, 480);
    frameIndex = 7;
    render_frame();
    std::vector<uint8_t> running = gl_offscreen_pixels();
    render_frame();
    EXPECT_EQ(gl_offscreen_pixels(), running) << "nothing shown, nothing drawn over";
    shell_set_paused(true);
    render_frame();
    std::vector<uint8_t> paused = gl_offscreen_pixels();
    long sumRunning = 0, sumPaused = 0;
    int brightMiddle = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            size_t i = (size_t(y) * 640 + x) * 4;
            bool middle = y > 220 && y < 280 && x > 260 && x < 380;
            if (middle) {
                brightMiddle += paused[i] > 200 && paused[i + 1] > 200 && paused[i + 2] > 200;
                continue;
            }
            sumRunning += running[i] + running[i + 1] + running[i + 2];
            sumPaused += paused[i] + paused[i + 1] + paused[i + 2];
        }
    EXPECT_NEAR(double(sumPaused) / double(sumRunning), 0.5, 0.05);
    EXPECT_GT(brightMiddle, 100) << "no \"Paused\" in the middle";
    // Under it, what works from there.
    EXPECT_EQ(shell_pause_text(), "P resume  R restart  Tab courses  Escape quit");
    int brightUnder = 0;
    for (int y = 262; y < 278; y++)
        for (int x = 260; x < 380; x++) {
            size_t i = (size_t(y) * 640 + x) * 4;
            brightUnder += paused[i] > 200 && paused[i + 1] > 200 && paused[i + 2] > 200;
        }
    EXPECT_GT(brightUnder, 50) << "nothing under \"Paused\"";
}

// The table's first column follows controls.conf: with the defaults it is the
// README's, and a remapped control shows its own key.
TEST(KeyTable, RowsNameTheKeysControlsConfGave)
{
    input_set_default_bindings();
    for (int i = 0; i < KEY_TABLE_ROWS; i++)
        EXPECT_EQ(shell_key_label(i), KEY_TABLE[i].key) << "row " << i;
    ASSERT_EQ(input_apply_controls("brake = key x\nleft = key a\naccelerate = button 0\n"
                                   "previous = key keypad 1\n",
                                   "controls.conf", stderr),
              0);
    const char* want[] = {"no key", "Keypad 1", "X", "C", "A, Right", "Up, Down", "R", "G"};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(shell_key_label(i), want[i]) << "row " << i;
    input_set_default_bindings();
}

// Every help text names the keys controls.conf gave: the list's help line, F1's
// lines that name other keys, and what works from the pause.
TEST(KeyTable, HelpTextsFollowTheControlsInForce)
{
    struct Case {
        const char* conf;
        const char* list;    // the list of courses' help line
        const char* chooser; // F1's line for the brake's key in the editor
        const char* tab;     // F1's line for Tab in a race
        const char* pause;
    };
    const Case cases[] = {
        {"", "Up/Down choose  Space race  C edit  F2 rename  Delete  E export  Tab back",
         "hold: choose the tool with Up and Down", "courses: Up/Down choose, Space race, C edit",
         "P resume  R restart  Tab courses  Escape quit"},
        {"accelerate = key up\nbrake = key down\nup = key w\ndown = key s\nrestart = key "
         "backspace\nedit = key return\n",
         "W/S choose  Up race  Return edit  F2 rename  Delete  E export  Tab back",
         "hold: choose the tool with W and S", "courses: W/S choose, Up race, Return edit",
         "P resume  Backspace restart  Tab courses  Escape quit"},
    };
    for (const Case& c : cases) {
        input_set_default_bindings();
        ASSERT_EQ(input_apply_controls(c.conf, "controls.conf", stderr), 0) << c.conf;
        EXPECT_EQ(course_list_help(), c.list);
        EXPECT_EQ(shell_pause_text(), c.pause);
        for (int i = 0; i < KEY_TABLE_ROWS; i++) {
            if (KEY_TABLE[i].control[0] == BIND_BRAKE) {
                EXPECT_EQ(overlay_table_text(i, GAME_MODE_EDITOR), c.chooser);
            }
            if (KEY_TABLE[i].action == GAME_KEY_COURSES) {
                EXPECT_EQ(overlay_table_text(i, GAME_MODE_RACE), c.tab);
            }
        }
    }
    input_set_default_bindings();
}

// A long notice is cut after a space or a slash into lines that fit.
TEST(Notice, LongOnesAreCutWhereTheyBreak)
{
    struct Case {
        std::string text;
        size_t glyphs;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Exported to /home/a/Downloads/Origin 1'08''325.zvrace",
         30,
         {"Exported to /home/a/Downloads/", "Origin 1'08''325.zvrace"}},
        {"one two three four", 9, {"one two", "three", "four"}},
        {"short", 30, {"short"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"", 10, {""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = overlay_wrap(c.text, c.glyphs);
        EXPECT_EQ(lines, c.lines) << c.text;
        for (const std::string& line : lines)
            EXPECT_LE(line.size(), c.glyphs) << line;
    }
}

// The key table fits inside the picture's margins, each key clear of what it does,
// with the default keys and with long ones from controls.conf; with the defaults
// its glyphs are readable at 640x480.
TEST(KeyTable, FitsThePictureWhateverTheKeys)
{
    struct Case {
        const char* conf;
        bool defaults;
    };
    const Case cases[] = {
        {"", true},
        {"left = key keypad enter\nright = key right shift\nprevious = key scroll lock\n", false},
        {"up = key keypad 8\ndown = key keypad 2\naccelerate = key keypad enter\n"
         "edit = key right ctrl\n",
         false},
    };
    for (const Case& c : cases) {
        input_set_default_bindings();
        ASSERT_EQ(input_apply_controls(c.conf, "controls.conf", stderr), 0);
        for (int mode : {GAME_MODE_INTRO, GAME_MODE_RACE, GAME_MODE_EDITOR}) {
            SCOPED_TRACE(std::string(c.conf) + " in mode " + std::to_string(mode));
            TableLayout t = overlay_table_layout(mode);
            float y = t.top;
            int shown = 0;
            for (int i = 0; i < KEY_TABLE_ROWS; i++) {
                std::string key = shell_key_label(i);
                std::vector<std::string> lines = overlay_table_row(i, mode, t);
                if (lines.empty())
                    continue;
                shown++;
                EXPECT_GE(t.textX - (t.keyX + text_width(key.c_str(), t.size)), 0.5f * t.size)
                    << key << " runs into what it does";
                std::string drawn;
                for (const std::string& line : lines) {
                    EXPECT_LE(t.textX + text_width(line.c_str(), t.size), 0.951f) << line;
                    EXPECT_GE(y, -0.951f) << key << ": " << line << " at the bottom edge";
                    y -= t.line;
                    drawn += line;
                }
                // Wrapped, a text keeps every glyph; only the spaces it broke at go.
                std::string text = overlay_table_text(i, mode);
                auto glyphs = [](std::string s) {
                    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
                    return s;
                };
                EXPECT_EQ(glyphs(drawn), glyphs(text)) << key;
            }
            EXPECT_GE(shown, mode == GAME_MODE_INTRO ? 5 : 15);
            EXPECT_GE(t.keyX, -0.951f);
            EXPECT_GT(t.line, t.size) << "lines run into each other";
            float least = c.defaults ? TEXT_READABLE : 0.03f;
            EXPECT_GE(t.size, least) << "too small to read at 640x480";
        }
    }
    input_set_default_bindings();
}

// F1 shows what keys do where the player is: the race's table the race's texts,
// the editor's its own keys, the intro's a few.
TEST(KeyTable, ShowsWhatKeysDoInTheModeItIsOpenedIn)
{
    input_set_default_bindings();
    struct Case {
        int mode;
        const char* key;
        const char* text; // "" when that table leaves the key out
    };
    const Case cases[] = {
        {GAME_MODE_RACE, "Space", "accelerate, after the finish race again"},
        {GAME_MODE_EDITOR, "Space", "next point, held with Pan: Up/Down zoom"},
        {GAME_MODE_INTRO, "Space", "skip to the next screen"},
        {GAME_MODE_RACE, "Left Shift", ""},
        {GAME_MODE_RACE, "Mouse wheel", ""},
        {GAME_MODE_EDITOR, "R", ""},
        {GAME_MODE_INTRO, "Z", ""},
    };
    for (const Case& c : cases) {
        int row = -1;
        for (int i = 0; i < KEY_TABLE_ROWS; i++)
            if (shell_key_label(i) == c.key)
                row = i;
        ASSERT_GE(row, 0) << c.key;
        EXPECT_EQ(overlay_table_text(row, c.mode), c.text) << c.key << " in mode " << c.mode;
        TableLayout t = overlay_table_layout(c.mode);
        EXPECT_EQ(overlay_table_row(row, c.mode, t).empty(), !*c.text) << c.key;
    }
}

// Every text of the list of courses is readable at 640x480 and stays in its
// column: the longest name the list keeps, a time with its medal, a line of the
// chosen course's panel, a message's and a help line across the picture.
TEST(CourseListLayout, EveryTextReadableAndInsideItsColumn)
{
    const CourseListLayout& l = COURSE_LIST_LAYOUT;
    for (float k : {l.titleSize, l.nameSize, l.textSize})
        EXPECT_GE(k, TEXT_READABLE) << "under the readable size at 640x480";
    EXPECT_GT(l.pitch, l.textSize) << "lines run into each other";
    struct Case {
        std::string text;
        float size, left, right;
    };
    const Case cases[] = {
        {std::string(l.nameGlyphs, 'W'), l.nameSize, l.nameLeft, l.rowsRight},
        {"Origin Circuit", l.nameSize, l.nameLeft, l.rowsRight},
        {"10'00\"000", l.textSize, l.nameLeft, l.medalLeft},
        {"Bronze", l.textSize, l.medalLeft, l.rowsRight},
        {"5 10'00\"000 2025-12-17", l.textSize, l.panelLeft, l.right},
        {"Best lap 10'00\"000", l.textSize, l.panelLeft, l.right},
        {"none on your courses", l.textSize, l.panelLeft, l.right},
        {"World top ten", l.nameSize, l.panelLeft, l.right},
        {std::string(l.panelGlyphs, 'W'), l.textSize, l.panelLeft, l.right},
        {std::string(COURSE_LIST_MESSAGE_GLYPHS, 'W'), l.textSize, l.left, l.right},
    };
    for (const Case& c : cases) {
        EXPECT_GE(c.left, -0.951f) << c.text;
        EXPECT_LE(c.left + text_width(c.text.c_str(), c.size), c.right + 0.001f) << c.text;
    }
    EXPECT_LE(l.rowsRight, l.panelLeft);
    EXPECT_GE(l.nameGlyphs, COURSE_SHIPPED_NAME_MAX) << "a shipped course's name is cut";
    EXPECT_LE(l.right, 0.951f);
}

// The help under the list breaks between its items, and long keys from
// controls.conf take another line rather than run off the picture.
TEST(CourseListLayout, HelpWrapsBetweenItems)
{
    struct Case {
        const char* conf;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {"Up/Down choose  Space race  C edit  F2 rename", "Delete  E export  Tab back"}},
        {"up = key keypad 8\ndown = key keypad 2\naccelerate = key keypad enter\n"
         "edit = key right ctrl\n",
         {"Keypad 8/Keypad 2 choose  Keypad Enter race",
          "Right Ctrl edit  F2 rename  Delete  E export", "Tab back"}},
    };
    for (const Case& c : cases) {
        input_set_default_bindings();
        ASSERT_EQ(input_apply_controls(c.conf, "controls.conf", stderr), 0) << c.conf;
        std::vector<std::string> lines = course_list_help_lines();
        EXPECT_EQ(lines, c.lines) << c.conf;
        EXPECT_LE(lines.size(), COURSE_LIST_HELP_LINES);
        for (const std::string& line : lines)
            EXPECT_LE(line.size(), COURSE_LIST_MESSAGE_GLYPHS) << line;
    }
    input_set_default_bindings();
}

TEST(Letterbox, LargestCentredFourByThree)
{
    struct Case {
        int w, h;
        Viewport want;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1280, 720, {160, 0, 960, 720}},
        {800, 800, {0, 100, 800, 600}},
        {1000, 700, {33, 0, 933, 700}},
        {1920, 1440, {0, 0, 1920, 1440}},
        {1, 1, {0, 0, 1, 1}},
        {0, 0, {0, 0, 1, 1}},
        {5, 1, {2, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        Viewport v = display_letterbox(c.w, c.h);
        EXPECT_EQ(v.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(v.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.width, c.want.width) << c.w << "x" << c.h;
        EXPECT_EQ(v.height, c.want.height) << c.w << "x" << c.h;
    }
}

// The README's layout names every module of src/ and of src/core/ (a header
// each), and the folders of the rest.
TEST(Readme, TheLayoutNamesEveryModule)
{
    const char* source = std::getenv("ZORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream readme(std::string(source) + "/README.md");
    std::string line, layout;
    while (std::getline(readme, line) && line != "## Layout") {
    }
    while (std::getline(readme, line) && line.rfind("## ", 0) != 0)
        layout += line + "\n";
    ASSERT_FALSE(layout.empty());
    std::vector<std::string> names = {"render/", "assets/", "core/"};
    for (const char* folder : {"/src", "/src/core"}) {
        DIR* dir = opendir((std::string(source) + folder).c_str());
        ASSERT_NE(dir, nullptr) << folder;
        while (const dirent* e = readdir(dir)) {
            std::string file = e->d_name;
            if (file.size() > 2 && file.compare(file.size() - 2, 2, ".h") == 0)
                names.push_back(file.substr(0, file.size() - 2));
        }
        closedir(dir);
    }
    for (const std::string& name : names)
        EXPECT_NE(layout.find("`" + name + "`"), std::string::npos) << name << " is not named";
}

// The README's key table and the one F1 shows are one table, keys.h's.
TEST(KeyTable, TheReadmeListsTheSameKeys)
{
    const char* source = std::getenv("ZORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream readme(std::string(source) + "/README.md");
    ASSERT_TRUE(readme.good());
    std::string line;
    while (std::getline(readme, line) && line != "### Keys") {
    }
    std::vector<std::string> rows;
    bool inTable = false;
    while (std::getline(readme, line)) {
        if (line.rfind("|", 0) != 0) {
            if (inTable)
                break;
            continue;
        }
        inTable = true;
        rows.push_back(line);
    }
    ASSERT_EQ(int(rows.size()), KEY_TABLE_ROWS + 2); // the header and its rule
    std::ifstream again(std::string(source) + "/README.md");
    std::string whole((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    std::string reserved = "the game's own keys (" + keys_reserved_list() + ") are refused";
    EXPECT_NE(whole.find(reserved), std::string::npos)
        << "the README names other keys than " << keys_reserved_list();
    for (int i = 0; i < KEY_TABLE_ROWS; i++) {
        const KeyRow& k = KEY_TABLE[i];
        std::string want = std::string("| ") + k.key + " | " +
                           keys_text(k.intro, keys_default_label) + " | " +
                           keys_text(k.race, keys_default_label) + " | " +
                           keys_text(k.editor, keys_default_label) + " |";
        // Empty cells are written "| |".
        for (size_t at; (at = want.find("|  |")) != std::string::npos;)
            want.replace(at, 4, "| |");
        EXPECT_EQ(rows[i + 2], want);
    }

    // So is the manual page's, which the build writes from it: each key in order,
    // with what it does in the race.
    const char* build = std::getenv("ZORVANE_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    std::ifstream file(std::string(build) + "/zorvane.6");
    std::stringstream manual;
    manual << file.rdbuf();
    std::string page = manual.str();
    EXPECT_NE(page.find("The game's own keys (" + keys_reserved_list() + ") cannot be"),
              std::string::npos)
        << "the manual names other keys that cannot be rebound";
    size_t at = page.find(".SH KEYS\n");
    ASSERT_NE(at, std::string::npos) << "no KEYS section";
    size_t end = page.find(".SH ", at + 1);
    for (int i = 0; i < KEY_TABLE_ROWS; i++) {
        const KeyRow& k = KEY_TABLE[i];
        at = page.find(std::string(".TP\n.B ") + k.key + "\n", at);
        ASSERT_LT(at, end) << k.key << " is not in the manual's KEYS, or out of order";
        size_t next = page.find(".TP\n", at + 1);
        std::string paragraph = page.substr(at, next - at);
        std::string does = keys_text(k.race[0] ? k.race : k.editor, keys_default_label);
        // From its second letter: a sentence starts with a capital.
        EXPECT_NE(paragraph.find(does.substr(1)), std::string::npos) << k.key << ": " << paragraph;
    }
}
