// SPDX-License-Identifier: GPL-3.0-or-later
// routes.h: the board's HTTP side: the API's paths, the page's folder, the
// limits, one log line per request, and the graceful stop on SIGTERM.
#pragma once

#include "options.h"
#include "storage.h"

// ---- Serving ------------------------------------------------------------------
// Answers HTTP on o.host:o.port until SIGTERM or SIGINT (which the caller has
// blocked in every thread), then lets the requests in flight finish. Says
// "listening on ADDRESS:PORT" on stderr once bound (the port chosen when 0).
// The exit code: 0 after a stop, 1 when the address cannot be bound.
int routes_serve(const BoardOptions& o, Storage* storage);
