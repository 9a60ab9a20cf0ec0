// SPDX-License-Identifier: GPL-3.0-or-later
// sound.cpp: the mixer's guard, sound effects decoded whole, music streamed from
// its member bytes.
#include "assets/sound.h"

#include "assets/archive.h"

#include <cstdio>
#include <cstdlib>

SoundMixer soundMixer;

static const int SOUND_RATE = 22050;          // Hz
static const int SOUND_CHANNELS = 2;          // stereo
static const int SOUND_BUFFER_SAMPLES = 1024; // per channel
static const int SOUND_MIXING_CHANNELS = 64;  // effects playing at once

// A music's stream, and its member bytes when they had to be inflated: the mixer
// reads them on its audio thread for as long as the music exists, which is the
// whole run. Kept in a list so they stay reachable (and visibly owned) until the
// process ends.
struct KeptMusicSource {
    char* bytes; // null when the stream reads the linked archive in place
    SDL_RWops* stream;
    KeptMusicSource* next;
};
static KeptMusicSource* keptMusicSources = nullptr;

// ---- The mixer ----------------------------------------------------------------

static bool sound_warn(const char* label)
{
    std::fprintf(stderr, "zorvane: SDL %s error: %s (playing without sound)\n", label,
                 SDL_GetError());
    return false;
}

bool sound_open()
{
    if (Mix_Init(MIX_INIT_OGG) != MIX_INIT_OGG)
        return sound_warn("init audio");
    if (Mix_OpenAudio(SOUND_RATE, AUDIO_U8, SOUND_CHANNELS, SOUND_BUFFER_SAMPLES) != 0)
        return sound_warn("open audio");
    Mix_AllocateChannels(SOUND_MIXING_CHANNELS);
    soundMixer.open = true;
    return true;
}

void sound_set_muted(bool muted)
{
    if (muted && soundMixer.open) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
    }
    soundMixer.muted = muted;
}

void sound_set_silent(bool silent)
{
    if (!silent)
        soundMixer.muted = false;
    if (!soundMixer.open)
        return;
    int volume = silent ? 0 : MIX_MAX_VOLUME;
    Mix_Volume(-1, volume);
    Mix_VolumeMusic(volume);
}

void sound_pause(bool paused)
{
    if (!soundMixer.open)
        return;
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

// ---- Loading ------------------------------------------------------------------

Mix_Chunk* sound_load(unzFile archive, const char* name)
{
    unsigned long length = 0;
    char* bytes = archive_read_required(archive, name, &length);
    Mix_Chunk* chunk = nullptr;
    // The 1 hands the stream to the mixer, which closes it; the chunk keeps its own samples.
    if (soundMixer.open)
        chunk = Mix_LoadWAV_RW(SDL_RWFromMem(bytes, int(length)), 1);
    std::free(bytes);
    return chunk;
}

// A stored member plays from the linked archive itself; a deflated one from an
// inflated copy.
Mix_Music* music_load(unzFile archive, const char* name)
{
    unsigned long length = 0;
    char* bytes = nullptr;
    SDL_RWops* stream = nullptr;
    if (const unsigned char* inPlace = archive_member_in_place(archive, name, &length)) {
        if (!soundMixer.open)
            return nullptr;
        stream = SDL_RWFromConstMem(inPlace, int(length));
    } else {
        bytes = archive_read_required(archive, name, &length);
        if (!soundMixer.open) {
            std::free(bytes);
            return nullptr;
        }
        stream = SDL_RWFromMem(bytes, int(length));
    }
    KeptMusicSource* kept = new KeptMusicSource{bytes, stream, keptMusicSources};
    keptMusicSources = kept;
    return Mix_LoadMUS_RW(stream);
}

Mix_Music* music_load_bytes(char* bytes, size_t length)
{
    if (!soundMixer.open) {
        std::free(bytes);
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromMem(bytes, int(length));
    keptMusicSources = new KeptMusicSource{bytes, stream, keptMusicSources};
    return Mix_LoadMUS_RW(stream);
}

// ---- Playing ------------------------------------------------------------------

static bool sound_audible()
{
    return soundMixer.open && !soundMixer.muted;
}

void sound_play(Mix_Chunk* chunk)
{
    if (sound_audible())
        Mix_PlayChannelTimed(-1, chunk, 0, -1);
}

int sound_play_looped(Mix_Chunk* chunk)
{
    return sound_audible() ? Mix_PlayChannelTimed(-1, chunk, -1, -1) : -1;
}

void sound_halt_channel(int channel)
{
    if (soundMixer.open)
        Mix_HaltChannel(channel);
}

void sound_play_music(Mix_Music* music)
{
    if (music && sound_audible())
        Mix_PlayMusic(music, -1);
}

void sound_halt_music()
{
    if (soundMixer.open)
        Mix_HaltMusic();
}
