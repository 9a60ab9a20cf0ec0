// SPDX-License-Identifier: GPL-3.0-or-later
// test_prefs.cpp: the kept choices' file read as untrusted text, written back,
// and kept across runs in the config folder.
#include "prefs.h"

#include "platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace
{

// The text's parse from the defaults: the minimap's state, bad lines and report.
struct Parsed {
    int shown;
    int bad;
    std::string report;
};

Parsed parse(const std::string& text)
{
    Prefs p = prefs_defaults();
    char* buffer = nullptr;
    size_t size = 0;
    FILE* report = open_memstream(&buffer, &size);
    int bad = prefs_parse(text, "prefs.conf", &p, report);
    std::fclose(report);
    std::string said(buffer, size);
    std::free(buffer);
    return Parsed{p.minimapShown, bad, said};
}

} // namespace

TEST(PrefsFile, GoodLinesSetBadOnesAreReportedAndChangeNothing)
{
    struct Case {
        std::string text;
        int shown;
        int bad;
        const char* said; // part of the report, "" for none
    };
    const Case cases[] = {
        {"", 1, 0, ""},
        {"minimap = off\n", 0, 0, ""},
        {"# a comment\n\n  version = 1\nMinimap=off\r\n", 1, 1, "unknown setting \"Minimap\""},
        {"version=1\n  minimap   =   off  \n", 0, 0, ""},
        {"minimap = off\nminimap = on\n", 1, 0, ""},
        {"minimap = no\n", 1, 1, "prefs.conf:1: minimap is \"on\" or \"off\", not \"no\""},
        {"minimap off\nminimap = off\n", 0, 1, "prefs.conf:1: no \"=\""},
        {"minimap = off\nversion = 2\n", 1, 1, "prefs.conf:2: version \"2\""},
        {"minimap = \x01off\n", 1, 1, "a control character"},
        {"minimap = off" + std::string(300, ' ') + "\n", 1, 1, "longer than 256"},
        {"minimap = off\nsound = loud\n", 0, 1, "prefs.conf:2: unknown setting \"sound\""},
        {"hud = clear\nminimap = off\n", 0, 0, ""},
        {"hud = bold\n", 1, 1, "prefs.conf:1: hud is \"clear\" or \"plain\", not \"bold\""},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.text);
        EXPECT_EQ(p.shown, c.shown) << c.text;
        EXPECT_EQ(p.bad, c.bad) << c.text;
        EXPECT_NE(p.report.find(c.said), std::string::npos) << c.text << " said " << p.report;
    }
}

// The driver's name a race sent carries: kept as written, bounded, printable.
TEST(PrefsFile, TheDriversName)
{
    struct Case {
        std::string text;
        const char* name;
        int bad;
    };
    const Case cases[] = {
        {"name = Ada L.\n", "Ada L.", 0},
        {"name =\n", "", 0},
        {"name = " + std::string(48, 'a') + "\n",
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 0},
        {"name = " + std::string(49, 'a') + "\n", "", 1},
        {"name = Ad\xc3\xa9le\n", "", 1},
        {"name = Bo\nname = Cy\n", "Cy", 0},
    };
    for (const Case& c : cases) {
        Prefs p = prefs_defaults();
        testing::internal::CaptureStderr();
        EXPECT_EQ(prefs_parse(c.text, "prefs.conf", &p, stderr), c.bad) << c.text;
        testing::internal::GetCapturedStderr();
        EXPECT_STREQ(p.driverName, c.name) << c.text;
        Prefs back = prefs_defaults();
        EXPECT_EQ(prefs_parse(prefs_format(p), "prefs.conf", &back, stderr), 0);
        EXPECT_STREQ(back.driverName, c.name) << "written and read again";
    }
}

TEST(PrefsFile, FormattedTextReadsBackAsTheSameChoices)
{
    for (int shown = 0; shown < 2; shown++) {
        Parsed p = parse(prefs_format(Prefs{shown, {}, {}, 0}));
        EXPECT_EQ(p.shown, shown);
        EXPECT_EQ(p.bad, 0) << p.report;
    }
}

// N's choice is kept at exit and read at the next start; nothing is written
// while nothing changed.
TEST(PrefsFile, KeptAcrossRunsInTheConfigFolder)
{
    char dir[] = "/tmp/zorvane-prefs-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    setenv("XDG_CONFIG_HOME", dir, 1);
    std::string path = std::string(dir) + "/zorvane/prefs.conf";

    prefs_load();
    EXPECT_EQ(prefs.minimapShown, 1) << "no file: the defaults";
    EXPECT_TRUE(prefs_save_if_changed());
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "nothing changed, nothing written";

    prefs_toggle_minimap();
    EXPECT_TRUE(prefs_save_if_changed());
    prefs_load();
    EXPECT_EQ(prefs.minimapShown, 0);

    // A bad file keeps the defaults for what it could not say.
    std::string bad = "minimap = sideways\n";
    ASSERT_TRUE(platform_write_file(path, bad.data(), bad.size()));
    prefs_load();
    EXPECT_EQ(prefs.minimapShown, 1);

    // A file too large to be ours is not read at all.
    std::string huge(PREFS_MAX_BYTES + 1, '#');
    ASSERT_TRUE(platform_write_file(path, huge.data(), huge.size()));
    prefs_load();
    EXPECT_EQ(prefs.minimapShown, 1);

    std::filesystem::remove_all(dir);
    unsetenv("XDG_CONFIG_HOME");
    prefs = prefs_defaults();
}
