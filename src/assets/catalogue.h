// SPDX-License-Identifier: GPL-3.0-or-later
// catalogue.h: every asset, loaded once at start-up and kept for the whole run.
#pragma once

#include "assets/model.h"

#include <GL/gl.h>
#include <SDL/SDL_mixer.h>

// ---- Handles ------------------------------------------------------------------
extern Mix_Chunk* soundBoost;
extern Mix_Chunk* soundClear2;
extern Mix_Chunk* soundCountdw;
extern Mix_Chunk* soundCountgo;
extern Mix_Chunk* soundHit;
extern Mix_Chunk* soundLap;
extern Mix_Chunk* soundSpark;
extern Mix_Music* music; // null in the browser until the page hands it over

// The music's member; the browser's page fetches it as a file of its own.
constexpr const char* MUSIC_MEMBER = "Galaxy_loop.ogg";

extern GLuint texFlair;
extern GLuint texGround;
extern GLuint texGuard;
extern GLuint texSpark[3]; // spark1, spark2, spark3: a spark picks one by index
extern GLuint texStart;
extern GLuint texFont;
extern GLuint texMadewith;
extern GLuint texThanks;
extern GLuint texJingle;

extern Model3ds* modelMachine;
extern Model3ds* modelGatepoll;

// ---- Loading ------------------------------------------------------------------
// Fills every handle, or ends the program on a missing archive or member.
void assets_load();
// Loads every texture again into a new GL context (the old names are gone with the
// old context); the handles change.
void assets_reload_textures();
