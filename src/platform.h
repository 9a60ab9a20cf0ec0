// platform.h: the few operating-system services the game needs, in one place.
// Stands in for the Windows resource and message-box calls, and gives tests a
// tick source and an archive they can set.
#pragma once

#include <SDL/SDL.h>

#include <cstddef>

// ---- Linked resources ---------------------------------------------------------
// Bytes linked into the executable under a type and a name; only ("ZIP", "DATA")
// exists. Returns null (and leaves *size alone) for any other pair.
const unsigned char* platform_resource(const char* type, const char* name, size_t* size);

// Replaces the bytes behind ("ZIP", "DATA"), for tests; null data means "no
// resource". platform_resource_reset() returns to the linked archive.
void platform_resource_override(const unsigned char* data, size_t size);
void platform_resource_reset();

// ---- Reports ------------------------------------------------------------------
// A modal report: here the title and text on standard error.
void platform_message_box(const char* title, const char* text);

// ---- Display -------------------------------------------------------------------
// SDL_GL_SwapBuffers when SDL has a video surface; off-screen contexts (tests,
// screenshots) have none, and SDL would crash there.
void platform_swap_buffers();

// ---- Time ---------------------------------------------------------------------
// Milliseconds since start-up (SDL_GetTicks), unless a test has set its own source.
Uint32 platform_ticks();
void platform_set_tick_source(Uint32 (*source)());
