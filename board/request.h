// SPDX-License-Identifier: GPL-3.0-or-later
// request.h: the parts of a request the board reads from a client's words: a
// course's digest, a race's id, a list's limit, a site path and the encodings
// a browser accepts. Pure functions over untrusted text.
#pragma once

#include <cstdint>
#include <string>

// ---- Bounds -------------------------------------------------------------------
constexpr int REQUEST_LIMIT_DEFAULT = 10; // races in a top list when not asked
constexpr int REQUEST_LIMIT_MAX = 100;

// ---- The API ------------------------------------------------------------------
// True for a course digest as the board names it: 16 lowercase hex digits.
bool request_digest(const std::string& text);
// A race id: 1 to 18 decimal digits, not 0; false for anything else.
bool request_id(const std::string& text, int64_t* out);
// ?limit=N: a whole number from 1 to REQUEST_LIMIT_MAX; the default for an
// empty text; false for anything else.
bool request_limit(const std::string& text, int* out);

// ---- The site -----------------------------------------------------------------
// The file under the site's folder a URL path names ("index.html" for a folder);
// false for a path that would leave the folder or names a hidden file.
bool request_site_path(const std::string& urlPath, std::string* relative);
// True when an Accept-Encoding header accepts gzip (not refused with q=0).
bool request_accepts_gzip(const std::string& acceptEncoding);
// The MIME type of a site file by its extension; a generic binary type when unknown.
const char* request_mime_type(const std::string& path);
