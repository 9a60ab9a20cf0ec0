// SPDX-License-Identifier: GPL-3.0-or-later
// board_process.cpp: fork and exec, the port read from the board's own line.
#include "board_process.h"

#include <httplib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

// Runs the board as a child process with its output sent to files, and reads those files back to
// learn what it did. Starting polls the log for the listening line, takes the port from it, then
// polls /healthz until it answers 200. Stopping and killing both reap the child and set pid to -1,
// which turns a later stop or kill into a no-op. A one-off run waits for the child to exit by
// itself, with no deadline.
static const auto WAIT_MOST = std::chrono::seconds(60); // a loaded machine is slow, not stuck

std::string board_program()
{
    const char* given = std::getenv("ZORVANE_BOARD");
    return given ? given : "zorvane-board";
}

static std::string board_read(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns only in the parent: the child's pid, or -1 when fork fails. The child either becomes the
// board or exits.
static pid_t board_spawn(const std::vector<std::string>& args, const std::string& out,
                         const std::string& err)
{
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(o, 1);
    dup2(e, 2);
    close(o);
    close(e);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and buffered output the child
    // inherited from the test; 127 is the shell's code for a command that cannot be run.
    _exit(127);
}

static std::vector<std::string> board_args(const std::string& database,
                                           const std::vector<std::string>& options)
{
    std::vector<std::string> args{board_program(), "--database", database};
    args.insert(args.end(), options.begin(), options.end());
    return args;
}

bool board_start(BoardProcess* b, const std::string& database,
                 const std::vector<std::string>& options, std::string* why)
{
    b->port = 0;
    char dir[] = "/tmp/board-log-XXXXXX";
    b->log = std::string(mkdtemp(dir)) + "/stderr";
    std::vector<std::string> args = board_args(database, options);
    args.push_back("--listen");
    args.push_back("127.0.0.1:0");
    b->pid = board_spawn(args, "/dev/null", b->log);
    auto deadline = std::chrono::steady_clock::now() + WAIT_MOST;
    const std::string mark = "listening on 127.0.0.1:";
    while (std::chrono::steady_clock::now() < deadline) {
        int status;
        // An early exit is reaped here and pid cleared, so that no later kill reaches a pid the
        // system has given to another process.
        if (waitpid(b->pid, &status, WNOHANG) == b->pid) {
            b->pid = -1;
            return *why = "the board exited: " + board_read(b->log), false;
        }
        // The log is read whole on each pass. While no digit follows the mark yet, atoi gives 0
        // and the next pass looks again.
        std::string log = board_read(b->log);
        size_t at = log.find(mark);
        if (at != std::string::npos && !b->port)
            b->port = std::atoi(log.c_str() + at + mark.size());
        if (b->port) {
            httplib::Client client("127.0.0.1", b->port);
            auto res = client.Get("/healthz");
            if (res && res->status == 200)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *why = "the board did not answer /healthz: " + board_read(b->log);
    board_kill(b);
    return false;
}

int board_stop(BoardProcess* b)
{
    if (b->pid <= 0)
        return -1;
    kill(b->pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + WAIT_MOST;
    int status = 0;
    while (waitpid(b->pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            board_kill(b);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    b->pid = -1;
    // A board ended by a signal has no exit code, so it gives -1, as a timeout does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void board_kill(BoardProcess* b)
{
    if (b->pid <= 0)
        return;
    kill(b->pid, SIGKILL);
    waitpid(b->pid, nullptr, 0);
    b->pid = -1;
}

int board_run(const std::string& database, const std::vector<std::string>& options,
              std::string* out)
{
    char dir[] = "/tmp/board-run-XXXXXX";
    std::string base = mkdtemp(dir);
    pid_t pid = board_spawn(board_args(database, options), base + "/stdout", base + "/stderr");
    int status = 0;
    waitpid(pid, &status, 0);
    *out = board_read(base + "/stdout");
    std::remove((base + "/stdout").c_str());
    std::remove((base + "/stderr").c_str());
    rmdir(base.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
