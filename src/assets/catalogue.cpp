// SPDX-License-Identifier: GPL-3.0-or-later
// catalogue.cpp: loads every asset once, in a fixed order.
#include "assets/catalogue.h"

#include "assets/archive.h"
#include "assets/sound.h"
#include "assets/texture.h"

Mix_Chunk* soundBoost;
Mix_Chunk* soundClear2;
Mix_Chunk* soundCountdw;
Mix_Chunk* soundCountgo;
Mix_Chunk* soundHit;
Mix_Chunk* soundLap;
Mix_Chunk* soundSpark;
Mix_Music* music;
GLuint texFlair, texGround, texGuard, texSpark[3], texStart, texFont, texMadewith, texThanks,
    texJingle;
Model3ds* modelMachine;
Model3ds* modelGatepoll;

struct TextureEntry {
    GLuint* handle;
    const char* member;
    GLint wrap; // both s and t
};

// In loading order: a missing member is reported at its place in this list. Road
// and rails tile; everything else is drawn once and must not bleed at its edges.
static const TextureEntry TEXTURE_ENTRIES[] = {
    {&texFlair, "flair.png", GL_CLAMP},       {&texGround, "ground.png", GL_REPEAT},
    {&texGuard, "guard.png", GL_REPEAT},      {&texSpark[0], "spark1.png", GL_CLAMP},
    {&texSpark[1], "spark2.png", GL_CLAMP},   {&texSpark[2], "spark3.png", GL_CLAMP},
    {&texStart, "start.png", GL_CLAMP},       {&texFont, "font1.png", GL_CLAMP},
    {&texMadewith, "madewith.png", GL_CLAMP}, {&texThanks, "thanks.png", GL_CLAMP},
    {&texJingle, "jingle.png", GL_CLAMP},
};

static void assets_load_textures(unzFile archive)
{
    for (const TextureEntry& entry : TEXTURE_ENTRIES)
        *entry.handle = texture_load(archive, entry.member, PNG_NOMIPMAPS, PNG_ALPHA, nullptr,
                                     entry.wrap, GL_LINEAR, GL_LINEAR);
}

void assets_load()
{
    unzFile archive = archive_open();

    soundBoost = sound_load(archive, "boost.ogg");
    soundClear2 = sound_load(archive, "clear2.ogg");
    soundCountdw = sound_load(archive, "countdw.ogg");
    soundCountgo = sound_load(archive, "countgo.ogg");
#ifndef __EMSCRIPTEN__
    // The page's archive leaves the music out: fetched after the start, it comes
    // later, through the shell.
    music = music_load(archive, MUSIC_MEMBER);
#endif
    soundHit = sound_load(archive, "hit.ogg");
    soundLap = sound_load(archive, "lap.ogg");
    soundSpark = sound_load(archive, "spark.ogg");

    assets_load_textures(archive);

    modelMachine = model_load(archive, "machine1.3ds");
    modelGatepoll = model_load(archive, "gatepoll.3ds");
    // The poles wear the rails' texture.
    model_set_texture(modelGatepoll, "guard.png", texGuard);

    archive_close(archive);
}

void assets_reload_textures()
{
    unzFile archive = archive_open();
    assets_load_textures(archive);
    model_set_texture(modelGatepoll, "guard.png", texGuard);
    archive_close(archive);
}
