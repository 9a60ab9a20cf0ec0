// SPDX-License-Identifier: GPL-3.0-or-later
// world_net_web.cpp: the world board's requests through the page's fetch()
// (Module.zorvane.worldFetch in web/pre.js); its answers come back between
// frames through world_net_web_answer. Compiled only by the browser build.
#include "world_net.h"

#include <emscripten.h>

#include <deque>

static std::deque<WorldAnswer> webAnswers;
static int webRunning = 0; // requests sent, not answered

void world_net_send(const WorldRequest& r)
{
    webRunning++;
    // The body is copied before this returns: the page keeps no pointer.
    EM_ASM(
        {
            Module.zorvane.worldFetch($0, UTF8ToString($1), UTF8ToString($2),
                                      HEAPU8.slice($3, $3 + $4), UTF8ToString($5), $6, $7);
        },
        r.id, r.method.c_str(), r.url.c_str(), r.body.data(), r.body.size(), r.contentType.c_str(),
        int(WORLD_TIMEOUT_MS), int(WORLD_ANSWER_MAX_BYTES));
}

// The page's answer to request id: an HTTP status and size bytes of body, or
// status 0 and why there is none.
extern "C" EMSCRIPTEN_KEEPALIVE void world_net_web_answer(int id, int status, const char* body,
                                                          int size, const char* error)
{
    webRunning--;
    webAnswers.push_back(WorldAnswer{id, status, std::string(body, size_t(size)), error});
}

bool world_net_take(WorldAnswer* out)
{
    if (webAnswers.empty())
        return false;
    *out = std::move(webAnswers.front());
    webAnswers.pop_front();
    return true;
}

bool world_net_busy()
{
    return webRunning > 0;
}

void world_net_stop()
{
    webAnswers.clear();
}
