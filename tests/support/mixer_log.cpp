// SPDX-License-Identifier: GPL-3.0-or-later
// mixer_log.cpp: recording stand-ins for SDL_mixer's play, halt, pause and volume
// calls.
#include "support/mixer_log.h"

#include "assets/sound.h"

#include <cstring>

// Defines functions under SDL_mixer's own names, so calls linked to them add an entry to mixerLog
// and play nothing. A test clears the log, runs the game's code, then reads the entries or counts
// them by name and handle.
std::vector<MixerCall> mixerLog;
int mixerNextChannel = 0;

// The log stands in for an open mixer, so the game's calls reach it.
[[maybe_unused]] static const bool mixerLogOpen = (soundMixer.open = true);

void mixer_log_clear()
{
    mixerLog.clear();
    // Clearing also puts the channel back to 0, so a test that wants -1 has to set it afterwards.
    mixerNextChannel = 0;
}

int mixer_log_count(const char* function, const void* handle)
{
    int n = 0;
    for (const MixerCall& c : mixerLog)
        if (c.function == function && (!handle || c.handle == handle))
            n++;
    return n;
}

extern "C" {
int Mix_PlayChannelTimed(int channel, Mix_Chunk* chunk, int loops, int)
{
    mixerLog.push_back({"Mix_PlayChannelTimed", chunk, channel, loops});
    // Nothing here advances the channel: two sounds started in a row get the same one unless the
    // test changes it between them.
    return mixerNextChannel;
}

int Mix_PlayMusic(Mix_Music* music, int loops)
{
    mixerLog.push_back({"Mix_PlayMusic", music, -1, loops});
    return 0;
}

int Mix_HaltChannel(int channel)
{
    mixerLog.push_back({"Mix_HaltChannel", nullptr, channel, 0});
    return 0;
}

int Mix_HaltMusic(void)
{
    mixerLog.push_back({"Mix_HaltMusic", nullptr, -1, 0});
    return 0;
}

void Mix_Pause(int channel)
{
    mixerLog.push_back({"Mix_Pause", nullptr, channel, 0});
}

void Mix_Resume(int channel)
{
    mixerLog.push_back({"Mix_Resume", nullptr, channel, 0});
}

void Mix_PauseMusic(void)
{
    mixerLog.push_back({"Mix_PauseMusic", nullptr, -1, 0});
}

void Mix_ResumeMusic(void)
{
    mixerLog.push_back({"Mix_ResumeMusic", nullptr, -1, 0});
}

// The volume goes into loops.
int Mix_Volume(int channel, int volume)
{
    mixerLog.push_back({"Mix_Volume", nullptr, channel, volume});
    // Full volume is returned whatever was set before; the volume asked for is found only in the
    // log.
    return MIX_MAX_VOLUME;
}

int Mix_VolumeMusic(int volume)
{
    mixerLog.push_back({"Mix_VolumeMusic", nullptr, -1, volume});
    return MIX_MAX_VOLUME;
}
}
