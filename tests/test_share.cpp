// SPDX-License-Identifier: GPL-3.0-or-later
// test_share.cpp: a race driven from the keyboard, exported and imported in a
// fresh data home, comes back with its course and a ghost on the same path; bad
// race files and links are refused with one line and nothing changed; the names
// an export writes and the folder it writes them to.
#include "share.h"

#include "app.h"
#include "core/pace.h"
#include "core/times.h"
#include "course_list.h"
#include "courses.h"
#include "input.h"
#include "mode.h"
#include "platform.h"
#include "player_records.h"
#include "race_mode.h"
#include "settings.h"
#include "shell.h"
#include "stage_file.h"
#include "support/fuzz_seeds.h"
#include "support/lock_wait.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const int UPDATE_LIMIT = 62 * 300; // five minutes of play
const char SQUARE[] = "0 0 0 20 0 0 0 0 0\n0 0 -300 20 0 0 0 0 0\n"
                      "-300 0 -300 20 0 0 0 0 0\n-300 0 0 20 0 0 0 0 0\n";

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

bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The arrows steer at the centre line ahead; Space from just before the start.
void driver_keys()
{
    const float LOOK_AHEAD = 40;   // world units
    const float DEAD_BAND = 0.02f; // rad
    Uint8* keys = SDL_GetKeyState(nullptr);
    std::memset(keys, 0, SDLK_LAST);
    keys[SDLK_SPACE] = race.clock > -0.5f;
    float px, py, pz, tx, ty, tz;
    stage_world_pos(race.distance, race.lateral, 0, &px, &py, &pz);
    stage_world_pos(race.distance + LOOK_AHEAD, 0, 0, &tx, &ty, &tz);
    float error = std::remainder(std::atan2(-(tx - px), -(tz - pz)) - race.yaw, 6.2831853f);
    keys[SDLK_LEFT] = error > DEAD_BAND;
    keys[SDLK_RIGHT] = error < -DEAD_BAND;
}

// One race on the course in memory, as the game runs it, to its finish within
// limit updates; how many it took in *updates when given.
void drive_to_finish(int limit = UPDATE_LIMIT, int* updates = nullptr)
{
    ASSERT_TRUE(race_enter());
    int i = 0;
    for (; i < limit && !race.finished; i++) {
        driver_keys();
        input_update();
        race_step(UPDATE_STEP);
    }
    if (updates)
        *updates = i;
    platform_finish_off_frame(); // the records the finish saves
    ASSERT_TRUE(race.finished);
}

std::string make_home()
{
    char dir[] = "/tmp/zorvane-share-XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    return dir;
}

// What the import may not touch: the files under a folder, by name and bytes.
std::string folder_listing(const std::string& dir)
{
    platform_finish_off_frame(); // a save still being written would show half done
    std::string cmd = "cd '" + dir + "' 2>/dev/null && find . -type f -exec md5sum {} + | sort";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// A home, a data home and a download folder of our own, the shipped course,
// no imported race.
class Share : public ::testing::Test
{
  protected:
    std::string home;
    void SetUp() override
    {
        home = make_home();
        setenv("HOME", home.c_str(), 1);
        use_data_home("data");
        setenv("XDG_DOWNLOAD_DIR", home.c_str(), 1);
        input_set_default_bindings();
        input_reset();
        std::memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
        stage_use_course("", STAGE_DUMP_PATH, "");
        stage_load();
        app_mode_reset();
        share_reset();
        settings = settings_defaults();
    }
    void TearDown() override
    {
        gameMode = 0;
        platform_finish_off_frame(); // a save still being written refills the folder
        std::string cmd = "rm -rf '" + home + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    void use_data_home(const char* name)
    {
        setenv("XDG_DATA_HOME", (home + "/" + name).c_str(), 1);
        records = RecordsState{};
        records.ghostShown = 1;
        courses_start(false);
    }
};

// One finished race on the shipped course, as a race file would carry it.
const SharedRace& driven_race()
{
    static SharedRace r;
    if (!r.tape.empty())
        return r;
    drive_to_finish();
    EXPECT_TRUE(share_race_to_send(&r));
    return r;
}

bool same_samples(const std::vector<GhostSample>& a, const std::vector<GhostSample>& b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

} // namespace

// ---- Round trip -----------------------------------------------------------------

TEST_F(Share, AnExportedRaceIsRacedInAFreshDataHomeAgainstTheSameGhost)
{
    settings.driverName = "Ada";
    drive_to_finish();
    const float finish = race.totalTime;
    float laps[SHARE_LAPS];
    std::copy(race.lapTimes, race.lapTimes + SHARE_LAPS, laps);
    const std::vector<GhostSample> driven = records.course.ghost;
    const uint64_t digest = records_digest();
    ASSERT_FALSE(driven.empty());

    share_export();
    platform_finish_off_frame();
    share_take_export();
    SharedRace sent;
    ASSERT_TRUE(share_race_to_send(&sent));
    // One time everywhere: the file's times are the ones the HUD showed, cut to
    // the millisecond, and so is its name.
    EXPECT_EQ(sent.raceMs, times_ms(finish));
    for (int i = 0; i < SHARE_LAPS; i++)
        EXPECT_EQ(sent.lapMs[i], times_ms(laps[i])) << "lap " << i + 1;
    std::string path = home + "/" + share_file_name(sent);
    EXPECT_NE(path.find(times_text(times_ms(finish), "''")), std::string::npos) << path;
    ASSERT_TRUE(exists(path)) << path;
    EXPECT_NE(share.notice.find(path), std::string::npos) << share.notice;
    std::string bytes = read_all(path);
    EXPECT_LT(bytes.size(), 16u << 10) << "a three-lap race file";
    EXPECT_LT(share_link_encode(sent).size(), 24u << 10) << "a three-lap race's link";

    // Another player, who has no such course: another data home, the course gone
    // from the list, another one in memory.
    use_data_home("friend");
    for (int i; (i = courses_find_by_digest(digest)) >= 0;)
        courses.list.erase(courses.list.begin() + i);
    share_reset();
    stage_parse(SQUARE, sizeof SQUARE - 1);
    ASSERT_EQ(share_import_file(path), SHARE_OK);
    EXPECT_EQ(share.race.driverName, "Ada");
    EXPECT_EQ(share.race.raceMs, times_ms(finish));
    int kept = courses_find_by_digest(digest);
    ASSERT_GE(kept, 0) << "the course is kept among the player's courses";
    EXPECT_EQ(courses.current, kept);
    EXPECT_EQ(courses.list[kept].kind, COURSE_PLAYER);
    EXPECT_EQ(courses.list[kept].name, sent.courseName);
    EXPECT_TRUE(exists(courses.list[kept].member)) << courses.list[kept].member;
    EXPECT_EQ(share.replay.digest, digest);
    EXPECT_TRUE(same_samples(share.replay.ghost, driven)) << "the ghost drives the recorded path";

    // The next race is on that course, the imported ghost beside the own.
    stage_load_course();
    EXPECT_EQ(records_digest(), digest);
    ASSERT_TRUE(race_enter());
    EXPECT_TRUE(share_active());
    GhostSample g;
    ASSERT_TRUE(share_ghost_at(10, &g));
    EXPECT_FALSE(records_ghost_at(10, &g)) << "no own records in the fresh data home";
    EXPECT_EQ(folder_listing(home + "/friend").find("records-"), std::string::npos)
        << "an import writes no records";

    // Sent again, the course is found by its points: no second copy.
    size_t listed = courses.list.size();
    ASSERT_EQ(share_import_file(path), SHARE_OK);
    EXPECT_EQ(courses.list.size(), listed);
    EXPECT_EQ(courses.current, kept);
}

TEST_F(Share, ALinkCarriesTheSameRaceAsTheFile)
{
    const SharedRace& r = driven_race();
    // Pasted with the end of its line, or spaces about it, it is the same link.
    for (const char* around : {"\n", "\r\n", " ", "\t"}) {
        SharedRace back{}; // read below even when the decode refused it
        std::string pasted = around + share_link_encode(r) + around;
        EXPECT_EQ(share_link_decode(pasted, &back), SHARE_OK)
            << share_fault_text(share_link_decode(pasted, &back));
        EXPECT_EQ(back.raceMs, r.raceMs);
    }
    for (const char* prefix : {"", "#", "https://example.org/zorvane/#"}) {
        SharedRace back;
        ASSERT_EQ(share_link_decode(std::string(prefix) + share_link_encode(r), &back), SHARE_OK)
            << prefix;
        EXPECT_EQ(share_encode(back), share_encode(r));
    }
    ASSERT_EQ(share_import_link(share_link_encode(r)), SHARE_OK);
    EXPECT_EQ(share.race.raceMs, r.raceMs);
}

TEST_F(Share, GCyclesBothGhostsOwnImportedNone)
{
    drive_to_finish(); // an own ghost
    ASSERT_EQ(share_import_link(share_link_encode(driven_race())), SHARE_OK);
    ASSERT_TRUE(race_enter());
    ASSERT_TRUE(share_active());
    struct Shown {
        int own, imported;
    };
    const Shown cycle[] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}, {1, 1}};
    for (const Shown& s : cycle) {
        GhostSample g;
        EXPECT_EQ(records.ghostShown, s.own);
        EXPECT_EQ(share_ghost_at(10, &g), bool(s.imported));
        share_cycle_ghosts();
    }
    // Without an imported race G shows and hides the own ghost as before.
    share_reset();
    int shown = records.ghostShown;
    share_cycle_ghosts();
    EXPECT_NE(records.ghostShown, shown);
}

TEST_F(Share, TheLapGapIsToTheImportedGhostAtEachLap)
{
    const SharedRace& r = driven_race();
    ASSERT_EQ(share_import_link(share_link_encode(r)), SHARE_OK);
    stage_load_course();
    ASSERT_TRUE(race_enter());
    // The same driving: every lap ends level with the ghost.
    int laps = 0;
    for (size_t i = 0; i < r.tape.size(); i++) {
        controls = tape_controls(r.tape[i]);
        int lap = race.lap;
        race_step(UPDATE_STEP);
        float gap = 1;
        if (race.lap > lap) {
            laps++;
            ASSERT_TRUE(share_lap_gap(&gap)) << "lap " << lap;
            EXPECT_EQ(gap, 0) << "lap " << lap;
        }
    }
    EXPECT_EQ(laps, SHARE_LAPS);
}

TEST_F(Share, TheLapGapToTheOwnGhostIsToTheSameLapOfIt)
{
    drive_to_finish(); // the own best, chased with the same driving
    const std::vector<TapeStep> tape = records.course.tape;
    ASSERT_FALSE(tape.empty());
    ASSERT_TRUE(race_enter());
    int laps = 0;
    for (size_t i = 0; i < tape.size(); i++) {
        controls = tape_controls(tape[i]);
        int lap = race.lap;
        race_step(UPDATE_STEP);
        if (race.lap > lap) {
            laps++;
            float gap = 99;
            ASSERT_TRUE(share_lap_gap(&gap)) << "lap " << lap;
            EXPECT_NEAR(gap, 0, 0.001) << "lap " << lap;
        }
    }
    EXPECT_EQ(laps, SHARE_LAPS);
}

// E replays the race it sends: the live race's own timing must not notice.
TEST_F(Share, EOnAFirstFinishComparesNoLapWithItself)
{
    drive_to_finish(); // no records before it: "First time set"
    ASSERT_EQ(pace.ghostLineCount, 0);
    share_export();
    platform_finish_off_frame();
    share_take_export();
    ASSERT_NE(share.notice.find("Exported"), std::string::npos) << share.notice;
    EXPECT_EQ(pace.ghostLineCount, 0);
    for (int lap = 1; lap <= PACE_LAPS; lap++) {
        float delta;
        EXPECT_FALSE(pace_lap_delta(lap, &delta)) << "lap " << lap << ": " << delta;
    }
}

TEST_F(Share, EDuringARaceLeavesItsSplitsAndLapTimingAlone)
{
    drive_to_finish(); // a best race, to chase and to send
    ASSERT_TRUE(race_enter());
    for (int i = 0; i < UPDATE_LIMIT && pace.lineCount < PACE_SECTORS + 1; i++) {
        driver_keys();
        input_update();
        race_step(UPDATE_STEP);
    }
    ASSERT_EQ(pace.lineCount, PACE_SECTORS + 1) << "into the second lap";
    const PaceState before = pace;
    const RaceState raced = race;
    share_export();
    platform_finish_off_frame();
    share_take_export();
    ASSERT_NE(share.notice.find("Exported"), std::string::npos) << share.notice;
    EXPECT_EQ(pace.lineCount, before.lineCount);
    EXPECT_EQ(pace.ghostLineCount, before.ghostLineCount);
    EXPECT_EQ(std::memcmp(&pace, &before, sizeof pace), 0) << "lines, ghost lines, split";
    EXPECT_EQ(std::memcmp(&race, &raced, sizeof race), 0);
}

// ---- Bad races and links --------------------------------------------------------

namespace
{

std::string with_crc(std::string bytes)
{
    uint32_t crc =
        uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size() - 4)));
    for (int i = 0; i < 4; i++)
        bytes[bytes.size() - 4 + i] = char((crc >> (8 * i)) & 0xff);
    return bytes;
}

std::string repeated(const std::string& line, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; i++)
        text += line;
    return text;
}

SharedRace changed(std::function<void(SharedRace*)> change)
{
    SharedRace r = driven_race();
    change(&r);
    return r;
}

} // namespace

TEST_F(Share, BadRacesAreRefusedWithOneLineAndNothingChanged)
{
    const SharedRace& good = driven_race();
    const std::string file = share_encode(good);
    const std::string link = share_link_encode(good);
    std::vector<TapeStep> idle(TAPE_MAX_UPDATES, TapeStep{0, 0, 0, 0});
    struct Case {
        const char* what;
        std::string bytes; // a file's bytes, or a link when isLink
        bool isLink;
        ShareFault fault;
    };
    std::string versioned = file;
    versioned[4] = char(SHARE_FILE_VERSION + 1);
    std::string older = file;
    older[4] = 1;
    std::string flipped = file;
    flipped[file.size() / 2] ^= 0x10;
    const Case cases[] = {
        {"empty", "", false, SHARE_CUT_SHORT},
        {"truncated", file.substr(0, file.size() / 2), false, SHARE_CUT_SHORT},
        {"oversized", file + std::string(SHARE_MAX_BYTES, 'x'), false, SHARE_TOO_LARGE},
        {"trailing bytes", with_crc(file + "xxxx"), false, SHARE_BAD_FIELD},
        {"a records file", records_encode(CourseRecords{1, 50, 16, {}, {}}), false,
         SHARE_NOT_A_RACE},
        {"wrong version", with_crc(versioned), false, SHARE_VERSION},
        {"made before the game's own maths", with_crc(older), false, SHARE_OLDER},
        {"wrong checksum", flipped, false, SHARE_CHECKSUM},
        {"one course point",
         share_encode(changed([](SharedRace* r) { r->courseText = "0 0 0 20 0 0 0 0 0\r\n"; })),
         false, SHARE_BAD_COURSE},
        {"a course in one place", share_encode(changed([](SharedRace* r) {
             r->courseText = "5 0 5 20 0 0 0 0 0\n5 0 5 20 0 0 0 0 0\n";
         })),
         false, SHARE_BAD_COURSE},
        {"a course over its bound", share_encode(changed([](SharedRace* r) {
             r->courseText = std::string(SHARE_COURSE_MAX_BYTES + 1, ' ');
         })),
         false, SHARE_BAD_FIELD},
        {"a tape over its bound", share_encode(changed([&](SharedRace* r) {
             r->tape = idle;
             r->tape.push_back(idle[0]);
         })),
         false, SHARE_BAD_TAPE},
        {"a tape that never finishes",
         share_encode(changed([&](SharedRace* r) { r->tape = idle; })), false, SHARE_NO_FINISH},
        // A course of one-digit lines, each a point, and the longest tape: a
        // replay that would cost seconds is refused before it starts.
        {"a course of 32,760 one-digit points", share_encode(changed([&](SharedRace* r) {
             r->courseText = repeated("5\n", 32760);
             r->tape = idle;
         })),
         false, SHARE_TOO_COSTLY},
        {"a course of 65,536 blank lines", share_encode(changed([&](SharedRace* r) {
             r->courseText = repeated("\n", 65536);
             r->tape = idle;
         })),
         false, SHARE_TOO_COSTLY},
        {"a course within the points, too many for its tape's length",
         share_encode(changed([&](SharedRace* r) {
             r->courseText = repeated("5 0 5 20 0 0 0 0 0\n", SHARE_COURSE_MAX_POINTS);
             r->tape = idle;
         })),
         false, SHARE_TOO_COSTLY},
        // Judged in one line, not a line for each of its own (each short line
        // borrows from the next: the last few make a course the tape never finishes).
        {"a course of 2,000 short lines",
         share_encode(changed([](SharedRace* r) { r->courseText = repeated("5\n", 2000); })), false,
         SHARE_NO_FINISH},
        {"a race time a millisecond short",
         share_encode(changed([](SharedRace* r) { r->raceMs -= 1; })), false, SHARE_WRONG_TIME},
        {"a lap time a millisecond long",
         share_encode(changed([](SharedRace* r) { r->lapMs[1] += 1; })), false, SHARE_WRONG_TIME},
        {"a driver's name with a line feed",
         share_encode(changed([](SharedRace* r) { r->driverName = "Ada\nBob"; })), false,
         SHARE_BAD_FIELD},
        {"no course name", share_encode(changed([](SharedRace* r) { r->courseName = ""; })), false,
         SHARE_BAD_FIELD},
        {"a link cut in the middle", link.substr(0, link.size() / 2), true, SHARE_CUT_SHORT},
        {"a link cut to a lone character", link.substr(0, 4 * 100 + 5 + 1), true, SHARE_CUT_SHORT},
        {"a link with a non-base64 character", link.substr(0, 60) + "!" + link.substr(61), true,
         SHARE_NOT_BASE64},
        {"a link in plain base64", link.substr(0, 60) + "+" + link.substr(61), true,
         SHARE_NOT_BASE64},
        {"an empty link", "#race=", true, SHARE_CUT_SHORT},
    };
    drive_to_finish(); // records of the player's own, which nothing may change
    platform_finish_off_frame();
    const std::string before = folder_listing(home);
    const uint64_t digest = records_digest();
    const CourseRecords ownRecords = records.course;
    // The seeds go where scripts/fuzz.sh asks, else into a folder of this test's
    // own, outside the home that must not change, to be counted.
    const std::string seedFolder = std::getenv("ZORVANE_FUZZ_SEEDS") ? "" : make_home();
    if (!seedFolder.empty())
        setenv("ZORVANE_FUZZ_SEEDS", seedFolder.c_str(), 1);
    fuzz_seed("fuzz_share", file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fuzz_seed("fuzz_share", c.bytes); // the fuzzer starts from every shape refused here
        share_reset();
        std::string path = home + "/bad.zvrace";
        if (!c.isLink)
            write_all(path, c.bytes);
        testing::internal::CaptureStderr();
        ShareFault fault = c.isLink ? share_import_link(c.bytes) : share_import_file(path);
        std::string said = testing::internal::GetCapturedStderr();
        std::remove(path.c_str());
        EXPECT_EQ(fault, c.fault) << share_fault_text(fault);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(share_fault_text(c.fault)), std::string::npos) << said;
        EXPECT_EQ(share.notice, share_fault_text(c.fault)) << "said on screen as well";
        EXPECT_FALSE(share.loaded);
        EXPECT_EQ(records_digest(), digest) << "the course in memory is the player's";
        EXPECT_EQ(records.course.bestRace, ownRecords.bestRace);
        EXPECT_EQ(folder_listing(home), before) << "no file of the player's changed";
    }
    if (!seedFolder.empty()) {
        std::string seeds = folder_listing(seedFolder + "/fuzz_share");
        unsetenv("ZORVANE_FUZZ_SEEDS");
        EXPECT_GE(std::count(seeds.begin(), seeds.end(), '\n'), long(std::size(cases)))
            << "every bad race seeds the fuzzer";
        std::string rm = "rm -rf '" + seedFolder + "'";
        EXPECT_EQ(std::system(rm.c_str()), 0);
    }
}

// The seeds above reach the fuzzer only when scripts/fuzz.sh builds and runs
// their test: every test that hands files to a fuzzer is one it runs.
TEST(FuzzSeeds, TheFuzzScriptRunsEveryTestThatSeedsAFuzzer)
{
    const char* source = std::getenv("ZORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::istringstream script(read_all(std::string(source) + "/scripts/fuzz.sh"));
    std::string line, built, run;
    while (std::getline(script, line)) {
        if (line.find("--target") != std::string::npos)
            built = line + " ";
        if (line.rfind("for test in ", 0) == 0)
            run = line.substr(0, line.find(';')) + " ";
    }
    ASSERT_FALSE(built.empty());
    ASSERT_FALSE(run.empty());
    std::vector<std::string> seeding;
    DIR* dir = opendir((std::string(source) + "/tests").c_str());
    ASSERT_NE(dir, nullptr);
    while (const dirent* e = readdir(dir)) {
        std::string file = e->d_name;
        if (file.rfind("test_", 0) == 0 && file.compare(file.size() - 4, 4, ".cpp") == 0 &&
            read_all(std::string(source) + "/tests/" + file).find("fuzz_seed(\"") !=
                std::string::npos)
            seeding.push_back(file.substr(0, file.size() - 4));
    }
    closedir(dir);
    EXPECT_NE(std::find(seeding.begin(), seeding.end(), "test_share"), seeding.end())
        << "this test seeds fuzz_share";
    for (const std::string& test : seeding) {
        EXPECT_NE(built.find(" " + test + " "), std::string::npos) << test << " is not built";
        EXPECT_NE(run.find(" " + test + " "), std::string::npos) << test << " is not run";
    }
}

TEST_F(Share, VerifyTellsARaceFileThatReplaysFromOneThatDoesNot)
{
    const SharedRace& good = driven_race();
    SharedRace slow = good;
    slow.raceMs += 16;
    // The same race time, a millisecond moved from one lap to the next.
    SharedRace shifted = good;
    shifted.lapMs[1] += 1;
    shifted.lapMs[2] -= 1;
    const std::string time = times_text(good.raceMs);
    struct Case {
        std::string bytes;
        int code;
        std::string printed;
        const char* notPrinted;
    };
    const Case cases[] = {
        {share_encode(good), 0, time + " replayed, " + time + " claimed: the same times", "lap"},
        {share_encode(slow), 1,
         time + " replayed, " + times_text(slow.raceMs) +
             " claimed: this race does not replay to its time",
         "lap"},
        {share_encode(shifted), 1,
         time + " replayed, " + time + " claimed: this race does not replay to its time; lap 2 " +
             times_text(good.lapMs[1]) + " replayed, " + times_text(shifted.lapMs[1]) +
             " claimed; lap 3 " + times_text(good.lapMs[2]) + " replayed, " +
             times_text(shifted.lapMs[2]) + " claimed\n",
         "lap 1"},
        {"not a race", 1, "", "replayed"},
    };
    for (const Case& c : cases) {
        std::string path = home + "/v.zvrace";
        write_all(path, c.bytes);
        char* text = nullptr;
        size_t size = 0;
        FILE* out = open_memstream(&text, &size);
        testing::internal::CaptureStderr();
        EXPECT_EQ(share_verify(path, out), c.code) << c.printed;
        testing::internal::GetCapturedStderr();
        std::fclose(out);
        EXPECT_NE(std::string(text).find(c.printed), std::string::npos) << text;
        EXPECT_EQ(std::string(text).find(c.notPrinted), std::string::npos) << text;
        std::free(text);
    }
}

// ---- Export -----------------------------------------------------------------------

TEST(ShareNames, AFileIsNamedByItsCourseAndTime)
{
    struct Case {
        const char* course;
        uint32_t raceMs;
        const char* name;
    };
    const Case cases[] = {
        {"stg1", 53543, "stg1 0'53''543.zvrace"},
        {"Hill climb", 68325, "Hill climb 1'08''325.zvrace"},
        {"../etc/passwd", 600000, "___etc_passwd 10'00''000.zvrace"},
        {".hidden", 1, "_hidden 0'00''001.zvrace"},
    };
    for (const Case& c : cases) {
        SharedRace r{c.course, "", "", c.raceMs, {}, {}};
        EXPECT_EQ(share_file_name(r), c.name);
    }
}

TEST_F(Share, NothingToExportBeforeAFinishIsSaid)
{
    share_export();
    EXPECT_EQ(share.notice, "No finished race to export");
    EXPECT_EQ(folder_listing(home), "");
}

// A circle of points spacing apart on a half-unit grid: short lines, so that
// many points fit in a race file's bytes.
static std::string circle_of_points(int points, double spacing)
{
    const double TURN = 6.283185307179586, radius = points * spacing / TURN;
    std::string text;
    char line[64];
    for (int i = 0; i < points; i++) {
        double a = TURN * i / points;
        std::snprintf(line, sizeof line, "%g 0 %g 20 0 0 0 0 0\n",
                      std::round(2 * radius * std::sin(a)) / 2,
                      std::round(2 * radius * (std::cos(a) - 1)) / 2);
        text += line;
    }
    return text;
}

// What a receiver would refuse is not sent: a race whose points times updates
// are more than a receiver replays is not exported (a course of more points
// than a race file carries is over its bytes already), and nothing is written.
TEST_F(Share, ARaceTooCostlyToCheckIsNotExported)
{
    const int POINTS = 1400;
    stage_use_course(circle_of_points(POINTS, 16), "", "");
    stage_load_course();
    ASSERT_EQ(stage.count, POINTS);
    int updates = 0;
    drive_to_finish(int(TAPE_MAX_UPDATES), &updates);
    // Within a race file's bytes and its tape's length, over their product only.
    ASSERT_LE(share_course_text().size(), SHARE_COURSE_MAX_BYTES);
    ASSERT_GT(uint64_t(updates), SHARE_REPLAY_MAX_STEPS / POINTS);
    gameMode = GAME_MODE_RACE;
    SharedRace r;
    EXPECT_FALSE(share_race_to_send(&r)) << r.courseText.size() << " bytes of course";
    share_export();
    platform_finish_off_frame();
    share_take_export();
    EXPECT_EQ(share.notice, "No finished race to export");
    EXPECT_EQ(folder_listing(home).find(".zvrace"), std::string::npos) << "nothing written";
}

TEST_F(Share, TheDownloadFolderIsTheOneThePlayerNamed)
{
    std::string downloads = home + "/Télé chargements";
    ASSERT_EQ(mkdir(downloads.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((home + "/.config").c_str(), 0700), 0);
    struct Case {
        const char* download; // XDG_DOWNLOAD_DIR, null for unset
        const char* userDirs; // user-dirs.dirs, null for none
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/dl", nullptr, "/srv/dl"},
        {nullptr, "XDG_DOWNLOAD_DIR=\"$HOME/Télé chargements\"\n", downloads},
        {nullptr, "# XDG_DOWNLOAD_DIR=\"$HOME/x\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", home},
        {nullptr, "XDG_DOWNLOAD_DIR=\"$HOME/missing\"\n", home},
        {nullptr, "XDG_DOWNLOAD_DIR=\"relative\"\n", home},
        {"relative", nullptr, home},
        {nullptr, nullptr, home},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.userDirs ? c.userDirs : c.download ? c.download : "nothing");
        if (c.download)
            setenv("XDG_DOWNLOAD_DIR", c.download, 1);
        else
            unsetenv("XDG_DOWNLOAD_DIR");
        unsetenv("XDG_CONFIG_HOME");
        std::remove((home + "/.config/user-dirs.dirs").c_str());
        if (c.userDirs)
            write_all(home + "/.config/user-dirs.dirs", c.userDirs);
        EXPECT_EQ(platform_download_dir(), c.expected);
    }
    unsetenv("XDG_DOWNLOAD_DIR");
    unsetenv("HOME");
    EXPECT_EQ(platform_download_dir(), "");
}

namespace
{

// E pressed in the list of courses.
void press_export_in_list()
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_e;
    ASSERT_TRUE(course_list_handle_event(e));
}

} // namespace

// The list sends the best race of the course chosen, whichever course is in
// memory, and says why when there is none; the course raced stays as it was.
TEST_F(Share, TheListExportsTheBestRaceOfTheCourseChosen)
{
    drive_to_finish(); // records of this home's first course, with its tape
    SharedRace best;
    ASSERT_TRUE(share_race_to_send(&best));
    const int first = courses_find_by_digest(records_digest());
    ASSERT_GE(first, 0);
    ASSERT_GE(courses.list.size(), 2u);
    const int other = first == 0 ? 1 : 0;
    ASSERT_TRUE(courses_select(other, nullptr));
    stage_load_course();
    ASSERT_TRUE(race_enter());
    gameMode = GAME_MODE_RACE;
    const uint64_t raced = records_digest();
    // A download folder of a long name: the list still has room for the reason.
    const std::string folder = home + "/Races to send to my friends and the world board";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    setenv("XDG_DOWNLOAD_DIR", folder.c_str(), 1);
    struct Case {
        int index;
        bool sent;
        bool linked;        // a link where the file goes: it fails, said in the list
        const char* notice; // its start
        const char* drawn;  // in the lines the list draws
    };
    const Case cases[] = {
        {first, true, false, "Exported to ", "Exported to "},
        {other, false, false, "No race of this course to send", "No race"},
        {first, true, true, "Not exported: ", "a link"},
    };
    const std::string target = home + "/elsewhere";
    const char* const EXPORTING = "Exporting to ";
    for (const Case& c : cases) {
        SCOPED_TRACE(courses.list[c.index].name + (c.linked ? ", a link in the way" : ""));
        SharedRace r;
        ASSERT_EQ(share_course_to_send(c.index, &r), c.sent);
        std::string path = folder + "/" + share_file_name(r);
        if (c.linked) {
            std::remove(path.c_str());
            write_all(target, "mine");
            ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
        }
        std::string before = folder_listing(home);
        course_list_open();
        courseList.selected = c.index;
        press_export_in_list();
        if (c.sent) { // never "Exported" before the file is there
            EXPECT_EQ(courseList.message.rfind(EXPORTING, 0), 0u) << courseList.message;
        }
        platform_finish_off_frame();
        share_take_export();
        course_list_step();
        EXPECT_EQ(courseList.message.rfind(c.notice, 0), 0u) << courseList.message;
        std::string drawn;
        for (const std::string& line : course_list_message_lines())
            drawn += line + " ";
        EXPECT_NE(drawn.find(c.drawn), std::string::npos) << drawn;
        EXPECT_EQ(records_digest(), raced) << "the course in memory stays";
        EXPECT_TRUE(courseList.shown) << "the list stays open";
        course_list_close();
        if (!c.sent || c.linked) {
            EXPECT_EQ(folder_listing(home), before) << "nothing written";
            EXPECT_FALSE(courseList.messageDone) << "said as a failure";
            continue;
        }
        EXPECT_TRUE(courseList.messageDone);
        EXPECT_NE(courseList.message.find(share_file_name(r)), std::string::npos);
        SharedRace written;
        ASSERT_EQ(share_decode(read_all(path), &written), SHARE_OK) << path;
        EXPECT_EQ(share_check(written), SHARE_OK) << "it replays to its time on its own course";
        EXPECT_EQ(written.raceMs, best.raceMs);
        EXPECT_EQ(written.courseText, best.courseText);
        EXPECT_EQ(written.courseName, courses.list[first].name);
    }
}

// An export is never written through a link, and says it is done only once its
// file is there: a link named as the export, or a full disk, is said as a failure
// with its reason.
TEST_F(Share, AnExportSaysItsOutcomeOnlyOnceItIsKnown)
{
    drive_to_finish();
    SharedRace r;
    ASSERT_TRUE(share_race_to_send(&r));
    const std::string path = home + "/" + share_file_name(r), target = home + "/elsewhere";
    struct rlimit room;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &room), 0);
    std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the test
    struct Case {
        const char* what;
        std::function<void()> spoil, mend;
        const char* outcome; // the notice's start
        std::string reason;  // in it
    } cases[] = {
        {"a link named as the export",
         [&] {
             write_all(target, "mine");
             ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
         },
         [&] { std::remove(path.c_str()); }, "Not exported: ", "a link"},
        {"a full disk",
         [&] {
             struct rlimit full = room;
             full.rlim_cur = share_encode(r).size() / 2; // room for a line on stderr
             ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
         },
         [&] { setrlimit(RLIMIT_FSIZE, &room); }, "Not exported: ", std::strerror(EFBIG)},
        {"room for it", [] {}, [] {}, "Exported to ", path},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        share_reset();
        c.spoil();
        testing::internal::CaptureStderr();
        share_export();
        EXPECT_EQ(share.notice.rfind("Exporting to ", 0), 0u) << share.notice;
        platform_finish_off_frame();
        c.mend();
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        share_take_export();
        EXPECT_EQ(share.notice.rfind(c.outcome, 0), 0u) << share.notice;
        EXPECT_NE(share.notice.find(c.reason), std::string::npos) << share.notice;
        ASSERT_NE(share_notice_now(), nullptr);
        EXPECT_EQ(share_notice_now(), share.notice) << "said on screen";
    }
    EXPECT_EQ(read_all(target), "mine") << "the link's file is untouched";
    EXPECT_EQ(read_all(path), share_encode(r));
}

// A sent course is kept as it was raced, a short last line and all; one that
// cannot be written is said under its own name, never tried again under a
// numbered one.
TEST_F(Share, ASentCourseIsKeptAsRacedOrSaidUnderItsOwnName)
{
    SharedRace r = driven_race();
    const uint64_t digest = records_digest();
    const std::string full = " 0 0 0 0\r\n";
    ASSERT_GE(r.courseText.size(), full.size());
    ASSERT_EQ(r.courseText.compare(r.courseText.size() - full.size(), full.size(), full), 0);
    r.courseText.replace(r.courseText.size() - full.size(), full.size(), "\r\n");
    const std::string link = share_link_encode(r);
    struct rlimit room;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &room), 0);
    std::signal(SIGXFSZ, SIG_IGN);
    for (bool diskFull : {true, false}) {
        SCOPED_TRACE(diskFull ? "a full disk" : "room for it");
        use_data_home(diskFull ? "full" : "roomy");
        for (int i; (i = courses_find_by_digest(digest)) >= 0;)
            courses.list.erase(courses.list.begin() + i);
        ASSERT_TRUE(platform_make_dirs(courses.folder));
        struct rlimit full = room;
        full.rlim_cur = r.courseText.size() / 2;
        if (diskFull) {
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
        }
        share_reset();
        testing::internal::CaptureStderr();
        EXPECT_EQ(share_import_link(link), SHARE_OK);
        platform_finish_off_frame();
        setrlimit(RLIMIT_FSIZE, &room);
        std::string said = testing::internal::GetCapturedStderr();
        int kept = courses_find_by_digest(digest);
        if (diskFull) {
            EXPECT_LT(kept, 0);
            EXPECT_NE(said.find("raced but not kept"), std::string::npos) << said;
            EXPECT_NE(said.find(r.courseName + ".txt"), std::string::npos) << said;
            EXPECT_EQ(said.find(r.courseName + " 2"), std::string::npos) << said;
            continue;
        }
        ASSERT_GE(kept, 0) << said;
        EXPECT_EQ(courses.list[kept].name, r.courseName);
        EXPECT_TRUE(courses.list[kept].damage.empty()) << courses.list[kept].damage;
        EXPECT_EQ(said.find("not kept"), std::string::npos) << said;
    }
}

// Two copies of the game take in different races under one course name at once:
// the one that saves second finds the name taken under the folder's lock and
// keeps its course under the next free name, so both courses are kept.
TEST_F(Share, TwoCopiesTakingInRacesOfOneCourseNameKeepBoth)
{
    const SharedRace& r = driven_race();
    const uint64_t digest = records_digest();
    const std::string link = share_link_encode(r);
    use_data_home("two");
    for (int i; (i = courses_find_by_digest(digest)) >= 0;)
        courses.list.erase(courses.list.begin() + i);
    ASSERT_TRUE(platform_make_dirs(courses.folder));
    const std::string theirs = courses.folder + "/" + r.courseName + ".txt";
    platform_finish_off_frame(); // no job's thread is forked half alive
    int lock = platform_lock_folder(courses.folder);
    ASSERT_GE(lock, 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(lock); // the child's copy of the parent's lock would let go of it
        share_reset();
        bool raced = share_import_link(link) == SHARE_OK;
        platform_finish_off_frame();
        int kept = courses_find_by_digest(digest);
        _exit(!raced ? 3 : kept < 0 ? 1 : courses.list[kept].name == r.courseName + " 2" ? 0 : 2);
    }
    // The other copy saves its own course of that name while the child waits.
    int status = 0;
    pid_t ended = 0;
    while (!lock_wait_seen(child) && (ended = waitpid(child, &status, WNOHANG)) == 0)
        usleep(1000);
    write_all(theirs, SQUARE);
    platform_unlock_folder(lock);
    if (ended == 0) {
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: not kept, 2: kept under another name, 3: the race refused";
    EXPECT_EQ(read_all(theirs), SQUARE) << "the other copy's course is untouched";
    courses_scan_player();
    int ours = courses_find_by_digest(digest);
    ASSERT_GE(ours, 0);
    EXPECT_EQ(courses.list[ours].name, r.courseName + " 2");
}

// Another copy of the game saved the sent course's name and its first numbered
// one since the list was read: the course is kept under the next number.
TEST_F(Share, ASentCourseSkipsANumberedNameAnotherCopySaved)
{
    const SharedRace& r = driven_race();
    const uint64_t digest = records_digest();
    use_data_home("numbered");
    for (int i; (i = courses_find_by_digest(digest)) >= 0;)
        courses.list.erase(courses.list.begin() + i);
    ASSERT_TRUE(platform_make_dirs(courses.folder));
    for (const std::string& name : {r.courseName, r.courseName + " 2"})
        write_all(courses.folder + "/" + name + ".txt", SQUARE);
    share_reset();
    testing::internal::CaptureStderr();
    EXPECT_EQ(share_import_link(share_link_encode(r)), SHARE_OK);
    platform_finish_off_frame();
    std::string said = testing::internal::GetCapturedStderr();
    int kept = courses_find_by_digest(digest);
    ASSERT_GE(kept, 0) << said;
    EXPECT_EQ(courses.list[kept].name, r.courseName + " 3");
    EXPECT_EQ(read_all(courses.folder + "/" + r.courseName + " 2.txt"), SQUARE);
}

// A best race raced by an older version of the game may replay to another time
// now: neither E nor the list sends it, and both say why.
TEST_F(Share, ABestRaceThatNoLongerReplaysToItsTimeIsNotSent)
{
    drive_to_finish();
    const int index = courses_find_by_digest(records_digest());
    ASSERT_GE(index, 0);
    gameMode = 0; // the finish left behind: E sends the course's best
    records.course.bestRace = records.course.bestRace + 0.001f; // as the old maths raced it
    const std::string before = folder_listing(home);
    SharedRace r;
    bool older = false;
    EXPECT_FALSE(share_race_to_send(&r, &older));
    EXPECT_TRUE(older);
    share_export();
    EXPECT_EQ(share.notice, SHARE_OLDER_BEST);
    EXPECT_FALSE(share_export_course(index));
    EXPECT_EQ(share.notice, SHARE_OLDER_BEST);
    EXPECT_EQ(folder_listing(home), before) << "nothing written";

    records.course.bestRace = race.totalTime; // the time it replays to: sent
    EXPECT_TRUE(share_race_to_send(&r, &older));
    EXPECT_FALSE(older);
}

// The browser's page hands races over while the game runs: each waits for the
// frame boundary, where a good one closes what covers the race and a refused
// one changes nothing.
TEST_F(Share, ARaceHandedOverIsTakenAtTheNextFrame)
{
    const SharedRace& good = driven_race();
    const std::string file = home + "/sent.zvrace", large = home + "/large.zvrace";
    write_all(file, share_encode(good));
    // The page cuts a larger file one byte over the bound.
    write_all(large, std::string(SHARE_MAX_BYTES + 1, 'x'));
    std::string link = share_link_encode(good);
    struct Case {
        const char* what;
        std::string queued; // "" for nothing queued
        bool isLink;
        bool taken;
    };
    const Case cases[] = {
        {"nothing", "", true, false},
        {"a link", "https://example.org/#" + link, true, true},
        {"a cut link", "#" + link.substr(0, link.size() - 7), true, false},
        {"a race file", file, false, true},
        {"a race file over the bound", large, false, false},
    };
    gameMode = GAME_MODE_RACE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        share_reset();
        ASSERT_TRUE(courses_select(1, nullptr));
        const int current = courses.current;
        course_list_open();
        shell.paused = 1;
        if (!c.queued.empty())
            shell_queue_import(c.queued, c.isLink);
        testing::internal::CaptureStderr();
        EXPECT_EQ(shell_take_import(), c.taken);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(shell_take_import()) << "taken once";
        EXPECT_EQ(bool(share.loaded), c.taken);
        EXPECT_EQ(courses.current != current, c.taken) << "the sent race's course chosen";
        EXPECT_EQ(bool(courseList.shown), !c.taken);
        EXPECT_EQ(bool(shell.paused), !c.taken);
        course_list_close();
        shell.paused = 0;
    }
}

// The course a race file carries is the one raced, to the bit, whatever its points.
TEST(ShareCourse, TheTextReadsBackToTheSameFloats)
{
    const float values[] = {0,     -0.0f, -0.3f,      20,          72.5f,      0.1f + 1e-6f,
                            1e-7f, 5e5f,  -499999.9f, 123.456789f, 3.14159274f};
    stage.points.clear();
    for (float v : values)
        stage.points.push_back(
            StagePoint{v, -v, v * 0.5f, std::fabs(v) + 1, v, {1, -2, 3, 4}, 0, 0, 0});
    stage.count = int(stage.points.size());
    std::vector<StagePoint> before = stage.points;
    std::string text = share_course_text();
    stage_parse(text.c_str(), text.size());
    ASSERT_EQ(stage.points.size(), before.size()) << text;
    for (size_t i = 0; i < before.size(); i++) {
        const StagePoint &a = before[i], &b = stage.points[i];
        const float was[5] = {a.x, a.y, a.z, a.halfWidth, a.aux};
        const float now[5] = {b.x, b.y, b.z, b.halfWidth, b.aux};
        EXPECT_EQ(std::memcmp(was, now, sizeof was), 0) << i << ": " << text;
        EXPECT_EQ(std::memcmp(a.auxInt, b.auxInt, sizeof a.auxInt), 0) << i;
    }
    stage_load();
}
