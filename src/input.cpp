// SPDX-License-Identifier: GPL-3.0-or-later
// input.cpp: keyboard (and joystick) bindings turned into smoothed controls.
#include "input.h"

#include <cmath>

InputBinding bindings[BINDING_COUNT];
InputBinding padBindings[BINDING_COUNT][PAD_SOURCES];
float padDeadZone = PAD_DEAD_ZONE;

static void sdl_joystick_update()
{
    SDL_JoystickUpdate();
}
JoystickCalls joystickCalls = {sdl_joystick_update, SDL_JoystickGetButton, SDL_JoystickGetAxis,
                               SDL_JoystickGetHat};
static SDL_Joystick* gamepad = nullptr;

static Uint8* keyState = nullptr;
static int32_t prevHeld[4];
static int32_t prevRestart = 0;
static float prevPitchDir = 0;
// The stick (or d-pad) set steer or pitch on the previous update.
static bool stickSteered = false;
static bool stickPitched = false;

static const float HELD_THRESHOLD = 0.2f;
static const float AMOUNT_FLOOR = 0.01f;
static const float STEP_THRESHOLD = 0.4f;
static const float SMOOTH_STEP = 0.1f; // per update
static const float AXIS_SCALE = 0.000030518509f;

// Hat codes of hat 0: 2(n + 1) up, one more right, their negatives down and left.
static const int32_t HAT0_UP = 2, HAT0_RIGHT = 3, HAT0_DOWN = -2, HAT0_LEFT = -3;

void input_set_default_bindings()
{
    static const int32_t keys[BINDING_COUNT] = {SDLK_SPACE, SDLK_LSHIFT, SDLK_z,  SDLK_c, SDLK_LEFT,
                                                SDLK_RIGHT, SDLK_DOWN,   SDLK_UP, SDLK_r};
    // Face buttons for the four digital controls; the left stick (axis 0 across,
    // axis 1 down) and the d-pad for the four directions.
    static const InputBinding pads[BINDING_COUNT][PAD_SOURCES] = {
        {{nullptr, BINDING_KEY, 0}, INPUT_UNBOUND},
        {{nullptr, BINDING_KEY, 2}, INPUT_UNBOUND},
        {{nullptr, BINDING_KEY, 1}, INPUT_UNBOUND},
        {{nullptr, BINDING_KEY, 3}, INPUT_UNBOUND},
        {{nullptr, BINDING_AXIS, -1}, {nullptr, BINDING_HAT, HAT0_LEFT}},
        {{nullptr, BINDING_AXIS, 1}, {nullptr, BINDING_HAT, HAT0_RIGHT}},
        {{nullptr, BINDING_AXIS, 2}, {nullptr, BINDING_HAT, HAT0_DOWN}},
        {{nullptr, BINDING_AXIS, -2}, {nullptr, BINDING_HAT, HAT0_UP}},
        {{nullptr, BINDING_KEY, 7}, INPUT_UNBOUND},
    };
    for (int i = 0; i < BINDING_COUNT; i++) {
        bindings[i] = {nullptr, BINDING_KEY, keys[i]};
        for (int j = 0; j < PAD_SOURCES; j++)
            padBindings[i][j] = pads[i][j];
    }
    padDeadZone = PAD_DEAD_ZONE;
    gamepad = nullptr;
}

bool input_binding_bound(const InputBinding& b)
{
    return !(b.kind == INPUT_UNBOUND.kind && b.code == INPUT_UNBOUND.code);
}

void input_attach_gamepad(SDL_Joystick* joystick)
{
    gamepad = joystick;
    for (auto& sources : padBindings)
        for (InputBinding& b : sources)
            b.joystick = input_binding_bound(b) ? joystick : nullptr;
}

SDL_Joystick* input_gamepad()
{
    return gamepad;
}

void input_open_gamepad()
{
    if (SDL_NumJoysticks() < 1)
        return;
    SDL_Joystick* joystick = SDL_JoystickOpen(0);
    if (joystick)
        input_attach_gamepad(joystick);
}

int input_axis_index(int32_t code)
{
    return code > 0 ? code - 1 : -code - 1;
}

int input_hat_index(int32_t code)
{
    return (code < 0 ? -code : code) / 2 - 1;
}

int input_hat_bit(int32_t code, Uint8 hatState)
{
    Uint8 bit;
    if (code > 0)
        bit = code % 2 == 0 ? SDL_HAT_UP : SDL_HAT_RIGHT;
    else
        bit = -code % 2 == 0 ? SDL_HAT_DOWN : SDL_HAT_LEFT;
    return (hatState & bit) ? 1 : 0;
}

static float key_value(const InputBinding& b)
{
    if (b.joystick)
        return joystickCalls.button(b.joystick, b.code) == 1 ? 1.0f : 0.0f;
    // Codes outside the key array name no key.
    if (!keyState || b.code < 0 || b.code >= SDLK_LAST)
        return 0.0f;
    return keyState[b.code] == 1 ? 1.0f : 0.0f;
}

// With no dead zone the position passes unchanged.
static float past_dead_zone(float v)
{
    float a = std::fabs(v);
    if (a <= padDeadZone)
        return 0.0f;
    return std::copysign(std::fmin((a - padDeadZone) / (1 - padDeadZone), 1.0f), v);
}

float input_binding_value(const InputBinding& b)
{
    switch (b.kind) {
    case BINDING_AXIS: {
        if (!b.joystick || b.code == 0)
            return 0.0f;
        Sint16 p = joystickCalls.axis(b.joystick, input_axis_index(b.code));
        return past_dead_zone(p == -32768 ? -1.0f : float(p) * AXIS_SCALE);
    }
    case BINDING_HAT:
        if (!b.joystick || (b.code >= -1 && b.code <= 1))
            return 0.0f;
        return input_hat_bit(b.code, joystickCalls.hat(b.joystick, input_hat_index(b.code))) ? 1.0f
                                                                                             : 0.0f;
    default:
        return key_value(b);
    }
}

int input_binding_held(const InputBinding& b)
{
    return input_binding_value(b) > HELD_THRESHOLD ? 1 : 0;
}

float input_binding_amount(const InputBinding& b)
{
    float x = input_binding_value(b);
    float amount;
    // A hat's value is already its named direction's: down and left count too.
    if (b.kind == BINDING_HAT)
        amount = x;
    else if (b.code > 0)
        amount = x < 0 ? 0 : x;
    else if (b.code < 0)
        amount = x > 0 ? 0 : -x;
    else
        amount = std::fabs(x);
    return amount < AMOUNT_FLOOR ? 0 : amount;
}

float input_step_dir(float x)
{
    if (x < -STEP_THRESHOLD)
        return -1;
    if (x > STEP_THRESHOLD)
        return 1;
    return 0;
}

static float sign_of(float v)
{
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}

static bool is_analogue(int kind)
{
    return kind == BINDING_AXIS || kind == BINDING_HAT; // unknown kinds read as keys
}

// A gamepad source counts only while a gamepad is attached.
static bool pad_source(const InputBinding& b)
{
    return b.joystick && input_binding_bound(b);
}

static int32_t control_held(int c)
{
    int32_t h = input_binding_held(bindings[c]);
    for (const InputBinding& b : padBindings[c])
        if (pad_source(b) && input_binding_held(b))
            h = 1;
    return h;
}

// The strongest amount among a control's analogue (or its other) sources.
static float control_amount(int c, bool analogue)
{
    float best = 0;
    if (is_analogue(bindings[c].kind) == analogue)
        best = input_binding_amount(bindings[c]);
    for (const InputBinding& b : padBindings[c])
        if (pad_source(b) && is_analogue(b.kind) == analogue)
            best = std::fmax(best, input_binding_amount(b));
    return best;
}

// Keys ramp by 0.1 per update towards the raw value and back to rest.
static float smooth(float previous, float raw)
{
    if (std::fabs(raw) > SMOOTH_STEP)
        return clampf(-1, previous + raw * SMOOTH_STEP, 1);
    return sign_of(previous) * clampf(0, std::fabs(previous) - SMOOTH_STEP, 1);
}

// Steer or pitch from a pair of controls. A stick or hat passes its position
// through while no key of the pair is down, and on release leaves the value at
// rest at once; keys and buttons are smoothed.
static float pair_value(float previous, int negative, int positive, bool* stickSet)
{
    float digital = control_amount(positive, false) - control_amount(negative, false);
    float analogue = control_amount(positive, true) - control_amount(negative, true);
    if (digital == 0 && (analogue != 0 || *stickSet)) {
        *stickSet = analogue != 0;
        return analogue;
    }
    *stickSet = false;
    return smooth(previous, clampf(-1, digital + analogue, 1));
}

void input_update()
{
    keyState = SDL_GetKeyState(nullptr);
    if (gamepad)
        joystickCalls.update();
    int32_t h[4];
    for (int i = 0; i < 4; i++)
        h[i] = control_held(i);
    float steer = pair_value(controls.steer, BIND_LEFT, BIND_RIGHT, &stickSteered);
    float pitch = pair_value(controls.pitch, BIND_DOWN, BIND_UP, &stickPitched);
    float d = input_step_dir(pitch);
    float pitchStep = d != prevPitchDir ? d : 0;
    for (int i = 0; i < 4; i++) {
        controls.pressed[i] = h[i] != prevHeld[i] ? h[i] : 0;
        prevHeld[i] = h[i];
        controls.held[i] = h[i];
    }
    prevPitchDir = d;
    int32_t restart = control_held(BIND_RESTART);
    controls.restart = restart && !prevRestart;
    prevRestart = restart;
    controls.steer = steer;
    controls.pitch = pitch;
    controls.pitchStep = pitchStep;
}

void input_reset()
{
    controls = Controls{};
    for (int32_t& h : prevHeld)
        h = 0;
    prevRestart = 0;
    prevPitchDir = 0;
    stickSteered = stickPitched = false;
}
