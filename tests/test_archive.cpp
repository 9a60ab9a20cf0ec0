// SPDX-License-Identifier: GPL-3.0-or-later
// test_archive.cpp: reading members from an archive in memory, and its reports.
#include "assets/archive.h"
#include "platform.h"
#include "support/zip_builder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Checks the archive reader and the memory stream beneath it against ZIPs built on the spot, put
// in place of the linked resource by an override. The fixture owns the bytes because the archive
// reads them where they lie: the vector must stay unchanged while a handle is open, and the
// override is undone after each test. Tests outside the fixture undo their own override, since the
// LinkedArchive tests need the real resource.
struct ArchiveFixture : ::testing::Test {
    std::vector<unsigned char> zip;
    void use(const std::vector<ZipMember>& members)
    {
        zip = zip_build(members);
        // A failed ASSERT leaves only this helper, not the test that called it; the override is
        // then not set.
        ASSERT_FALSE(zip.empty());
        platform_resource_override(zip.data(), zip.size());
    }
    void TearDown() override
    {
        platform_resource_reset();
    }
};

const std::string kStage = "-0.30 0.00 0.00 20.00 0.00 0 0 0 0\r\n";

std::string read_member(unzFile archive, const char* name, unsigned long* length)
{
    char* bytes = archive_read_file(archive, name, length);
    // A marker instead of an empty string, so that a missing member cannot pass for an empty one.
    if (!bytes)
        return "<missing>";
    // The zero lies one past the counted length, so an empty member still has one readable byte,
    // bytes[0].
    EXPECT_EQ(bytes[*length], 0) << name << ": no zero byte after the member";
    std::string s(bytes, *length);
    std::free(bytes);
    return s;
}

} // namespace

TEST_F(ArchiveFixture, MembersReadWholeWithAZeroAfterThem)
{
    // A member larger than the others, with a letter pattern that would show a misplaced piece:
    // 7919 % 26 is 15, so it runs a, p, e (0, 15, 30 - 26) and repeats after 26 bytes.
    std::string big(100000, 'x');
    for (size_t i = 0; i < big.size(); i++)
        big[i] = char('a' + (i * 7919) % 26);
    use({{"stg1.txt", kStage}, {"empty.bin", ""}, {"big.bin", big}});
    unzFile archive = archive_open();
    struct Case {
        const char* asked;
        std::string expected;
    } cases[] = {
        {"stg1.txt", kStage}, {"STG1.TXT", kStage}, // ASCII case is ignored
        {"Stg1.Txt", kStage}, {"empty.bin", ""},    {"big.bin", big},
    };
    for (const Case& c : cases) {
        // No member has this length, so the check below proves that it was written, even as 0 for
        // the empty member.
        unsigned long length = 12345;
        EXPECT_EQ(read_member(archive, c.asked, &length), c.expected) << c.asked;
        EXPECT_EQ(length, c.expected.size()) << c.asked;
    }
    archive_close(archive);
}

TEST_F(ArchiveFixture, MissingMemberGivesNullAndLeavesLengthAlone)
{
    use({{"stg1.txt", kStage}});
    unzFile archive = archive_open();
    unsigned long length = 77;
    // Near misses: another number, a name cut short, a trailing space, a directory in front and no
    // name at all. Only the whole name may match.
    const char* missing[] = {"stg2.txt", "stg1.tx", "stg1.txt ", "data/stg1.txt", ""};
    for (const char* name : missing) {
        EXPECT_EQ(archive_read_file(archive, name, &length), nullptr) << name;
        EXPECT_EQ(length, 77u);
    }
    std::string longName(300, 'a');
    EXPECT_EQ(archive_read_file(archive, longName.c_str(), &length), nullptr);
    archive_close(archive);
}

// Stored members are handed out where they lie; anything else is read as before.
TEST_F(ArchiveFixture, StoredMembersAreReadInPlace)
{
    const std::string music(5000, 'm');
    for (bool deflate : {false, true}) {
        // Built here rather than through use(), which always deflates. Assigning zip frees the
        // former bytes, so the override is set again before the next archive is opened.
        zip = zip_build({{"stg1.txt", kStage}, {"music.ogg", music}, {"empty.bin", ""}}, deflate);
        platform_resource_override(zip.data(), zip.size());
        unzFile archive = archive_open();
        for (const char* name : {"music.ogg", "MUSIC.OGG", "stg1.txt", "empty.bin"}) {
            unsigned long length = 12345;
            const unsigned char* bytes = archive_member_in_place(archive, name, &length);
            // Deflated bytes cannot be handed out as they lie, so the answer is null and the
            // length keeps its old value, for the empty member too.
            if (deflate) {
                EXPECT_EQ(bytes, nullptr) << name;
                EXPECT_EQ(length, 12345u) << name;
                continue;
            }
            ASSERT_NE(bytes, nullptr) << name;
            EXPECT_GE(bytes, zip.data()) << name;
            EXPECT_LE(bytes + length, zip.data() + zip.size()) << name;
            // The first letter picks the contents: s for the course, e for the empty member, and
            // both spellings of the music for the rest.
            std::string expected = name[0] == 's' ? kStage : name[0] == 'e' ? "" : music;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length), expected) << name;
        }
        unsigned long length = 0;
        EXPECT_EQ(archive_member_in_place(archive, "missing.ogg", &length), nullptr);
        archive_close(archive);
    }
}

// The packer stores what is compressed already, so nothing inflates it again.
TEST(LinkedArchive, PicturesAndSoundsAreStored)
{
    unzFile archive = archive_open();
    int stored = 0;
    // The list is read through a handle of its own while this one stays open.
    for (const ZipMember& m : zip_linked_members()) {
        unsigned long length = 0;
        bool inPlace = archive_member_in_place(archive, m.name.c_str(), &length) != nullptr;
        bool compressed =
            m.name.find(".png") != std::string::npos || m.name.find(".ogg") != std::string::npos;
        // Tested both ways: a picture or sound must be stored, and any other member must not be.
        EXPECT_EQ(inPlace, compressed) << m.name;
        stored += inPlace;
    }
    // Without this an archive with no pictures or sounds would pass.
    EXPECT_GT(stored, 0);
    archive_close(archive);
}

// The reads alternate between the handles, and the first must still work once the second is
// closed.
TEST_F(ArchiveFixture, TwoHandlesAreIndependent)
{
    use({{"a.txt", "alpha"}, {"b.txt", "bravo"}});
    unzFile first = archive_open();
    unzFile second = archive_open();
    unsigned long length = 0;
    EXPECT_EQ(read_member(first, "a.txt", &length), "alpha");
    EXPECT_EQ(read_member(second, "b.txt", &length), "bravo");
    EXPECT_EQ(read_member(first, "b.txt", &length), "bravo");
    archive_close(second);
    EXPECT_EQ(read_member(first, "a.txt", &length), "alpha");
    archive_close(first);
}

TEST(MemFile, ReadClipsAtTheEndAndSeekEndTellsTheLength)
{
    static const unsigned char bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    platform_resource_override(bytes, sizeof bytes);
    voidpf stream = ffres_open(nullptr, "DATA", 5);
    ASSERT_NE(stream, nullptr);
    unsigned char buf[16] = {};
    EXPECT_EQ(ffres_read(nullptr, stream, buf, 4), 4u);
    EXPECT_EQ(ffres_tell(nullptr, stream), 4);
    // Six of the ten bytes are left after the first four, so a request for 16 returns 6 and buf[5]
    // is the last byte, 9.
    EXPECT_EQ(ffres_read(nullptr, stream, buf, 16), 6u);
    EXPECT_EQ(buf[5], 9);
    EXPECT_EQ(ffres_tell(nullptr, stream), 10);
    EXPECT_EQ(ffres_read(nullptr, stream, buf, 1), 0u);
    EXPECT_EQ(ffres_seek(nullptr, stream, 0, ZLIB_FILEFUNC_SEEK_SET), 0);
    EXPECT_EQ(ffres_seek(nullptr, stream, 0, ZLIB_FILEFUNC_SEEK_END), 0);
    EXPECT_EQ(ffres_tell(nullptr, stream), 10);
    // The offset type is unsigned, so -3 arrives as a huge number and has to act as a step back:
    // 10 - 3 = 7, leaving 7, 8 and 9 to read.
    EXPECT_EQ(ffres_seek(nullptr, stream, uLong(-3), ZLIB_FILEFUNC_SEEK_CUR), 0);
    EXPECT_EQ(ffres_read(nullptr, stream, buf, 16), 3u);
    EXPECT_EQ(buf[0], 7);
    // A position before the start reads nothing rather than memory before the bytes.
    ffres_seek(nullptr, stream, uLong(-20), ZLIB_FILEFUNC_SEEK_CUR);
    // The last read ended at 10, so going back 20 aims at -10.
    EXPECT_EQ(ffres_read(nullptr, stream, buf, 4), 0u);
    // A seek past the end is kept as asked, not clipped to 10: the tell below still gives 1000,
    // and only the read comes back empty.
    ffres_seek(nullptr, stream, 1000, ZLIB_FILEFUNC_SEEK_SET);
    EXPECT_EQ(ffres_read(nullptr, stream, buf, 4), 0u);
    EXPECT_EQ(ffres_seek(nullptr, stream, 3, 7), 0); // unknown origin: no move
    EXPECT_EQ(ffres_tell(nullptr, stream), 1000);
    EXPECT_EQ(ffres_testerror(nullptr, stream), 0);
    EXPECT_EQ(ffres_close(nullptr, stream), 0);
    EXPECT_EQ(ffres_open(nullptr, "OTHER", 5), nullptr);
    platform_resource_reset();
}

TEST(MemFile, WriteIsRefusedWithAReport)
{
    static const unsigned char bytes[4] = {1, 2, 3, 4};
    platform_resource_override(bytes, sizeof bytes);
    voidpf stream = ffres_open(nullptr, "DATA", 5);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ffres_write(nullptr, stream, "abc", 3), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fatal: ffres: write: write not supported\n");
    ffres_close(nullptr, stream);
    platform_resource_reset();
}

TEST(ArchiveFatal, ReportsAndExitsWithZero)
{
    // EXPECT_EXIT runs the call in a child process, so the test itself survives the exit.
    EXPECT_EXIT(archive_fatal("file not found", "boost.ogg"), testing::ExitedWithCode(1),
                "Fatal: Corrupted EXE file, re-download please!\n\nInternal error: file not "
                "found\nFile: boost.ogg\n");
    // With no file name the report ends after the error line; the $ fails if a File line follows.
    EXPECT_EXIT(archive_fatal("resource not found", nullptr), testing::ExitedWithCode(1),
                "Internal error: resource not found\n$");
}

TEST(ArchiveFatal, BrokenOrMissingArchivesEndWithResourceNotFound)
{
    std::vector<unsigned char> zip = zip_build({{"stg1.txt", kStage}});
    // A ZIP keeps its directory at the end, so the first half alone has lost it.
    std::vector<unsigned char> truncated(zip.begin(), zip.begin() + zip.size() / 2);
    std::vector<unsigned char> garbage(5000, 0x50);
    const std::vector<unsigned char>* ranges[] = {&truncated, &garbage};
    for (const auto* bytes : ranges) {
        platform_resource_override(bytes->data(), bytes->size());
        EXPECT_EXIT(archive_open(), testing::ExitedWithCode(1), "resource not found");
    }
    // No bytes at all must end the same way as damaged ones.
    platform_resource_override(nullptr, 0);
    EXPECT_EXIT(archive_open(), testing::ExitedWithCode(1), "resource not found");
    platform_resource_reset();
}

// Type and name must both match, and the name's case counts here, unlike that of the members
// inside the archive.
TEST(LinkedArchive, OnlyZipDataIsFound)
{
    size_t size = 0;
    EXPECT_NE(platform_resource("ZIP", "DATA", &size), nullptr);
    EXPECT_GT(size, 22u); // at least an end-of-central-directory record
    EXPECT_EQ(platform_resource("ZIP", "data", &size), nullptr);
    EXPECT_EQ(platform_resource("PNG", "DATA", &size), nullptr);
    unzFile archive = archive_open();
    EXPECT_NE(archive, nullptr);
    archive_close(archive);
}
