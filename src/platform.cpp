// SPDX-License-Identifier: GPL-3.0-or-later
// platform.cpp: linked resources, reports, the tick source and the player's files.
#include "platform.h"

#include <SDL/SDL.h>
#ifndef __EMSCRIPTEN__
#include <SDL/SDL_syswm.h>
#endif

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

// Defined by the assembler file that links data.zip into the executable. Weak so
// that programs built without the archive (tests of other byte ranges) still link.
extern "C" const unsigned char zorvane_data_zip[] __attribute__((weak));
extern "C" const unsigned char zorvane_data_zip_end[] __attribute__((weak));

static bool overridden = false;
static const unsigned char* overrideData = nullptr;
static size_t overrideSize = 0;
static uint32_t (*tickSource)() = nullptr;

const unsigned char* platform_resource(const char* type, const char* name, size_t* size)
{
    if (std::strcmp(type, "ZIP") != 0 || std::strcmp(name, "DATA") != 0)
        return nullptr;
    const unsigned char* data = overridden ? overrideData : zorvane_data_zip;
    if (!data)
        return nullptr;
    *size = overridden ? overrideSize : size_t(zorvane_data_zip_end - zorvane_data_zip);
    return data;
}

void platform_resource_override(const unsigned char* data, size_t size)
{
    overridden = true;
    overrideData = data;
    overrideSize = size;
}

void platform_resource_reset()
{
    overridden = false;
}

void platform_message_box(const char* title, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", title, text);
    std::fflush(stderr);
}

void platform_swap_buffers()
{
    if (SDL_GetVideoSurface())
        SDL_GL_SwapBuffers();
}

unsigned long platform_window_id()
{
#ifdef __EMSCRIPTEN__
    return 0;
#else
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetVideoSurface() || SDL_GetWMInfo(&info) <= 0)
        return 0;
    return info.info.x11.wmwindow;
#endif
}

uint32_t platform_ticks()
{
    return tickSource ? tickSource() : SDL_GetTicks();
}

void platform_set_tick_source(uint32_t (*source)())
{
    tickSource = source;
}

// ---- The player's files -------------------------------------------------------

static std::string platform_user_dir(const char* variable, const char* fallback)
{
    const char* base = std::getenv(variable);
    // The convention ignores relative values.
    if (base && base[0] == '/')
        return std::string(base) + "/zorvane";
    const char* home = std::getenv("HOME");
    if (!home || !home[0])
        return "";
    return std::string(home) + "/" + fallback + "/zorvane";
}

std::string platform_data_dir()
{
    return platform_user_dir("XDG_DATA_HOME", ".local/share");
}

std::string platform_config_dir()
{
    return platform_user_dir("XDG_CONFIG_HOME", ".config");
}

std::string platform_data_file(const char* kind, uint64_t digest, const char* ext)
{
    std::string dir = platform_data_dir();
    if (dir.empty())
        return "";
    char name[64];
    std::snprintf(name, sizeof name, "/%.16s-%016llx%.8s", kind, (unsigned long long)digest, ext);
    return dir + name;
}

// XDG_DOWNLOAD_DIR="$HOME/Downloads" as user-dirs.dirs writes it: quoted, with
// $HOME the only variable; empty when the file does not say.
static std::string platform_user_dirs_download(const std::string& home)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string path = config && config[0] == '/' ? std::string(config) : home + "/.config";
    std::string text;
    if (!platform_read_file(path + "/user-dirs.dirs", 64 << 10, &text))
        return "";
    const std::string key = "XDG_DOWNLOAD_DIR=\"";
    size_t at = text.find(key);
    if (at == std::string::npos || (at > 0 && text[at - 1] != '\n'))
        return "";
    size_t end = text.find('"', at + key.size());
    if (end == std::string::npos)
        return "";
    std::string dir = text.substr(at + key.size(), end - at - key.size());
    if (dir.compare(0, 5, "$HOME") == 0)
        dir = home + dir.substr(5);
    return dir.empty() || dir[0] != '/' ? "" : dir;
}

std::string platform_download_dir()
{
    const char* download = std::getenv("XDG_DOWNLOAD_DIR");
    if (download && download[0] == '/')
        return download;
    const char* home = std::getenv("HOME");
    if (!home || !home[0])
        return "";
    std::string named = platform_user_dirs_download(home);
    struct stat st;
    if (!named.empty() && stat(named.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return named;
    return home;
}

#ifndef __EMSCRIPTEN__
void platform_offer_file(const std::string&, const std::string&) {}
void platform_import_done(bool, const std::string&) {}
#endif

bool platform_make_dirs(const std::string& path)
{
    if (path.empty())
        return false;
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A save's temporary file is its file's name, this and the saving process's id.
static const char TEMP_INFIX[] = ".tmp.";

static bool platform_fail(std::string* why, const std::string& what)
{
    if (why)
        *why = what + ": " + std::strerror(errno);
    return false;
}

// A folder, a FIFO or a device where a player's file should be, said as such.
static bool platform_not_a_file(std::string* why, const std::string& path, mode_t mode)
{
    if (S_ISDIR(mode)) {
        errno = EISDIR;
        return platform_fail(why, path);
    }
    const char* kind = S_ISFIFO(mode)                   ? "a FIFO"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : "something";
    if (why)
        *why = path + ": " + kind + ", not a regular file";
    return false;
}

static bool platform_write_all(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

static bool platform_refuse(std::string* why, const std::string& what)
{
    if (why)
        *why = what;
    return false;
}

// Where the new bytes go: the file a link at path names (when links are
// followed), else path itself. The mode the new file gets: the old file's, or 0
// for what creating it gives.
static bool platform_write_target(const std::string& path, bool followLink, std::string* target,
                                  mode_t* mode, std::string* why)
{
    *target = path;
    *mode = 0;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT || platform_fail(why, path);
    if (S_ISLNK(st.st_mode) && !followLink)
        return platform_refuse(why, path + ": a link; the game's own files are never written "
                                           "through one");
    if (S_ISLNK(st.st_mode)) {
        // A link to nothing would be replaced by a file of its own: say so instead.
        char* resolved = realpath(path.c_str(), nullptr);
        if (!resolved)
            return errno == ENOENT ? platform_refuse(why, path + ": a link to a missing file")
                                   : platform_fail(why, path);
        *target = resolved;
        std::free(resolved);
        if (stat(target->c_str(), &st) != 0)
            return platform_fail(why, path);
    }
    if (!S_ISREG(st.st_mode))
        return platform_not_a_file(why, path, st.st_mode);
    // Even where the owner could write it anyway (root), a file without write
    // permission was made read-only on purpose; access says why else (a
    // read-only mount).
    if ((st.st_mode & 0222) == 0) {
        errno = EACCES;
        return platform_fail(why, path);
    }
    if (access(target->c_str(), W_OK) != 0)
        return platform_fail(why, path);
    *mode = st.st_mode & 07777;
    return true;
}

static int platform_remove_temps(const std::string& folder, const char* pattern, bool exact);

// Saves killed midway leave their temporary files: each save of a file clears
// those of its own whose writers are gone, so they never pile up.
static void platform_sweep_temps(const std::string& folder, const std::string& name)
{
    platform_remove_temps(folder, name.c_str(), true);
}

static bool platform_write(const std::string& path, bool followLink, const void* data, size_t size,
                           std::string* why)
{
    std::string target;
    mode_t mode;
    if (!platform_write_target(path, followLink, &target, &mode, why))
        return false;
    // One temporary name per process: two copies of the game never share one, and
    // a leftover of a crashed run with this number is ours to replace.
    std::string temp = target + TEMP_INFIX + std::to_string(getpid());
    unlink(temp.c_str());
    // Created as any new file (the umask applies); the browser's umask cannot be read.
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) // the folder's fault: say which file could not be saved
        return platform_fail(why, target);
    bool ok = platform_write_all(fd, data, size) || platform_fail(why, temp);
    ok = ok && (mode == 0 || fchmod(fd, mode) == 0 || platform_fail(why, temp));
    ok = ok && (fsync(fd) == 0 || platform_fail(why, temp));
    ok = (close(fd) == 0 || platform_fail(why, temp)) && ok;
    ok = ok && (std::rename(temp.c_str(), target.c_str()) == 0 || platform_fail(why, target));
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with its folder.
    std::string folder = target.substr(0, target.find_last_of('/') + 1);
    platform_sweep_temps(folder, target.substr(folder.size()));
    int dirFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

bool platform_write_file(const std::string& path, const void* data, size_t size, std::string* why)
{
    return platform_write(path, true, data, size, why);
}

bool platform_write_own_file(const std::string& path, const void* data, size_t size,
                             std::string* why)
{
    return platform_write(path, false, data, size, why);
}

int platform_lock_folder(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(fd);
            return -1;
        }
    }
    return fd;
}

void platform_unlock_folder(int lock)
{
    if (lock >= 0)
        close(lock); // lets go of the lock
}

// The name of the file a temporary file of ours was saving, or "" for any other.
static std::string platform_temp_of(const std::string& name)
{
    size_t at = name.rfind(TEMP_INFIX);
    if (at == std::string::npos || at == 0)
        return "";
    size_t pid = at + sizeof TEMP_INFIX - 1;
    if (pid == name.size() || name.find_first_not_of("0123456789", pid) != std::string::npos)
        return "";
    return name.substr(0, at);
}

// True when no process has the id a temporary file's name ends with: its
// writer is gone, whatever the file's age.
static bool platform_writer_gone(const std::string& name)
{
    long pid = std::strtol(name.c_str() + name.rfind('.') + 1, nullptr, 10);
    if (pid <= 0 || pid == long(getpid()))
        return false; // ours: the save under way removes it itself
    return kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Those whose saved file's name matches the shell pattern, or is it when exact.
static int platform_remove_temps(const std::string& folder, const char* pattern, bool exact)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    time_t now = std::time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        std::string saved = platform_temp_of(entry->d_name);
        if (saved.empty() ||
            (exact ? saved != pattern : fnmatch(pattern, saved.c_str(), FNM_PERIOD) != 0))
            continue;
        struct stat st;
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        if (now - st.st_mtime < STALE_TEMP_SECONDS && !platform_writer_gone(entry->d_name))
            continue;
        removed += unlinkat(dirfd(dir), entry->d_name, 0) == 0;
    }
    closedir(dir);
    return removed;
}

int platform_remove_stale_temps(const std::string& folder, const char* pattern)
{
    return platform_remove_temps(folder, pattern, false);
}

// Nothing at path, nor a folder on the way; a link to nothing is something there.
static bool platform_missing(const std::string& path, int openError)
{
    struct stat st;
    return (openError == ENOENT || openError == ENOTDIR) && lstat(path.c_str(), &st) != 0;
}

bool platform_read_file(const std::string& path, size_t maxBytes, std::string* out,
                        std::string* why, bool* missing)
{
    if (missing)
        *missing = false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        int error = errno;
        if (missing)
            *missing = platform_missing(path, error);
        errno = error;
        return platform_fail(why, path);
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0 || platform_fail(why, path);
    if (ok && !S_ISREG(st.st_mode))
        ok = platform_not_a_file(why, path, st.st_mode);
    if (ok && size_t(st.st_size) > maxBytes) {
        errno = EFBIG;
        ok = platform_fail(why, path);
    }
    std::string bytes;
    // Read one byte past the limit, in case the file grew since fstat.
    char buffer[4096];
    while (ok) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = platform_fail(why, path);
        if (n <= 0)
            break;
        bytes.append(buffer, size_t(n));
        if (bytes.size() > maxBytes) {
            errno = EFBIG;
            ok = platform_fail(why, path);
        }
    }
    close(fd);
    if (ok)
        out->swap(bytes);
    return ok;
}

// ---- Work off the frame ---------------------------------------------------------

#ifdef __EMSCRIPTEN__
// The page's files live in memory until it stores them: nothing here waits on a
// disk.
void platform_run_off_frame(std::function<void()> job)
{
    job();
}

void platform_finish_off_frame() {}
#else
// The job off the frame, if any; a process on its way out waits for it, so that
// a save that has begun is finished.
static struct PlatformWorker {
    std::thread thread;
    ~PlatformWorker()
    {
        platform_finish_off_frame();
    }
} platformWorker;

void platform_run_off_frame(std::function<void()> job)
{
    platform_finish_off_frame();
    platformWorker.thread = std::thread(std::move(job));
}

void platform_finish_off_frame()
{
    if (platformWorker.thread.joinable())
        platformWorker.thread.join();
}
#endif
