// SPDX-License-Identifier: GPL-3.0-or-later
// fuzz_board_request.cpp: what the world board reads from a client's words (a
// course's digest, a race's id, a list's limit, a page's path, the encodings a
// browser takes) and the replay process's answer it reads back, over arbitrary
// bytes. A site path that comes back must stay inside the page's folder, and an
// answer read back must write the same bytes again.
#include "fuzz_bound.h"
#include "replay.h"
#include "request.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// A request line and its headers stay within httplib's bounds.
static const size_t REQUEST_MAX_BYTES = 8192;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return fuzz_bound(REQUEST_MAX_BYTES);
}

static void fuzz_site_path(const std::string& text)
{
    std::string relative;
    if (!request_site_path(text, &relative))
        return;
    if (relative.empty() || relative[0] == '/' || relative.find("..") == 0 ||
        relative.find("/.") != std::string::npos || relative.find('\0') != std::string::npos)
        std::abort();
    request_mime_type(relative);
}

static void fuzz_numbers(const std::string& text)
{
    int64_t id = 0;
    if (request_id(text, &id) && (id <= 0 || std::to_string(id).size() > text.size()))
        std::abort();
    int limit = 0;
    if (request_limit(text, &limit) && (limit < 1 || limit > REQUEST_LIMIT_MAX))
        std::abort();
    if (request_digest(text) && text.size() != 16)
        std::abort();
}

static void fuzz_reply(const std::string& bytes)
{
    CheckedRace r;
    if (replay_decode(bytes, &r) && replay_encode(r) != bytes)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    fuzz_site_path(text);
    fuzz_numbers(text);
    request_accepts_gzip(text);
    fuzz_reply(text);
    return 0;
}
