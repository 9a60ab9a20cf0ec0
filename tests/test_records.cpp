// SPDX-License-Identifier: GPL-3.0-or-later
// test_records.cpp: the course digest, the record update rule, the records file
// (round trip, bad files, two writers), recording a race and replaying its ghost.
#include "core/records.h"

#include "app.h"
#include "platform.h"
#include "core/race.h"
#include "render/text.h"
#include "core/stage.h"

#include "support/fuzz_seeds.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace
{

// A small closed course, and the same with its second point moved.
const char* const SQUARE = "0 0 0 20 0 0 0 0 0\n"
                           "0 0 -500 20 0 0 0 0 0\n"
                           "-500 0 -500 20 0 0 0 0 0\n"
                           "-500 0 0 20 0 0 0 0 0\n";
// Differs from SQUARE in one number, the second point's z, -499 for -500. The point count and the
// other columns agree, so a changed digest can come from nothing but the moved point.
const char* const SQUARE_MOVED = "0 0 0 20 0 0 0 0 0\n"
                                 "0 0 -499 20 0 0 0 0 0\n"
                                 "-500 0 -500 20 0 0 0 0 0\n"
                                 "-500 0 0 20 0 0 0 0 0\n";

// Makes the text the course in memory, which records_digest reads. What stage_parse returns is not
// looked at, so a text that fails to parse would show up later as an unexpected digest.
void load(const char* text)
{
    stage_parse(text, std::strlen(text));
}

// Gives the file's bytes unchanged. A path that cannot be opened gives an empty string, the same
// as an empty file, so a test that compares two reads has to make sure that the first one held
// something.
std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the file's whole content. The stream is a temporary, so it is flushed and closed before
// the function returns and the next read sees all bytes. It makes no folders and reports no
// failure; the caller makes the folder first.
void write_all(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<GhostSample> ghost_of(int n)
{
    std::vector<GhostSample> g;
    for (int i = 0; i < n; i++)
        g.push_back(GhostSample{0.016f * float(i + 1), 2.0f * float(i), 0.5f, -0.1f, 0.02f, 2});
    return g;
}

// Space held from the start signal, a steer ramp and back every second.
std::vector<TapeStep> tape_of(int n)
{
    std::vector<TapeStep> t;
    for (int i = 0; i < n; i++) {
        // 62 updates of 16 ms make 0.992 s, so the pattern starts again about once a second.
        int k = i % 62;
        // Steer climbs 0.1 an update to 1.0 at k = 10 and falls back to 0 at k = 20: k = 5 and k =
        // 15 both give 0.5. From k = 20 to 61 it stays at 0.
        float steer = k < 10 ? 0.1f * float(k) : k < 20 ? 0.1f * float(20 - k) : 0;
        // The first flag is the held key and the second its press, set on update 313 alone.
        // Updates 0 to 312 are the countdown, so a tape of 313 steps or fewer has no press in it.
        t.push_back(TapeStep{uint8_t(i >= 313), uint8_t(i == 313), steer, 0});
    }
    return t;
}

// A data home of our own for every test, and records forgotten between tests.
class Records : public ::testing::Test
{
  protected:
    std::string home;
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this must be an array of our own and not
        // a pointer to the literal.
        char dir[] = "/tmp/zorvane-records-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        home = dir;
        setenv("HOME", dir, 1);
        // The data folder is named but not made, so tests can check that a save creates it and
        // that an unfinished race does not.
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        records = RecordsState{{}, {}, 0, 0, 0, 1, 0, {}, 0, 0};
        // Matches the three lap times that finish_race fills in.
        race.lapCount = 3;
        // Every test starts on the square. Digest and file path follow the course in memory, so a
        // test that loads another one must do so before it asks for either.
        load(SQUARE);
    }
    void TearDown() override
    {
        platform_finish_off_frame(); // a save still being written refills the folder
        chmod(home.c_str(), 0700);
        // A test that stops at a failed ASSERT can leave a folder without write permission, and rm
        // could not delete the entries inside it. Write permission is therefore given back first.
        std::string cmd = "chmod -R u+w '" + home + "' && rm -rf '" + home + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    // Records of the square as a finished race left them: a ghost and, with a
    // race time, a tape of the countdown and as many updates as the ghost.
    static CourseRecords square_records(float race, float lap, int samples)
    {
        // The digest is that of the course loaded at the time of the call. Without a race time the
        // tape stays empty, because the reader refuses a tape that has no race time. The list of
        // best races is left empty for the caller to fill.
        return CourseRecords{records_digest(), race, lap, ghost_of(samples),
                             race > 0 ? tape_of(313 + samples) : std::vector<TapeStep>{}};
    }
};

} // namespace

// ---- Course identity ------------------------------------------------------------

TEST_F(Records, TheDigestSurvivesADumpAndReloadOfTheShippedCourse)
{
    stage_load();
    uint64_t shipped = records_digest();
    ASSERT_EQ(mkdir((home + "/data").c_str(), 0700), 0);
    // With a null buffer getcwd allocates the string itself, hence the free below.
    char* cwd = getcwd(nullptr, 0);
    // The dump goes to a path taken from the working directory, so the test moves into its own
    // folder and the dump is written and read back there.
    ASSERT_EQ(chdir(home.c_str()), 0);
    bool dumped = stage_dump();
    std::string text = read_all(STAGE_DUMP_PATH);
    // Goes back before the dump's result is checked: a failed check ends the test, and later tests
    // would otherwise run in a folder that TearDown has removed.
    ASSERT_EQ(chdir(cwd), 0);
    std::free(cwd);
    ASSERT_TRUE(dumped);
    load(text.c_str());
    EXPECT_EQ(records_digest(), shipped);

    stage.points[5].x += 0.01f;
    EXPECT_NE(records_digest(), shipped) << "a moved point is another course";
    stage.points[5].x -= 0.01f;
    stage.points[5].halfWidth += 1;
    EXPECT_NE(records_digest(), shipped) << "a wider road is another course";
}

TEST_F(Records, TheDigestFollowsThePointsNotTheirCarriedValues)
{
    uint64_t square = records_digest();
    load(SQUARE_MOVED);
    EXPECT_NE(records_digest(), square);
    // The first point's last five columns change while its first four stay, and the digest must
    // not notice.
    load("0 0 0 20 7.5 1 2 3 4\n0 0 -500 20 0 0 0 0 0\n-500 0 -500 20 0 0 0 0 0\n"
         "-500 0 0 20 0 0 0 0 0\n");
    EXPECT_EQ(records_digest(), square);
    // -0 and 0 compare equal but differ in their sign bit, so a digest taken over the raw bits
    // would make two courses of this one.
    load("-0 0 0 20 0 0 0 0 0\n0 0 -500 20 0 0 0 0 0\n-500 0 -500 20 0 0 0 0 0\n"
         "-500 0 0 20 0 0 0 0 0\n");
    EXPECT_EQ(records_digest(), square) << "-0 is the same place as 0";
    // The three points left are the same as the square's first three, so the fourth has to count
    // in the digest too.
    load("0 0 0 20 0 0 0 0 0\n0 0 -500 20 0 0 0 0 0\n-500 0 -500 20 0 0 0 0 0\n");
    EXPECT_NE(records_digest(), square) << "a point fewer";
}

// ---- The update rule ------------------------------------------------------------

TEST_F(Records, RaceAndLapRecordsAreJudgedApartAndATieKeepsTheRecord)
{
    // One finish judged against the records before it. The laps add up to the race time, as in 21
    // + 19.5 + 19.5 = 60, and the shortest is set against bestLap. newGhost follows the race
    // record alone: a faster lap in a slower race leaves the old ghost.
    struct Case {
        const char* what;
        float bestRace, bestLap; // before; 0 for none
        float raceTime, laps[3];
        int beaten;
        float newRace, newLap;
        bool newGhost;
    } cases[] = {
        {"no records yet", 0, 0, 60, {21, 19.5f, 19.5f}, RECORD_RACE | RECORD_LAP, 60, 19.5f, true},
        {"faster race and lap",
         62,
         20,
         60,
         {21, 19.5f, 19.5f},
         RECORD_RACE | RECORD_LAP,
         60,
         19.5f,
         true},
        {"faster race, slower laps", 62, 19, 61, {20, 21, 20}, RECORD_RACE, 61, 19, true},
        {"slower race, a faster lap", 58, 20, 60, {25, 19, 16}, RECORD_LAP, 58, 16, false},
        {"a tie on both", 60, 19.5f, 60, {21, 19.5f, 19.5f}, 0, 60, 19.5f, false},
        {"slower on both", 59, 19, 61, {20, 21, 20}, 0, 59, 19, false},
    };
    for (const Case& c : cases) {
        // The old ghost has 3 samples and the new run 7, with tapes of 313 + 3 = 316 and 313 + 7 =
        // 320 steps. The sizes checked below therefore tell whether ghost and tape were replaced,
        // and that they went together.
        CourseRecords r = square_records(c.bestRace, c.bestLap, c.bestRace > 0 ? 3 : 0);
        std::vector<GhostSample> run = ghost_of(7);
        EXPECT_EQ(records_judge(&r, c.raceTime, c.laps, 3, run, tape_of(320)), c.beaten) << c.what;
        EXPECT_EQ(r.bestRace, c.newRace) << c.what;
        EXPECT_EQ(r.bestLap, c.newLap) << c.what;
        EXPECT_EQ(r.ghost.size(), c.newGhost ? 7u : c.bestRace > 0 ? 3u : 0u) << c.what;
        EXPECT_EQ(r.tape.size(), c.newGhost ? 320u : c.bestRace > 0 ? 316u : 0u) << c.what;
    }
}

// ---- The file -------------------------------------------------------------------

// The top five: a time goes after those it does not beat, a tie after the time
// set first, and the sixth falls out.
TEST(RecordsTopFive, ATimeTakesItsPlaceAmongTheBestFive)
{
    // place is the index in the list counted from 0, or -1 when the time does not get in. A time
    // of 0 means no time and must not be taken for the fastest.
    struct Case {
        const char* what;
        std::vector<float> before;
        float time;
        int place;
        std::vector<float> after;
    } cases[] = {
        {"the first", {}, 60, 0, {60}},
        {"a new best", {60, 62}, 59, 0, {59, 60, 62}},
        {"between", {58, 62}, 60, 1, {58, 60, 62}},
        {"a tie goes after", {58, 60, 62}, 60, 2, {58, 60, 60, 62}},
        {"the sixth best falls out", {50, 51, 52, 53, 54}, 51.5f, 2, {50, 51, 51.5f, 52, 53}},
        {"slower than five", {50, 51, 52, 53, 54}, 55, -1, {50, 51, 52, 53, 54}},
        {"a tie with the fifth", {50, 51, 52, 53, 54}, 54, -1, {50, 51, 52, 53, 54}},
        {"no time", {50}, 0, -1, {50}},
    };
    for (const Case& c : cases) {
        std::vector<TopTime> top;
        // The old entries are dated 1, 2, 3 and so on and the new one 99, so equal times can still
        // be told apart: for the tie at 60 the date 99 must be found at index 2, behind the older
        // 60.
        for (size_t i = 0; i < c.before.size(); i++)
            top.push_back(TopTime{c.before[i], int64_t(i + 1), {1, 2, 3}});
        EXPECT_EQ(records_top_insert(&top, TopTime{c.time, 99, {4, 5, 6}}), c.place) << c.what;
        std::vector<float> times;
        for (const TopTime& t : top)
            times.push_back(t.race);
        EXPECT_EQ(times, c.after) << c.what;
        if (c.place >= 0) {
            EXPECT_EQ(top[c.place].date, 99) << c.what << ": the date and laps go with it";
            EXPECT_EQ(top[c.place].laps[2], 6) << c.what;
        }
    }
}

// Each race of the five keeps its date and laps through the file, and a save
// merges the file's five with the race's.
TEST_F(Records, TheBestFiveKeepTheirDatesAndLapsAndMergeWithTheFile)
{
    CourseRecords mine = square_records(60, 19, 4);
    mine.top = {TopTime{60, 1700000000, {20, 20.5f, 19.5f}}, TopTime{63, 1700000100, {21, 21, 21}}};
    std::string why;
    ASSERT_TRUE(records_write(mine, &why)) << why;
    CourseRecords other = square_records(61, 20, 3);
    // Merged with the 60 and 63 already on file, these give 60, 61, 63, 64, 65, and the 66 falls
    // out. Its best race of 61 loses to 60, so the file's ghost of 4 samples must survive this
    // save of 3.
    other.top = {TopTime{61, 1800000000, {20, 20, 21}}, TopTime{64, 1800000100, {21, 22, 21}},
                 TopTime{65, 1800000200, {21, 22, 22}}, TopTime{66, 1800000300, {22, 22, 22}}};
    ASSERT_TRUE(records_write(other, &why)) << why;
    CourseRecords read;
    bool missing;
    ASSERT_TRUE(records_read(records_digest(), &read, &missing, &why)) << why;
    ASSERT_EQ(read.top.size(), size_t(TOP_TIMES));
    const float races[TOP_TIMES] = {60, 61, 63, 64, 65};
    for (int i = 0; i < TOP_TIMES; i++)
        EXPECT_EQ(read.top[i].race, races[i]) << i;
    EXPECT_EQ(read.top[0].date, 1700000000);
    EXPECT_EQ(read.top[0].laps[1], 20.5f);
    EXPECT_EQ(read.top[1].date, 1800000000);
    EXPECT_EQ(read.bestRace, 60);
    EXPECT_EQ(read.ghost.size(), 4u) << "the ghost stays the best race's";
    // The same save again changes nothing.
    std::string before = read_all(records_path(records_digest()));
    // The merge has to see that these races are on file already. Inserted again as ties, a second
    // 61 would go in behind the first and push the 65 out of the list.
    ASSERT_TRUE(records_write(other, &why)) << why;
    EXPECT_EQ(read_all(records_path(records_digest())), before);
}

TEST_F(Records, AFileReadsBackAsItWasWritten)
{
    CourseRecords written = square_records(61.25f, 19.75f, 500);
    // One sample gets a lateral of its own, so that a reader that mixed up samples or lost the
    // sign would be caught.
    written.ghost[3].lateral = -7.5f;
    std::string why;
    ASSERT_TRUE(records_write(written, &why)) << why;
    struct stat st;
    ASSERT_EQ(stat((home + "/data/zorvane").c_str(), &st), 0) << "the folder is created";
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    fuzz_seed("fuzz_records", read_all(records_path(written.digest)));
    CourseRecords read;
    // Starts as true so that the check below proves the read cleared it.
    bool missing = true;
    ASSERT_TRUE(records_read(written.digest, &read, &missing, &why)) << why;
    EXPECT_FALSE(missing);
    EXPECT_EQ(read.digest, written.digest);
    EXPECT_EQ(read.bestRace, 61.25f);
    EXPECT_EQ(read.bestLap, 19.75f);
    ASSERT_EQ(read.ghost.size(), 500u);
    // Compares the bits, since a sample is six floats with no gaps between them and nothing may be
    // rounded on the way through the file.
    EXPECT_EQ(std::memcmp(read.ghost.data(), written.ghost.data(), 500 * sizeof(GhostSample)), 0);
    ASSERT_EQ(read.tape.size(), 813u);
    // A TapeStep has padding between its two one-byte flags and the float after them, and padding
    // bytes need not be equal. The encoded forms are compared instead of the memory.
    EXPECT_EQ(tape_encode(read.tape), tape_encode(written.tape));
    EXPECT_EQ(records_encode(read), records_encode(written));

    load(SQUARE_MOVED);
    // A course without a file is not an error: the read succeeds, sets missing and clears what
    // read still held from the course before.
    ASSERT_TRUE(records_read(records_digest(), &read, &missing, &why));
    EXPECT_TRUE(missing) << "another course has no records yet";
    EXPECT_EQ(read.bestRace, 0);
}

namespace
{

// A copy of the bytes with v stored at offset at, lowest byte first: v = 1 becomes 01 00 00 00.
// The four bytes must lie inside the string, as nothing here checks the offset.
std::string with32(std::string bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        bytes[at + i] = char((v >> (8 * i)) & 0xff);
    return bytes;
}

// The checksum made right again after a change: only the check named fails.
std::string resealed(std::string bytes)
{
    // The last four bytes are thrown away whatever they hold, so the input needs at least four.
    // For a good file with a zero added, three checksum bytes and the zero go and the first
    // checksum byte stays, which leaves content one byte too long under a correct checksum.
    bytes.resize(bytes.size() - 4);
    uint32_t crc =
        uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
    bytes.resize(bytes.size() + 4);
    return with32(bytes, bytes.size() - 4, crc);
}

// The same records as an older version wrote them: without the best races
// (version 2), and without a tape either (version 1, which the caller clears).
std::string as_version(const std::string& bytes, uint32_t version)
{
    // Reads a little-endian number. Each byte passes through uint8_t first, because a char may be
    // signed and a byte of 0x80 or more would then fill the higher bits with ones.
    auto get32 = [&bytes](size_t at) {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++)
            v |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
        return v;
    };
    // The best races follow the tape.
    size_t topAt = RECORDS_HEADER_BYTES + get32(24) * 24 + get32(28);
    // Offset 24 holds the sample count, at 24 bytes a sample, and offset 28 the tape's length in
    // bytes. All from the best races up to the checksum is cut. The old checksum is kept just to
    // give resealed its four bytes to replace.
    std::string old = bytes.substr(0, topAt) + bytes.substr(bytes.size() - 4);
    return resealed(with32(old, 4, version));
}

} // namespace

namespace
{

// Finishes a race on the course in memory as race_step would leave it, and
// waits for the save it began unless told not to.
void finish_race(float time, bool waitForTheSave = true)
{
    // Begins a new race but reads the file again only if the records are not loaded for this
    // course. A test that wants a fresh read sets records.loaded to 0 first; one that wants the
    // file to change unnoticed leaves it alone.
    race_enter();
    app_mode_reset();
    // Ten updates record ten samples, which is why tests expect a ghost of 10 after a record here.
    // The clock rises in tenths of the time and reaches it on the last update, the one that
    // finishes the race.
    for (int i = 1; i <= 10; i++) {
        race.clock = time * float(i) / 10;
        race.distance = float(i);
        race.finished = i == 10;
        race.totalTime = time;
        // Three equal laps, so the lap record is a third of the race time: 57 gives laps of 19 and
        // 60 laps of 20.
        race.lapTimes[0] = race.lapTimes[1] = race.lapTimes[2] = time / 3;
        records_race_step();
    }
    if (waitForTheSave)
        platform_finish_off_frame();
}

// The tape length as the header keeps it, little-endian at offset 28. The bytes must hold at least
// the 32 up to the end of that field.
uint32_t records_get_tape_length(const std::string& bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; i++)
        v |= uint32_t(uint8_t(bytes[28 + i])) << (8 * i);
    return v;
}

// A damaged file and the words that name it in a failure message.
struct BadFile {
    const char* what;
    std::string bytes;
};

// Expects the encoded records of a 60 race with 10 samples, a tape and one best race. The offsets
// counted from the end rely on that one entry: 4 bytes of count, 4 of race time, 8 of date, 12 of
// laps and 4 of checksum make 32, so the count is at size - 32, its race time at size - 28 and its
// third lap at size - 8. The byte at size - 40 lies in the tape, just before the count.
std::vector<BadFile> bad_files(const std::string& good)
{
    std::vector<BadFile> bad = {
        {"empty", ""},
        {"wrong magic", resealed(with32(good, 0, 0x43525a56))},
        {"another version", resealed(with32(good, 4, RECORDS_VERSION + 1))},
        {"wrong checksum", with32(good, good.size() - 4, 12345)},
        {"a flipped bit under the checksum",
         good.substr(0, 40) + char(good[40] ^ 1) + good.substr(41)},
        {"a huge count", resealed(with32(good, 24, 0xffffffffu))},
        {"one sample over the bound", resealed(with32(good, 24, GHOST_MAX_SAMPLES + 1))},
        {"a count the length does not hold", resealed(with32(good, 24, 11))},
        {"another course's digest", resealed(with32(good, 8, 1))},
        {"a race time that is not a number", resealed(with32(good, 16, 0x7fc00000))},
        {"a negative lap time", resealed(with32(good, 20, 0xc1a00000))},
        {"a ghost clock going back", resealed(with32(good, 32 + 24, 0x42c80000))},
        {"a byte too many", resealed(good + '\0')},
        {"a tape length over the bound", resealed(with32(good, 28, uint32_t(TAPE_MAX_BYTES + 1)))},
        {"a tape length the file does not hold",
         resealed(with32(good, 28, records_get_tape_length(good) + 1))},
        {"a damaged tape under a good checksum",
         resealed(good.substr(0, good.size() - 40) + char(good[good.size() - 40] ^ 1) +
                  good.substr(good.size() - 39))},
        {"more best races than five", resealed(with32(good, good.size() - 32, TOP_TIMES + 1))},
        {"a best race that is not the best race time",
         resealed(with32(good, good.size() - 28, 0x42700001))},
        {"a best race's lap time that is not a number",
         resealed(with32(good, good.size() - 8, 0x7fc00000))},
        {"a tape without a race time",
         records_encode(CourseRecords{records_digest(), 0, 19, {}, tape_of(5)})},
        {"oversized", std::string(RECORDS_MAX_BYTES + 1, '\0')},
    };
    // Lengths to cut the file to: inside and between the header's fields, at the start of the
    // ghost, in the middle of a sample, without the checksum and one byte short. The shortest ones
    // leave less than a checksum's four bytes to read.
    const size_t fields[] = {
        1, 4, 8, 12, 16, 20, 24, 28, 32, 32 + 10, good.size() - 4, good.size() - 1};
    for (size_t at : fields)
        bad.push_back({"truncated", good.substr(0, at)});
    return bad;
}

// Counts line ends, so a message without its newline counts as no line and fails the tests that
// expect one.
int line_count(const std::string& text)
{
    return int(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

// Version 1 had no tape and a zero where version 2 keeps its length.
TEST_F(Records, AVersionOneFileIsStillReadAndTheNextRecordAddsATape)
{
    CourseRecords old = square_records(60, 19, 10);
    old.tape.clear();
    std::string v1 = as_version(records_encode(old), 1);
    // Header, ten samples and checksum, with nothing between: proof that as_version cut the whole
    // list of best races and no more.
    ASSERT_EQ(v1.size(), RECORDS_HEADER_BYTES + 10 * 24 + 4);
    std::string path = records_path(records_digest());
    // write_all makes no folders, and no save has made this one yet.
    ASSERT_TRUE(platform_make_dirs(home + "/data/zorvane"));
    write_all(path, v1);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(race_enter());
    // An old version is read silently, unlike a damaged file, which gets one line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(records.course.bestRace, 60);
    EXPECT_EQ(records.course.bestLap, 19);
    EXPECT_EQ(records.course.ghost.size(), 10u);
    EXPECT_TRUE(records.course.tape.empty());

    CourseRecords read;
    std::string why;
    // Here the tape is left in and just the version says 1, so the file is longer than its sample
    // count explains.
    EXPECT_FALSE(records_decode(as_version(records_encode(square_records(60, 19, 10)), 1),
                                records_digest(), &read, &why))
        << "version 1 has no tape after its ghost";
    EXPECT_EQ(why, "wrong length");

    finish_race(58);
    ASSERT_TRUE(records_decode(read_all(path), records_digest(), &read, &why)) << why;
    EXPECT_EQ(read.bestRace, 58);
    // One tape step for each of the ten updates of finish_race.
    EXPECT_EQ(read.tape.size(), 10u) << "written anew, with the new record's tape";
    ASSERT_EQ(read.top.size(), 2u) << "the old best race kept among the best, of no date";
    EXPECT_EQ(read.top[0].race, 58);
    EXPECT_GT(read.top[0].date, 0);
    EXPECT_EQ(read.top[1].race, 60);
    EXPECT_EQ(read.top[1].date, 0);
}

// Each bad file: ignored with one line, no crash, another course's file kept, and
// the next finished race replaces it cleanly.
TEST_F(Records, BadFilesAreIgnoredAndReplacedByTheNextFinish)
{
    std::string why;
    // The helper takes its digest from the course in memory, so the other course must be loaded
    // while its records are built and saved, and the square loaded again before its own path is
    // asked for.
    load(SQUARE_MOVED);
    ASSERT_TRUE(records_write(square_records(50, 16, 5), &why)) << why;
    std::string otherPath = records_path(records_digest());
    std::string other = read_all(otherPath);
    load(SQUARE);
    std::string path = records_path(records_digest());
    std::string good = records_encode(square_records(60, 19, 10));

    fuzz_seed("fuzz_records", good);
    for (const BadFile& bad : bad_files(good)) {
        fuzz_seed("fuzz_records", bad.bytes);
        SCOPED_TRACE(std::string(bad.what) + ", " + std::to_string(bad.bytes.size()) + " bytes");
        write_all(path, bad.bytes);
        // Makes race_enter read the bad file now instead of keeping the records left by the case
        // before.
        records.loaded = 0;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(race_enter());
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(line_count(said), 1) << said;
        EXPECT_NE(said.find("records ignored"), std::string::npos) << said;
        EXPECT_EQ(records.course.bestRace, 0);
        EXPECT_EQ(records.course.bestLap, 0);
        EXPECT_TRUE(records.course.ghost.empty());
        EXPECT_EQ(read_all(path), bad.bytes) << "reading changes nothing";

        testing::internal::CaptureStderr();
        // The race is entered again inside, but the records count as loaded by now, so the bad
        // file is not reported a second time. The save must replace it silently too.
        finish_race(58);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        CourseRecords read;
        bool missing;
        ASSERT_TRUE(records_read(records_digest(), &read, &missing, &why)) << why;
        EXPECT_EQ(read.bestRace, 58);
        EXPECT_EQ(read.ghost.size(), 10u);
        EXPECT_EQ(read_all(otherPath), other) << "another course's records are kept";
    }
}

TEST_F(Records, ADirectoryInTheFilesPlaceIsIgnoredAndNotReplaced)
{
    std::string path = records_path(records_digest());
    // Makes a folder at the very path where the file belongs, so the file cannot be renamed over
    // it.
    ASSERT_TRUE(platform_make_dirs(path));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(race_enter());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(line_count(said), 1) << said;
    EXPECT_EQ(records.course.bestRace, 0);

    testing::internal::CaptureStderr();
    finish_race(58);
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(line_count(said), 1) << said;
    EXPECT_NE(said.find("could not save the records"), std::string::npos) << said;
    EXPECT_EQ(records.course.bestRace, 58) << "the game carries on with the new record";
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// A failed save costs only the new record: the old file stays as it was.
TEST_F(Records, AFailedSaveLeavesTheOldFileAlone)
{
    std::string why;
    ASSERT_TRUE(records_write(square_records(60, 19, 10), &why)) << why;
    std::string path = records_path(records_digest());
    std::string old = read_all(path);
    // Each spoil makes one save fail in its own way, and the loop puts permissions and environment
    // back after each. The link case must stay last: its link is not undone, and the check after
    // the loop looks for it.
    struct Case {
        const char* what;
        void (*spoil)(const std::string& home, const std::string& path);
    } cases[] = {
        {"a read-only file",
         [](const std::string&, const std::string& p) { chmod(p.c_str(), 0444); }},
        {"a read-only folder",
         [](const std::string& h, const std::string&) {
             chmod((h + "/data/zorvane").c_str(), 0500);
         }},
        {"no data folder can be made",
         [](const std::string& h, const std::string&) {
             setenv("XDG_DATA_HOME", (h + "/plain-file/data").c_str(), 1);
             write_all(h + "/plain-file", "x");
         }},
        // The records are the game's own: a link there is never written through.
        {"a link to a writable file",
         [](const std::string& h, const std::string& p) {
             // The real file moves away and a link takes its place, so reading through path still
             // gives the old bytes. They would change if the save wrote through the link.
             rename(p.c_str(), (h + "/elsewhere").c_str());
             symlink((h + "/elsewhere").c_str(), p.c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "a read-only folder" && geteuid() == 0) {
            std::printf("skipped: %s (root writes into read-only folders)\n", c.what);
            continue;
        }
        // After a failed save the 58 is still held in memory, where another 58 would be a tie.
        // Forgetting it lets each case begin from what can be read on disk.
        records.loaded = 0;
        c.spoil(home, path);
        testing::internal::CaptureStderr();
        finish_race(58);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(line_count(said), 1) << said;
        EXPECT_NE(said.find("could not save the records"), std::string::npos) << said;
        // path was worked out before the environment changed, so it still names the old file when
        // the data folder points elsewhere.
        EXPECT_EQ(read_all(path), old);
        chmod(path.c_str(), 0600);
        chmod((home + "/data/zorvane").c_str(), 0700);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    }
    struct stat st;
    // lstat looks at the link itself, where stat would follow it and report the file behind it.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the last case's link is still a link";
}

// A file the player cannot read (mode 0200) may hold the best five: a finish
// says so and leaves it, where a damaged one would be replaced. Root reads any
// file, so the save runs in a child that is not root.
TEST_F(Records, AFileThatCannotBeReadIsLeftAsItIs)
{
    std::string why;
    ASSERT_TRUE(records_write(square_records(60, 19, 10), &why)) << why;
    std::string path = records_path(records_digest());
    std::string old = read_all(path);
    const uid_t NOBODY = 65534;
    std::string folder = home + "/data/zorvane";
    // mkdtemp makes its folder for the owner alone. Opened up like this, the child can enter the
    // folders and write there under its other user, which leaves the file's own mode as the one
    // obstacle.
    for (const std::string& d : {home, home + "/data", folder})
        ASSERT_EQ(chmod(d.c_str(), 0777), 0) << d;
    ASSERT_EQ(chmod(path.c_str(), 0200), 0);
    if (geteuid() == 0) {
        // The child must own the file for mode 0200 to mean write but not read for it.
        ASSERT_EQ(chown(path.c_str(), NOBODY, NOBODY), 0);
    }
    // Better on both counts than the file's 60 and 19, so the child has something to save and the
    // refusal cannot be put down to a lack of new records.
    CourseRecords better = square_records(58, 18, 10);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first, since after setuid the process no longer has the right to change
        // it.
        if (geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
            _exit(3);
        std::string childWhy;
        bool saved = records_write(better, &childWhy);
        bool said = childWhy.find("left as it is") != std::string::npos;
        // _exit ends the child at once, without the test runner's exit handlers and without
        // writing out buffered output copied from the parent.
        _exit(saved ? 1 : said ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved over it, 2: no reason given, 3: no nobody";
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(read_all(path), old) << "the best five are still there";
}

// Each copy replaces the file whole by renaming its own temporary file over it,
// and under the folder's lock keeps what the other saved when it is better.
TEST_F(Records, TwoCopiesSavingAtOnceLeaveOneWholeFileWithTheBetterRecords)
{
    std::string why;
    ASSERT_TRUE(records_write(square_records(70, 23, 1), &why)) << why;
    const int SAVES = 30;
    pid_t children[2];
    for (int k = 0; k < 2; k++) {
        children[k] = fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            // Big files, so that the two copies' writes overlap.
            CourseRecords mine = square_records(60 + float(k), 19, 20000 + 1000 * k);
            bool ok = true;
            // The write stands before the && so that every save is made even after one has failed.
            for (int i = 0; i < SAVES; i++)
                ok = records_write(mine, nullptr) && ok;
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    CourseRecords read;
    bool missing;
    ASSERT_TRUE(records_read(records_digest(), &read, &missing, &why)) << why;
    EXPECT_EQ(read.bestRace, 60) << "the better race stays, whichever copy saved last";
    EXPECT_EQ(read.ghost.size(), 20000u);
    // Counts the entries with hidden ones included. The count itself is written one level up,
    // outside the listed data folder, or it would count its own output file.
    std::string cmd = "ls -A '" + home + "/data/zorvane' | wc -l > '" + home + "/count'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(std::atoi(read_all(home + "/count").c_str()), 1)
        << "no temporary file is left behind";
}

// Another copy of the game saved this course after this race began: the file
// keeps the better of each record, whoever saves last; the ghost goes with the
// race record.
TEST_F(Records, ASaveKeepsTheBetterOfEachRecordOnFile)
{
    // This race is 57 with laps of 19 and a ghost of 10 samples, the other copy's ghost has 3.
    // With 60 and 18 on file the result mixes both: race 57 and its ghost from here, lap 18 from
    // the file.
    struct Case {
        const char* what;
        float fileRace, fileLap; // what the other copy saved; 0: no file
        float race, lap;         // on file afterwards
        size_t ghost;
    } cases[] = {
        {"no file", 0, 0, 57, 19, 10},
        {"worse on both", 60, 20, 57, 19, 10},
        {"a better race on file", 56, 20, 56, 19, 3},
        {"a better lap on file", 60, 18, 57, 18, 10},
        {"better on both", 55, 18, 55, 18, 3},
    };
    std::string path = records_path(records_digest());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink(path.c_str());
        records.loaded = 0;
        ASSERT_TRUE(race_enter());
        ASSERT_EQ(records.course.bestRace, 0) << "nothing on file when the race began";
        if (c.fileRace > 0) {
            CourseRecords other = square_records(c.fileRace, c.fileLap, 3);
            // Written after the entry above has marked the records as loaded. finish_race enters
            // once more without reading the file, so the other copy's times first come into play
            // when the save merges.
            write_all(path, records_encode(other));
        }
        finish_race(57); // laps of 19
        CourseRecords read;
        bool missing;
        std::string why;
        ASSERT_TRUE(records_read(records_digest(), &read, &missing, &why)) << why;
        EXPECT_EQ(read.bestRace, c.race);
        EXPECT_EQ(read.bestLap, c.lap);
        EXPECT_EQ(read.ghost.size(), c.ghost);
    }
}

// The finish decides what to save and the file is written off the frame: the
// update returns while the folder's lock, held here as another copy of the game
// would hold it, keeps the save waiting.
TEST_F(Records, TheFinishingUpdateLeavesTheWritingToTheSaver)
{
    std::string dir = home + "/data/zorvane";
    ASSERT_TRUE(platform_make_dirs(dir));
    int lock = platform_lock_folder(dir);
    ASSERT_GE(lock, 0);
    // Waiting here would hang: the save needs the lock that this test holds until further down.
    finish_race(60, false);
    EXPECT_EQ(records.course.bestRace, 60) << "the update has judged the race";
    std::string path = records_path(records_digest());
    struct stat st;
    EXPECT_NE(stat(path.c_str(), &st), 0) << "the update wrote the file";
    // The lock must go before the wait below, or the two would wait for each other.
    platform_unlock_folder(lock);
    platform_finish_off_frame();
    EXPECT_EQ(read_all(path), records_encode(records.course));
}

// ---- A race ---------------------------------------------------------------------

TEST_F(Records, ARaceThatDoesNotFinishWritesNothing)
{
    ASSERT_TRUE(race_enter());
    // Updates with a running clock and no finish: they are recorded in memory, one sample each,
    // and nothing else may happen.
    for (int i = 0; i < 600; i++) {
        race.clock = 0.016f * float(i);
        records_race_step();
    }
    EXPECT_EQ(records.run.size(), 600u);
    struct stat st;
    EXPECT_NE(stat((home + "/data").c_str(), &st), 0) << "not even the folder is made";
}

TEST_F(Records, AFinishSavesOnlyWhatItBeat)
{
    finish_race(60);
    EXPECT_EQ(records.beaten, 0) << "a first finish beats nothing";
    EXPECT_EQ(records.course.bestRace, 60);
    std::string path = records_path(records_digest());
    std::string first = read_all(path);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(records.run.size(), 0u) << "the run became the ghost";
    EXPECT_EQ(records.course.ghost.size(), 10u);
    records_race_step();
    EXPECT_EQ(records.course.ghost.size(), 10u) << "nothing is recorded after the finish";

    // With the file gone, finding one afterwards proves that this finish wrote it. The records
    // themselves stay in memory.
    unlink(path.c_str());
    finish_race(60);
    EXPECT_EQ(records.beaten, 0) << "a tie";
    EXPECT_EQ(records.place, 1) << "the tie goes after the time set first";
    CourseRecords read;
    bool missing;
    std::string why;
    ASSERT_TRUE(records_read(records_digest(), &read, &missing, &why)) << why;
    EXPECT_EQ(read.top.size(), 2u) << "a place among the best five is saved";
    EXPECT_EQ(read.ghost.size(), 10u) << "the ghost is still the first 60's";
    // After two 60s three of the 70s fill the list, and the fourth is a tie with the fifth place
    // and stays out.
    for (int i = 0; i < 4; i++)
        finish_race(70);
    // The list is now 60, 60, 70, 70, 70 and the best lap 20, so a 71 with laps of about 23.67
    // gains nothing.
    unlink(path.c_str());
    finish_race(71);
    EXPECT_EQ(records.place, -1);
    struct stat st;
    EXPECT_NE(stat(path.c_str(), &st), 0) << "nothing new, nothing written";

    finish_race(59);
    EXPECT_EQ(records.beaten, RECORD_RACE | RECORD_LAP);
    EXPECT_EQ(records.startBest, 60) << "the HUD shows the best the race began with";
    // Drops the records in memory, so the 59 checked next must come from the file.
    records.loaded = 0;
    ASSERT_TRUE(race_enter());
    EXPECT_EQ(records.course.bestRace, 59) << "read back on entry";
    EXPECT_EQ(records.startBest, 59);
}

TEST_F(Records, TheEditedCourseHasItsOwnRecords)
{
    finish_race(60);
    load(SQUARE_MOVED);
    // The records are still marked as loaded, but for the other course; the changed digest has to
    // be enough to drop them.
    ASSERT_TRUE(race_enter());
    EXPECT_EQ(records.course.bestRace, 0);
    EXPECT_TRUE(records.course.ghost.empty());
    load(SQUARE);
    ASSERT_TRUE(race_enter());
    EXPECT_EQ(records.course.bestRace, 60) << "the shape edited back finds its records";
}

TEST_F(Records, TheGhostIsWhereTheClockPutsIt)
{
    GhostSample g;
    EXPECT_FALSE(records_ghost_at(1, &g)) << "no ghost";
    // Clock, distance, lateral, yaw, bank and speed. Between the third and fourth samples the
    // ghost crosses the start line and its yaw passes from 3.1 to -3.1, the two places where a
    // plain average goes wrong.
    records.course.ghost = {
        {1.0f, 10, 0, 0.1f, 0, 1},
        {1.5f, 20, 2, -0.1f, 0.2f, 2},
        {2.0f, stage.totalLength - 1, 2, 3.1f, 0, 2},
        {2.5f, 1, 2, -3.1f, 0, 2},
    };
    EXPECT_FALSE(records_ghost_at(0.99f, &g)) << "before its first sample";
    EXPECT_FALSE(records_ghost_at(2.51f, &g)) << "after its finish";
    // Halfway between the first two samples, so each value is their mean: distance (10 + 20) / 2 =
    // 15 and yaw (0.1 - 0.1) / 2 = 0.
    ASSERT_TRUE(records_ghost_at(1.25f, &g));
    EXPECT_FLOAT_EQ(g.distance, 15);
    EXPECT_FLOAT_EQ(g.lateral, 1);
    EXPECT_NEAR(g.yaw, 0, 1e-6);
    EXPECT_FLOAT_EQ(g.bank, 0.1f);
    EXPECT_FLOAT_EQ(g.speed, 1.5f);
    ASSERT_TRUE(records_ghost_at(2.25f, &g));
    // An average of the last unit of the lap and the first would put the ghost half a lap away, so
    // the distance waits at the earlier sample.
    EXPECT_FLOAT_EQ(g.distance, stage.totalLength - 1) << "held across the start line";
    // From 3.1 to -3.1 the short way is about 0.083 through pi, so halfway is pi itself. The sign
    // is dropped because pi and -pi are the same heading.
    EXPECT_NEAR(std::fabs(g.yaw), 3.1416f, 1e-3) << "turned the short way round";
    // The last sample's own clock still counts as inside the ghost.
    ASSERT_TRUE(records_ghost_at(2.5f, &g));
    EXPECT_FLOAT_EQ(g.distance, 1);
}

TEST(RecordsHud, LapDeltas)
{
    // The text is a sign, minutes, seconds and thousandths: 95.5 - 20.25 = 75.25 gives +1'15"250.
    // A tie takes the plus sign. The times are exact in binary, so no rounding blurs the last
    // digit.
    struct Case {
        float lap, best;
        const char* text;
    } cases[] = {
        {19.25f, 19.75f, "-0'00\"500"},
        {20.75f, 19.75f, "+0'01\"000"},
        {19.75f, 19.75f, "+0'00\"000"},
        {95.5f, 20.25f, "+1'15\"250"},
    };
    for (const Case& c : cases) {
        char text[64];
        hud_lap_delta_text(text, sizeof text, c.lap, c.best);
        EXPECT_STREQ(text, c.text) << c.lap << " against " << c.best;
    }
}
