// SPDX-License-Identifier: GPL-3.0-or-later
// app.h: start-up, the main loop with its frame pacing, the fixed-step updates of
// the current mode and the mode changes they ask for, each after the common reset.
#pragma once

#include "core/race.h"
#include "mode.h"

#include <SDL/SDL.h>

#include <atomic>

// ---- Display and frame counters ------------------------------------------------
constexpr Uint32 FRAME_PERIOD_MS = 16; // least time between frame starts

// ---- The update step -----------------------------------------------------------
// Every update of every mode advances the game by one step (the race's
// UPDATE_STEP), whatever the time between frames; a frame runs as many as the
// real time since the last one holds.
constexpr int UPDATES_PER_FRAME_MAX = 8; // beyond this a late frame drops the time

extern int videoWidth;      // pixels of the window (or screen); the picture is display.h's
extern int videoHeight;     // pixels
extern int videoBpp;        // the desktop's bits per pixel
extern int videoFullscreen; // 1 in full screen

extern int frameIndex;              // updates since the last mode reset
extern Uint32 simulatedTicks;       // ms of platform_ticks the updates have reached:
                                    // at most a step ahead of the frame's ticks
extern std::atomic<int> frameCount; // frames since the caption was last set
extern int appExitCode;             // -1 while the game runs; then the process's exit code

// ---- Start-up and shutdown -----------------------------------------------------
// The whole program: start-up, main loop, shutdown. Returns the exit code.
int app_start(bool raceFirst = false);
// Start-up alone: SDL, the window, audio, the caption timer, the assets and the
// intro's entry (or, raceFirst, a race on the chosen course). Ends the program
// on a failed step.
void app_init(bool raceFirst = false);
// Reports "SDL <label> error: <SDL's error>" and exits with 1.
[[noreturn]] void app_fatal(const char* label);
void app_gl_init();
Uint32 app_fps_timer(Uint32 interval, void* param);

// ---- Frame report --------------------------------------------------------------
// With ZORVANE_REPORT naming a file, each frame shown adds one line there, for the
// tests that drive the real game to wait on states rather than times:
// "frame N window ID size WxH mode intro|race|editor|courses clock MS keys K
// paused 0|1" (courses: the list of courses over the race or the editor),
// where N counts from 1, ID is the X window, MS the race clock in ms and K the
// keys down as the frame's update saw them or pressed during the frame, by SDL's
// names ("left shift" as left_shift), comma separated, "-" for none. The line
// ends in a one-character field, so that a reader can tell a whole line. Opened at start-up; a file
// that cannot be opened is said on stderr and the game plays on.
void app_open_report();
// After the frame is shown.
void app_report_frame();

// ---- Main loop -----------------------------------------------------------------
// Runs until Escape, a close request or appExitCode is set.
void app_main_loop();
// Sleeps until FRAME_PERIOD_MS have passed since start (no spin).
void app_wait_frame(Uint32 start);
// The updates the time holds, drawing between the last two, frame count.
void app_frame_step();
// The same at a frame start of now (ms of platform_ticks).
void app_frame_at(Uint32 now);
// Runs, with the controls sampled before each, the updates whose step has begun
// by now (ms of platform_ticks): none while paused, at most UPDATES_PER_FRAME_MAX,
// none after one that changed the mode. Returns how many ran; leaves the fraction
// of the last step that has passed by now for the drawing (render/view.h).
int app_run_updates(Uint32 now);
// One update: advances frameIndex, runs the current mode's update with
// UPDATE_STEP and then the mode change it asked for. False when the mode changed.
bool app_update();

// ---- Mode changes --------------------------------------------------------------
// Update counter and tick base reset, nothing to draw between, sparks cleared,
// music halted.
void app_mode_reset();
// Runs a change a mode asked for: the reset, the course load, the entry. A race
// the course refuses ends the game: the reason on stderr, appExitCode 1, false.
bool app_change_mode(ModeChange change);
