// SPDX-License-Identifier: GPL-3.0-or-later
// world_net.cpp: the world board's requests through libcurl, on a worker thread
// of their own (the browser's are in world_net_web.cpp).
#include "world_net.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Requests pass from the caller's thread to one worker through netQueue, and answers come back
// through netAnswers, both under netLock. world_net_send starts the worker if none runs and wakes
// it; world_net_work performs one transfer at a time with the lock released, so world_net_take and
// world_net_busy wait for a queue operation at most, not for the network. world_net_stop joins the
// worker and clears the state, so a later send can start a new one.
static std::mutex netLock;
static std::condition_variable netWake;
static std::deque<WorldRequest> netQueue;  // under netLock
static std::deque<WorldAnswer> netAnswers; // under netLock
static int netRunning = 0;                 // under netLock: requests taken, not answered
static std::thread netWorker;
// Atomic because the progress callback reads it in mid-transfer without netLock.
static std::atomic<int> netStopping{0};

// Appends what arrives, up to the bound: a larger answer ends the transfer.
static size_t world_net_write(char* data, size_t size, size_t count, void* out)
{
    std::string* body = static_cast<std::string*>(out);
    size_t n = size * count;
    // Taking fewer bytes than were offered makes libcurl fail the transfer, so an oversized answer
    // comes out as status 0 with an empty body.
    if (body->size() + n > WORLD_ANSWER_MAX_BYTES)
        return 0;
    body->append(data, n);
    return n;
}

// Ends a transfer when the game ends.
static int world_net_progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return netStopping.load() ? 1 : 0;
}

static WorldAnswer world_net_perform(CURL* curl, const WorldRequest& r)
{
    WorldAnswer a{r.id, 0, "", ""};
    // The handle serves request after request: the reset drops the last one's options, such as its
    // POST body, but keeps open connections for reuse.
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, WORLD_CONNECT_TIMEOUT_MS);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, WORLD_TIMEOUT_MS);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, world_net_write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &a.body);
    // Without this libcurl leaves the progress callback uncalled, and a stop would have to wait
    // for the transfer to end or time out.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, world_net_progress);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "zorvane");
    struct curl_slist* headers = nullptr;
    if (r.method == "POST") {
        headers = curl_slist_append(headers, ("Content-Type: " + r.contentType).c_str());
        // No "Expect: 100-continue": the body goes with the request.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // libcurl keeps this pointer without copying the bytes, so r must outlive the transfer.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, r.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(r.body.size()));
    }
    CURLcode code = curl_easy_perform(curl);
    // A refusal such as 404 is still CURLE_OK, so its status and body both get through; a transfer
    // cut midway loses its partial body.
    if (code == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &a.status);
    } else {
        a.error = curl_easy_strerror(code);
        a.body.clear();
    }
    curl_slist_free_all(headers);
    return a;
}

static void world_net_work()
{
    CURL* curl = curl_easy_init();
    for (;;) {
        WorldRequest r;
        {
            std::unique_lock<std::mutex> hold(netLock);
            netWake.wait(hold, [] { return netStopping.load() || !netQueue.empty(); });
            if (netStopping.load())
                break;
            r = std::move(netQueue.front());
            netQueue.pop_front();
            // Counted under the same lock as the pop, so world_net_busy can't find the request
            // neither queued nor running.
            netRunning++;
        }
        WorldAnswer a = curl ? world_net_perform(curl, r)
                             : WorldAnswer{r.id, 0, "", "the HTTP library did not start"};
        std::lock_guard<std::mutex> hold(netLock);
        netAnswers.push_back(std::move(a));
        netRunning--;
    }
    if (curl)
        curl_easy_cleanup(curl);
}

void world_net_send(const WorldRequest& request)
{
    std::lock_guard<std::mutex> hold(netLock);
    if (!netWorker.joinable()) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        netStopping = 0;
        netWorker = std::thread(world_net_work);
    }
    netQueue.push_back(request);
    netWake.notify_one();
}

bool world_net_take(WorldAnswer* out)
{
    std::lock_guard<std::mutex> hold(netLock);
    if (netAnswers.empty())
        return false;
    *out = std::move(netAnswers.front());
    netAnswers.pop_front();
    return true;
}

bool world_net_busy()
{
    std::lock_guard<std::mutex> hold(netLock);
    return !netQueue.empty() || netRunning > 0;
}

void world_net_stop()
{
    {
        std::lock_guard<std::mutex> hold(netLock);
        if (!netWorker.joinable())
            return;
        netStopping = 1;
        netQueue.clear();
        netWake.notify_one();
    }
    // Joined with netLock released: the worker needs it to wake and to file its last answer, and
    // would otherwise never end.
    netWorker.join();
    std::lock_guard<std::mutex> hold(netLock);
    // Cleared after the join, since the abandoned transfer may have left an answer too.
    netAnswers.clear();
    netRunning = 0;
    curl_global_cleanup();
}
