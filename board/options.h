// SPDX-License-Identifier: GPL-3.0-or-later
// options.h: zorvane-board's command line, parsed once at start into one record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// ---- Types --------------------------------------------------------------------
enum BoardMode {
    MODE_SERVE = 0,     // answer HTTP until SIGTERM
    MODE_REVERIFY,      // --reverify: replay every listed race, unlist what fails
    MODE_REMOVE,        // --remove ID
    MODE_REMOVE_DRIVER, // --remove-driver NAME
    MODE_HELP,          // --help
    MODE_REPLAY_WORKER, // --replay-worker: the board's own replay process
};

struct BoardOptions {
    int mode;               // BoardMode
    std::string host;       // --listen's address
    int port;               // --listen's port
    std::string database;   // --database: a SQLite file or a postgresql:// URL
    std::string site;       // --site DIR: the page's folder served at /; empty for none
    int64_t removeId;       // --remove ID
    std::string removeName; // --remove-driver NAME
    int workers;            // --workers N: replay workers; 0 for one per core
    int queue;              // --queue N: races waiting for a worker, at most
    int replaySeconds;      // --replay-seconds S: a replay's time at most
    int readLimit;          // --read-limit N: reads per address per minute; 0 none
    int writeLimit;         // --write-limit N: races sent per address per minute; 0 none
};

// ---- Parsing ------------------------------------------------------------------
// The defaults: serve on 127.0.0.1:8080 with board.sqlite in the current folder.
BoardOptions options_defaults();
// Fills *out from argv[1..argc-1], starting from the defaults; false with the
// reason for an unknown option, a missing or malformed argument, or two modes.
bool options_parse(int argc, char** argv, BoardOptions* out, std::string* why);
// The usage text, one line per option.
void options_print_usage(FILE* out);
