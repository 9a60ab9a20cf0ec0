// SPDX-License-Identifier: GPL-3.0-or-later
// test_tape.cpp: races driven from the keyboard replay from their tapes to the
// same state at every update; damaged tapes are refused; a replay leaves a race
// in progress alone; --verify on good, tampered and tapeless records files.
#include "core/tape.h"

#include "app.h"
#include "assets/archive.h"
#include "assets/sound.h"
#include "input.h"
#include "platform.h"
#include "race_mode.h"
#include "player_records.h"
#include "render/sparks.h"
#include "stage_file.h"
#include "core/race.h"
#include "core/records.h"
#include "core/stage.h"
#include "courses.h"
#include "input.h"
#include "platform.h"
#include "render/sparks.h"
#include "support/mixer_log.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const float PI = 3.14159265f;
const int UPDATE_LIMIT = 62 * 300; // five minutes of play per race

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_all(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

float wrap_angle(float a)
{
    return std::remainder(a, 2 * PI);
}

// The heading from the machine to a course position; distances behind the start
// line count from the end of the lap.
float heading_to(float distance, float lateral)
{
    if (distance < 0)
        distance += stage.totalLength;
    float mx, my, mz, tx, ty, tz;
    stage_world_pos(race.distance, race.lateral, 0, &mx, &my, &mz);
    stage_world_pos(distance, lateral, 0, &tx, &ty, &tz);
    return std::atan2(-(tx - mx), -(tz - mz));
}

// A player on the keyboard: the arrows steer toward a heading (with a dead band,
// so the smoothed steer ramps up and down), Space and Z hold a speed.
void steer_keys(Uint8* keys, float heading)
{
    const float DEAD_BAND = 0.03f; // rad
    float error = wrap_angle(heading - race.yaw);
    keys[SDLK_LEFT] = error > DEAD_BAND;
    keys[SDLK_RIGHT] = error < -DEAD_BAND;
}

void speed_keys(Uint8* keys, float most)
{
    keys[SDLK_SPACE] = race.speed < most;
    keys[SDLK_z] = race.speed > most + 0.2f;
}

// What the scripted driver is doing in the current race.
enum Leg { LEG_OUT, LEG_BACK, LEG_TURN, LEG_LAPS };

struct Script {
    bool detours; // the first race: start line crossed back and forth, a wall scraped
    Leg leg;
};

void countdown_keys(Uint8* keys)
{
    // Camera and steering keys during the countdown move nothing but the camera;
    // Space is held over the start signal.
    keys[SDLK_UP] = race.clock > -4 && race.clock < -3.6f;
    keys[SDLK_RIGHT] = race.clock > -2 && race.clock < -1.8f;
    keys[SDLK_SPACE] = race.clock > -0.5f;
}

void racing_keys(Script* s, Uint8* keys)
{
    const float LOOK_AHEAD = 25; // world units
    if (s->leg == LEG_OUT && race.lineCrossings == 1 && race.distance > 25)
        s->leg = LEG_BACK;
    if (s->leg == LEG_BACK && race.lineCrossings == 0 && race.distance < stage.totalLength - 20)
        s->leg = LEG_TURN;
    float ahead = heading_to(race.distance + LOOK_AHEAD, 0);
    if (s->leg == LEG_TURN && std::fabs(wrap_angle(ahead - race.yaw)) < 0.3f)
        s->leg = LEG_LAPS;
    switch (s->leg) {
    case LEG_BACK:
        steer_keys(keys, heading_to(race.distance - 60, 0));
        speed_keys(keys, 0.3f);
        break;
    case LEG_TURN:
        steer_keys(keys, ahead);
        speed_keys(keys, 0.3f);
        break;
    default: {
        // Into the left wall for a while on the first lap.
        bool scrape = s->detours && race.lap == 1 && race.distance > 150 && race.distance < 260;
        steer_keys(keys, scrape ? heading_to(race.distance + LOOK_AHEAD, 30) : ahead);
        speed_keys(keys, 3);
    }
    }
}

void script_keys(Script* s)
{
    Uint8* keys = SDL_GetKeyState(nullptr);
    std::memset(keys, 0, SDLK_LAST);
    if (race.clock < 0)
        countdown_keys(keys);
    else if (!race.finished)
        racing_keys(s, keys);
    else
        keys[SDLK_SPACE] = race.sinceFinish > 5.1f; // the retry
}

// One race as the game runs it: keys, input_update, race_step, the mode change.
struct DrivenRace {
    std::vector<TapeStep> tape;    // the controls of every update, entry to finish
    std::vector<RaceState> states; // the race after each of those updates
    bool backward = false;         // the start line was crossed backwards after the start
    bool scraped = false;          // the scrape sound played
    bool retried = false;          // Accel after the finish started the next race
};

DrivenRace drive_race(bool detours)
{
    DrivenRace d;
    Script script{detours, detours ? LEG_OUT : LEG_LAPS};
    int lastCrossings = race.lineCrossings;
    for (int i = 0; i < 2 * UPDATE_LIMIT && gameMode == GAME_MODE_RACE; i++) {
        script_keys(&script);
        input_update();
        bool finished = race.finished;
        if (!finished)
            d.tape.push_back(tape_step_of(controls));
        ModeChange change = race_step(UPDATE_STEP);
        if (!finished)
            d.states.push_back(race);
        d.backward |= race.clock > 0 && race.lineCrossings < lastCrossings;
        d.scraped |= raceSounds.scrapeChannel >= 0;
        lastCrossings = race.lineCrossings;
        if (change != MODE_CHANGE_NONE) {
            d.retried = change == MODE_CHANGE_RACE;
            app_change_mode(change);
            break;
        }
    }
    platform_finish_off_frame(); // the finish's records are saved off the frame
    return d;
}

// The race as a replay must give it back: what race_enter does not clear
// (earlier races' lap times) is not this race's.
RaceState comparable(RaceState s)
{
    for (int k = s.finished ? s.lapCount : s.lap - 1; k < 3; k++)
        s.lapTimes[k] = 0;
    if (!s.finished)
        s.totalTime = 0;
    return s;
}

// The first update whose state differs, or -1.
int first_difference(const std::vector<RaceState>& a, const std::vector<RaceState>& b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        RaceState x = comparable(a[i]), y = comparable(b[i]);
        if (std::memcmp(&x, &y, sizeof x) != 0)
            return int(i);
    }
    return a.size() == b.size() ? -1 : int(std::min(a.size(), b.size()));
}

// A data home of our own, the shipped course, the keyboard at rest.
class Tape : public ::testing::Test
{
  protected:
    std::string home;
    void SetUp() override
    {
        char dir[] = "/tmp/zorvane-tape-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        home = dir;
        setenv("HOME", dir, 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        records = RecordsState{{}, {}, 0, 0, 0, 1, 0, {}, 0, 0};
        input_set_default_bindings();
        input_reset();
        std::memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
        stage_load();
        app_mode_reset();
        mixer_log_clear();
    }
    void TearDown() override
    {
        platform_finish_off_frame(); // a save still being written refills the folder
        std::string cmd = "rm -rf '" + home + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
};

} // namespace

// ---- Round trip ---------------------------------------------------------------

TEST_F(Tape, RacesDrivenFromTheKeyboardReplayToTheSameStateAtEveryUpdate)
{
    ASSERT_TRUE(race_enter());
    DrivenRace first = drive_race(true);
    ASSERT_TRUE(first.states.back().finished) << "no finish in " << first.states.size();
    EXPECT_TRUE(first.backward) << "the start line was not crossed backwards";
    EXPECT_TRUE(first.scraped) << "no wall was scraped";
    ASSERT_TRUE(first.retried);
    EXPECT_EQ(records.course.tape.size(), first.tape.size()) << "the first finish keeps its tape";
    DrivenRace second = drive_race(false);
    ASSERT_TRUE(second.states.back().finished);
    ASSERT_LT(second.states.back().totalTime, first.states.back().totalTime);

    for (const DrivenRace* d : {&first, &second}) {
        SCOPED_TRACE(d == &first ? "the first race" : "the retry");
        // Through the encoding, as the records file keeps it.
        std::vector<TapeStep> steps;
        std::string why;
        ASSERT_TRUE(tape_decode(tape_encode(d->tape), &steps, &why)) << why;
        TapeResult result;
        std::vector<RaceState> states;
        ASSERT_TRUE(tape_replay(steps, &result, &states));
        EXPECT_EQ(result.finished, 1);
        EXPECT_EQ(result.updates, d->tape.size());
        EXPECT_EQ(first_difference(states, d->states), -1);
        EXPECT_EQ(result.end.totalTime, d->states.back().totalTime);
    }
    std::vector<TapeStep> saved;
    bool missing;
    CourseRecords read;
    std::string why;
    ASSERT_TRUE(records_read(records_digest(), &read, &missing, &why)) << why;
    ASSERT_EQ(read.tape.size(), second.tape.size()) << "the faster retry's tape is kept";
    EXPECT_EQ(tape_encode(read.tape), tape_encode(second.tape));
    EXPECT_EQ(read.bestRace, second.states.back().totalTime);
}

// A replay run in the middle of a race: silent, blind to the records, and the
// race, its sounds, controls, sparks and mixer are as they were.
TEST_F(Tape, AReplayLeavesARaceInProgressAsItWas)
{
    ASSERT_TRUE(race_enter());
    DrivenRace d = drive_race(false);
    std::vector<TapeStep> tape = records.course.tape;
    ASSERT_FALSE(tape.empty());
    std::string path = records_path(records_digest());
    std::string file = read_all(path);
    ASSERT_FALSE(file.empty());

    ASSERT_TRUE(d.retried);
    Script script{false, LEG_LAPS};
    for (int i = 0; i < 500; i++) { // into the next race's first lap
        script_keys(&script);
        input_update();
        race_step(UPDATE_STEP);
    }
    unlink(path.c_str());
    sparks[3] = Spark{1, 1, 2, 3, 77, 4};
    race.scraping = 1;
    raceSounds.scrapeChannel = 5;
    RaceState before = race;
    Controls controlsBefore = controls;
    Spark sparksBefore[SPARK_COUNT];
    std::memcpy(sparksBefore, sparks, sizeof sparks);
    size_t runBefore = records.run.size(), tapeBefore = records.tape.size();
    std::string courseBefore = records_encode(records.course);
    mixer_log_clear();

    TapeResult result;
    ASSERT_TRUE(tape_replay(tape, &result));
    EXPECT_EQ(result.finished, 1);
    EXPECT_TRUE(mixerLog.empty()) << mixerLog.front().function;
    EXPECT_TRUE(soundMixer.open);
    EXPECT_EQ(std::memcmp(&race, &before, sizeof race), 0);
    EXPECT_EQ(raceSounds.scrapeChannel, 5);
    EXPECT_EQ(std::memcmp(&controls, &controlsBefore, sizeof controls), 0);
    EXPECT_EQ(std::memcmp(sparks, sparksBefore, sizeof sparks), 0);
    EXPECT_EQ(gameMode, GAME_MODE_RACE);
    EXPECT_EQ(records.run.size(), runBefore);
    EXPECT_EQ(records.tape.size(), tapeBefore);
    EXPECT_EQ(records_encode(records.course), courseBefore);
    struct stat st;
    EXPECT_NE(stat(path.c_str(), &st), 0) << "the replay's finish saved nothing";
}

// ---- Damaged tapes ------------------------------------------------------------

namespace
{

void put32(std::string* out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out->push_back(char((v >> (8 * i)) & 0xff));
}

std::string float_bytes(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    std::string out;
    put32(&out, bits);
    return out;
}

// The bytes with their CRC-32 after them.
std::string sealed(const std::string& bytes)
{
    std::string out = bytes;
    put32(&out,
          uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()))));
    return out;
}

// A tape of these raw runs, with the header's counts given or right.
std::string tape_of_raw(const std::string& raw, uint32_t updates, long rawLength = -1,
                        uint32_t version = TAPE_VERSION)
{
    uLongf packed = compressBound(uLong(raw.size()));
    std::string z(packed, '\0');
    compress(reinterpret_cast<Bytef*>(&z[0]), &packed, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    z.resize(packed);
    std::string out;
    put32(&out, version);
    put32(&out, updates);
    put32(&out, uint32_t(rawLength < 0 ? long(raw.size()) : rawLength));
    return sealed(out + z);
}

// Held Space for 3 updates, pressed on the first, then steer 0.5 for 2.
const std::string GOOD_RAW = std::string("\x01\x11\x01", 3) + std::string("\x01\x01\x02", 3) +
                             "\x02" + float_bytes(0.5f) + "\x02";

} // namespace

TEST(TapeFile, HandMadeRunsDecodeToTheirSteps)
{
    std::vector<TapeStep> steps;
    std::string why;
    ASSERT_TRUE(tape_decode(tape_of_raw(GOOD_RAW, 5), &steps, &why)) << why;
    ASSERT_EQ(steps.size(), 5u);
    EXPECT_EQ(steps[0].held, 1);
    EXPECT_EQ(steps[0].pressed, 1);
    EXPECT_EQ(steps[1].pressed, 0);
    EXPECT_EQ(steps[4].held, 1);
    EXPECT_EQ(steps[4].steer, 0.5f);
    std::string encoded = tape_encode(steps);
    EXPECT_EQ(encoded.substr(0, 12), tape_of_raw(GOOD_RAW, 5).substr(0, 12))
        << "the encoder writes the same runs";
    ASSERT_TRUE(tape_decode(tape_encode({}), &steps, &why)) << why;
    EXPECT_TRUE(steps.empty());
    // Tapes raced before the game's own maths are still read: a best race's ghost
    // and times stay, and its tape can still be tried.
    ASSERT_TRUE(tape_decode(tape_of_raw(GOOD_RAW, 5, -1, TAPE_OLDEST_VERSION), &steps, &why))
        << why;
    EXPECT_EQ(steps.size(), 5u);
}

TEST(TapeFile, BadTapesAreRefused)
{
    std::string good = tape_of_raw(GOOD_RAW, 5);
    std::string unsealed = good.substr(0, good.size() - 4);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a later version", tape_of_raw(GOOD_RAW, 5, -1, TAPE_VERSION + 1)},
        {"no version", tape_of_raw(GOOD_RAW, 5, -1, 0)},
        {"more updates than the runs give", tape_of_raw(GOOD_RAW, 6)},
        {"fewer updates than the runs give", tape_of_raw(GOOD_RAW, 4)},
        {"a raw length too long", tape_of_raw(GOOD_RAW, 5, long(GOOD_RAW.size()) + 1)},
        {"a raw length too short", tape_of_raw(GOOD_RAW, 5, long(GOOD_RAW.size()) - 1)},
        {"a byte after the stream", sealed(unsealed + '\0')},
        {"a wrong checksum", unsealed + std::string(4, '\0')},
        {"updates over the bound", tape_of_raw(std::string("\x00\x81\xc0\x02", 4), 40961)},
        {"a raw length over the bound", tape_of_raw(GOOD_RAW, 5, 13 * 40960 + 1)},
        {"a run of no updates", tape_of_raw(std::string("\x00\x00", 2), 0)},
        {"a run length of four bytes", tape_of_raw(std::string("\x00\x81\x80\x80\x00", 5), 1)},
        {"a run length cut short", tape_of_raw(std::string("\x00\x81", 2), 1)},
        {"an unknown tag bit", tape_of_raw(std::string("\x08\x01", 2), 1)},
        {"a value cut short", tape_of_raw(std::string("\x02\x00\x00", 3), 1)},
        {"a steer beyond full lock", tape_of_raw("\x02" + float_bytes(1.5f) + "\x01", 1)},
        {"a pitch that is not a number", tape_of_raw("\x04" + float_bytes(NAN) + "\x01", 1)},
        {"a stream that is not zlib's", sealed(good.substr(0, 12) + "not deflated")},
        {"oversized", std::string(TAPE_MAX_BYTES + 1, '\0')},
    };
    for (const Case& c : cases) {
        std::vector<TapeStep> steps(1, TapeStep{1, 1, 1, 1});
        std::string why;
        EXPECT_FALSE(tape_decode(c.bytes, &steps, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_EQ(steps.size(), 1u) << c.what << ": refused tapes leave the steps alone";
    }
    for (size_t at = 0; at < good.size(); at++) {
        std::vector<TapeStep> steps;
        EXPECT_FALSE(tape_decode(good.substr(0, at), &steps, nullptr)) << "cut at " << at;
    }
}

// Every byte of a real race's tape matters, even the padding after the deflated
// stream: a flipped bit anywhere is refused.
TEST_F(Tape, ATapeWithAFlippedBitIsRefused)
{
    ASSERT_TRUE(race_enter());
    DrivenRace d = drive_race(true);
    std::string good = tape_encode(d.tape);
    std::vector<TapeStep> steps;
    ASSERT_TRUE(tape_decode(good, &steps, nullptr));
    for (size_t at = 0; at < good.size(); at++) {
        std::string bad = good;
        bad[at] = char(bad[at] ^ (1 << at % 8));
        EXPECT_FALSE(tape_decode(bad, &steps, nullptr)) << "byte " << at;
    }
}

// ---- Checking a records file --------------------------------------------------

namespace
{

uint32_t get32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; i++)
        v |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return v;
}

std::string with32(std::string bytes, size_t at, uint32_t v)
{
    std::string field;
    put32(&field, v);
    return bytes.replace(at, 4, field);
}

// The checksum made right again after a change.
std::string resealed(const std::string& bytes)
{
    return sealed(bytes.substr(0, bytes.size() - 4));
}

// The same records as a version 1 file: no tape, a zero in its length's place.
std::string as_version_1(const std::string& bytes)
{
    size_t tapeAt = RECORDS_HEADER_BYTES + get32(bytes, 24) * 24;
    std::string v1 = with32(with32(bytes, 4, 1), 28, 0);
    return resealed(v1.substr(0, tapeAt) + v1.substr(bytes.size() - 4));
}

struct Verified {
    int code;
    std::string out, err;
};

Verified verify(const std::string& path, const std::string& course, RecordsCourseFinder find = nullptr)
{
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    testing::internal::CaptureStderr();
    Verified v;
    v.code = records_verify(path, course, out, find);
    v.err = testing::internal::GetCapturedStderr();
    std::fclose(out);
    v.out.assign(text, size);
    std::free(text);
    return v;
}

} // namespace

TEST_F(Tape, VerifyConfirmsOnlyTheTimeTheTapeGives)
{
    ASSERT_TRUE(race_enter());
    DrivenRace d = drive_race(false);
    ASSERT_TRUE(d.states.back().finished);
    std::string good = read_all(records_path(records_digest()));
    ASSERT_FALSE(good.empty());
    float time = d.states.back().totalTime;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.3f s replayed", double(time));
    // The shipped course as a file of its own, and another one.
    std::string course = home + "/course.txt", other = home + "/other.txt";
    unzFile archive = archive_open();
    unsigned long length = 0;
    char* shipped = archive_read_file(archive, "stg1.txt", &length);
    archive_close(archive);
    ASSERT_NE(shipped, nullptr);
    write_all(course, std::string(shipped, length));
    std::free(shipped);
    write_all(other, "0 0 0 20 0 0 0 0 0\n0 0 -500 20 0 0 0 0 0\n-500 0 -500 20 0 0 0 0 0\n");
    float slower = time + 0.016f;
    uint32_t slowerBits;
    std::memcpy(&slowerBits, &slower, 4);

    struct Case {
        const char* what;
        std::string bytes;
        const char* course;
        int code;
        const char* out; // on stdout, or on stderr when the file is not checked
    } cases[] = {
        {"the file as saved", good, "course.txt", 0, shown},
        {"on the course the game races", good, "", 0, "the same time"},
        // The best race time, and the first of the best five that it is.
        {"a slower time claimed",
         resealed(
             with32(with32(good, 16, slowerBits), good.size() - 4 - TOP_TIME_BYTES, slowerBits)),
         "course.txt", 1, "not the recorded time"},
        {"a flipped byte", good.substr(0, 40) + char(good[40] ^ 1) + good.substr(41), "course.txt",
         1, "checksum mismatch"},
        {"a version 1 file", as_version_1(good), "course.txt", 1, "no tape to replay"},
        {"another course", good, "other.txt", 1, "the records are of another course"},
        {"no such course", good, "none.txt", 2, "cannot read the course"},
        {"no such file", "", "course.txt", 1, "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = home + "/records.bin";
        unlink(path.c_str());
        if (!c.bytes.empty())
            write_all(path, c.bytes);
        Verified v = verify(path, *c.course ? home + "/" + c.course : "");
        EXPECT_EQ(v.code, c.code) << v.out << v.err;
        EXPECT_NE((c.code == 0 || v.out.size() ? v.out : v.err).find(c.out), std::string::npos)
            << v.out << v.err;
    }
}

// A records file names its course by digest: a shipped course other than the
// one the game would race is found among the listed courses. Its file here has
// no tape, so a course found says so, and one not found says it is another's.
TEST_F(Tape, VerifyFindsTheRecordsCourseAmongTheListed)
{
    ASSERT_TRUE(race_enter());
    drive_race(false);
    std::string good = read_all(records_path(records_digest()));
    ASSERT_FALSE(good.empty());
    courses_start(false);
    uint64_t dash = 0;
    for (const Course& c : courses.list)
        if (c.member == "shipped_dash.txt")
            dash = c.digest;
    ASSERT_NE(dash, 0u);
    std::string named =
        with32(with32(as_version_1(good), 8, uint32_t(dash)), 12, uint32_t(dash >> 32));
    std::string path = home + "/records.bin";
    write_all(path, resealed(named));

    Verified alone = verify(path, "");
    EXPECT_EQ(alone.code, 1);
    EXPECT_NE(alone.err.find("the records are of another course"), std::string::npos) << alone.err;
    Verified found = verify(path, "", courses_text_by_digest);
    EXPECT_EQ(found.code, 1);
    EXPECT_NE(found.err.find("no tape to replay"), std::string::npos) << found.err;
    EXPECT_EQ(found.err.find("another course"), std::string::npos) << found.err;
}
