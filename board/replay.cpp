// SPDX-License-Identifier: GPL-3.0-or-later
// replay.cpp: worker threads, the bounded queue in front of them and the replay
// processes behind them, which speak length-prefixed messages over two pipes.
#include "replay.h"

#include "core/bytes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Passes races from calling threads to child processes and brings the checks back. replay_submit
// queues a job and sleeps; a worker thread takes it, sends the race to its own child, reads the
// reply by a deadline and wakes the submitter. The child is this same program running
// replay_worker_main. Each message is a 4-byte length, then the body, so both ends must agree on
// replay_encode's layout. replay_start must come before any submit, and replay_stop drains the
// queue before joining the workers.
extern char** environ;

namespace
{

// A race waiting for its check.
struct ReplayJob {
    // Both pointers are the submitter's, and the job itself sits on its stack: all stay valid only
    // because replay_submit waits for done.
    const std::string* bytes;
    CheckedRace* out;
    ReplayOutcome outcome;
    bool done;
};

// One worker's replay process.
struct ReplayProcess {
    pid_t pid = -1;
    int toChild = -1;   // its stdin
    int fromChild = -1; // its stdout
};

// While workers run, lock guards queue, stopping and each job's outcome and done. options and
// program are set before the threads start and then only read.
struct ReplayPool {
    ReplayOptions options;
    std::mutex lock;
    std::condition_variable wake; // a job queued, or stopping
    std::condition_variable done; // a job done
    std::deque<ReplayJob*> queue;
    std::vector<std::thread> workers;
    bool stopping = false;
    std::string program; // this executable's path
};

ReplayPool pool;

const size_t REPLY_MAX_BYTES = 4 << 20; // a reply carries a course text and short fields

} // namespace

// ---- Messages -----------------------------------------------------------------

static void replay_put_text(std::string* out, const std::string& text)
{
    // The length goes first, so a text may hold any byte: "abc" takes 7 bytes.
    bytes_put32(out, uint32_t(text.size()));
    *out += text;
}

std::string replay_encode(const CheckedRace& r)
{
    std::string out;
    // Six numbers, then five texts, in the order replay_decode reads them; change both together.
    // With empty texts that is 24 + 20 = 44 bytes.
    for (uint32_t v :
         {uint32_t(r.verdict), r.version, r.raceMs, r.lapMs[0], r.lapMs[1], r.lapMs[2]})
        bytes_put32(&out, v);
    for (const std::string* text : {&r.reason, &r.digest, &r.courseName, &r.courseText, &r.driver})
        replay_put_text(&out, *text);
    return out;
}

// Fields in order, each read only when it lies whole inside.
struct ReplayReader {
    const std::string& bytes;
    size_t at;
    bool u32(uint32_t* v)
    {
        // at never passes the size, so this subtraction cannot wrap.
        if (bytes.size() - at < 4)
            return false;
        *v = bytes_get32(bytes, at);
        at += 4;
        return true;
    }
    bool text(std::string* out)
    {
        uint32_t n;
        // n comes from the message, so it is compared with what is left; at + n could overflow
        // where size_t has 32 bits.
        if (!u32(&n) || bytes.size() - at < n)
            return false;
        out->assign(bytes, at, n);
        at += n;
        return true;
    }
};

bool replay_decode(const std::string& bytes, CheckedRace* out)
{
    CheckedRace r{};
    ReplayReader in{bytes, 0};
    uint32_t verdict = 0;
    // The first short field makes whole false, and && then skips every later read.
    bool whole = in.u32(&verdict) && in.u32(&r.version) && in.u32(&r.raceMs);
    for (uint32_t& lap : r.lapMs)
        whole = whole && in.u32(&lap);
    for (std::string* text : {&r.reason, &r.digest, &r.courseName, &r.courseText, &r.driver})
        whole = whole && in.text(text);
    // Leftover bytes are refused as well as missing ones, and *out is written only after all
    // checks pass.
    if (!whole || in.at != bytes.size() || verdict > CHECK_TOO_LARGE)
        return false;
    r.verdict = int(verdict);
    *out = std::move(r);
    return true;
}

// ---- Pipes --------------------------------------------------------------------

static bool replay_write_all(int fd, const char* data, size_t n)
{
    while (n > 0) {
        // A pipe may take only part of the data, so the loop goes on from where the last write
        // stopped.
        ssize_t w = write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        data += w;
        n -= size_t(w);
    }
    return true;
}

// Reads n bytes, waiting until the deadline at most (none when null).
static bool replay_read_all(int fd, char* data, size_t n,
                            const std::chrono::steady_clock::time_point* deadline)
{
    while (n > 0) {
        if (deadline) {
            // The time left is worked out anew on each pass, so signals and a reply that trickles
            // in cannot extend the deadline. Under 1 ms left rounds to 0 and counts as over.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{fd, POLLIN, 0};
            int ready = poll(&p, 1, int(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
        }
        ssize_t r = read(fd, data, n);
        if (r < 0 && errno == EINTR)
            continue;
        // 0 is the end of the stream: the other side closed its pipe or died.
        if (r <= 0)
            return false;
        data += r;
        n -= size_t(r);
    }
    return true;
}

static bool replay_send(int fd, const std::string& message)
{
    std::string length;
    bytes_put32(&length, uint32_t(message.size()));
    return replay_write_all(fd, length.data(), 4) &&
           replay_write_all(fd, message.data(), message.size());
}

// One message of at most most bytes; false at the end of the stream or on a fault.
static bool replay_receive(int fd, size_t most, std::string* message,
                           const std::chrono::steady_clock::time_point* deadline)
{
    char length[4];
    if (!replay_read_all(fd, length, 4, deadline))
        return false;
    uint32_t n = 0;
    // Lowest byte first, the order bytes_put32 must write: 44, 1, 0, 0 is 44 + 256 = 300. The
    // uint8_t cast keeps bytes above 127 from turning negative.
    for (int i = 0; i < 4; i++)
        n |= uint32_t(uint8_t(length[i])) << (8 * i);
    // Checked before the resize, so a garbled length cannot claim a huge buffer.
    if (n > most)
        return false;
    message->resize(n);
    return replay_read_all(fd, &(*message)[0], n, deadline);
}

// ---- Processes ----------------------------------------------------------------

static void replay_end_process(ReplayProcess* p)
{
    if (p->toChild >= 0)
        close(p->toChild);
    if (p->fromChild >= 0)
        close(p->fromChild);
    if (p->pid > 0) {
        kill(p->pid, SIGKILL);
        // Reaps the killed child, which would otherwise remain as a zombie. The reset that follows
        // makes a second call harmless.
        waitpid(p->pid, nullptr, 0);
    }
    *p = ReplayProcess{};
}

static bool replay_spawn(ReplayProcess* p, std::string* why)
{
    int in[2], out[2];
    // O_CLOEXEC keeps these ends out of children that other workers spawn; a stray copy of a write
    // end would hide the end of the stream. The dup2 copies at 0 and 1 stay open in the child.
    if (pipe2(in, O_CLOEXEC) != 0)
        return *why = std::strerror(errno), false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        *why = std::strerror(errno);
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The board blocks SIGTERM for its signal thread; the process must not.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    // Without this flag the mask set above is ignored.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    char* argv[] = {const_cast<char*>(pool.program.c_str()), const_cast<char*>("--replay-worker"),
                    nullptr};
    int failed = posix_spawn(&p->pid, pool.program.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The child's ends are closed here so that its death shows as the end of the stream when
    // reading the reply.
    close(in[0]);
    close(out[1]);
    p->toChild = in[1];
    p->fromChild = out[0];
    if (failed) {
        // After a failed spawn pid has no defined value; -1 makes replay_end_process close the
        // pipes and kill nothing.
        p->pid = -1;
        replay_end_process(p);
        *why = std::string("cannot start a replay process: ") + std::strerror(failed);
        return false;
    }
    return true;
}

// One race through the process; a process that fails is ended (spawned again
// for the next race).
static ReplayOutcome replay_through(ReplayProcess* p, const std::string& bytes, CheckedRace* out)
{
    std::string why;
    if (p->pid < 0 && !replay_spawn(p, &why)) {
        std::fprintf(stderr, "zorvane-board: %s\n", why.c_str());
        return REPLAY_FAILED;
    }
    // Taken after any spawn, so starting a process does not use up the race's time.
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(pool.options.timeoutSeconds);
    std::string reply;
    if (replay_send(p->toChild, bytes) &&
        replay_receive(p->fromChild, REPLY_MAX_BYTES, &reply, &deadline) &&
        replay_decode(reply, out))
        return REPLAY_DONE;
    std::fprintf(stderr, "zorvane-board: a replay process failed or ran over %d s; started again\n",
                 pool.options.timeoutSeconds);
    // The process must go even if it is only slow: its late reply would be read as the next race's
    // answer.
    replay_end_process(p);
    return REPLAY_FAILED;
}

static void replay_worker_loop()
{
    ReplayProcess process;
    std::string why;
    // Not fatal: replay_through tries the spawn again when a race comes.
    if (!replay_spawn(&process, &why))
        std::fprintf(stderr, "zorvane-board: %s\n", why.c_str());
    for (;;) {
        ReplayJob* job;
        {
            std::unique_lock<std::mutex> hold(pool.lock);
            pool.wake.wait(hold, [] { return !pool.queue.empty() || pool.stopping; });
            // stopping alone does not end the loop; the queue must be empty too, so races already
            // accepted get their answer.
            if (pool.queue.empty())
                break; // stopping, and nothing left
            job = pool.queue.front();
            pool.queue.pop_front();
        }
        // Runs without the lock, so other races can be queued and replayed meanwhile.
        ReplayOutcome outcome = replay_through(&process, *job->bytes, job->out);
        {
            std::lock_guard<std::mutex> hold(pool.lock);
            job->outcome = outcome;
            job->done = true;
        }
        // Every submitter waits on this one condition, so all are woken to check their own job.
        // The job may be gone by now and must not be touched.
        pool.done.notify_all();
    }
    replay_end_process(&process);
}

// ---- Life ---------------------------------------------------------------------

bool replay_start(const ReplayOptions& options, std::string* why)
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return *why = "cannot find this program's own path", false;
    // readlink adds no terminating zero, so the length is passed. The path must be set before the
    // first spawn below.
    pool.program.assign(path, size_t(n));
    pool.options = options;
    pool.stopping = false;
    // A first process now: a board that cannot replay says so at start.
    ReplayProcess probe;
    if (!replay_spawn(&probe, why))
        return false;
    replay_end_process(&probe);
    for (int i = 0; i < options.workers; i++)
        pool.workers.emplace_back(replay_worker_loop);
    return true;
}

ReplayOutcome replay_submit(const std::string& bytes, CheckedRace* out)
{
    ReplayJob job{&bytes, out, REPLAY_FAILED, false};
    std::unique_lock<std::mutex> hold(pool.lock);
    // Only waiting races count, not those being replayed: with queueMax 64 and 4 workers, up to 68
    // can be in hand.
    if (pool.stopping || int(pool.queue.size()) >= pool.options.queueMax)
        return REPLAY_BUSY;
    pool.queue.push_back(&job);
    pool.wake.notify_one();
    pool.done.wait(hold, [&] { return job.done; });
    return job.outcome;
}

void replay_stop()
{
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.stopping = true;
    }
    pool.wake.notify_all();
    // Joined without the lock, which the workers need to finish their jobs.
    for (std::thread& t : pool.workers)
        t.join();
    pool.workers.clear();
}

// ---- The replay process -------------------------------------------------------

int replay_worker_main()
{
    std::string race;
    // With no deadline the child waits between races until the board closes the pipe, which ends
    // the loop. Since stdout carries the replies, nothing else may be printed there.
    while (replay_receive(0, check_max_bytes(), &race, nullptr)) {
        if (!replay_send(1, replay_encode(check_race(race))))
            return 1;
    }
    return 0;
}
