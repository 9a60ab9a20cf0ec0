// sound.cpp: sound effects and music.
#include "assets/sound.h"

Mix_Chunk* sound_load(unzFile, const char*) { return nullptr; }
Mix_Music* music_load(unzFile, const char*) { return nullptr; }
