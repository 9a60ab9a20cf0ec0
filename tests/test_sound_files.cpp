// SPDX-License-Identifier: GPL-3.0-or-later
// test_sound_files.cpp: every sound member of the linked archive is an Ogg Vorbis
// stream with the channels, rate and length the game was made for. The headers are
// read straight from the bytes: the first page carries the Vorbis identification
// header, the last page's granule position counts the stream's frames.
#include "assets/archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

struct SoundFile {
    const char* name;
    int channels;
    uint32_t rate;  // Hz
    double seconds; // nominal length
};

const SoundFile SOUND_FILES[] = {
    {"boost.ogg", 2, 22050, 1.0},         {"clear2.ogg", 2, 22050, 4.2},
    {"countdw.ogg", 2, 22050, 0.1},       {"countgo.ogg", 2, 22050, 0.9},
    {"Galaxy_loop.ogg", 2, 44100, 109.0}, {"hit.ogg", 1, 44100, 0.2},
    {"lap.ogg", 2, 22050, 2.2},           {"spark.ogg", 1, 44100, 0.5},
};

// Lengths are "about" the nominal ones: this much either way.
const double LENGTH_TOLERANCE_SEC = 0.03;
const double LENGTH_TOLERANCE_SHARE = 0.05;

const size_t OGG_PAGE_HEADER = 27; // bytes before the segment table
const size_t OGG_GRANULE_AT = 6;
const size_t OGG_FLAGS_AT = 5;
const unsigned OGG_FLAG_END = 4;
const size_t VORBIS_CHANNELS_AT = 11; // within the identification packet
const size_t VORBIS_RATE_AT = 12;

uint64_t read_le(const unsigned char* p, int bytes)
{
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; i--)
        value = value << 8 | p[i];
    return value;
}

// Offset of the last page: the last "OggS" capture with stream version 0.
size_t last_page(const unsigned char* bytes, size_t length)
{
    for (size_t at = length - OGG_PAGE_HEADER; at > 0; at--)
        if (std::memcmp(bytes + at, "OggS", 4) == 0 && bytes[at + 4] == 0)
            return at;
    return 0;
}

void check_sound_file(const unsigned char* bytes, size_t length, const SoundFile& expected)
{
    ASSERT_GT(length, 2 * OGG_PAGE_HEADER + 30);
    ASSERT_EQ(std::memcmp(bytes, "OggS", 4), 0) << "no Ogg capture pattern";
    const unsigned char* packet = bytes + OGG_PAGE_HEADER + bytes[OGG_PAGE_HEADER - 1];
    ASSERT_LT(size_t(packet - bytes) + VORBIS_RATE_AT + 4, length);
    ASSERT_EQ(packet[0], 1) << "first packet is not an identification header";
    ASSERT_EQ(std::memcmp(packet + 1, "vorbis", 6), 0) << "not a Vorbis stream";
    EXPECT_EQ(int(packet[VORBIS_CHANNELS_AT]), expected.channels);
    EXPECT_EQ(read_le(packet + VORBIS_RATE_AT, 4), expected.rate);

    size_t last = last_page(bytes, length);
    ASSERT_GT(last, 0u) << "only one page";
    EXPECT_TRUE(bytes[last + OGG_FLAGS_AT] & OGG_FLAG_END) << "stream not closed";
    double seconds = double(read_le(bytes + last + OGG_GRANULE_AT, 8)) / expected.rate;
    double tolerance = LENGTH_TOLERANCE_SEC + LENGTH_TOLERANCE_SHARE * expected.seconds;
    EXPECT_NEAR(seconds, expected.seconds, tolerance);
}

} // namespace

TEST(SoundFiles, EverySoundIsOggVorbisWithTheExpectedFormatAndLength)
{
    unzFile archive = archive_open();
    for (const SoundFile& expected : SOUND_FILES) {
        SCOPED_TRACE(expected.name);
        unsigned long length = 0;
        char* bytes = archive_read_file(archive, expected.name, &length);
        if (!bytes) {
            ADD_FAILURE() << "missing from the archive";
            continue;
        }
        check_sound_file(reinterpret_cast<unsigned char*>(bytes), length, expected);
        std::free(bytes);
    }
    archive_close(archive);
}
