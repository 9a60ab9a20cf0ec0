// SPDX-License-Identifier: GPL-3.0-or-later
// test_platform.cpp: where the player's files live and how they are read back.
#include "platform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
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
    // Tells a variable that was unset from one set to an empty string, so that the destructor can
    // restore either.
    bool had;
    EnvVar(const char* n, const char* value) : name(n)
    {
        const char* old = std::getenv(n);
        had = old != nullptr;
        // Copied before the change below, because setenv and unsetenv may invalidate the pointer
        // that getenv gave.
        saved = had ? old : "";
        value ? setenv(n, value, 1) : unsetenv(n);
    }
    ~EnvVar()
    {
        had ? setenv(name.c_str(), saved.c_str(), 1) : unsetenv(name.c_str());
    }
};

// The id of a process that has ended: nothing runs under it now.
pid_t gone_pid()
{
    pid_t child = fork();
    // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent, so
    // the test's output is not written twice.
    if (child == 0)
        _exit(0);
    // Until it is waited for, an ended child stays a zombie whose id still counts as in use.
    waitpid(child, nullptr, 0);
    return child;
}

} // namespace

TEST(PlayerFiles, FoldersFollowTheXdgConvention)
{
    struct Case {
        const char *home, *dataHome, *configHome;
        const char *data, *config;
    };
    // A null leaves the variable unset. A relative or empty XDG value counts as unset and falls
    // back to the folder under HOME; with no HOME either, the answer is empty. Data and config are
    // settled apart, as the last row shows.
    const Case cases[] = {
        {"/h", nullptr, nullptr, "/h/.local/share/zorvane", "/h/.config/zorvane"},
        {"/h", "/d", "/c", "/d/zorvane", "/c/zorvane"},
        {"/h", "relative", "", "/h/.local/share/zorvane", "/h/.config/zorvane"},
        {nullptr, nullptr, nullptr, "", ""},
        {nullptr, "/d", nullptr, "/d/zorvane", ""},
    };
    for (const Case& c : cases) {
        // The guards last for one pass of the loop, so every row begins from the environment the
        // test was started with.
        EnvVar home("HOME", c.home), data("XDG_DATA_HOME", c.dataHome),
            config("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(platform_data_dir(), c.data) << (c.dataHome ? c.dataHome : "unset");
        EXPECT_EQ(platform_config_dir(), c.config) << (c.configHome ? c.configHome : "unset");
    }
}

TEST(PlayerFiles, FoldersAreMadeWithTheirParentsAndReadsAreBounded)
{
    // An array and not a pointer to a literal, because mkdtemp writes the folder's real name over
    // the X's.
    char pattern[] = "/tmp/zorvane_platform_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    std::string deep = dir + "/a/b/zorvane";
    ASSERT_TRUE(platform_make_dirs(deep));
    EXPECT_TRUE(platform_make_dirs(deep)) << "an existing folder is fine";
    std::ofstream(dir + "/a/file") << "12345";
    EXPECT_FALSE(platform_make_dirs(dir + "/a/file/x")) << "a file stands in the way";

    // Opening a FIFO to read normally waits for a writer, and none ever comes here, so a read that
    // did not refuse it would hang the test.
    ASSERT_EQ(mkfifo((dir + "/a/fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("nothing", (dir + "/a/dangling").c_str()), 0);

    // Missing is told apart from unreadable here alone; the reason names the file
    // and says what stands in its place.
    struct Case {
        std::string path;
        size_t limit;
        bool read, missing;
        const char* why; // part of the reason
    };
    // The limit is inclusive: five bytes pass at 5 and are refused at 4. A dangling link gives the
    // same reason as a missing file but is not reported missing, because the name itself exists.
    const Case cases[] = {
        {dir + "/a/file", 5, true, false, ""},
        {dir + "/a/file", 4, false, false, "File too large"},
        {dir + "/a/missing", 100, false, true, "No such file"},
        {dir + "/a/no/file", 100, false, true, "No such file"},
        {dir + "/a/file/x", 100, false, true, "Not a directory"},
        {dir + "/a/dangling", 100, false, false, "No such file"},
        {dir + "/a", 100, false, false, "Is a directory"},
        {dir + "/a/fifo", 100, false, false, "a FIFO, not a regular file"},
        {"/dev/null", 100, false, false, "a device, not a regular file"},
    };
    for (const Case& c : cases) {
        // The outputs start with values that would fail if the call left them wrongly alone:
        // missing begins as the opposite of what is expected, and "untouched" must survive every
        // failed read.
        std::string bytes = "untouched", why;
        bool missing = !c.missing;
        EXPECT_EQ(platform_read_file(c.path, c.limit, &bytes, &why, &missing), c.read) << c.path;
        EXPECT_EQ(bytes, c.read ? "12345" : "untouched") << c.path;
        EXPECT_EQ(missing, c.missing) << c.path;
        EXPECT_EQ(why.empty(), c.read) << c.path;
        // On failure the path and a colon have to open the reason, hence position 0; on success
        // the reason is empty and nothing is found.
        EXPECT_EQ(why.find(c.path + ": "), c.read ? std::string::npos : 0) << why;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    std::string why;
    EXPECT_FALSE(platform_write_file(dir + "/a/fifo", "x", 1, &why));
    EXPECT_EQ(why, dir + "/a/fifo: a FIFO, not a regular file");
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// A save onto a read-only mount says so and names the file, whether it was there.
TEST(PlayerFiles, ASaveOnAReadOnlyMountSaysSoAndNamesTheFile)
{
    char pattern[] = "/tmp/zorvane_platform_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    std::string mount = "mount -t tmpfs tmpfs '" + dir + "' 2>/dev/null";
    // Mounting needs privileges that many test machines do not give. GTEST_SKIP leaves the test at
    // once, so the folder is removed before it.
    if (std::system(mount.c_str()) != 0) {
        rmdir(dir.c_str());
        GTEST_SKIP() << "no file system can be mounted here";
    }
    // Written while the mount still takes writes, so that the loop meets one name that exists and
    // one that does not.
    std::ofstream(dir + "/stg1.txt") << "old";
    std::string remount = "mount -o remount,ro '" + dir + "'";
    // EXPECT and not ASSERT, so that a failure here still reaches the unmount below.
    EXPECT_EQ(std::system(remount.c_str()), 0);
    for (const char* name : {"stg1.txt", "new.txt"}) {
        std::string why, path = dir + "/" + name;
        EXPECT_FALSE(platform_write_file(path, "x", 1, &why));
        EXPECT_EQ(why, path + ": Read-only file system");
    }
    std::string unmount = "umount '" + dir + "'";
    // Must come before rmdir, which cannot remove a folder while something is mounted on it.
    EXPECT_EQ(std::system(unmount.c_str()), 0);
    rmdir(dir.c_str());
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
        std::string name;
        Kind kind;
        long age; // s
        bool removed;
    };
    // A minute either side of the limit, so the time the test itself takes does not carry a NEW
    // file over it.
    const long OLD = STALE_TEMP_SECONDS + 60, NEW = STALE_TEMP_SECONDS - 60;
    // The parent process is still running during the test, so its id serves as that of a live
    // writer.
    const std::string live = std::to_string(getppid()), gone = std::to_string(gone_pid());
    // A file past the limit goes; a newer one goes only when the process named by its number has
    // ended. The number must be there and be all digits, the part before ".tmp." must match the
    // pattern asked for, and folders and links stay whatever their name.
    const Case cases[] = {
        {"stg1.txt.tmp.123", FILE_, OLD, true},
        {"stg1.txt.tmp." + live, FILE_, NEW, false}, // a running copy may be saving
        {"stg1.txt.tmp." + gone, FILE_, NEW, true},  // its writer was killed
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
        // lutimes changes the link itself, where utimes would follow it and change stg1.txt
        // instead.
        ASSERT_EQ(lutimes(path.c_str(), times), 0) << c.name;
    }
    // The two are those numbered 123 and with the ended process's id. The star in the next call
    // covers the digits of the records name, and a missing folder simply counts 0.
    EXPECT_EQ(platform_remove_stale_temps(dir, "stg1.txt"), 2);
    EXPECT_EQ(platform_remove_stale_temps(dir, "records-*.bin"), 1);
    EXPECT_EQ(platform_remove_stale_temps(dir + "/missing", "stg1.txt"), 0);
    for (const Case& c : cases) {
        struct stat st;
        // lstat fails once the name is gone, and it looks at a link itself, not at its target.
        EXPECT_EQ(lstat((dir + "/" + c.name).c_str(), &st) != 0, c.removed) << c.name;
    }
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// A save clears its own file's leftovers of killed saves at once, not an hour
// later at the next start; a running writer's and other files' stay.
TEST(PlayerFiles, ASaveRemovesTheTemporaryFilesOfItsKilledWriters)
{
    char pattern[] = "/tmp/zorvane_platform_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string dir = pattern;
    const std::string gone = std::to_string(gone_pid());
    struct Case {
        std::string name;
        bool removed;
    } cases[] = {
        {"records.bin.tmp." + gone, true},
        {"records.bin.tmp." + std::to_string(getppid()), false},
        {"other.bin.tmp." + gone, false},
    };
    for (const Case& c : cases)
        std::ofstream(dir + "/" + c.name) << "half a save";
    std::string why;
    ASSERT_TRUE(platform_write_own_file(dir + "/records.bin", "whole", 5, &why)) << why;
    for (const Case& c : cases) {
        struct stat st;
        EXPECT_EQ(lstat((dir + "/" + c.name).c_str(), &st) != 0, c.removed) << c.name;
    }
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
}
