// SPDX-License-Identifier: GPL-3.0-or-later
// test_input.cpp: keys and gamepads held over updates become smoothed steering, pitch
// and edges; controls.conf read, refused and printed.
#include "input.h"
#include "keys.h"
#include "platform.h"

#include "support/fuzz_seeds.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// One update: the keys down during it, and what controls must then read.
struct Frame {
    std::vector<SDLKey> keys;
    float steer;
    float pitch;
    float pitchStep;
};

void hold(const std::vector<SDLKey>& keys)
{
    Uint8* state = SDL_GetKeyState(nullptr);
    std::memset(state, 0, SDLK_LAST);
    for (SDLKey k : keys)
        state[k] = 1;
}

std::vector<Frame> repeat(int n, std::vector<SDLKey> keys, float from, float step, char axis)
{
    std::vector<Frame> frames;
    for (int i = 1; i <= n; i++) {
        float v = from + step * i;
        frames.push_back({keys, axis == 's' ? v : 0, axis == 'p' ? v : 0, 0});
    }
    return frames;
}

void run(const char* name, float startSteer, const std::vector<Frame>& frames)
{
    input_set_default_bindings();
    input_reset();
    controls.steer = startSteer;
    for (size_t i = 0; i < frames.size(); i++) {
        hold(frames[i].keys);
        input_update();
        EXPECT_NEAR(controls.steer, frames[i].steer, 1e-5) << name << " update " << i + 1;
        EXPECT_NEAR(controls.pitch, frames[i].pitch, 1e-5) << name << " update " << i + 1;
        EXPECT_EQ(controls.pitchStep, frames[i].pitchStep) << name << " update " << i + 1;
    }
    hold({});
}

std::vector<Frame> concat(std::vector<Frame> a, const std::vector<Frame>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(Input, SmoothingRampsAndDecays)
{
    std::vector<Frame> rightHeld = repeat(10, {SDLK_RIGHT}, 0, 0.1f, 's');
    rightHeld.push_back({{SDLK_RIGHT}, 1, 0, 0}); // stays at full
    run("right, then release", 0, concat(rightHeld, repeat(10, {}, 1, -0.1f, 's')));
    run("full right to left", 1, repeat(20, {SDLK_LEFT}, 1, -0.1f, 's'));
    run("both keys decay", 0.5f,
        concat(repeat(5, {SDLK_LEFT, SDLK_RIGHT}, 0.5f, -0.1f, 's'),
               {{{SDLK_LEFT, SDLK_RIGHT}, 0, 0, 0}}));

    // Pitch crosses the 0.4 threshold on the fifth update only: 0.4 is not above it.
    std::vector<Frame> up = repeat(5, {SDLK_UP}, 0, 0.1f, 'p');
    up[4].pitchStep = 1;
    up.push_back({{SDLK_UP}, 0, 0.6f, 0});
    std::vector<Frame> release = repeat(6, {}, 0.6f, -0.1f, 'p'); // back to 0: no step
    run("up held then released", 0, concat(up, release));

    std::vector<Frame> down = repeat(5, {SDLK_DOWN}, 0, -0.1f, 'p');
    down[4].pitchStep = -1;
    run("down held", 0, down);
}

TEST(Input, PressedOnlyOnTheUpdateAKeyGoesDown)
{
    input_set_default_bindings();
    input_reset();
    struct Step {
        std::vector<SDLKey> keys;
        int held[4];
        int pressed[4];
    } steps[] = {
        {{SDLK_SPACE}, {1, 0, 0, 0}, {1, 0, 0, 0}},
        {{SDLK_SPACE}, {1, 0, 0, 0}, {0, 0, 0, 0}},
        {{SDLK_SPACE, SDLK_z, SDLK_c}, {1, 0, 1, 1}, {0, 0, 1, 1}},
        {{SDLK_LSHIFT}, {0, 1, 0, 0}, {0, 1, 0, 0}},
        {{SDLK_RSHIFT, SDLK_x}, {0, 0, 0, 0}, {0, 0, 0, 0}}, // unbound keys
        {{SDLK_SPACE}, {1, 0, 0, 0}, {1, 0, 0, 0}},
    };
    int n = 0;
    for (const Step& s : steps) {
        hold(s.keys);
        input_update();
        n++;
        for (int i = 0; i < 4; i++) {
            EXPECT_EQ(controls.held[i], s.held[i]) << "update " << n << " binding " << i;
            EXPECT_EQ(controls.pressed[i], s.pressed[i]) << "update " << n << " binding " << i;
        }
    }
    hold({});
}

TEST(Input, ValueRules)
{
    EXPECT_EQ(input_step_dir(0.4f), 0);
    EXPECT_EQ(input_step_dir(-0.4f), 0);
    EXPECT_EQ(input_step_dir(0.41f), 1);
    EXPECT_EQ(input_step_dir(-0.41f), -1);
    EXPECT_EQ(clampf(-1, -2, 1), -1);
    EXPECT_EQ(clampf(-1, 2, 1), 1);
    EXPECT_EQ(clampf(-1, 0.5f, 1), 0.5f);

    struct Code {
        int32_t code;
        int axis, hat;
    } codes[] = {{1, 0, -1}, {-1, 0, -1}, {3, 2, 0}, {-3, 2, 0},
                 {2, 1, 0},  {4, 3, 1},   {5, 4, 1}, {-5, 4, 1}};
    for (const Code& c : codes) {
        EXPECT_EQ(input_axis_index(c.code), c.axis) << c.code;
        EXPECT_EQ(input_hat_index(c.code), c.hat) << c.code;
    }
    // Hat n: 2(n+1) up, +1 right, negatives down and left.
    EXPECT_EQ(input_hat_bit(2, SDL_HAT_UP), 1);
    EXPECT_EQ(input_hat_bit(3, SDL_HAT_RIGHT), 1);
    EXPECT_EQ(input_hat_bit(-2, SDL_HAT_DOWN), 1);
    EXPECT_EQ(input_hat_bit(-3, SDL_HAT_LEFT), 1);
    EXPECT_EQ(input_hat_bit(2, SDL_HAT_DOWN), 0);

    // Without a joystick, axes and hats read 0; codes naming nothing read 0.
    InputBinding axis = {nullptr, BINDING_AXIS, 1};
    InputBinding hat = {nullptr, BINDING_HAT, 2};
    InputBinding wild = {nullptr, BINDING_KEY, 100000};
    InputBinding odd = {nullptr, 7, SDLK_SPACE}; // unknown kinds read as keys
    EXPECT_EQ(input_binding_value(axis), 0);
    EXPECT_EQ(input_binding_value(hat), 0);
    EXPECT_EQ(input_binding_value(wild), 0);
    hold({SDLK_SPACE});
    input_update(); // samples the key array
    EXPECT_EQ(input_binding_value(odd), 1);
    EXPECT_EQ(input_binding_held(odd), 1);
    EXPECT_EQ(input_binding_amount(odd), 1);
    hold({});
}

// ---- controls.conf --------------------------------------------------------------

namespace
{

std::string source_codes(const InputBinding& b)
{
    if (!input_binding_bound(b))
        return "-";
    return std::to_string(b.kind) + ":" + std::to_string(b.code);
}

// The line as "control key pad0 pad1", each source as kind:code, "-" for none;
// "ok" alone for a line that sets nothing, "bad" for a refused one.
std::string parsed(const std::string& line)
{
    fuzz_seed("fuzz_controls", line);
    ControlLine out;
    std::string why;
    if (!input_parse_control_line(line, &out, &why))
        return why.empty() ? "bad, no reason" : "bad";
    if (out.control < 0)
        return "ok";
    return std::string(CONTROL_NAMES[out.control]) + " " + source_codes(out.key) + " " +
           source_codes(out.pad[0]) + " " + source_codes(out.pad[1]);
}

} // namespace

TEST(ControlsFile, ParsesLinesAPersonWrites)
{
    struct Case {
        const char* line;
        const char* want;
    } cases[] = {
        {"brake = key x", "brake 0:120 - -"},
        {"  Brake=KEY   X  ", "brake 0:120 - -"},
        {"previous = key left shift", "previous 0:304 - -"},
        {"previous = key Left  Shift\r", "previous 0:304 - -"},
        {"accelerate = button 0", "accelerate - 0:0 -"},
        {"accelerate = key space, button 7", "accelerate 0:32 0:7 -"},
        {"left = axis 0 -", "left - 1:-1 -"},
        {"right = axis 3 +", "right - 1:4 -"},
        {"up = hat 0 up", "up - 2:2 -"},
        {"right = hat 0 right", "right - 2:3 -"},
        {"down = hat 1 down", "down - 2:-4 -"},
        {"left = key a, axis 0 -, hat 0 left", "left 0:97 1:-1 2:-3"},
        {"edit = key ,", "edit 0:44 - -"},
        {"edit = key ,, button 3", "edit 0:44 0:3 -"},
        {"edit = key #", "edit 0:35 - -"},
        {"edit = key keypad 5", "edit 0:261 - -"},
        {"edit = key page down", "edit 0:281 - -"},
        {"edit = key return", "edit 0:13 - -"}, // only Alt-Enter is the game's
        {"", "ok"},
        {"   # a comment = key x", "ok"},
        {"version = 1", "ok"},
        {"dead zone = 0.3", "ok"},
        {"Dead  Zone = 0", "ok"},
        {"dead zone = .9", "ok"},
        // Refused:
        {"version = 2", "bad"},
        {"brake key x", "bad"},
        {"brak = key x", "bad"},
        {"brake =", "bad"},
        {"brake = key", "bad"},
        {"brake = key xx", "bad"},
        {"brake = key Z, key x", "bad"},
        {"brake = button", "bad"},
        {"brake = button -1", "bad"},
        {"brake = button 100", "bad"},
        {"brake = button 1 2", "bad"},
        {"brake = axis 0", "bad"},
        {"brake = axis 0 *", "bad"},
        {"brake = hat 0 north", "bad"},
        {"brake = button 0, button 1, button 2", "bad"},
        {"brake = key x,", "bad"},
        {"brake = key x # the brake", "bad"},
        {"brake = key\x01x", "bad"},
        {"brake = wheel 0", "bad"},
        {"dead zone = 0.95", "bad"},
        {"dead zone = 1", "bad"},
        {"dead zone = -0.1", "bad"},
        {"dead zone = 0,3", "bad"},
        {"dead zone = 0.2 0.3", "bad"},
        {"dead zone =", "bad"},
        {"dead zone = .", "bad"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsed(c.line), c.want) << c.line;
    EXPECT_EQ(parsed("brake = key x" + std::string(300, ' ')), "bad");
    // The game's own keys, named as the key table names them.
    int own = 0;
    for (int i = 0; i < KEY_TABLE_ROWS; i++) {
        const KeyRow& row = KEY_TABLE[i];
        if (row.action == GAME_KEY_NONE || row.mod != 0)
            continue;
        own++;
        std::string name = row.key;
        for (char& c : name)
            c = char(std::tolower((unsigned char)c));
        EXPECT_EQ(parsed("accelerate = key " + name), "bad") << row.key;
    }
    EXPECT_EQ(own, 8); // G, N, E, P, F1, M, F11, Escape
}

namespace
{

std::string printed()
{
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    input_print_controls(out);
    std::fclose(out);
    std::string s(text, size);
    std::free(text);
    fuzz_seed("fuzz_controls", s);
    return s;
}

std::string applied(const std::string& file, int* bad)
{
    char* text = nullptr;
    size_t size = 0;
    fuzz_seed("fuzz_controls", file);
    FILE* report = open_memstream(&text, &size);
    *bad = input_apply_controls(file, "controls.conf", report);
    std::fclose(report);
    std::string s(text, size);
    std::free(text);
    return s;
}

} // namespace

TEST(ControlsFile, BadLinesAreReportedWithTheirNumbersAndKeepTheirDefaults)
{
    input_set_default_bindings();
    int bad = 0;
    std::string report = applied("# mine\n"
                                 "brake = key x\n"
                                 "accelerate = key p\n"
                                 "left = axis 0 -\n"
                                 "brake = key y\n"
                                 "up = hat 0 sideways\n",
                                 &bad);
    EXPECT_EQ(bad, 3);
    EXPECT_NE(report.find("controls.conf:3: "), std::string::npos) << report;
    EXPECT_NE(report.find("controls.conf:5: "), std::string::npos) << report;
    EXPECT_NE(report.find("controls.conf:6: "), std::string::npos) << report;
    EXPECT_EQ(report.find("controls.conf:2: "), std::string::npos) << report;
    EXPECT_EQ(bindings[BIND_BRAKE].code, SDLK_x);           // the first brake line holds
    EXPECT_EQ(bindings[BIND_ACCEL].code, SDLK_SPACE);       // refused: the default stays
    EXPECT_FALSE(input_binding_bound(bindings[BIND_LEFT])); // the line names no key
    EXPECT_EQ(padBindings[BIND_LEFT][0].code, -1);
    EXPECT_EQ(bindings[BIND_UP].code, SDLK_UP);
    EXPECT_EQ(padBindings[BIND_UP][1].code, 2); // default d-pad up kept

    // Another version: nothing of the file is taken.
    input_set_default_bindings();
    report = applied("brake = key x\nversion = 2\n", &bad);
    EXPECT_EQ(bad, 1);
    EXPECT_NE(report.find("controls.conf:2: "), std::string::npos) << report;
    EXPECT_EQ(bindings[BIND_BRAKE].code, SDLK_z);
    input_set_default_bindings();
}

// A key (or gamepad source) drives one control: the earlier binding stays, the later
// line is refused with its number and its control keeps what it had.
TEST(ControlsFile, OneSourceDrivesOneControl)
{
    struct Case {
        const char* file;
        std::vector<int> badLines;
        std::vector<std::pair<int, int>> keys; // control and the key it ends with
    } cases[] = {
        {"down = key left\n", {1}, {{BIND_DOWN, SDLK_DOWN}, {BIND_LEFT, SDLK_LEFT}}},
        {"previous = key space\n", {1}, {{BIND_PREV, SDLK_LSHIFT}}},
        {"accelerate = key x\nbrake = key x\n", {2}, {{BIND_ACCEL, SDLK_x}, {BIND_BRAKE, SDLK_z}}},
        {"left = key right\nright = key left\n",
         {},
         {{BIND_LEFT, SDLK_RIGHT}, {BIND_RIGHT, SDLK_LEFT}}},
        // Right's refused line leaves it on Right, which the first line wanted.
        {"left = key right\nright = key p\n",
         {1, 2},
         {{BIND_LEFT, SDLK_LEFT}, {BIND_RIGHT, SDLK_RIGHT}}},
        {"# all on space\naccelerate = key space\nprevious = key space\nbrake = key space\n"
         "edit = key space\nleft = key space\n",
         {3, 4, 5, 6},
         {{BIND_ACCEL, SDLK_SPACE},
          {BIND_PREV, SDLK_LSHIFT},
          {BIND_EDIT, SDLK_c},
          {BIND_LEFT, SDLK_LEFT}}},
        {"brake = key x, button 0\n", {1}, {{BIND_BRAKE, SDLK_z}}}, // button 0 accelerates
        {"brake = key x, axis 0 +\n", {1}, {{BIND_BRAKE, SDLK_z}}}, // and the stick steers
        {"accelerate = button 1\nbrake = button 0\n", {}, {}},      // a swap
    };
    for (const Case& c : cases) {
        input_set_default_bindings();
        int bad = 0;
        std::string report = applied(c.file, &bad);
        EXPECT_EQ(bad, int(c.badLines.size())) << c.file << report;
        for (int line : c.badLines)
            EXPECT_NE(report.find("controls.conf:" + std::to_string(line) + ": "),
                      std::string::npos)
                << c.file << report;
        for (const auto& [control, key] : c.keys)
            EXPECT_EQ(bindings[control].code, key) << c.file << CONTROL_NAMES[control];
    }
    input_set_default_bindings();
}

TEST(ControlsFile, PrintedTableReadsBackAsTheSameBindings)
{
    input_set_default_bindings();
    std::string defaults = printed();
    EXPECT_NE(defaults.find("\nbrake = key z, button 1\n"), std::string::npos) << defaults;
    EXPECT_NE(defaults.find("\nleft = key left, axis 0 -, hat 0 left\n"), std::string::npos);
    EXPECT_NE(defaults.find("\nup = key up, axis 1 -, hat 0 up\n"), std::string::npos);
    EXPECT_NE(defaults.find("\ndead zone = 0.24\n"), std::string::npos) << defaults;
    EXPECT_NE(defaults.find("\nrestart = key r, button 7\n"), std::string::npos);

    int bad = 0;
    applied("previous = key keypad enter\nedit = key ,, hat 3 right\ndown = axis 1 +\n"
            "brake = key right shift, button 9, axis 5 -\ndead zone = 0.125\n",
            &bad);
    ASSERT_EQ(bad, 0);
    std::string changed = printed();
    InputBinding keys[BINDING_COUNT], pads[BINDING_COUNT][PAD_SOURCES];
    std::memcpy(keys, bindings, sizeof keys);
    std::memcpy(pads, padBindings, sizeof pads);
    input_set_default_bindings();
    applied(changed, &bad);
    EXPECT_EQ(bad, 0) << changed;
    EXPECT_EQ(printed(), changed);
    EXPECT_EQ(std::memcmp(keys, bindings, sizeof keys), 0) << changed;
    EXPECT_EQ(std::memcmp(pads, padBindings, sizeof pads), 0) << changed;
    EXPECT_EQ(padDeadZone, 0.125f) << changed;
    input_set_default_bindings();
}

TEST(ControlsFile, LoadedFromTheConfigFolder)
{
    char base[] = "/tmp/zorvane-controls-XXXXXX";
    ASSERT_TRUE(mkdtemp(base));
    std::string dir = std::string(base) + "/zorvane";
    setenv("XDG_CONFIG_HOME", base, 1);
    input_set_default_bindings();
    input_load_controls(); // no folder, no file: the defaults
    EXPECT_EQ(bindings[BIND_BRAKE].code, SDLK_z);
    ASSERT_TRUE(platform_make_dirs(dir));
    ASSERT_TRUE(platform_write_file(dir + "/controls.conf", "brake = key x\n", 14));
    input_load_controls();
    EXPECT_EQ(bindings[BIND_BRAKE].code, SDLK_x);
    unlink((dir + "/controls.conf").c_str());
    rmdir(dir.c_str());
    rmdir(base);
    unsetenv("XDG_CONFIG_HOME");
    input_set_default_bindings();
}

// ---- Gamepad ----------------------------------------------------------------------

namespace
{

// A gamepad the tests set: buttons, axes and hat 0, and how often SDL was asked.
struct FakePad {
    Uint8 buttons[16];
    Sint16 axes[4];
    Uint8 hat;
    int calls;
} pad;
SDL_Joystick* const PAD = reinterpret_cast<SDL_Joystick*>(&pad);

Uint8 fake_button(SDL_Joystick* j, int b)
{
    pad.calls++;
    return j == PAD && b >= 0 && b < 16 ? pad.buttons[b] : 0;
}
Sint16 fake_axis(SDL_Joystick* j, int a)
{
    pad.calls++;
    return j == PAD && a >= 0 && a < 4 ? pad.axes[a] : 0;
}
Uint8 fake_hat(SDL_Joystick* j, int h)
{
    pad.calls++;
    return j == PAD && h == 0 ? pad.hat : 0;
}
void fake_update()
{
    pad.calls++;
}

struct Gamepad : ::testing::Test {
    JoystickCalls saved = joystickCalls;
    void SetUp() override
    {
        joystickCalls = {fake_update, fake_button, fake_axis, fake_hat};
        pad = FakePad{};
        input_set_default_bindings();
        input_reset();
        hold({});
    }
    void TearDown() override
    {
        joystickCalls = saved;
        input_set_default_bindings();
        input_reset();
        hold({});
    }
};

} // namespace

TEST_F(Gamepad, KeyboardAloneNeverAsksTheJoystick)
{
    hold({SDLK_SPACE, SDLK_LEFT});
    for (int i = 0; i < 5; i++)
        input_update();
    EXPECT_EQ(pad.calls, 0);
    EXPECT_EQ(controls.held[BIND_ACCEL], 1);
}

TEST_F(Gamepad, ButtonsAndKeysHoldTheSameControl)
{
    input_attach_gamepad(PAD);
    pad.buttons[0] = 1; // accelerate
    input_update();
    EXPECT_EQ(controls.held[BIND_ACCEL], 1);
    EXPECT_EQ(controls.pressed[BIND_ACCEL], 1);
    hold({SDLK_SPACE}); // the key joins in: still held, no new press
    input_update();
    EXPECT_EQ(controls.pressed[BIND_ACCEL], 0);
    pad.buttons[0] = 0;
    input_update();
    EXPECT_EQ(controls.held[BIND_ACCEL], 1);
    hold({});
    pad.buttons[1] = 1; // brake
    pad.buttons[3] = 1; // edit
    input_update();
    EXPECT_EQ(controls.held[BIND_ACCEL], 0);
    EXPECT_EQ(controls.pressed[BIND_BRAKE], 1);
    EXPECT_EQ(controls.pressed[BIND_EDIT], 1);
    EXPECT_GT(pad.calls, 0);
}

// Restart reads R or button 7 as a press edge of its own, and follows controls.conf.
TEST_F(Gamepad, RestartIsAPressOfRButtonSevenOrTheKeyTheFileGives)
{
    struct Step {
        std::vector<SDLKey> keys;
        Uint8 button7;
        int restart;
    };
    const Step steps[] = {
        {{SDLK_r}, 0, 1}, {{SDLK_r}, 0, 0}, {{SDLK_r}, 1, 0}, {{}, 1, 0},
        {{}, 0, 0},       {{}, 1, 1},       {{SDLK_x}, 0, 0},
    };
    input_attach_gamepad(PAD);
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; i++) {
        hold(steps[i].keys);
        pad.buttons[7] = steps[i].button7;
        input_update();
        EXPECT_EQ(controls.restart, steps[i].restart) << "update " << i + 1;
        EXPECT_EQ(controls.pressed[BIND_ACCEL], 0) << "update " << i + 1;
    }
    ASSERT_EQ(input_apply_controls("restart = key x\n", "controls.conf", stderr), 0);
    hold({SDLK_r});
    input_update();
    EXPECT_EQ(controls.restart, 0);
    hold({SDLK_x});
    input_update();
    EXPECT_EQ(controls.restart, 1);
}

TEST_F(Gamepad, StickPassesThroughAndKeysStillRamp)
{
    input_attach_gamepad(PAD);
    padDeadZone = 0; // the stick's own positions, as they come
    struct Step {
        Sint16 x, y; // left stick
        Uint8 hat;   // d-pad
        std::vector<SDLKey> keys;
        float steer, pitch;
    } steps[] = {
        {16384, 0, 0, {}, 16384 * 0.000030518509f, 0},   // half right, at once
        {-32768, 0, 0, {}, -1, 0},                       // full left
        {200, 0, 0, {}, 0, 0},                           // a resting stick's few hundredths: 0
        {0, -32767, 0, {}, 0, 1},                        // stick up raises the camera
        {0, 0, 0, {}, 0, 0},                             // released: back to rest at once
        {0, 0, SDL_HAT_DOWN | SDL_HAT_LEFT, {}, -1, -1}, // d-pad down and left work
        {0, 0, SDL_HAT_RIGHT, {}, 1, 0},
        {0, 0, 0, {}, 0, 0},
        {0, 0, 0, {SDLK_RIGHT}, 0.1f, 0}, // keys ramp as always
        {0, 0, 0, {SDLK_RIGHT}, 0.2f, 0},
        // With a key down the stick joins the ramp: here they cancel and steer decays.
        {-32767, 0, 0, {SDLK_RIGHT}, 0.1f, 0},
    };
    int n = 0;
    for (const Step& s : steps) {
        pad.axes[0] = s.x;
        pad.axes[1] = s.y;
        pad.hat = s.hat;
        hold(s.keys);
        input_update();
        n++;
        EXPECT_NEAR(controls.steer, s.steer, 1e-5) << "step " << n;
        EXPECT_NEAR(controls.pitch, s.pitch, 1e-5) << "step " << n;
    }
}

// A stick resting off centre, inside its dead zone, steers nothing: a released key
// ramps back to rest as with no gamepad, and a trigger there holds nothing. Past the
// dead zone the rest of the travel spreads over 0..1.
TEST_F(Gamepad, AStickInsideItsDeadZoneIsAtRest)
{
    input_attach_gamepad(PAD);
    const Sint16 RESTING = 6554; // 0.2 of the travel
    struct Step {
        Sint16 x;
        std::vector<SDLKey> keys;
        float steer;
    };
    std::vector<Step> steps = {{RESTING, {}, 0}, {RESTING, {}, 0}};
    for (int i = 1; i <= 10; i++)
        steps.push_back({RESTING, {SDLK_RIGHT}, 0.1f * i});
    for (int i = 9; i >= 0; i--)
        steps.push_back({RESTING, {}, 0.1f * i}); // released: ten updates back to rest
    steps.push_back({-RESTING, {}, 0});
    steps.push_back({32767, {}, 1});
    steps.push_back({20316, {}, 0.5f}); // 0.62 of the travel: halfway past 0.24
    steps.push_back({-7865, {}, 0});    // 0.24: still inside
    int n = 0;
    for (const Step& s : steps) {
        pad.axes[0] = s.x;
        hold(s.keys);
        input_update();
        n++;
        EXPECT_NEAR(controls.steer, s.steer, 1e-4) << "step " << n;
    }

    int bad = 0;
    applied("accelerate = axis 2 +\n", &bad);
    ASSERT_EQ(bad, 0);
    input_attach_gamepad(PAD);
    pad.axes[2] = 7209; // a trigger resting at 0.22
    input_update();
    EXPECT_EQ(controls.held[BIND_ACCEL], 0);
    pad.axes[2] = 32767;
    input_update();
    EXPECT_EQ(controls.held[BIND_ACCEL], 1);

    // controls.conf sets it: with none the stick's position passes as it is.
    applied("dead zone = 0\n", &bad);
    ASSERT_EQ(bad, 0);
    pad.axes[0] = RESTING;
    input_update();
    EXPECT_NEAR(controls.steer, RESTING * 0.000030518509f, 1e-6);
    applied("dead zone = 0.5\n", &bad);
    EXPECT_EQ(padDeadZone, 0.5f);
}
