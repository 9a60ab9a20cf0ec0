// input.h: the eight input bindings and the control record every mode reads.
#pragma once

#include <SDL/SDL.h>

#include <cstdint>

// ---- Bindings -----------------------------------------------------------------
enum BindingKind { BINDING_KEY = 0, BINDING_AXIS = 1, BINDING_HAT = 2 };

struct InputBinding {
    SDL_Joystick* joystick; // null: the keyboard
    int32_t kind;           // BindingKind; anything else reads as a key
    int32_t code;           // SDLKey, button, +-(axis + 1) or the hat direction code
};

enum BindingIndex {
    BIND_ACCEL = 0, // Space
    BIND_PREV = 1,  // left Shift
    BIND_BRAKE = 2, // Z
    BIND_EDIT = 3,  // C
    BIND_LEFT = 4,
    BIND_RIGHT = 5,
    BIND_DOWN = 6,
    BIND_UP = 7,
    BINDING_COUNT = 8
};

extern InputBinding bindings[BINDING_COUNT];
void input_set_default_bindings();

// ---- Control record -----------------------------------------------------------
struct Controls {
    int32_t held[4];    // bindings 0..3 held this update
    float steer;        // smoothed right minus left, -1..1
    float pitch;        // smoothed up minus down, -1..1
    int32_t pressed[4]; // 1 only on the update a binding became held
    float pitchStep;    // new direction of pitch on the update it changed, else 0
};
extern Controls controls;

// Samples every binding and refreshes controls; once per frame, before the update.
void input_update();
// Clears controls and the edge memory (tests start from rest with it).
void input_reset();

// ---- Binding values -----------------------------------------------------------
float input_binding_value(const InputBinding& binding);  // raw, -1..1
int input_binding_held(const InputBinding& binding);     // raw value above 0.2
float input_binding_amount(const InputBinding& binding); // 0..1 toward its direction
float input_step_dir(float x);                           // -1, 0 or +1 beyond 0.4
float clampf(float lo, float v, float hi);
int input_axis_index(int32_t code);
int input_hat_index(int32_t code);
int input_hat_bit(int32_t code, Uint8 hatState);
