// SPDX-License-Identifier: GPL-3.0-or-later
// world_net.h: HTTP requests to the world board, off the frame's path: a
// request goes in, its answer comes out at a later frame. Natively libcurl on a
// thread of its own; in the browser the page's fetch(). The frame never waits.
#pragma once

#include <cstddef>
#include <string>

// ---- Types --------------------------------------------------------------------
struct WorldRequest {
    int id;                  // the caller's, returned with the answer
    std::string method;      // "GET" or "POST"
    std::string url;         // whole: "http://127.0.0.1:8080/api/races"
    std::string body;        // POST only: the bytes sent
    std::string contentType; // POST only: the body's MIME type
};

struct WorldAnswer {
    int id;            // the request's
    long status;       // HTTP status; 0 when none came (refused, timed out, cut)
    std::string body;  // at most WORLD_ANSWER_MAX_BYTES
    std::string error; // why no status came, for stderr; "" with a status
};

constexpr long WORLD_CONNECT_TIMEOUT_MS = 3000; // to reach the board
constexpr long WORLD_TIMEOUT_MS = 6000;         // for a whole request, answer included
constexpr size_t WORLD_ANSWER_MAX_BYTES = 4 << 20;

// ---- Requests -----------------------------------------------------------------
// Queues a request; the first one starts the worker. Requests run one at a time,
// in order.
void world_net_send(const WorldRequest& request);
// The oldest answer not yet taken; false when there is none. Never waits.
bool world_net_take(WorldAnswer* out);
// True while a request is queued or running.
bool world_net_busy();
// Abandons the request running and those queued, and ends the worker: at exit,
// whatever the board is doing.
void world_net_stop();
