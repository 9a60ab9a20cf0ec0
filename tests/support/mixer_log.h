// SPDX-License-Identifier: GPL-3.0-or-later
// mixer_log.h: the tests link these in place of SDL_mixer's play, halt, pause and
// volume calls, so they can see which sounds the game starts and stops, and when.
#pragma once

#include <SDL/SDL_mixer.h>

#include <string>
#include <vector>

struct MixerCall {
    std::string function; // "Mix_PlayChannelTimed", "Mix_PlayMusic", ...
    const void* handle;   // the chunk or music, null for halts
    int channel;          // channel argument (or halted channel), -1 if none
    int loops;            // or the volume set
};

// Every call since the last mixer_log_clear(), in order.
extern std::vector<MixerCall> mixerLog;
// What Mix_PlayChannelTimed returns next: a channel, or -1 for "no free channel".
extern int mixerNextChannel;
void mixer_log_clear();
// Calls of one function, optionally only those with this handle.
int mixer_log_count(const char* function, const void* handle = nullptr);
