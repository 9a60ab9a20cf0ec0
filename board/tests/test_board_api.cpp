// SPDX-License-Identifier: GPL-3.0-or-later
// test_board_api.cpp: a real board on 127.0.0.1, driven through its HTTP API
// with race files the game's own code makes. The database is a SQLite file in a
// temporary folder, or the PostgreSQL that ZORVANE_BOARD_DATABASE names.
#include "board_process.h"
#include "race_maker.h"

#include "check.h"
#include "core/race_file.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

using json = nlohmann::json;

namespace
{

// Starts real boards on one database and checks what their HTTP API, command modes and signal
// handling do with race files. main picks the database and loads the course catalogue before the
// tests run; the BoardApi suite shares one board process, and the other suites start their own on
// the same database. Races stay in the database from test to test, so tests that count places or
// list lines work on a shifted copy of the first course, whose new digest gives them a list of
// their own. Driving a race is slow, so finished ones are kept in a map and reused.
std::string sourceDir;
std::string database; // a SQLite file or a postgresql:// URL
std::vector<ShippedCourse> shipped;
BoardProcess board;                           // the board most tests share
std::map<std::string, std::string> madeRaces; // made once per course and driver

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const DriverStyle STEADY{25, 4}; // the race tests' own driver

// A race on the course text, made once per (course, driver, style).
std::string race_on(const std::string& text, const std::string& name, const std::string& driver,
                    DriverStyle style = STEADY)
{
    // All that changes the race file is in the key. An empty file, from a driver who did not
    // finish, is kept too, so the same failing race is not driven again.
    std::string key = text + "\n" + name + "\n" + driver + "\n" + std::to_string(style.lookAhead) +
                      "/" + std::to_string(style.gain);
    auto found = madeRaces.find(key);
    if (found != madeRaces.end())
        return found->second;
    std::string file = race_maker_file(text, name, driver, style);
    madeRaces[key] = file;
    return file;
}

// A course of this test's own: the first shipped one moved sideways.
std::string own_course(float shift)
{
    // Each test passes a shift that no other test uses. Two tests with the same shift would share
    // a digest, and so each other's ranks and counts.
    return race_maker_course_variant(shipped[0].text, shift);
}

httplib::Client client_of(const BoardProcess& b)
{
    httplib::Client c("127.0.0.1", b.port);
    c.set_read_timeout(120); // a replay on a loaded machine
    return c;
}

httplib::Result post_race(const BoardProcess& b, const std::string& file)
{
    return client_of(b).Post("/api/races", file, "application/x-zorvane-race");
}

// With no answer, the result is a null value and *status is -1. A body that is not JSON gives a
// discarded value instead of an exception, so callers that only want the status of an error can
// ignore the body.
json get_json(const BoardProcess& b, const std::string& path, int* status = nullptr)
{
    auto res = client_of(b).Get(path.c_str());
    if (status)
        *status = res ? res->status : -1;
    if (!res)
        return json();
    return json::parse(res->body, nullptr, false);
}

// One SQL statement on the board's database, as an operator's tool would run it.
bool run_sql(const std::string& sql)
{
    if (database.rfind("postgres", 0) == 0) {
        PGconn* pg = PQconnectdb(database.c_str());
        PGresult* res = PQexec(pg, sql.c_str());
        // PGRES_COMMAND_OK is the result of a statement that returns no rows: a SELECT would count
        // as failed here, while an UPDATE that matches no row counts as done.
        bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
        PQclear(res);
        PQfinish(pg);
        return ok;
    }
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(database.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // SQLite hands out a handle even when opening fails, so it is closed on both paths.
    sqlite3_close(db);
    return ok;
}

class BoardApi : public ::testing::Test
{
  protected:
    // The tests of this suite send as many requests as they need from one address and expect no
    // 429, hence the two limits of 0. A fatal failure here keeps the suite's tests from running
    // without a board.
    static void SetUpTestSuite()
    {
        std::string why;
        ASSERT_TRUE(
            board_start(&board, database, {"--write-limit", "0", "--read-limit", "0"}, &why))
            << why;
    }
    static void TearDownTestSuite()
    {
        // The stop is a check of its own: after all the suite's requests the board must still exit
        // with 0, and its log is printed when it does not.
        EXPECT_EQ(board_stop(&board), 0) << read_file(board.log);
    }
};

// ---- Good races -----------------------------------------------------------------

TEST_F(BoardApi, EachShippedCourseIsTakenListedAndFetchedBackByteForByte)
{
    for (const ShippedCourse& c : shipped) {
        SCOPED_TRACE(c.name);
        std::string file = race_on(c.text, c.name, "Ada Shipped");
        ASSERT_FALSE(file.empty()) << "the scripted driver does not finish " << c.file;
        auto res = post_race(board, file);
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 201) << res->body;
        json answer = json::parse(res->body);
        SharedRace sent;
        ASSERT_EQ(share_decode(file, &sent), SHARE_OK);
        EXPECT_EQ(answer["race_ms"], sent.raceMs);
        EXPECT_GE(answer["rank"].get<int>(), 1);
        EXPECT_GE(answer["of"].get<int>(), answer["rank"].get<int>());
        std::string digest = answer["course"];
        int64_t id = answer["id"];

        json top = get_json(board, "/api/courses/" + digest + "/top?limit=100");
        EXPECT_EQ(top["course"]["name"], c.name);
        EXPECT_EQ(top["course"]["digest"], digest);
        bool listed = false;
        // The id alone would not show that the right values were stored, so driver, race time and
        // last lap are compared as well. The date is checked by length only: 1970-01-01T00:00:00Z
        // has 20 characters.
        for (const json& r : top["races"])
            listed = listed || (r["id"] == id && r["driver"] == "Ada Shipped" &&
                                r["race_ms"] == sent.raceMs && r["lap_ms"][2] == sent.lapMs[2] &&
                                r["date"].get<std::string>().size() == 20);
        EXPECT_TRUE(listed) << top.dump();

        auto fetched = client_of(board).Get(("/api/races/" + std::to_string(id)).c_str());
        ASSERT_TRUE(fetched);
        EXPECT_EQ(fetched->status, 200);
        EXPECT_EQ(fetched->get_header_value("Content-Type"), "application/x-zorvane-race");
        EXPECT_TRUE(fetched->body == file) << "the race file changed on the board";
    }
    json courses = get_json(board, "/api/courses");
    // The list may also hold courses of other tests, so the check is that every shipped name is
    // present, not that the two sets are equal.
    std::set<std::string> names;
    for (const json& c : courses["courses"]) {
        names.insert(c["name"].get<std::string>());
        EXPECT_GE(c["races"].get<int>(), 1);
        EXPECT_GT(c["best_ms"].get<int>(), 0);
    }
    for (const ShippedCourse& c : shipped)
        EXPECT_TRUE(names.count(c.name)) << c.name;
}

TEST_F(BoardApi, TheSameFileSentAgainIsStoredOnceWithItsId)
{
    std::string course = own_course(1);
    std::string file = race_on(course, "Twice", "Bea Twice");
    // Declarators are evaluated in order, so the first post is answered before the second is sent.
    // That makes 201 (stored now) and 200 (the same file found) certain to fall this way round.
    auto first = post_race(board, file), second = post_race(board, file);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->status, 201);
    EXPECT_EQ(second->status, 200);
    json a = json::parse(first->body), b = json::parse(second->body);
    EXPECT_EQ(a["id"], b["id"]);
    json top = get_json(board, "/api/courses/" + a["course"].get<std::string>() + "/top");
    EXPECT_EQ(top["races"].size(), 1u);
    EXPECT_EQ(top["course"]["races"], 1);
}

// ---- Bad races ------------------------------------------------------------------

std::string with_version(std::string file, uint32_t version)
{
    // The version is the four bytes after the first four, lowest byte first: 0x0102 is written as
    // 02 01 00 00. Nothing else in the file changes. The caller must pass at least 8 bytes.
    for (int i = 0; i < 4; i++)
        file[4 + i] = char((version >> (8 * i)) & 0xff);
    return file;
}

TEST_F(BoardApi, EveryKindOfBadFileIsRefusedWithTheGamesReasonAndNothingStored)
{
    std::string course = own_course(2);
    std::string good = race_on(course, "Bad files", "Cid Bad");
    ASSERT_FALSE(good.empty());
    SharedRace r;
    ASSERT_EQ(share_decode(good, &r), SHARE_OK);
    // This copy and the one with the broken course are encoded anew, so they read whole and are
    // refused for what they hold. Half a tape ends before the finish line, which only a replay can
    // tell.
    SharedRace shortTape = r;
    shortTape.tape.resize(r.tape.size() / 2);
    SharedRace brokenCourse = r;
    brokenCourse.courseText = "0 0 0 5 0 0 0 0 0\r\n";
    std::string flipped = good;
    // One bit changes in the middle while the length stays the same, so the file is neither cut
    // short nor unlike a race: the checksum has to catch it.
    flipped[good.size() / 2] ^= 0x40;
    const struct {
        const char* what;
        std::string body;
        ShareFault fault;
    } CASES[] = {
        {"empty", "", SHARE_CUT_SHORT},
        {"not a race", "<html>hello</html>", SHARE_NOT_A_RACE},
        {"cut short", good.substr(0, good.size() - 9), SHARE_CUT_SHORT},
        {"damaged", flipped, SHARE_CHECKSUM},
        {"an older version", with_version(good, check_version() - 1), SHARE_OLDER},
        {"a newer version", with_version(good, check_version() + 1), SHARE_VERSION},
        {"a time it does not replay to", race_maker_retime(good, -250), SHARE_WRONG_TIME},
        {"a tape that stops short", share_encode(shortTape), SHARE_NO_FINISH},
        {"a course that cannot be raced", share_encode(brokenCourse), SHARE_BAD_COURSE},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.what);
        auto res = post_race(board, c.body);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 422);
        json answer = json::parse(res->body, nullptr, false);
        EXPECT_EQ(answer["error"], share_fault_text(c.fault)) << res->body;
    }
    // The good file's course was never stored by a refused one.
    auto res = post_race(board, good);
    ASSERT_TRUE(res);
    json answer = json::parse(res->body);
    EXPECT_EQ(res->status, 201);
    EXPECT_EQ(answer["of"], 1);
}

TEST_F(BoardApi, ABodyOverTheRaceFilesBoundIsRefusedAs413)
{
    // One byte over the bound is the smallest body that must be refused. 413 sets it apart from
    // the 422 of a file that was read and found bad, and the health check shows the board still
    // serves afterwards.
    std::string huge(check_max_bytes() + 1, 'Z');
    auto res = post_race(board, huge);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    EXPECT_EQ(get_json(board, "/healthz")["ok"], true);
}

// ---- The top list ---------------------------------------------------------------

TEST_F(BoardApi, TopListIsEachDriversBestFastestFirstTiesToTheEarlierRace)
{
    std::string course = own_course(3);
    const DriverStyle styles[] = {{25, 4}, {18, 3}, {32, 5}, {22, 6}};
    std::vector<std::string> files;
    for (const DriverStyle& s : styles) {
        std::string f = race_on(course, "Order", "Dee", s);
        if (!f.empty())
            files.push_back(f);
    }
    ASSERT_GE(files.size(), 3u) << "the scripted styles must finish";
    // After sorting, front() is the fastest race and back() the slowest. The places expected below
    // need these two to differ in time, which the assertion after the sort makes sure of.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        SharedRace x, y;
        share_decode(a, &x);
        share_decode(b, &y);
        return x.raceMs < y.raceMs;
    });
    SharedRace fastest, slowest;
    share_decode(files.front(), &fastest);
    share_decode(files.back(), &slowest);
    ASSERT_LT(fastest.raceMs, slowest.raceMs);
    // Dee's slow race, then her fast one; Eve ties the fast one later; Fay is slow.
    auto post = [](const std::string& f) {
        auto res = post_race(board, f);
        EXPECT_TRUE(res && res->status == 201) << (res ? res->body : "no answer");
        return res ? json::parse(res->body) : json();
    };
    // The order of these posts matters. Dee's slow race goes first so that her fast one has to
    // replace it, and Eve's copy, which has the same times, goes after Dee's so that only the date
    // or id can break the tie.
    json deeSlow = post(files.back());
    json deeFast = post(files.front());
    json eve = post(race_maker_rename(files.front(), "Eve"));
    json fay = post(race_maker_rename(files.back(), "Fay"));
    EXPECT_EQ(deeFast["rank"], 1);
    EXPECT_EQ(eve["rank"], 2); // the same time, sent later
    EXPECT_EQ(fay["rank"], 3);
    // The count is of drivers, not races: four races are stored by now, but Dee's two make one
    // place, which leaves Dee, Eve and Fay.
    EXPECT_EQ(fay["of"], 3);

    std::string top = "/api/courses/" + deeFast["course"].get<std::string>() + "/top";
    json list = get_json(board, top);
    ASSERT_EQ(list["races"].size(), 3u) << list.dump();
    EXPECT_EQ(list["races"][0]["id"], deeFast["id"]);
    EXPECT_EQ(list["races"][1]["id"], eve["id"]);
    EXPECT_EQ(list["races"][2]["id"], fay["id"]);
    EXPECT_EQ(list["course"]["races"], 4); // Dee's slow race counts, but is not listed
    EXPECT_EQ(list["course"]["best_ms"], fastest.raceMs);

    EXPECT_EQ(get_json(board, top + "?limit=2")["races"].size(), 2u);
    EXPECT_EQ(get_json(board, top + "?limit=100")["races"].size(), 3u);
    // 0 and 101 lie just outside the accepted range of 1 to 100. "2.5" and "1e2" begin with a
    // digit, so a parser that stops at the first odd character would take them as 2 and 1; the
    // whole text has to be a number.
    for (const char* bad : {"0", "101", "-1", "x", "2.5", "1e2"}) {
        int status = 0;
        get_json(board, top + "?limit=" + bad, &status);
        EXPECT_EQ(status, 400) << bad;
    }
    // A well-formed digest without races, a malformed digest, ids that no race has and an id that
    // is not a number are all answered 404, unlike a bad limit, which is 400.
    for (const char* path : {"/api/courses/0123456789abcdef/top", "/api/courses/XYZ/top",
                             "/api/races/0", "/api/races/99999999", "/api/races/abc"}) {
        int status = 0;
        get_json(board, path, &status);
        EXPECT_EQ(status, 404) << path;
    }
}

// ---- Operators' commands --------------------------------------------------------

TEST_F(BoardApi, ReverifyUnlistsARaceWhoseTimeWasAlteredInTheDatabase)
{
    std::string course = own_course(4);
    auto honest = post_race(board, race_on(course, "Reverify", "Gus"));
    auto altered = post_race(board, race_on(course, "Reverify", "Hal"));
    ASSERT_TRUE(honest && altered);
    ASSERT_EQ(altered->status, 201);
    int64_t id = json::parse(altered->body)["id"];
    std::string digest = json::parse(altered->body)["course"];
    // The stored time changes behind the board's back while the race file stays as sent, so
    // replaying the file no longer gives the time in the row.
    ASSERT_TRUE(
        run_sql("UPDATE races SET race_ms = race_ms - 1000 WHERE id = " + std::to_string(id)));
    std::string out;
    // The command runs as a second process while the shared board has the same database open. Exit
    // code 1 reports that a race was unlisted, and the requests below show that the running board
    // sees the change.
    EXPECT_EQ(board_run(database, {"--reverify"}, &out), 1);
    EXPECT_NE(out.find("race " + std::to_string(id) + " unlisted"), std::string::npos) << out;
    json top = get_json(board, "/api/courses/" + digest + "/top");
    ASSERT_EQ(top["races"].size(), 1u);
    EXPECT_EQ(top["races"][0]["driver"], "Gus");
    int status = 0;
    get_json(board, "/api/races/" + std::to_string(id), &status);
    EXPECT_EQ(status, 404);
}

TEST_F(BoardApi, RemoveTakesARaceOrADriverOffTheBoard)
{
    std::string course = own_course(5);
    auto one = post_race(board, race_on(course, "Remove", "Ida"));
    auto two = post_race(board, race_on(course, "Remove", "Jon"));
    // Another style gives Jon a second, different file. The same style would give the same bytes,
    // which are stored once, and the later count of 2 races would fail.
    auto three = post_race(board, race_on(course, "Remove", "Jon", {18, 3}));
    ASSERT_TRUE(one && two && three);
    int64_t idaId = json::parse(one->body)["id"];
    std::string top =
        "/api/courses/" + json::parse(one->body)["course"].get<std::string>() + "/top";
    std::string out;
    EXPECT_EQ(board_run(database, {"--remove", std::to_string(idaId)}, &out), 0) << out;
    // The race is already gone, so removing it again finds nothing and exits with 1.
    EXPECT_EQ(board_run(database, {"--remove", std::to_string(idaId)}, &out), 1) << out;
    int status = 0;
    get_json(board, "/api/races/" + std::to_string(idaId), &status);
    EXPECT_EQ(status, 404);
    json list = get_json(board, top);
    ASSERT_EQ(list["races"].size(), 1u);
    EXPECT_EQ(list["races"][0]["driver"], "Jon");
    // This removes by name across the whole database, so no other test may use Jon. Both of his
    // races go, though the list showed one line, and the course then has no listed race and
    // answers 404.
    EXPECT_EQ(board_run(database, {"--remove-driver", "Jon"}, &out), 0);
    EXPECT_NE(out.find("2 races"), std::string::npos) << out;
    get_json(board, top, &status);
    EXPECT_EQ(status, 404);
}

// ---- Limits and crashes ---------------------------------------------------------

TEST(BoardLimits, ReadsAndWritesHaveLimitsOfTheirOwnAnswered429WithRetryAfter)
{
    BoardProcess limited;
    std::string why;
    ASSERT_TRUE(board_start(&limited, database, {"--read-limit", "3", "--write-limit", "2"}, &why))
        << why;
    // board_start has already called /healthz at least once. The three reads below must still
    // pass, so health checks may not count against the read limit.
    httplib::Client c = client_of(limited);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(c.Get("/api/courses")->status, 200);
    auto read = c.Get("/api/courses");
    EXPECT_EQ(read->status, 429);
    // A missing header reads as an empty text, which atoi turns into 0, so the lower bound of 1
    // also catches a 429 sent without Retry-After.
    int wait = std::atoi(read->get_header_value("Retry-After").c_str());
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 60);
    // Reads used up leave the writes theirs.
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(c.Post("/api/races", "not a race", "application/octet-stream")->status, 422);
    // The two posts before this were refused with 422 and still used up the limit of 2: a write
    // counts whether or not its race is good.
    auto write = c.Post("/api/races", "not a race", "application/octet-stream");
    EXPECT_EQ(write->status, 429);
    EXPECT_FALSE(write->get_header_value("Retry-After").empty());
    EXPECT_EQ(board_stop(&limited), 0);
}

TEST(BoardCrash, EveryRaceAnswered201BeforeAKillIsListedAfterARestart)
{
    BoardProcess b;
    std::string why;
    ASSERT_TRUE(board_start(&b, database, {"--write-limit", "0", "--read-limit", "0"}, &why))
        << why;
    std::string base = race_on(own_course(6), "Crash", "Kim");
    ASSERT_FALSE(base.empty());
    std::mutex lock;
    std::vector<std::pair<int64_t, std::string>> accepted;
    std::atomic<int> next{0};
    std::atomic<bool> killed{false};
    auto sender = [&] {
        httplib::Client c = client_of(b);
        while (!killed) {
            // Renaming gives a new file without driving again. The atomic counter gives every post
            // its own number across the four threads, so none is answered 200 as a repeat, and
            // each driver gets a line of their own in the top list.
            std::string file = race_maker_rename(base, "Kim " + std::to_string(next++));
            auto res = c.Post("/api/races", file, "application/x-zorvane-race");
            // A post that got no answer may or may not have been stored, so it is not recorded.
            // Only a 201 is a promise that the restarted board has to keep.
            if (!res || res->status != 201)
                continue;
            std::lock_guard<std::mutex> hold(lock);
            accepted.emplace_back(json::parse(res->body)["id"].get<int64_t>(), file);
        }
    };
    std::vector<std::thread> senders;
    for (int i = 0; i < 4; i++)
        senders.emplace_back(sender);
    // Killed while races are in flight, after some were answered.
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (accepted.size() >= 12)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The kill comes before the flag. Set first, the flag would let the senders finish their posts
    // and leave, and the board might die with no race in flight.
    board_kill(&b);
    killed = true;
    for (std::thread& t : senders)
        t.join();

    ASSERT_TRUE(board_start(&b, database, {"--write-limit", "0", "--read-limit", "0"}, &why))
        << why;
    SharedRace one;
    share_decode(base, &one);
    // The base race is posted for its answer, which names the course's digest. Its driver is plain
    // "Kim", a name that no sender used.
    json top =
        get_json(b, "/api/courses/" + std::string(json::parse(post_race(b, base)->body)["course"]) +
                        "/top?limit=100");
    std::set<int64_t> listed;
    for (const json& r : top["races"])
        listed.insert(r["id"].get<int64_t>());
    // Each race is looked for in the list and then fetched, so a row that survived without its
    // whole file would fail as well.
    for (const auto& [id, file] : accepted) {
        EXPECT_TRUE(listed.count(id)) << "race " << id << " was answered 201 and is gone";
        auto res = client_of(b).Get(("/api/races/" + std::to_string(id)).c_str());
        ASSERT_TRUE(res);
        EXPECT_TRUE(res->status == 200 && res->body == file) << id;
    }
    EXPECT_EQ(board_stop(&b), 0);
}

// A client connected by hand, to hold a request half sent.
int connect_to(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool send_all(int fd, const std::string& bytes)
{
    // One write on a blocking socket: a write that takes only part of the bytes counts as a
    // failure and is not continued.
    return write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

// True once the board has read all that the client's connection sent it: its end
// of the connection (/proc/net/tcp, ports in hex) has nothing left to receive.
// Before that the connection may still wait to be accepted.
bool board_has_read(int boardPort, int fd)
{
    sockaddr_in mine{};
    socklen_t n = sizeof mine;
    getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &n);
    char local[16], remote[16];
    // The row wanted is the board's end of the connection, so the board's port is the local one
    // and the client's the remote one. Ports are four upper-case hex digits: 8080 gives ":1F90".
    std::snprintf(local, sizeof local, ":%04X", boardPort);
    std::snprintf(remote, sizeof remote, ":%04X", ntohs(mine.sin_port));
    std::istringstream lines(read_file("/proc/net/tcp"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string slot, from, to, state, queues;
        words >> slot >> from >> to >> state >> queues;
        // The queues column is "tx:rx" with 8 hex digits on each side, 17 characters in all, so
        // the receive queue starts at index 9. All zeros there means that the board has taken
        // every byte that arrived.
        if (from.size() > 5 && from.compare(from.size() - 5, 5, local) == 0 && to.size() > 5 &&
            to.compare(to.size() - 5, 5, remote) == 0)
            return queues.size() == 17 && queues.compare(9, 8, "00000000") == 0;
    }
    return false;
}

TEST(BoardStop, SigtermLetsTheRaceInFlightFinishAndStoreThenExitsCleanly)
{
    BoardProcess b;
    std::string why;
    ASSERT_TRUE(board_start(&b, database, {}, &why)) << why;
    std::string file = race_on(own_course(7), "Stop", "Lea");
    int fd = connect_to(b.port);
    ASSERT_GE(fd, 0);
    // The length announced is that of the whole file while only half of it follows, so the board
    // has to keep the request open and wait for the rest.
    std::string head = "POST /api/races HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                       std::to_string(file.size()) + "\r\n\r\n";
    size_t half = file.size() / 2;
    ASSERT_TRUE(send_all(fd, head + file.substr(0, half)));
    // The signal must not come before this. A connection still waiting to be accepted is no
    // request in flight, and the test would then check something else. 6000 waits of 10 ms give
    // the board about a minute.
    for (int i = 0; !board_has_read(b.port, fd); i++) {
        ASSERT_LT(i, 6000) << "the board never read the race's first half";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(b.pid, SIGTERM);
    // The board has taken the signal while the race is still arriving.
    for (int i = 0; read_file(b.log).find("finishing the requests in flight") == std::string::npos;
         i++) {
        ASSERT_LT(i, 6000) << read_file(b.log);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Sent only after the log shows that the stop has begun. Sent earlier, the race could be
    // complete before the signal was handled.
    ASSERT_TRUE(send_all(fd, file.substr(half)));
    std::string answer;
    char buffer[4096];
    // Content-Length is not parsed: the loop reads until the board closes its end, which it has to
    // do in order to exit.
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        answer.append(buffer, size_t(n));
    close(fd);
    EXPECT_EQ(answer.rfind("HTTP/1.1 201", 0), 0u) << answer;
    // The board may have exited by now, but its pid stays reserved until it is reaped here, so its
    // exit code can still be read.
    EXPECT_EQ(board_stop(&b), 0) << read_file(b.log);

    ASSERT_TRUE(board_start(&b, database, {}, &why)) << why;
    // 200 and not 201 is the proof: the restarted board already has this file.
    auto again = post_race(b, file);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200) << "the race answered 201 before the stop was not kept";
    EXPECT_EQ(board_stop(&b), 0);
}

// ---- The page -------------------------------------------------------------------

TEST(BoardSite, ThePagesFolderIsServedWithGzipCopiesToBrowsersThatTakeThem)
{
    char dir[] = "/tmp/board-site-XXXXXX";
    std::string site = mkdtemp(dir);
    std::ofstream(site + "/index.html") << "<p>plain</p>";
    // This is not real gzip data. The two files hold different texts so that the body alone shows
    // which one was served, and the client must not unpack it, hence set_decompress(false).
    std::ofstream(site + "/index.html.gz") << "GZIPPED";
    std::ofstream(site + "/.secret") << "hidden";
    BoardProcess b;
    std::string why;
    ASSERT_TRUE(board_start(&b, database, {"--site", site}, &why)) << why;
    httplib::Client c = client_of(b);
    c.set_decompress(false);
    auto plain = c.Get("/", {{"Accept-Encoding", "identity"}});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->body, "<p>plain</p>");
    EXPECT_EQ(plain->get_header_value("Content-Type"), "text/html; charset=utf-8");
    auto packed = c.Get("/index.html", {{"Accept-Encoding", "gzip, deflate"}});
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->body, "GZIPPED");
    EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");
    // A quality of 0 means that the client refuses gzip, so finding the word "gzip" in the header
    // is not enough to send the packed copy.
    auto refused = c.Get("/", {{"Accept-Encoding", "gzip;q=0"}});
    EXPECT_EQ(refused->body, "<p>plain</p>");
    // The dot file does exist in the folder, so its 404 has to come from a rule about such names
    // and not from a failed lookup.
    for (const char* path : {"/.secret", "/../etc/passwd", "/missing.js"})
        EXPECT_EQ(c.Get(path)->status, 404) << path;
    EXPECT_EQ(board_stop(&b), 0);
    for (const char* f : {"/index.html", "/index.html.gz", "/.secret"})
        std::remove((site + f).c_str());
    rmdir(site.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const char* source = std::getenv("ZORVANE_SOURCE_DIR");
    sourceDir = source ? source : ".";
    shipped = race_maker_shipped(sourceDir);
    // A catalogue that cannot be read gives an empty list, so a wrong source folder ends here with
    // a message. Later code relies on this, as own_course takes shipped[0] without looking.
    if (shipped.size() != 6) {
        std::fprintf(stderr, "test_board_api: the catalogue lists %zu courses, not 6\n",
                     shipped.size());
        return 1;
    }
    const char* given = std::getenv("ZORVANE_BOARD_DATABASE");
    char dir[] = "/tmp/board-test-XXXXXX";
    std::string scratch;
    // A variable that is set but empty counts as not set. The tests expect 201 for their first
    // posts, so a database given here must not hold the same race files from an earlier run.
    if (given && *given) {
        database = given;
    } else {
        scratch = mkdtemp(dir);
        database = scratch + "/board.sqlite";
    }
    std::printf("test_board_api: the board's database is %s\n", database.c_str());
    int code = RUN_ALL_TESTS();
    // The whole folder goes, since SQLite in WAL mode can keep further files beside the database.
    // scratch is empty when a database was given, which is left in place.
    if (!scratch.empty())
        std::system(("rm -rf '" + scratch + "'").c_str());
    return code;
}
