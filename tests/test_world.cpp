// SPDX-License-Identifier: GPL-3.0-or-later
// test_world.cpp: the world board's address as the command line and prefs.conf
// take it, and the board's answers read as untrusted text.
#include "world.h"

#include "prefs.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

TEST(WorldBoard, AddressesAreTakenOrRefusedWithTheReason)
{
    struct Case {
        const char* given;
        const char* board; // null: refused
        const char* why;   // part of the reason
    };
    // In the accepted rows the third field is empty and is not looked at.
    const Case cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080", ""},
        {"https://board.example.org/", "https://board.example.org", ""},
        {"http://h/zorvane//", "http://h/zorvane", ""},
        {"127.0.0.1:8080", nullptr, "http:// or https://"},
        {"ftp://h", nullptr, "http:// or https://"},
        {"http://", nullptr, "names a host"},
        {"http:///", nullptr, "names a host"},
        {"http://a b", nullptr, "no spaces"},
        {"http://a\x7f", nullptr, "control"},
        {"", nullptr, "http://"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so an accepted address has to overwrite "untouched" and no
        // reason is carried over from the case before.
        std::string board = "untouched", why;
        bool ok = world_board_ok(c.given, &board, &why);
        EXPECT_EQ(ok, c.board != nullptr) << c.given;
        if (c.board)
            EXPECT_EQ(board, c.board) << c.given;
        else
            EXPECT_NE(why.find(c.why), std::string::npos) << c.given << ": " << why;
    }
}

// --board and prefs.conf's board line: the same address rule, the final '/'
// dropped, and a bad one refused without changing the record.
TEST(WorldBoard, CommandLineAndPrefsNameTheBoard)
{
    const char* argv[] = {"zorvane", "--board", "http://127.0.0.1:9/"};
    Settings s;
    std::string why;
    ASSERT_TRUE(settings_parse(3, const_cast<char**>(argv), &s, &why)) << why;
    EXPECT_EQ(s.board, "http://127.0.0.1:9");
    // The same option in its --name=value form. localhost has no scheme, so it is refused, and the
    // reason must name the option.
    const char* bad[] = {"zorvane", "--board=localhost"};
    EXPECT_FALSE(settings_parse(2, const_cast<char**>(bad), &s, &why));
    EXPECT_NE(why.find("--board"), std::string::npos) << why;

    Prefs p = prefs_defaults();
    // The parser's messages go to this stream and are dropped, which keeps the deliberate bad line
    // out of the test output.
    FILE* quiet = std::fopen("/dev/null", "w");
    EXPECT_EQ(prefs_parse("board = https://b.example/\n", "prefs.conf", &p, quiet), 0);
    EXPECT_STREQ(p.board, "https://b.example");
    // The return value goes from 0 to 1 for the bad line, and p still holds the board from the
    // good one.
    EXPECT_EQ(prefs_parse("board = b.example\n", "prefs.conf", &p, quiet), 1);
    EXPECT_STREQ(p.board, "https://b.example") << "a bad line changes nothing";
    std::fclose(quiet);
    // Written back as read, and absent when there is none.
    EXPECT_NE(prefs_format(p).find("board = https://b.example\n"), std::string::npos);
    // The defaults name no board, so the written text must not mention one, not even as an empty
    // line.
    EXPECT_EQ(prefs_format(prefs_defaults()).find("board"), std::string::npos);
}

TEST(WorldBoard, ThePlaceOfASentRace)
{
    struct Case {
        const char* body;
        const char* place; // null: not an answer with a place
    };
    // Rank and total must both be whole JSON numbers with 1 <= rank <= of. So 0 of 3, 4 of 3, 1.5,
    // the string "12" and a total too large to hold are all refused, while other fields are
    // ignored.
    const Case cases[] = {
        {R"({"id": 7, "course": "00ab", "race_ms": 68323, "rank": 12, "of": 340})",
         "World #12 of 340"},
        {R"({"rank": 1, "of": 1})", "World #1 of 1"},
        {R"({"rank": 0, "of": 3})", nullptr},
        {R"({"rank": 4, "of": 3})", nullptr},
        {R"({"rank": "12", "of": 340})", nullptr},
        {R"({"rank": 1.5, "of": 340})", nullptr},
        {R"({"of": 340})", nullptr},
        {R"([12, 340])", nullptr},
        {"<html>502 Bad Gateway</html>", nullptr},
        {"", nullptr},
        {R"({"rank": 1, "of": 99999999999999999999999})", nullptr},
    };
    for (const Case& c : cases) {
        std::string place = "untouched";
        EXPECT_EQ(world_read_place(c.body, &place), c.place != nullptr) << c.body;
        // A refused answer must leave the caller's string as it was.
        EXPECT_EQ(place, c.place ? c.place : "untouched") << c.body;
    }
}

// A board that stored the race answers with its id; without a place (taken off
// the board) it is sent all the same. Anything else is not a board's answer.
TEST(WorldBoard, AStoredRaceIsOneWithAnId)
{
    std::string place;
    EXPECT_TRUE(world_read_sent(R"({"id": 7, "rank": 2, "of": 9})", &place));
    EXPECT_EQ(place, "World #2 of 9");
    // Rank 0 is no place, as in the test above, but the id proves that the race was stored, so a
    // plain message takes the place's position.
    EXPECT_TRUE(world_read_sent(R"({"id": 8, "rank": 0, "of": 9})", &place));
    EXPECT_EQ(place, "Sent to the world board");
    // A good rank without an id, an id with path characters, a list instead of an object, and
    // broken JSON.
    for (const char* bad : {R"({"rank": 2, "of": 9})", R"({"id": "../x"})", "[1]", "{\"rank\": [}"})
        EXPECT_FALSE(world_read_sent(bad, &place)) << bad;
}

TEST(WorldBoard, TheBoardsReasonIsOneLineOfPrintableText)
{
    EXPECT_EQ(world_read_error(R"({"error": "this race does not replay to its time"})"),
              "this race does not replay to its time");
    // In the raw string \n is still a JSON escape, so the line break appears only once the answer
    // is decoded.
    EXPECT_EQ(world_read_error(R"({"error": "first line\nsecond"})"), "first line");
    // Each byte outside printable ASCII turns into one '?': the tab gives one, and the accented
    // letter gives two because it is two bytes in UTF-8.
    EXPECT_EQ(world_read_error(R"({"error": "tab\there \u00e9"})"), "tab?here ??");
    // A reason of 500 characters is cut to 80.
    EXPECT_EQ(world_read_error(R"({"error": ")" + std::string(500, 'x') + "\"}").size(), 80u);
    // No error text, or one that is not a string, gives an empty result.
    for (const char* none : {R"({"error": 3})", R"({"reason": "x"})", "not json", "", "[]"})
        EXPECT_EQ(world_read_error(none), "") << none;
}

TEST(WorldBoard, TopListsAreReadOrRefusedWhole)
{
    std::vector<WorldRow> rows;
    // Unknown fields such as lap_ms and date are passed over. An id may be a number or a string
    // and is kept as text, and a missing driver reads as an empty name.
    ASSERT_TRUE(world_read_top(R"({"course": {"digest": "00ab", "name": "Origin"},
        "races": [{"id": 3, "driver": "Ada", "race_ms": 61234, "lap_ms": [1, 2, 3], "date": "x"},
                  {"id": "r-9_b", "driver": "", "race_ms": 62000},
                  {"id": 5, "race_ms": 63000}]})",
                               &rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].id, "3");
    EXPECT_EQ(rows[0].driver, "Ada");
    EXPECT_EQ(rows[0].raceMs, 61234u);
    EXPECT_EQ(rows[1].id, "r-9_b");
    EXPECT_EQ(rows[2].driver, "");

    // Ten at most, whatever the board sends.
    std::string many = R"({"races": [)";
    // Builds 15 rows with a comma before each but the first; the closing brackets are added in the
    // call below.
    for (int i = 0; i < 15; i++)
        many += std::string(i ? "," : "") + R"({"id": )" + std::to_string(i) + R"(, "race_ms": 1})";
    ASSERT_TRUE(world_read_top(many + "]}", &rows));
    EXPECT_EQ(rows.size(), size_t(WORLD_TOP_ROWS));
    // An empty list is a valid answer, and it replaces the rows from the previous call instead of
    // adding to them.
    ASSERT_TRUE(world_read_top(R"({"races": []})", &rows));
    EXPECT_TRUE(rows.empty());

    // A row the game cannot trust refuses the answer; rows stay as they were.
    rows = {WorldRow{"1", "kept", 1}};
    // The first five have one bad row each: an id with path characters, a negative time, a time
    // given as a string, no id, and a row that is not an object. The others have no usable list at
    // all.
    for (const char* bad : {
             R"({"races": [{"id": "../../x", "race_ms": 1}]})",
             R"({"races": [{"id": 1, "race_ms": -5}]})",
             R"({"races": [{"id": 1, "race_ms": "61234"}]})",
             R"({"races": [{"race_ms": 1}]})",
             R"({"races": [7]})",
             R"({"races": {}})",
             R"({"course": {}})",
             "garbage",
         }) {
        EXPECT_FALSE(world_read_top(bad, &rows)) << bad;
        // Fatal, because the next line indexes the first row.
        ASSERT_EQ(rows.size(), 1u) << bad;
        EXPECT_EQ(rows[0].driver, "kept") << bad;
    }
}

TEST(WorldBoard, NamesOfDigestsAndPendingFiles)
{
    // Sixteen lowercase hex digits, padded on the left: 0xabc gets 13 zeros.
    EXPECT_EQ(world_digest_text(0xabcULL), "0000000000000abc");
    // The name joins the full digest and the race time in milliseconds.
    EXPECT_EQ(world_pending_name(0x0123456789abcdefULL, 68323),
              "world-0123456789abcdef-68323.zvrace");
}
