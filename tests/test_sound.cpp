// SPDX-License-Identifier: GPL-3.0-or-later
// test_sound.cpp: without a sound device, or muted, the game makes no sound call
// and still races, edits and finishes.
#include "assets/catalogue.h"
#include "assets/sound.h"
#include "editor.h"
#include "input.h"
#include "race_mode.h"
#include "stage_file.h"
#include "support/mixer_log.h"

#include <gtest/gtest.h>

namespace
{

// The countdown with its beeps and music, then flat out with full lock into the
// rail (the scrape loops), then back to the editor; the mixer log sees what
// reached SDL_mixer.
void race_into_the_rail()
{
    // Handles the log can tell apart; the real sounds are never loaded here.
    soundCountdw = reinterpret_cast<Mix_Chunk*>(0x2001);
    soundCountgo = reinterpret_cast<Mix_Chunk*>(0x2002);
    soundSpark = reinterpret_cast<Mix_Chunk*>(0x2003);
    soundHit = reinterpret_cast<Mix_Chunk*>(0x2004);
    music = reinterpret_cast<Mix_Music*>(0x2005);
    stage_load();
    input_reset();
    ASSERT_TRUE(race_enter());
    float startDistance = race.distance;
    for (int update = 0; update < 10 * 62; update++) {
        controls.held[BIND_ACCEL] = 1;
        controls.steer = update >= 4 * 62 && update < 4 * 62 + 30 ? 1.0f : 0.0f;
        race_step(0.016f);
    }
    EXPECT_GT(race.distance, startDistance + 50) << "the race goes on without sound";
    editor_enter();
    sound_play(soundHit);
    sound_halt_channel(raceSounds.scrapeChannel);
    sound_halt_music();
}

} // namespace

TEST(Sound, NothingReachesTheMixerWhileClosedOrMuted)
{
    struct Case {
        const char* name;
        bool open, muted;
        bool calls;
    };
    const Case cases[] = {
        {"open", true, false, true},
        {"no device", false, false, false},
        {"muted", true, true, false},
    };
    for (const Case& c : cases) {
        soundMixer.open = c.open;
        soundMixer.muted = c.muted;
        mixer_log_clear();
        mixerNextChannel = 3;
        race_into_the_rail();
        EXPECT_EQ(mixer_log_count("Mix_PlayChannelTimed") > 0, c.calls) << c.name;
        EXPECT_EQ(mixer_log_count("Mix_PlayMusic") > 0, c.calls) << c.name;
        EXPECT_EQ(mixer_log_count("Mix_PlayChannelTimed", soundSpark) > 0, c.calls) << c.name;
        EXPECT_EQ(mixer_log_count("Mix_HaltMusic") > 0, c.open) << c.name;
    }
    soundMixer = SoundMixer{true, false};
}

TEST(Sound, MutingHaltsWhatPlays)
{
    soundMixer = SoundMixer{true, false};
    mixer_log_clear();
    sound_set_muted(true);
    EXPECT_EQ(mixer_log_count("Mix_HaltMusic"), 1);
    EXPECT_EQ(mixer_log_count("Mix_HaltChannel"), 1);
    EXPECT_EQ(mixerLog.back().channel, -1) << "every channel";
    sound_set_muted(false);
    sound_play(soundHit);
    EXPECT_EQ(mixer_log_count("Mix_PlayChannelTimed"), 1) << "unmuted, sounds play again";

    soundMixer = SoundMixer{false, false};
    mixer_log_clear();
    sound_set_muted(true);
    EXPECT_TRUE(mixerLog.empty()) << "a closed mixer is not called even to halt";
    soundMixer = SoundMixer{true, false};
}
