// SPDX-License-Identifier: GPL-3.0-or-later
// replay.h: the pool that replays posted races. The race core keeps its race in
// process-wide records, so each worker thread hands its races to a replay
// process of its own; a replay that crashes or runs over its time costs that
// process, never the board.
#pragma once

#include "check.h"

#include <string>

// ---- Types --------------------------------------------------------------------
struct ReplayOptions {
    int workers;        // worker threads, each with its replay process
    int queueMax;       // races waiting for a worker, at most; more are refused
    int timeoutSeconds; // s a replay may take before its process is killed
};

enum ReplayOutcome {
    REPLAY_DONE = 0, // *out holds the check's answer
    REPLAY_BUSY,     // the queue is full: try again later
    REPLAY_FAILED,   // the replay process died or ran over its time
};

// ---- Life ---------------------------------------------------------------------
// Starts the workers, each spawning this program again with --replay-worker;
// false with the reason when a process cannot be started.
bool replay_start(const ReplayOptions& options, std::string* why);
// Queues a race and waits for its check; REPLAY_BUSY at once when the queue is full.
ReplayOutcome replay_submit(const std::string& bytes, CheckedRace* out);
// Lets the queued races finish, then ends the workers and their processes.
void replay_stop();

// ---- The replay process -------------------------------------------------------
// --replay-worker: reads races from stdin and writes each one's check to stdout
// until stdin ends; the exit code.
int replay_worker_main();
// The check's answer as the process writes it, and read back; false for a
// reply that does not read whole.
std::string replay_encode(const CheckedRace& r);
bool replay_decode(const std::string& bytes, CheckedRace* out);
