// SPDX-License-Identifier: GPL-3.0-or-later
// slow_fsync.cpp: a slow disk for measuring, preloaded into the game or a
// benchmark: every fsync and fdatasync first sleeps SLOW_FSYNC_MS milliseconds
// (200 unless set), as on a busy or networked disk. For example:
//   LD_PRELOAD=build/bench/libslow_fsync.so build/bench/race_pacing 90
#include <dlfcn.h>

#include <cstdlib>
#include <ctime>

namespace
{

void slow_fsync_wait()
{
    const char* setting = std::getenv("SLOW_FSYNC_MS");
    long ms = setting ? std::atol(setting) : 200;
    timespec left = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0) {
    }
}

} // namespace

extern "C" int fsync(int fd)
{
    static auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    slow_fsync_wait();
    return next(fd);
}

extern "C" int fdatasync(int fd)
{
    static auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
    slow_fsync_wait();
    return next(fd);
}
