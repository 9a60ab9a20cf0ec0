// SPDX-License-Identifier: GPL-3.0-or-later
// main.cpp: zorvane-board: the options, the database, then one mode: serve,
// reverify, remove, or be the board's own replay process.
#include "check.h"
#include "options.h"
#include "ratelimit.h"
#include "replay.h"
#include "routes.h"
#include "storage.h"

#include <signal.h>

#include <cstdio>
#include <thread>

// --reverify: every listed race replayed with today's race; a race that no longer
// gives its stored times, course or version is unlisted. 0 when all still do.
static int board_reverify(Storage* storage)
{
    int64_t checked = 0, unlisted = 0;
    bool read = storage_each_listed(storage, [&](const ArchivedRace& stored) {
        CheckedRace now = check_race(stored.bytes);
        checked++;
        // The verdict comes first because a refused result holds zeros, not times. The lap loop
        // below runs only while everything still matches and stops at the first difference.
        bool same = now.verdict == CHECK_OK && now.version == stored.version &&
                    now.digest == stored.digest && now.raceMs == stored.raceMs;
        for (int i = 0; same && i < CHECK_LAPS; i++)
            same = now.lapMs[i] == stored.lapMs[i];
        if (same)
            return;
        // For a race that still passes the check, this one text also covers a changed version or
        // course digest.
        std::string why = now.verdict != CHECK_OK ? now.reason : "it replays to other times";
        std::printf("race %lld unlisted: %s\n", (long long)stored.id, why.c_str());
        if (storage_unlist(storage, stored.id))
            unlisted++;
    });
    std::printf("%lld races replayed, %lld unlisted\n", (long long)checked, (long long)unlisted);
    if (!read)
        std::fprintf(stderr, "zorvane-board: the database failed during --reverify\n");
    return read && unlisted == 0 ? 0 : 1;
}

static int board_remove(Storage* storage, const BoardOptions& o)
{
    // main sends every mode it has not handled itself here, so anything but MODE_REMOVE is taken
    // as removal by driver name.
    bool byId = o.mode == MODE_REMOVE;
    int64_t n =
        byId ? storage_remove(storage, o.removeId) : storage_remove_driver(storage, o.removeName);
    // A negative count means the removal failed, as distinct from 0, which means nothing matched.
    if (n < 0)
        return 1;
    if (byId)
        std::printf(n ? "race %lld removed\n" : "no race %lld on this board\n",
                    (long long)o.removeId);
    else
        std::printf("%lld races of \"%s\" removed\n", (long long)n, o.removeName.c_str());
    // Removing nothing also exits with 1: a driver without races prints "0 races" and still
    // reports failure to the calling script.
    return n > 0 ? 0 : 1;
}

static int board_serve(Storage* storage, const BoardOptions& o)
{
    limits_set(LIMIT_READ, o.readLimit);
    limits_set(LIMIT_WRITE, o.writeLimit);
    int cores = int(std::thread::hardware_concurrency());
    // A worker count of 0 means one per core. hardware_concurrency may itself return 0 when the
    // count is unknown, hence the fallback to 1: 0 workers on 8 cores gives 8, on an unknown
    // machine 1.
    ReplayOptions replay{o.workers ? o.workers : (cores > 0 ? cores : 1), o.queue, o.replaySeconds};
    std::string why;
    if (!replay_start(replay, &why)) {
        std::fprintf(stderr, "zorvane-board: %s\n", why.c_str());
        return 1;
    }
    // Serving is bracketed by replay_start and replay_stop; the exit code is kept so that the
    // replay side is stopped before returning.
    int code = routes_serve(o, storage);
    replay_stop();
    return code;
}

int main(int argc, char** argv)
{
    BoardOptions o;
    std::string why;
    if (!options_parse(argc, argv, &o, &why)) {
        std::fprintf(stderr, "zorvane-board: %s (see --help)\n", why.c_str());
        return 2;
    }
    if (o.mode == MODE_HELP) {
        options_print_usage(stdout);
        return 0;
    }
    // Leaves before the signal mask is changed and the database opened, so a replay process holds
    // no storage handle of its own.
    if (o.mode == MODE_REPLAY_WORKER)
        return replay_worker_main();
    // Every thread started from here on leaves SIGTERM and SIGINT to the one
    // that waits for them.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    // A write to a closed connection or pipe then fails with EPIPE instead of ending the whole
    // process.
    signal(SIGPIPE, SIG_IGN);
    Storage* storage = storage_open(o.database, &why);
    if (!storage) {
        std::fprintf(stderr, "zorvane-board: cannot open the database %s: %s\n", o.database.c_str(),
                     why.c_str());
        return 1;
    }
    // The handle is opened once and lent to whichever mode runs. It is closed only after that mode
    // returns, which for serving is after replay_stop.
    int code = o.mode == MODE_REVERIFY ? board_reverify(storage)
               : o.mode == MODE_SERVE  ? board_serve(storage, o)
                                       : board_remove(storage, o);
    storage_close(storage);
    return code;
}
