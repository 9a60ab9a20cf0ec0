// sound.cpp: sound effects decoded whole, music streamed from its member bytes.
#include "assets/sound.h"

#include "assets/archive.h"

#include <cstdlib>

// A music's member bytes and stream: the mixer reads them on its audio thread for
// as long as the music exists, which is the whole run. Kept in a list so they stay
// reachable (and visibly owned) until the process ends.
struct KeptMusicSource {
    char* bytes;
    SDL_RWops* stream;
    KeptMusicSource* next;
};
static KeptMusicSource* keptMusicSources = nullptr;

Mix_Chunk* sound_load(unzFile archive, const char* name)
{
    unsigned long length = 0;
    char* bytes = archive_read_required(archive, name, &length);
    // The 1 hands the stream to the mixer, which closes it; the chunk keeps its own samples.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromMem(bytes, int(length)), 1);
    std::free(bytes);
    return chunk;
}

Mix_Music* music_load(unzFile archive, const char* name)
{
    unsigned long length = 0;
    char* bytes = archive_read_required(archive, name, &length);
    SDL_RWops* stream = SDL_RWFromMem(bytes, int(length));
    KeptMusicSource* kept = new KeptMusicSource{bytes, stream, keptMusicSources};
    keptMusicSources = kept;
    return Mix_LoadMUS_RW(stream);
}
