// SPDX-License-Identifier: GPL-3.0-or-later
// test_catalogue.cpp: sounds, music and the whole catalogue, with an off-screen GL
// context and SDL's dummy audio driver.
#include "assets/archive.h"
#include "assets/catalogue.h"
#include "assets/sound.h"
#include "assets/texture.h"
#include "platform.h"
#include "support/gl_offscreen.h"
#include "support/zip_builder.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Loads sounds, music, textures and models from the zip archive and checks what the loaders leave
// behind. The Sound tests call sound_load and music_load directly, on the usual archive and on a
// zip built here; the catalogue tests run assets_load and then look at the globals it fills. Tests
// in one process share the audio device that open_audio opens once, and the GL queries need the
// off-screen context begun first. The last test runs in a process of its own, because loading ends
// it.
static const int AUDIO_RATE = 22050;
static const int AUDIO_CHANNELS = 2;
static const int AUDIO_BUFFER_SAMPLES = 1024;

// The device of the game's start-up, on the dummy driver (no sound card here).
static void open_audio()
{
    // The last argument, 0, keeps a driver already named in the environment. SDL reads the
    // variable as audio starts, so it is set before SDL_Init.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    static bool opened = false;
    if (opened)
        return;
    ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
    Mix_Init(MIX_INIT_OGG);
    ASSERT_EQ(Mix_OpenAudio(AUDIO_RATE, AUDIO_U8, AUDIO_CHANNELS, AUDIO_BUFFER_SAMPLES), 0)
        << Mix_GetError();
    opened = true;
}

// Mode 2 makes unzLocateFile ignore case, so HIT.OGG would match hit.ogg; member_bytes below
// compares exactly.
static bool has_member(unzFile archive, const char* name)
{
    return unzLocateFile(archive, name, 2) == UNZ_OK;
}

// ---- Sounds and music -------------------------------------------------------------
TEST(Sound, EffectsDecodeWholeAndMusicPlaysFromItsKeptBytes)
{
    open_audio();
    unzFile archive = archive_open();
    ASSERT_TRUE(has_member(archive, "hit.ogg") && has_member(archive, "Galaxy_loop.ogg"))
        << "the sounds are not in the archive yet";
    Mix_Chunk* hit = sound_load(archive, "hit.ogg");
    ASSERT_NE(hit, nullptr);
    EXPECT_GT(hit->alen, 0u);
    // Like the game's, this music lives to the end of the run.
    static Mix_Music* track = music_load(archive, "Galaxy_loop.ogg");
    ASSERT_NE(track, nullptr);
    // Closed before playback, so the track has to live on the bytes it kept, not on the open
    // archive.
    archive_close(archive);

    // Churn the heap, then let the audio thread decode: freed member bytes would
    // show up here (under the sanitizer as a use after free).
    for (int i = 0; i < 64; i++)
        std::free(std::calloc(1 << 14, 1));
    ASSERT_EQ(Mix_FadeInMusic(track, -1, 0), 0) << Mix_GetError();
    // At 22050 Hz, 300 ms is 6615 sample frames, about six buffers of 1024, so the audio thread
    // has to decode several times.
    SDL_Delay(300);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    Mix_PauseMusic(); // the tests' log stands in for Mix_HaltMusic
    Mix_FreeChunk(hit);
}

TEST(Sound, UndecodableMembersGiveNull)
{
    open_audio();
    std::vector<unsigned char> zip =
        zip_build({{"bad.ogg", "OggS but not really"}, {"empty.ogg", ""}});
    ASSERT_FALSE(zip.empty());
    // From here on only EXPECTs are used, so a failed check still reaches the reset, which puts
    // the usual archive back while zip is alive.
    platform_resource_override(zip.data(), zip.size());
    unzFile archive = archive_open();
    EXPECT_EQ(sound_load(archive, "bad.ogg"), nullptr);
    EXPECT_EQ(sound_load(archive, "empty.ogg"), nullptr);
    EXPECT_EQ(music_load(archive, "bad.ogg"), nullptr);
    archive_close(archive);
    platform_resource_reset();
}

// ---- The catalogue ----------------------------------------------------------------
struct TextureExpectation {
    // A pointer, because the table is set up before assets_load gives the handles their values;
    // the test reads through it afterwards.
    const GLuint* handle;
    const char* member;
    GLint wrap;
};

static const TextureExpectation TEXTURES[] = {
    {&texFlair, "flair.png", GL_CLAMP},       {&texGround, "ground.png", GL_REPEAT},
    {&texGuard, "guard.png", GL_REPEAT},      {&texSpark[0], "spark1.png", GL_CLAMP},
    {&texSpark[1], "spark2.png", GL_CLAMP},   {&texSpark[2], "spark3.png", GL_CLAMP},
    {&texStart, "start.png", GL_CLAMP},       {&texFont, "font1.png", GL_CLAMP},
    {&texMadewith, "madewith.png", GL_CLAMP}, {&texThanks, "thanks.png", GL_CLAMP},
    {&texJingle, "jingle.png", GL_CLAMP},
};

// The member decoded on its own, as RGBA.
static std::vector<unsigned char> picture_rgba(const std::string& png)
{
    PngImage image = {};
    EXPECT_TRUE(texture_decode_png(reinterpret_cast<const unsigned char*>(png.data()),
                                   uint32_t(png.size()), PNG_ALPHA, &image));
    std::vector<unsigned char> rgba;
    // Channels the picture lacks become 255: with three channels, 10 20 30 turns into 10 20 30
    // 255, as GL reads back a texture without alpha.
    for (size_t i = 0; i < size_t(image.width) * image.height; i++)
        for (int c = 0; c < 4; c++)
            rgba.push_back(c < image.channels ? image.pixels[i * image.channels + c] : 255);
    return rgba;
}

static std::string member_bytes(const std::vector<ZipMember>& members, const char* name)
{
    for (const ZipMember& member : members)
        if (member.name == name)
            return member.bytes;
    return {};
}

TEST(Catalogue, LoadsEveryHandleWithItsWrapAndTheGatePoleWearsTheGuardTexture)
{
    // A missing member would end this program with code 0, which reads as a pass.
    const char* needed[] = {"boost.ogg",    "clear2.ogg",  "countdw.ogg", "countgo.ogg",
                            "hit.ogg",      "lap.ogg",     "spark.ogg",   "Galaxy_loop.ogg",
                            "machine1.3ds", "gatepoll.3ds"};
    unzFile archive = archive_open();
    // EXPECT goes through both lists, so one run names each missing member; the HasFailure check
    // then stops before assets_load.
    for (const char* name : needed)
        EXPECT_TRUE(has_member(archive, name)) << name << " is not in the archive";
    for (const TextureExpectation& t : TEXTURES)
        EXPECT_TRUE(has_member(archive, t.member)) << t.member << " is not in the archive";
    archive_close(archive);
    ASSERT_FALSE(HasFailure());

    ASSERT_TRUE(gl_offscreen_begin(64, 64));
    open_audio();
    assets_load();

    const Mix_Chunk* chunks[] = {soundBoost, soundClear2, soundCountdw, soundCountgo,
                                 soundHit,   soundLap,    soundSpark};
    for (const Mix_Chunk* chunk : chunks)
        EXPECT_NE(chunk, nullptr);
    EXPECT_NE(music, nullptr);

    const std::vector<ZipMember> members = zip_linked_members();
    // Scaled pictures skip the comparison of texels below, so the handles are compared here too:
    // elements sharing one texture could otherwise pass.
    EXPECT_NE(texSpark[0], texSpark[1]);
    EXPECT_NE(texSpark[1], texSpark[2]);
    EXPECT_NE(texSpark[0], texSpark[2]);
    for (const TextureExpectation& t : TEXTURES) {
        SCOPED_TRACE(t.member);
        // Stops at handle 0, since binding it would select GL's default texture and the queries
        // would describe that instead.
        ASSERT_NE(*t.handle, 0u);
        glBindTexture(GL_TEXTURE_2D, *t.handle);
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
        EXPECT_EQ(value, t.wrap);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
        EXPECT_EQ(value, t.wrap);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
        EXPECT_EQ(value, GL_LINEAR);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
        EXPECT_EQ(value, GL_LINEAR);

        // The handle holds this member's picture (unscaled ones are compared whole).
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        std::vector<unsigned char> expected = picture_rgba(member_bytes(members, t.member));
        // Sized from what GL reports, at four bytes a texel: 64 by 64 needs 16384. Such rows need
        // no padding under GL's default pack alignment.
        std::vector<unsigned char> texels(size_t(width) * height * 4);
        if (texels.size() != expected.size())
            continue; // scaled pictures are checked in the texture tests
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        EXPECT_TRUE(texels == expected);
    }

    ASSERT_NE(modelMachine, nullptr);
    ASSERT_NE(modelGatepoll, nullptr);
    ASSERT_EQ(modelGatepoll->materialCount, 1);
    EXPECT_EQ(modelGatepoll->materials[0].textureId, texGuard);
    // glGenTextures does not hand out 0, so here it means that the machine's materials carry no
    // texture.
    for (const Material3ds& m : modelMachine->materials)
        EXPECT_EQ(m.textureId, 0u);
}

// Reports, as the program ends, which sounds were loaded by then.
static void report_loaded_sounds()
{
    std::fprintf(stderr, "\nloaded: boost %d clear2 %d countdw %d countgo %d music %d hit %d\n",
                 soundBoost != nullptr, soundClear2 != nullptr, soundCountdw != nullptr,
                 soundCountgo != nullptr, music != nullptr, soundHit != nullptr);
}

static void load_without_hit()
{
    std::vector<ZipMember> members;
    for (ZipMember& member : zip_linked_members())
        if (member.name != "hit.ogg")
            members.push_back(member);
    static std::vector<unsigned char> zip = zip_build(members);
    platform_resource_override(zip.data(), zip.size());
    // Registered before assets_load, because that call ends the process and the exit handler then
    // prints the report.
    std::atexit(report_loaded_sounds);
    gl_offscreen_begin(64, 64);
    open_audio();
    assets_load();
}

TEST(CatalogueDeathTest, MissingHitEndsTheProgramAfterTheSoundsBeforeIt)
{
    // The threadsafe style starts the test program afresh for the child, so no audio thread from
    // earlier tests is forked half alive and open_audio begins unopened.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern shows how far loading got: boost, clear2, countdw, countgo and music are set
    // when hit.ogg is found missing, and hit is still null.
    EXPECT_EXIT(load_without_hit(), testing::ExitedWithCode(1),
                "Internal error: file not found\nFile: hit\\.ogg.*"
                "loaded: boost 1 clear2 1 countdw 1 countgo 1 music 1 hit 0");
}
