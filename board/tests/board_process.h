// SPDX-License-Identifier: GPL-3.0-or-later
// board_process.h: a real zorvane-board started by a test on 127.0.0.1 (a port
// the system picks), waited for until it answers /healthz, and stopped after.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct BoardProcess {
    pid_t pid = -1;
    int port = 0;
    std::string log; // its stderr, a file
};

// Starts the board with the database and extra options; false with the log's
// end in *why when it does not answer /healthz within a minute.
bool board_start(BoardProcess* b, const std::string& database,
                 const std::vector<std::string>& options, std::string* why);
// SIGTERM, then the exit code (-1 when it did not exit within a minute, after
// which it is killed).
int board_stop(BoardProcess* b);
// SIGKILL, as a crash would.
void board_kill(BoardProcess* b);
// Runs the board once in another mode (--reverify, --remove ...): its exit code,
// its stdout in *out.
int board_run(const std::string& database, const std::vector<std::string>& options,
              std::string* out);
// The board executable (ZORVANE_BOARD, else zorvane-board beside the test).
std::string board_program();
