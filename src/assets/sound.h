// SPDX-License-Identifier: GPL-3.0-or-later
// sound.h: the mixer, and sound effects and music from the archive. Every mixer
// call of the game goes through here, so none is made while the device is closed.
#pragma once

#include <SDL/SDL_mixer.h>
#include <minizip/unzip.h>

// ---- The mixer ----------------------------------------------------------------
struct SoundMixer {
    bool open;   // the device is open; nothing reaches SDL_mixer while it is not
    bool muted;  // nothing new starts; what plays was halted when muting
};
extern SoundMixer soundMixer;

// Opens the device (22050 Hz, 8 bits, stereo, 64 channels). Without one it
// warns "SDL open audio error: ..." on stderr and returns false: the game then
// plays silently.
bool sound_open();
// Muting halts the music and every channel; unmuting lets the next sounds play.
void sound_set_muted(bool muted);
// M's switch: every channel and the music play on at no volume, or back at full
// volume (which also ends a muted start).
void sound_set_silent(bool silent);
// Pauses every playing sound and the music where they are, or resumes them.
void sound_pause(bool paused);

// ---- Loading ------------------------------------------------------------------
// Decoded whole; null when it does not decode or the mixer is closed. Ends the
// program if the member is missing.
Mix_Chunk* sound_load(unzFile archive, const char* name);
// Streamed from the member's bytes, which are kept for the whole run; null when
// the mixer is closed. Ends the program if the member is missing.
Mix_Music* music_load(unzFile archive, const char* name);
// The same for music bytes from elsewhere (the page fetches its music after the
// start); takes bytes, from malloc, for the whole run.
Mix_Music* music_load_bytes(char* bytes, size_t length);

// ---- Playing (nothing happens while the mixer is closed or muted) -------------
// Once, on any free channel.
void sound_play(Mix_Chunk* chunk);
// Looping until halted; the channel, or -1 when none was free or nothing started.
int sound_play_looped(Mix_Chunk* chunk);
void sound_halt_channel(int channel);
// Looping for ever; nothing while there is no music yet (null).
void sound_play_music(Mix_Music* music);
void sound_halt_music();
