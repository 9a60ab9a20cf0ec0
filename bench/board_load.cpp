// SPDX-License-Identifier: GPL-3.0-or-later
// board_load.cpp: a load generator for the world board. Starts a real board on
// 127.0.0.1, posts valid three-lap races (the six shipped courses, each post a
// file of its own) from many connections for a while, then checks that every
// race answered 201 can be fetched back; and, on the same cores in the same run,
// times the bare replay check in one process per core. Prints races verified per
// second, p50 and p99 latency and the races missing afterwards.
// Usage: board_load [SECONDS [CONNECTIONS [DATABASE [FILES]]]] (30, 64, a SQLite
// file in a temporary folder, 24 files of its own per connection); the board is
// ZORVANE_BOARD, the courses under ZORVANE_SOURCE_DIR/data.
#include "board_process.h"
#include "race_maker.h"

#include "check.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

// One race on each shipped course, by the race tests' scripted driver.
static std::vector<std::string> bench_races(const std::string& source)
{
    std::vector<std::string> out;
    for (const ShippedCourse& c : race_maker_shipped(source)) {
        std::string race = race_maker_file(c.text, c.name, "Load", DriverStyle{25, 4});
        if (!race.empty())
            out.push_back(race);
    }
    return out;
}

// The bare check: one process per core replays the races in turn for the time;
// races checked per second in all.
static double bench_bare_checks(const std::vector<std::string>& races, int processes,
                                double seconds)
{
    std::vector<std::pair<pid_t, int>> children;
    for (int p = 0; p < processes; p++) {
        int fds[2];
        if (pipe(fds) != 0)
            return 0;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(seconds));
            long n = 0;
            for (size_t i = size_t(p); Clock::now() < end; i++, n++)
                check_race(races[i % races.size()]);
            ssize_t written = write(fds[1], &n, sizeof n);
            _exit(written == sizeof n ? 0 : 1);
        }
        close(fds[1]);
        children.emplace_back(pid, fds[0]);
    }
    long total = 0;
    for (auto& [pid, fd] : children) {
        long n = 0;
        if (read(fd, &n, sizeof n) == sizeof n)
            total += n;
        close(fd);
        waitpid(pid, nullptr, 0);
    }
    return double(total) / seconds;
}

struct LoadResult {
    std::vector<double> latencies;                   // ms of each answered post
    std::vector<std::pair<int64_t, std::string>> ok; // 201: id and file
    long again = 0;                                  // 200: a file sent before, replayed
    long refused = 0;                                // any other answer
    std::map<int, long> statuses;                    // how many of each other answer
    std::string sample;                              // the first other answer's body
    long failed = 0;                                 // no answer
};

// Files of their own for each connection, made before the clock starts: a file
// costs the maker three times what its check costs the board. A connection
// that has sent all of its own sends them again (answered 200, replayed all
// the same).
static std::vector<std::vector<std::string>> bench_files(const std::vector<std::string>& races,
                                                         int connections, int each, int threads)
{
    std::vector<std::vector<std::string>> files{size_t(connections)};
    std::atomic<int> next{0};
    auto make = [&] {
        for (int c; (c = next++) < connections;)
            for (int n = 0; n < each; n++)
                files[size_t(c)].push_back(
                    race_maker_rename(races[size_t(n + c) % races.size()],
                                      "Load " + std::to_string(c) + "." + std::to_string(n)));
    };
    std::vector<std::thread> makers;
    for (int t = 0; t < threads; t++)
        makers.emplace_back(make);
    for (std::thread& t : makers)
        t.join();
    return files;
}

static void bench_post(int port, const std::vector<std::string>& files, Clock::time_point end,
                       std::mutex* lock, LoadResult* result)
{
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_read_timeout(120);
    for (size_t n = 0; Clock::now() < end; n++) {
        const std::string& file = files[n % files.size()];
        auto start = Clock::now();
        auto res = client.Post("/api/races", file, "application/x-zorvane-race");
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::lock_guard<std::mutex> hold(*lock);
        if (!res) {
            result->failed++;
            continue;
        }
        result->latencies.push_back(ms);
        if (res->status == 201) {
            result->ok.emplace_back(nlohmann::json::parse(res->body)["id"].get<int64_t>(), file);
        } else if (res->status == 200) {
            result->again++;
        } else {
            result->refused++;
            if (result->statuses[res->status]++ == 0 && result->sample.empty())
                result->sample = res->body;
        }
    }
}

static double bench_percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Races answered 201 that the board cannot give back byte for byte.
static long bench_missing(int port, const LoadResult& r)
{
    httplib::Client client("127.0.0.1", port);
    long missing = 0;
    for (const auto& [id, file] : r.ok) {
        auto res = client.Get(("/api/races/" + std::to_string(id)).c_str());
        missing += !res || res->status != 200 || res->body != file;
    }
    return missing;
}

int main(int argc, char** argv)
{
    double seconds = argc > 1 ? std::atof(argv[1]) : 30;
    int connections = argc > 2 ? std::atoi(argv[2]) : 64;
    const char* source = std::getenv("ZORVANE_SOURCE_DIR");
    std::string database;
    char dir[] = "/tmp/board-load-XXXXXX";
    std::string scratch;
    if (argc > 3) {
        database = argv[3];
    } else {
        scratch = mkdtemp(dir);
        database = scratch + "/board.sqlite";
    }
    std::vector<std::string> races = bench_races(source ? source : ".");
    if (races.empty()) {
        std::fprintf(stderr, "board_load: no race could be made\n");
        return 1;
    }
    int cores = int(std::thread::hardware_concurrency());
    int each = argc > 4 ? std::atoi(argv[4]) : 24;
    std::vector<std::vector<std::string>> files = bench_files(races, connections, each, cores);
    double bare = bench_bare_checks(races, cores, std::min(seconds, 10.0));

    BoardProcess board;
    std::string why;
    if (!board_start(&board, database, {"--read-limit", "0", "--write-limit", "0"}, &why)) {
        std::fprintf(stderr, "board_load: %s\n", why.c_str());
        return 1;
    }
    LoadResult result;
    std::mutex lock;
    auto start = Clock::now();
    auto end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> posters;
    for (int c = 0; c < connections; c++)
        posters.emplace_back(bench_post, board.port, std::cref(files[size_t(c)]), end, &lock,
                             &result);
    for (std::thread& t : posters)
        t.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    long missing = bench_missing(board.port, result);
    board_stop(&board);
    if (!scratch.empty())
        std::system(("rm -rf '" + scratch + "'").c_str());

    double verified = double(result.ok.size() + size_t(result.again)) / elapsed;
    std::printf("database: %s\n", argc > 3 ? "postgresql" : "sqlite");
    std::printf("cores %d, connections %d, %.1f s of posting\n", cores, connections, elapsed);
    std::printf("bare replay check: %.1f races/s (one process per core)\n", bare);
    std::printf("board: %.1f races/s verified (%zu new, 201; %ld sent again, 200), %ld other "
                "answers, %ld without answer\n",
                verified, result.ok.size(), result.again, result.refused, result.failed);
    for (const auto& [status, n] : result.statuses)
        std::printf("  %ld answered %d\n", n, status);
    if (!result.sample.empty())
        std::printf("  the first: %s\n", result.sample.c_str());
    std::printf("latency: p50 %.0f ms, p99 %.0f ms\n", bench_percentile(result.latencies, 0.5),
                bench_percentile(result.latencies, 0.99));
    std::printf("missing afterwards: %ld of %zu answered 201\n", missing, result.ok.size());
    std::printf("board / bare: %.2f\n", bare > 0 ? verified / bare : 0);
    return missing == 0 ? 0 : 1;
}
