// SPDX-License-Identifier: GPL-3.0-or-later
// request.cpp: reading a client's words, strictly: anything unusual is refused.
#include "request.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

// Checks and converts the text of a request: digests, race numbers, list limits, site paths and
// the Accept-Encoding header, and picks a file's MIME type. The functions share no state and can
// be called in any order. The parsers that return false leave their output untouched, so a caller
// can refuse the request at once.
bool request_digest(const std::string& text)
{
    if (text.size() != 16)
        return false;
    // Capitals are refused, so a digest has just one spelling.
    for (char c : text)
        if (!std::isdigit(uint8_t(c)) && (c < 'a' || c > 'f'))
            return false;
    return true;
}

// Decimal digits only, at most digits of them.
static bool request_number(const std::string& text, size_t digits, int64_t* out)
{
    if (text.empty() || text.size() > digits)
        return false;
    int64_t v = 0;
    for (char c : text) {
        if (!std::isdigit(uint8_t(c)))
            return false;
        // "42" goes 4, then 4 * 10 + 2 = 42. There is no overflow check: callers keep digits at 18
        // or less, which int64_t holds.
        v = v * 10 + (c - '0');
    }
    *out = v;
    return true;
}

bool request_id(const std::string& text, int64_t* out)
{
    int64_t v;
    if (!request_number(text, 18, &v) || v == 0)
        return false;
    *out = v;
    return true;
}

bool request_limit(const std::string& text, int* out)
{
    if (text.empty()) {
        *out = REQUEST_LIMIT_DEFAULT;
        return true;
    }
    int64_t v;
    // Three digits reach 999, so a REQUEST_LIMIT_MAX above that needs a larger count here.
    if (!request_number(text, 3, &v) || v < 1 || v > REQUEST_LIMIT_MAX)
        return false;
    *out = int(v);
    return true;
}

// Expects a path already percent-decoded: "%2e%2e" passes as a plain name, so decoding afterwards
// would undo the check.
bool request_site_path(const std::string& urlPath, std::string* relative)
{
    if (urlPath.empty() || urlPath[0] != '/')
        return false;
    std::string out;
    size_t at = 1;
    while (at <= urlPath.size()) {
        size_t end = urlPath.find('/', at);
        if (end == std::string::npos)
            end = urlPath.size();
        std::string part = urlPath.substr(at, end - at);
        at = end + 1;
        // Empty parts are dropped, so the result never starts with a slash: "/a//b/" gives "a/b",
        // then "a/b/index.html" for its final slash.
        if (part.empty())
            continue;
        // "..", ".git", "index.html~"-free: no hidden names, no escape upwards.
        if (part[0] == '.' || part.find('\0') != std::string::npos ||
            part.find('\\') != std::string::npos)
            return false;
        out += out.empty() ? part : "/" + part;
    }
    if (out.empty() || urlPath.back() == '/')
        out += out.empty() ? "index.html" : "/index.html";
    *relative = out;
    return true;
}

// The q value of one coding's parameters ("q=0.5"); 1 when not given.
static double request_quality(const std::string& parameters)
{
    // ";q=0" gives 0, which means refused; a q without a readable number also gives 0.
    size_t q = parameters.find("q=");
    return q == std::string::npos ? 1 : std::strtod(parameters.c_str() + q + 2, nullptr);
}

bool request_accepts_gzip(const std::string& acceptEncoding)
{
    size_t at = 0;
    while (at <= acceptEncoding.size()) {
        size_t end = acceptEncoding.find(',', at);
        if (end == std::string::npos)
            end = acceptEncoding.size();
        std::string item = acceptEncoding.substr(at, end - at);
        at = end + 1;
        size_t semicolon = item.find(';');
        std::string coding = item.substr(0, semicolon);
        size_t first = coding.find_first_not_of(" \t");
        size_t last = coding.find_last_not_of(" \t");
        if (first == std::string::npos)
            continue;
        coding = coding.substr(first, last - first + 1);
        if (strcasecmp(coding.c_str(), "gzip") != 0 && coding != "*")
            continue;
        std::string parameters = semicolon == std::string::npos ? "" : item.substr(semicolon);
        // The first item naming gzip or * settles the answer: "br, gzip;q=0" is false, "br,
        // *;q=0.5" true. An empty header reaches the false below.
        return request_quality(parameters) > 0;
    }
    return false;
}

const char* request_mime_type(const std::string& path)
{
    static const struct {
        const char* extension;
        const char* type;
    } TYPES[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".wasm", "application/wasm"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".svg", "image/svg+xml"},
        {".zip", "application/zip"},
        {".txt", "text/plain; charset=utf-8"},
        {".zvrace", "application/x-zorvane-race"},
    };
    for (const auto& t : TYPES) {
        size_t n = std::strlen(t.extension);
        // Compares the end of the name, with case: "a.json" is not taken for ".js", while "a.JS",
        // "a.js.gz" and a bare ".js" get the default type.
        if (path.size() > n && path.compare(path.size() - n, n, t.extension) == 0)
            return t.type;
    }
    return "application/octet-stream";
}
