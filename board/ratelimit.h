// SPDX-License-Identifier: GPL-3.0-or-later
// ratelimit.h: how many requests one address may make in a minute, reads and
// writes counted apart, so that a flood of reads never stops a race being sent.
#pragma once

#include <cstdint>
#include <string>

// ---- Types --------------------------------------------------------------------
enum LimitKind { LIMIT_READ = 0, LIMIT_WRITE, LIMIT_KINDS };

// ---- Setting ------------------------------------------------------------------
// Requests of a kind one address may make in each minute; 0 for no limit.
void limits_set(int kind, int perMinute);

// ---- Counting -----------------------------------------------------------------
// Counts a request from the address at nowMs (ms of a steady clock); 0 when it
// is allowed, else the whole seconds until it would be (for Retry-After).
int limits_take(int kind, const std::string& address, int64_t nowMs);
// Forgets every address (tests).
void limits_reset();
