// SPDX-License-Identifier: GPL-3.0-or-later
// options.cpp: one table of options drives the parsing, the usage and the errors.
#include "options.h"

#include "request.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

// Turns the command line into one BoardOptions record. options_parse starts from the defaults,
// finds each word's row in BOARD_OPTIONS and calls that row's setter, which checks the argument
// and stores it; a setter's false becomes a "bad ..." message. The usage text comes from the same
// rows, so a new option needs a setter and a row. Setters that choose a run mode go through
// options_mode, which admits one mode besides serving.
static const int LIMIT_MAX = 1000000; // a per-minute figure above this is a typo

struct BoardOption {
    const char* name;
    const char* argument; // null for a flag
    const char* help;     // null: not in the usage (the board's own)
    bool (*set)(BoardOptions* o, const char* argument);
};

// A whole number from least to most.
static bool options_number(const char* text, int least, int most, int* out)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // strtol alone would take leading spaces and a sign, so the first character must be a digit.
    // "8080x" stops at the x and is refused by *end. A number too big for long comes back as
    // long's limit and fails the range.
    if (!*text || *end || v < least || v > most || !std::isdigit(uint8_t(*text)))
        return false;
    *out = int(v);
    return true;
}

static bool options_mode(BoardOptions* o, int mode)
{
    // MODE_SERVE stands for no mode chosen yet. Repeating a mode passes, but --reverify after
    // --remove 5 is refused.
    if (o->mode != MODE_SERVE && o->mode != mode)
        return false;
    o->mode = mode;
    return true;
}

static bool options_set_listen(BoardOptions* o, const char* text)
{
    // The last colon splits off the port, as an IPv6 address has colons of its own: "[::1]:8080"
    // gives port 8080 and host "[::1]", then "::1". An empty address is refused; port 0 is
    // accepted.
    const char* colon = std::strrchr(text, ':');
    if (!colon || colon == text || !options_number(colon + 1, 0, 65535, &o->port))
        return false;
    o->host.assign(text, size_t(colon - text));
    // "[::1]:8080": the brackets are the URL's, not the address's.
    if (o->host.size() > 2 && o->host.front() == '[' && o->host.back() == ']')
        o->host = o->host.substr(1, o->host.size() - 2);
    return true;
}

static bool options_set_database(BoardOptions* o, const char* text)
{
    o->database = text;
    return !o->database.empty();
}

static bool options_set_site(BoardOptions* o, const char* text)
{
    o->site = text;
    // Empty is refused because an empty site in the record means no folder is served.
    return !o->site.empty();
}

static bool options_set_reverify(BoardOptions* o, const char*)
{
    return options_mode(o, MODE_REVERIFY);
}

static bool options_set_remove(BoardOptions* o, const char* text)
{
    // The ID is checked first, so a bad one leaves the mode as it was.
    return request_id(text, &o->removeId) && options_mode(o, MODE_REMOVE);
}

static bool options_set_remove_driver(BoardOptions* o, const char* text)
{
    o->removeName = text;
    return options_mode(o, MODE_REMOVE_DRIVER);
}

static bool options_set_workers(BoardOptions* o, const char* text)
{
    // The least is 1, as 0 in the record means the option was not given.
    return options_number(text, 1, 256, &o->workers);
}

static bool options_set_queue(BoardOptions* o, const char* text)
{
    return options_number(text, 1, 100000, &o->queue);
}

static bool options_set_replay_seconds(BoardOptions* o, const char* text)
{
    return options_number(text, 1, 3600, &o->replaySeconds);
}

static bool options_set_read_limit(BoardOptions* o, const char* text)
{
    return options_number(text, 0, LIMIT_MAX, &o->readLimit);
}

static bool options_set_write_limit(BoardOptions* o, const char* text)
{
    return options_number(text, 0, LIMIT_MAX, &o->writeLimit);
}

static bool options_set_help(BoardOptions* o, const char*)
{
    return options_mode(o, MODE_HELP);
}

static bool options_set_replay_worker(BoardOptions* o, const char*)
{
    return options_mode(o, MODE_REPLAY_WORKER);
}

static const BoardOption BOARD_OPTIONS[] = {
    {"--listen", "ADDRESS:PORT", "answer HTTP there (default 127.0.0.1:8080)", options_set_listen},
    {"--database", "FILE|URL",
     "a SQLite file (default board.sqlite) or a postgresql:// URL shared by several boards",
     options_set_database},
    {"--site", "DIR", "serve the page's published folder at /, with its .gz copies",
     options_set_site},
    {"--reverify", nullptr,
     "replay every listed race with this build's race, unlist those that fail, and exit",
     options_set_reverify},
    {"--remove", "ID", "delete race ID from the board and exit", options_set_remove},
    {"--remove-driver", "NAME", "delete every race of the driver's NAME and exit",
     options_set_remove_driver},
    {"--workers", "N", "replay races in N processes at once (default one per core)",
     options_set_workers},
    {"--queue", "N", "races waiting for a replay, at most; more are answered 503 (default 64)",
     options_set_queue},
    {"--replay-seconds", "S", "a replay's time at most, else 503 (default 20)",
     options_set_replay_seconds},
    {"--read-limit", "N", "reads one address may make a minute; 0 for no limit (default 600)",
     options_set_read_limit},
    {"--write-limit", "N", "races one address may send a minute; 0 for no limit (default 30)",
     options_set_write_limit},
    {"--help", nullptr, "print this help and exit", options_set_help},
    {"--replay-worker", nullptr, nullptr, options_set_replay_worker},
};

BoardOptions options_defaults()
{
    // The braces zero what is not set below: workers and removeId are 0, site and removeName
    // empty.
    BoardOptions o{};
    o.mode = MODE_SERVE;
    o.host = "127.0.0.1";
    o.port = 8080;
    o.database = "board.sqlite";
    o.queue = 64;
    o.replaySeconds = 20;
    o.readLimit = 600;
    o.writeLimit = 30;
    return o;
}

static const BoardOption* options_find(const char* word, const char** attached)
{
    for (const BoardOption& o : BOARD_OPTIONS) {
        size_t n = std::strlen(o.name);
        // The name must end where the word ends or at "=". So "--remove-driver" does not match the
        // "--remove" row: after those 8 characters comes "-".
        if (std::strncmp(word, o.name, n) != 0 || (word[n] != '\0' && word[n] != '='))
            continue;
        *attached = word[n] == '=' ? word + n + 1 : nullptr;
        return &o;
    }
    return nullptr;
}

// Stops at the first bad word with *why set. By then *out may hold earlier options, so use it only
// on true.
bool options_parse(int argc, char** argv, BoardOptions* out, std::string* why)
{
    *out = options_defaults();
    for (int i = 1; i < argc; i++) {
        const char* attached = nullptr;
        const BoardOption* o = options_find(argv[i], &attached);
        if (!o)
            return *why = std::string("unknown option ") + argv[i], false;
        if (!o->argument && attached)
            return *why = std::string(o->name) + " takes no argument", false;
        const char* argument = attached;
        if (o->argument && !argument) {
            if (i + 1 >= argc)
                return *why = std::string(o->name) + " needs " + o->argument, false;
            // Takes the next word whatever it looks like and steps i past it, so it is not parsed
            // as an option: "--queue 8" uses two words, "--queue=8" one.
            argument = argv[++i];
        }
        // A flag's setter gets an empty string, never null. argument itself stays null, so the
        // message for a flag names only the option.
        if (!o->set(out, argument ? argument : ""))
            return *why = std::string("bad ") + o->name +
                          (argument ? std::string(" ") + argument : ""),
                   false;
    }
    return true;
}

void options_print_usage(FILE* out)
{
    std::fprintf(out, "Usage: zorvane-board [OPTION]...\n"
                      "The world board: takes race files over HTTP, replays each with the game's\n"
                      "own race and lists only those that give their times.\n\n");
    for (const BoardOption& o : BOARD_OPTIONS) {
        if (!o.help)
            continue;
        std::string left = std::string(o.name) + (o.argument ? std::string(" ") + o.argument : "");
        // The longest left part, "--listen ADDRESS:PORT", has 21 characters and fits the column of
        // 22; a longer one would push its help out of line.
        std::fprintf(out, "  %-22s %s\n", left.c_str(), o.help);
    }
    std::fprintf(out,
                 "\nAPI: POST /api/races, GET /api/courses, GET /api/courses/DIGEST/top?limit=N,\n"
                 "GET /api/races/ID, GET /healthz. SIGTERM finishes the requests in flight.\n");
}
