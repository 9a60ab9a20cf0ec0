// SPDX-License-Identifier: GPL-3.0-or-later
// input.h: the input bindings (the eight controls and restart), their gamepad sources and
// controls.conf, and the control record every mode reads.
#pragma once

#include "core/controls.h"

#include <SDL/SDL.h>

#include <cstdint>
#include <cstdio>
#include <string>

// ---- Bindings -----------------------------------------------------------------
enum BindingKind { BINDING_KEY = 0, BINDING_AXIS = 1, BINDING_HAT = 2 };

struct InputBinding {
    SDL_Joystick* joystick; // null: the keyboard
    int32_t kind;           // BindingKind; anything else reads as a key
    int32_t code;           // SDLKey, button, +-(axis + 1) or the hat direction code
};

// The keyboard source of each control.
extern InputBinding bindings[BINDING_COUNT];

// Besides its key, a control may read up to two gamepad sources (a stick and the
// d-pad steer together). They are read only while a gamepad is attached.
constexpr int PAD_SOURCES = 2;
extern InputBinding padBindings[BINDING_COUNT][PAD_SOURCES];

// A stick resting a little off centre must not steer: an axis within the dead
// zone reads 0, and the rest of its travel is spread over 0..1.
constexpr float PAD_DEAD_ZONE = 0.24f;    // fraction of an axis's travel, by default
constexpr float PAD_DEAD_ZONE_MAX = 0.9f; // the most controls.conf may set
extern float padDeadZone;                 // fraction of travel, 0..PAD_DEAD_ZONE_MAX

// A source that names nothing and reads 0 (the axis code 0).
constexpr InputBinding INPUT_UNBOUND = {nullptr, BINDING_AXIS, 0};
bool input_binding_bound(const InputBinding& binding);

// Keys Space, left Shift, Z, C, the arrows and R; gamepad buttons 0, 2, 1, 3, the
// left stick, the d-pad and button 7 (Start on most pads); the default dead zone.
// Detaches the gamepad.
void input_set_default_bindings();

// ---- Gamepad ------------------------------------------------------------------
// SDL's joystick calls, which tests replace as they fill the key state array.
struct JoystickCalls {
    void (*update)();
    Uint8 (*button)(SDL_Joystick* joystick, int button);
    Sint16 (*axis)(SDL_Joystick* joystick, int axis);
    Uint8 (*hat)(SDL_Joystick* joystick, int hat);
};
extern JoystickCalls joystickCalls;

// Opens the first joystick, when there is one, and attaches it. After SDL_Init.
void input_open_gamepad();
// Gives every bound gamepad source this joystick; null detaches them.
void input_attach_gamepad(SDL_Joystick* joystick);
// The attached gamepad, or null.
SDL_Joystick* input_gamepad();

// ---- Control record -----------------------------------------------------------
// The record itself, controls, is in core/controls.h.
// Samples every binding and refreshes controls; once per frame, before the update.
void input_update();
// Clears controls and the edge memory (tests start from rest with it).
void input_reset();

// ---- controls.conf ------------------------------------------------------------
// One line per control, "brake = key x, button 1": its key and up to two gamepad
// sources ("button 0", "axis 0 -", "hat 0 up"); "#" starts a comment line,
// "version = 1" may name the format and "dead zone = 0.24" sets the sticks' dead
// zone. A control's line replaces all its sources.
constexpr int CONTROLS_VERSION = 1;
constexpr size_t CONTROLS_MAX_BYTES = 64 * 1024;
// "accelerate", "previous", "brake", "edit", "left", "right", "down", "up",
// "restart".
extern const char* const CONTROL_NAMES[BINDING_COUNT];

struct ControlLine {
    int control;                   // BindingIndex; -1 for any other line
    float deadZone;                // the dead zone line's fraction, else -1
    InputBinding key;              // INPUT_UNBOUND when the line names no key
    InputBinding pad[PAD_SOURCES]; // INPUT_UNBOUND where it names fewer
};
// Reads one line (without its end); false, with the reason in *why, for a bad one.
bool input_parse_control_line(const std::string& line, ControlLine* out, std::string* why);
// Applies each good line of a file's text; reports each bad one on report as
// "<name>:<line number>: <why>" and leaves its control as it was. An unknown
// version refuses the whole file. Returns the number of bad lines.
int input_apply_controls(const std::string& text, const char* name, FILE* report);
// Reads controls.conf from the player's config folder; a missing file leaves the
// defaults, an unreadable one is reported.
void input_load_controls();
// The current table in the file's own syntax.
void input_print_controls(FILE* out);
// A control's key as the key table names it: "Space", "Left Shift", "X"; "no key"
// when controls.conf gave it only gamepad sources.
std::string input_key_label(int control);

// ---- Binding values -----------------------------------------------------------
float input_binding_value(const InputBinding& binding);  // -1..1, an axis past its dead zone
int input_binding_held(const InputBinding& binding);     // raw value above 0.2
float input_binding_amount(const InputBinding& binding); // 0..1 toward its direction
float input_step_dir(float x);                           // -1, 0 or +1 beyond 0.4
int input_axis_index(int32_t code);
int input_hat_index(int32_t code);
int input_hat_bit(int32_t code, Uint8 hatState);
