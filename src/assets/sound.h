// sound.h: sound effects and music from the archive.
#pragma once

#include <SDL/SDL_mixer.h>
#include <minizip/unzip.h>

// Decoded whole; null when it does not decode. Ends the program if missing.
Mix_Chunk* sound_load(unzFile archive, const char* name);
// Streamed from the member's bytes, which are kept for the whole run.
Mix_Music* music_load(unzFile archive, const char* name);
