// SPDX-License-Identifier: GPL-3.0-or-later
// test_platform.cpp: where the player's files live and how they are read back.
#include "platform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace
{

// Sets or clears one environment variable for the length of a scope.
struct EnvVar {
    std::string name, saved;
    bool had;
    EnvVar(const char* n, const char* value) : name(n)
    {
        const char* old = std::getenv(n);
        had = old != nullptr;
        saved = had ? old : "";
        value ? setenv(n, value, 1) : unsetenv(n);
    }
    ~EnvVar()
    {
        had ? setenv(name.c_str(), saved.c_str(), 1) : unsetenv(name.c_str());
    }
};

} // namespace

TEST(PlayerFiles, FoldersFollowTheXdgConvention)
{
    struct Case {
        const char *home, *dataHome, *configHome;
        const char *data, *config;
    };
    const Case cases[] = {
        {"/h", nullptr, nullptr, "/h/.local/share/zorvane", "/h/.config/zorvane"},
        {"/h", "/d", "/c", "/d/zorvane", "/c/zorvane"},
        {"/h", "relative", "", "/h/.local/share/zorvane", "/h/.config/zorvane"},
        {nullptr, nullptr, nullptr, "", ""},
        {nullptr, "/d", nullptr, "/d/zorvane", ""},
    };
    for (const Case& c : cases) {
        EnvVar home("HOME", c.home), data("XDG_DATA_HOME", c.dataHome),
            config("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(platform_data_dir(), c.data) << (c.dataHome ? c.dataHome : "unset");
        EXPECT_EQ(platform_config_dir(), c.config) << (c.configHome ? c.configHome : "unset");
    }
}

TEST(PlayerFiles, FoldersAreMadeWithTheirParentsAndReadsAreBounded)
{
    char pattern[] = "/tmp/zorvane_platform_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    std::string deep = dir + "/a/b/zorvane";
    ASSERT_TRUE(platform_make_dirs(deep));
    EXPECT_TRUE(platform_make_dirs(deep)) << "an existing folder is fine";
    std::ofstream(dir + "/a/file") << "12345";
    EXPECT_FALSE(platform_make_dirs(dir + "/a/file/x")) << "a file stands in the way";

    struct Case {
        std::string path;
        size_t limit;
        bool read;
    };
    const Case cases[] = {
        {dir + "/a/file", 5, true},
        {dir + "/a/file", 4, false},
        {dir + "/a/missing", 100, false},
        {dir + "/a", 100, false},
    };
    for (const Case& c : cases) {
        std::string bytes = "untouched", why;
        EXPECT_EQ(platform_read_file(c.path, c.limit, &bytes, &why), c.read) << c.path;
        EXPECT_EQ(bytes, c.read ? "12345" : "untouched") << c.path;
        EXPECT_EQ(why.empty(), c.read) << c.path;
    }
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// Saves killed midway leave "<name>.tmp.<pid>" behind; at start the old ones of the
// game's own files go, and nothing else.
TEST(PlayerFiles, StaleTemporaryFilesOfOurOwnFilesAreRemoved)
{
    char pattern[] = "/tmp/zorvane_platform_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    enum Kind { FILE_, FOLDER, LINK };
    struct Case {
        const char* name;
        Kind kind;
        long age; // s
        bool removed;
    };
    const long OLD = STALE_TEMP_SECONDS + 60, NEW = STALE_TEMP_SECONDS - 60;
    const Case cases[] = {
        {"stg1.txt.tmp.123", FILE_, OLD, true},
        {"stg1.txt.tmp.124", FILE_, NEW, false}, // a running copy may be saving
        {"records-0123456789abcdef.bin.tmp.7", FILE_, OLD, true},
        {"records-0123456789abcdef.bin", FILE_, OLD, false},
        {"stg1.txt", FILE_, OLD, false},
        {"stg1.txt.tmp.", FILE_, OLD, false},
        {"stg1.txt.tmp.12a", FILE_, OLD, false},
        {"notes.txt.tmp.5", FILE_, OLD, false},
        {".tmp.5", FILE_, OLD, false},
        {"stg1.txt.tmp.88", FOLDER, OLD, false},
        {"stg1.txt.tmp.99", LINK, OLD, false},
    };
    time_t now = std::time(nullptr);
    for (const Case& c : cases) {
        std::string path = dir + "/" + c.name;
        if (c.kind == FILE_)
            std::ofstream(path) << "x";
        else if (c.kind == FOLDER)
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        else
            ASSERT_EQ(symlink("stg1.txt", path.c_str()), 0);
        struct timeval times[2] = {{now - c.age, 0}, {now - c.age, 0}};
        ASSERT_EQ(lutimes(path.c_str(), times), 0) << c.name;
    }
    EXPECT_EQ(platform_remove_stale_temps(dir, "stg1.txt"), 1);
    EXPECT_EQ(platform_remove_stale_temps(dir, "records-*.bin"), 1);
    EXPECT_EQ(platform_remove_stale_temps(dir + "/missing", "stg1.txt"), 0);
    for (const Case& c : cases) {
        struct stat st;
        EXPECT_EQ(lstat((dir + "/" + c.name).c_str(), &st) != 0, c.removed) << c.name;
    }
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}
