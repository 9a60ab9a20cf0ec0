// SPDX-License-Identifier: GPL-3.0-or-later
// routes.cpp: each path a handler; the race's check goes through the replay pool
// and its storing through storage, and every answer is JSON but the files.
#include "routes.h"

#include "check.h"
#include "ratelimit.h"
#include "replay.h"
#include "request.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

using json = nlohmann::json;

namespace
{

// The number handed to httplib's thread pool in routes_install, so it also bounds how many
// handlers run side by side.
const int HTTP_THREADS = 128;      // connections served at once; more wait to be accepted
const int RETRY_BUSY_SECONDS = 2;  // Retry-After when the replay queue is full
const int IO_TIMEOUT_SECONDS = 10; // a client silent this long is dropped
const char* const RACE_TYPE = "application/x-zorvane-race";

struct Routes {
    // Borrowed from the caller of routes_serve, which must keep it open until that call returns;
    // nothing here closes it.
    Storage* storage;
    std::string site; // the page's folder; empty for none
};

// The handlers are plain functions with no argument for state, so they find it here. routes_serve
// fills it before the server listens and the handlers just read it, so the worker threads need no
// lock.
Routes routes;

} // namespace

// ---- Answers ------------------------------------------------------------------

// Names and course texts come from anyone: bytes that are not UTF-8 are replaced.
static void routes_json(httplib::Response& res, int status, const json& body)
{
    // The replace handler matters because dump throws on text that is not UTF-8 by default; -1
    // keeps the JSON on one line.
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

static void routes_error(httplib::Response& res, int status, const std::string& reason)
{
    // A braced list of pairs that each begin with a text becomes a JSON object, here {"error":
    // reason}.
    routes_json(res, status, json{{"error", reason}});
}

static void routes_retry_later(httplib::Response& res, int status, int seconds,
                               const std::string& reason)
{
    routes_error(res, status, reason);
    res.set_header("Retry-After", std::to_string(seconds));
}

// The wall clock dates races and log lines. The steady clock serves the rate limits, as it does
// not jump when the system's time is set; its values mean nothing as dates.
static int64_t routes_now_ms(bool wall)
{
    auto now = wall ? std::chrono::system_clock::now().time_since_epoch()
                    : std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

// "2026-12-18T03:25:07Z"
static std::string routes_date(int64_t ms)
{
    // The division drops the milliseconds: 1500 gives second 1, written as 1970-01-01T00:00:01Z.
    time_t seconds = time_t(ms / 1000);
    tm utc{};
    // Handlers run on many threads, so the result goes into a local struct; plain gmtime would
    // share one buffer among them.
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// True (and the answer 429 made) when the address is over its limit of the kind.
static bool routes_limited(const httplib::Request& req, httplib::Response& res, int kind)
{
    // 0 lets the request through; any other value is sent to the client as the seconds to wait. A
    // caller that gets true must return at once, since the answer is already made.
    int wait = limits_take(kind, req.remote_addr, routes_now_ms(false));
    if (wait == 0)
        return false;
    routes_retry_later(res, 429, wait, "too many requests from this address; try again later");
    return true;
}

// The hash of a race file's bytes is its identity in storage: posting the same bytes again finds
// the race already stored instead of adding another.
static std::string routes_sha256(const std::string& bytes)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_sha256(), nullptr);
    static const char HEX[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < n; i++) {
        // The high four bits come first: the byte 0xAF gives 10 and 15, so "af". The 32 bytes of
        // SHA-256 make 64 characters.
        out += HEX[md[i] >> 4];
        out += HEX[md[i] & 15];
    }
    return out;
}

// Shared by the list of courses and the head of a top list, so that a course has the same fields
// in both.
static json routes_course_json(const CourseRow& c)
{
    return json{{"digest", c.digest}, {"name", c.name}, {"races", c.races}, {"best_ms", c.bestMs}};
}

// ---- The API ------------------------------------------------------------------

// The race checked by replay is stored; its answer, with its place.
static void routes_store(const std::string& bytes, const CheckedRace& race, httplib::Response& res)
{
    // The values fill StoredRace by position, so their order must follow its fields. The date is
    // the board's own clock at this moment; for a file already stored it is dropped with the rest
    // of the insert.
    StoredRace stored{routes_sha256(bytes), race.digest,
                      race.version,         race.courseName,
                      race.courseText,      race.driver,
                      race.raceMs,          {race.lapMs[0], race.lapMs[1], race.lapMs[2]},
                      routes_now_ms(true),  bytes};
    // rank and of stay 0 when storage_rank returns false, so a race without a place is answered
    // with rank 0 of 0.
    int64_t id = 0, rank = 0, of = 0;
    std::string why;
    StoreResult result = storage_add(routes.storage, stored, &id, &why);
    if (result == STORE_FAILED) {
        // The database's own message goes to the log, while the client gets a general text.
        std::fprintf(stderr, "zorvane-board: storing a race: %s\n", why.c_str());
        routes_retry_later(res, 503, RETRY_BUSY_SECONDS, "the board cannot store races just now");
        return;
    }
    // A race taken off the board has no place: it was stored, but is not listed.
    storage_rank(routes.storage, id, &rank, &of);
    // 201 tells of a new race, 200 of one whose bytes were stored before; the latter answers with
    // the id of the first.
    routes_json(res, result == STORE_NEW ? 201 : 200,
                json{{"id", id},
                     {"course", race.digest},
                     {"race_ms", race.raceMs},
                     {"rank", rank},
                     {"of", of}});
}

static void routes_post_race(const httplib::Request& req, httplib::Response& res)
{
    // The limit comes before the replay, so a refused request takes no place in the replay queue.
    if (routes_limited(req, res, LIMIT_WRITE))
        return;
    if (req.body.size() > check_max_bytes())
        return routes_error(res, 413, "this race file is too large");
    CheckedRace race;
    // The outcome says whether a replay took place at all, the verdict what it found. The verdict
    // is therefore read only after busy and failed are ruled out: those two are 503 and worth a
    // retry, while a bad verdict is about the file itself.
    ReplayOutcome outcome = replay_submit(req.body, &race);
    if (outcome == REPLAY_BUSY)
        return routes_retry_later(res, 503, RETRY_BUSY_SECONDS,
                                  "the board is busy replaying races; try again later");
    if (outcome == REPLAY_FAILED)
        return routes_retry_later(res, 503, RETRY_BUSY_SECONDS,
                                  "the board could not replay this race just now");
    if (race.verdict == CHECK_TOO_LARGE)
        return routes_error(res, 413, race.reason);
    // 422: the file was received and examined but does not pass; the reason from the check goes to
    // the client as it is.
    if (race.verdict != CHECK_OK)
        return routes_error(res, 422, race.reason);
    routes_store(req.body, race, res);
}

static void routes_get_courses(const httplib::Request& req, httplib::Response& res)
{
    if (routes_limited(req, res, LIMIT_READ))
        return;
    std::vector<CourseRow> rows;
    // Only courses with a listed race of the current check version come back; races stored under
    // another version do not count.
    if (!storage_courses(routes.storage, check_version(), &rows))
        return routes_retry_later(res, 503, RETRY_BUSY_SECONDS, "the database does not answer");
    // Made as an array from the start, so a board without courses answers [] and not null.
    json list = json::array();
    for (const CourseRow& c : rows)
        list.push_back(routes_course_json(c));
    routes_json(res, 200, json{{"courses", list}});
}

static void routes_get_top(const httplib::Request& req, httplib::Response& res)
{
    if (routes_limited(req, res, LIMIT_READ))
        return;
    std::string digest = req.matches[1];
    int limit = 0;
    // A missing parameter reads as an empty text, for which request_limit gives the default. The
    // 100 in the message has to follow REQUEST_LIMIT_MAX.
    if (!request_limit(req.get_param_value("limit"), &limit))
        return routes_error(res, 400, "limit is a whole number from 1 to 100");
    CourseRow course;
    std::vector<TopRow> rows;
    bool found = false;
    // Text that cannot be a digest gets the same 404 as an unknown course, without a query.
    if (!request_digest(digest))
        return routes_error(res, 404, "no such course on this board");
    // A false return means the database failed and a retry may help; found tells whether the
    // course has a listed race of this version.
    if (!storage_top(routes.storage, digest, check_version(), limit, &course, &rows, &found))
        return routes_retry_later(res, 503, RETRY_BUSY_SECONDS, "the database does not answer");
    if (!found)
        return routes_error(res, 404, "no such course on this board");
    json races = json::array();
    // The inner braces of lap_ms hold bare numbers, so they become an array, while the pairs
    // around them make an object.
    for (const TopRow& r : rows)
        races.push_back(json{{"id", r.id},
                             {"driver", r.driver},
                             {"race_ms", r.raceMs},
                             {"lap_ms", {r.lapMs[0], r.lapMs[1], r.lapMs[2]}},
                             {"date", routes_date(r.dateMs)}});
    routes_json(res, 200, json{{"course", routes_course_json(course)}, {"races", races}});
}

static void routes_get_race(const httplib::Request& req, httplib::Response& res)
{
    if (routes_limited(req, res, LIMIT_READ))
        return;
    int64_t id = 0;
    std::string bytes;
    bool found = false;
    if (!request_id(req.matches[1], &id))
        return routes_error(res, 404, "no such race on this board");
    // Storage looks among listed races only, so the file of a race taken off the board is answered
    // as not found.
    if (!storage_race_file(routes.storage, id, &bytes, &found))
        return routes_retry_later(res, 503, RETRY_BUSY_SECONDS, "the database does not answer");
    if (!found)
        return routes_error(res, 404, "no such race on this board");
    // The name is built from the parsed number and not from the path's text, so nothing but digits
    // can enter the header there.
    res.set_header("Content-Disposition",
                   "attachment; filename=\"race-" + std::to_string(id) + ".zvrace\"");
    res.set_content(bytes, RACE_TYPE);
}

static void routes_healthz(const httplib::Request&, httplib::Response& res)
{
    // Runs a real query on a pooled connection, so a good answer shows the database responds. This
    // handler takes nothing from the address's limits.
    if (!storage_ping(routes.storage))
        return routes_error(res, 503, "the database does not answer");
    routes_json(res, 200, json{{"ok", true}});
}

// ---- The page -----------------------------------------------------------------

static bool routes_read_file(const std::string& path, std::string* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    // An empty file sets the output stream's fail bit but still leaves an empty text, and the
    // function returns true for it.
    bytes << in.rdbuf();
    *out = bytes.str();
    return true;
}

// The page's files; the .gz copy for a browser that takes gzip.
static void routes_site(const httplib::Request& req, httplib::Response& res)
{
    if (routes_limited(req, res, LIMIT_READ))
        return;
    std::string relative, bytes;
    // Without a site folder every path that reaches this handler is answered 404, and the API
    // works on its own.
    if (routes.site.empty() || !request_site_path(req.path, &relative))
        return routes_error(res, 404, "not found");
    std::string path = routes.site + "/" + relative;
    // The .gz copy is opened only when the browser accepts gzip. If it does not exist, gzip is
    // false and the plain file is read next.
    bool gzip = request_accepts_gzip(req.get_header_value("Accept-Encoding")) &&
                routes_read_file(path + ".gz", &bytes);
    if (!gzip && !routes_read_file(path, &bytes))
        return routes_error(res, 404, "not found");
    if (gzip)
        res.set_header("Content-Encoding", "gzip");
    // Set for both forms, so that a cache between does not hand the gzip copy to a client that
    // cannot read it.
    res.set_header("Vary", "Accept-Encoding");
    // httplib compresses text types itself for any client whose Accept-Encoding
    // merely mentions gzip or br, a .gz copy too: a type that does not begin with
    // "text/" (the space is the header's optional white space) leaves the choice here.
    res.set_content(bytes, std::string(" ") + request_mime_type(relative));
}

// ---- Serving ------------------------------------------------------------------

static void routes_log(const httplib::Request& req, const httplib::Response& res)
{
    // The line is built whole and written with one call, so lines from parallel requests do not
    // mix.
    std::string line = routes_date(routes_now_ms(true)) + " " + req.remote_addr + " \"" +
                       req.method + " " + req.path + "\" " + std::to_string(res.status) + " " +
                       std::to_string(res.body.size()) + "\n";
    std::fputs(line.c_str(), stderr);
}

// For the answers httplib makes itself (a body over the bound, a path unknown).
static const char* routes_status_text(int status)
{
    switch (status) {
    case 404:
        return "not found";
    case 413:
        return "this race file is too large";
    default:
        return "this request is refused";
    }
}

static void routes_install(httplib::Server& server)
{
    server.Post("/api/races", routes_post_race);
    server.Get("/api/courses", routes_get_courses);
    server.Get("/api/courses/([^/]+)/top", routes_get_top);
    server.Get("/api/races/([^/]+)", routes_get_race);
    server.Get("/healthz", routes_healthz);
    // httplib tries the patterns in the order they were added, and this one matches any path: it
    // must stay last, or it would take the GET requests of the API.
    server.Get("/(.*)", routes_site);
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // httplib calls this for the handlers' own error answers too; those already have a body
        // with a better reason, which must be kept.
        if (res.body.empty())
            routes_error(res, res.status, routes_status_text(res.status));
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            routes_error(res, 500, "the board failed on this request");
        });
    server.set_logger(routes_log);
    // A longer body is refused by httplib before routes_post_race runs, and the error handler
    // above gives that 413 its JSON.
    server.set_payload_max_length(check_max_bytes());
    server.set_read_timeout(IO_TIMEOUT_SECONDS);
    server.set_write_timeout(IO_TIMEOUT_SECONDS);
    // httplib calls this when it starts to listen and then owns the pool, so it is not deleted
    // here.
    server.new_task_queue = [] { return new httplib::ThreadPool(HTTP_THREADS); };
}

// Waits for SIGTERM or SIGINT, then stops the server: listen returns once the
// requests in flight are answered.
static std::atomic<bool> stopping{false};

static void routes_wait_for_stop(httplib::Server* server)
{
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    int signal = 0;
    // sigwait takes a signal that is pending and blocked; were it not blocked in every thread, its
    // default action could end the process with requests unanswered.
    sigwait(&stops, &signal);
    // Both this thread and routes_serve set the flag, and whoever finds it false came first. Found
    // true here, the signal was the one routes_serve sent just to end this wait.
    if (stopping.exchange(true))
        return; // the server stopped of itself
    std::fprintf(stderr, "zorvane-board: %s: finishing the requests in flight\n",
                 signal == SIGTERM ? "SIGTERM" : "SIGINT");
    server->stop();
}

int routes_serve(const BoardOptions& o, Storage* storage)
{
    routes.storage = storage;
    routes.site = o.site;
    httplib::Server server;
    routes_install(server);
    int port = o.port;
    // Port 0 lets the system choose and returns the port it chose; a failure in either branch ends
    // as a port of 0 or less.
    if (port == 0)
        port = server.bind_to_any_port(o.host);
    else if (!server.bind_to_port(o.host, port))
        port = -1;
    if (port <= 0) {
        std::fprintf(stderr, "zorvane-board: cannot listen on %s:%d\n", o.host.c_str(), o.port);
        return 1;
    }
    std::fprintf(stderr, "zorvane-board: listening on %s:%d\n", o.host.c_str(), port);
    // Started only after the bind has succeeded: the early return above would otherwise destroy a
    // thread not yet joined, which ends the program.
    std::thread stopper(routes_wait_for_stop, &server);
    server.listen_after_bind();
    // If listen returned without a signal, the stopper still sits in sigwait and the join below
    // would never end; the SIGTERM releases it. After a real signal the flag is already true and
    // none is sent.
    if (!stopping.exchange(true))
        kill(getpid(), SIGTERM); // wakes the stopper, which the signals' mask keeps for itself
    stopper.join();
    return 0;
}
