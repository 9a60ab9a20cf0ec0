// input.cpp: keyboard (and joystick) bindings turned into smoothed controls.
#include "input.h"

#include <cmath>

InputBinding bindings[BINDING_COUNT];
Controls controls;

static Uint8* keyState = nullptr;
static int32_t prevHeld[4];
static float prevPitchDir = 0;

static const float HELD_THRESHOLD = 0.2f;
static const float AMOUNT_FLOOR = 0.01f;
static const float STEP_THRESHOLD = 0.4f;
static const float SMOOTH_STEP = 0.1f; // per update
static const float AXIS_SCALE = 0.000030518509f;

void input_set_default_bindings()
{
    static const int32_t keys[BINDING_COUNT] = {SDLK_SPACE, SDLK_LSHIFT, SDLK_z,    SDLK_c,
                                                SDLK_LEFT,  SDLK_RIGHT,  SDLK_DOWN, SDLK_UP};
    for (int i = 0; i < BINDING_COUNT; i++)
        bindings[i] = {nullptr, BINDING_KEY, keys[i]};
}

float clampf(float lo, float v, float hi)
{
    if (v < lo)
        return lo;
    if (hi < v)
        return hi;
    return v;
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
        return SDL_JoystickGetButton(b.joystick, b.code) == 1 ? 1.0f : 0.0f;
    // Codes outside the key array name no key.
    if (!keyState || b.code < 0 || b.code >= SDLK_LAST)
        return 0.0f;
    return keyState[b.code] == 1 ? 1.0f : 0.0f;
}

float input_binding_value(const InputBinding& b)
{
    switch (b.kind) {
    case BINDING_AXIS: {
        if (!b.joystick || b.code == 0)
            return 0.0f;
        Sint16 p = SDL_JoystickGetAxis(b.joystick, input_axis_index(b.code));
        return p == -32768 ? -1.0f : float(p) * AXIS_SCALE;
    }
    case BINDING_HAT:
        if (!b.joystick || (b.code >= -1 && b.code <= 1))
            return 0.0f;
        return input_hat_bit(b.code, SDL_JoystickGetHat(b.joystick, input_hat_index(b.code)))
                   ? 1.0f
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
    if (b.code > 0)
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

// Keys ramp by 0.1 per update towards the raw value; a pair of analogue axes passes
// through unchanged.
static float smooth_pair(float previous, float raw, int kindA, int kindB)
{
    // Unknown kinds read as keys.
    auto analogue = [](int kind) { return kind == BINDING_AXIS || kind == BINDING_HAT; };
    if (analogue(kindA) && analogue(kindB))
        return raw;
    if (std::fabs(raw) > SMOOTH_STEP)
        return clampf(-1, previous + raw * SMOOTH_STEP, 1);
    return sign_of(previous) * clampf(0, std::fabs(previous) - SMOOTH_STEP, 1);
}

void input_update()
{
    keyState = SDL_GetKeyState(nullptr);
    int32_t h[4];
    for (int i = 0; i < 4; i++)
        h[i] = input_binding_held(bindings[i]);
    float steerRaw =
        input_binding_amount(bindings[BIND_RIGHT]) - input_binding_amount(bindings[BIND_LEFT]);
    float pitchRaw =
        input_binding_amount(bindings[BIND_UP]) - input_binding_amount(bindings[BIND_DOWN]);
    float steer =
        smooth_pair(controls.steer, steerRaw, bindings[BIND_LEFT].kind, bindings[BIND_RIGHT].kind);
    float pitch =
        smooth_pair(controls.pitch, pitchRaw, bindings[BIND_DOWN].kind, bindings[BIND_UP].kind);
    float d = input_step_dir(pitch);
    float pitchStep = d != prevPitchDir ? d : 0;
    for (int i = 0; i < 4; i++) {
        controls.pressed[i] = h[i] != prevHeld[i] ? h[i] : 0;
        prevHeld[i] = h[i];
        controls.held[i] = h[i];
    }
    prevPitchDir = d;
    controls.steer = steer;
    controls.pitch = pitch;
    controls.pitchStep = pitchStep;
}

void input_reset()
{
    controls = Controls{};
    for (int32_t& h : prevHeld)
        h = 0;
    prevPitchDir = 0;
}
