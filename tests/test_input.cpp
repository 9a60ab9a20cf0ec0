// test_input.cpp: keys held over updates become smoothed steering, pitch and edges.
#include "input.h"

#include <gtest/gtest.h>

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
