// SPDX-License-Identifier: GPL-3.0-or-later
// ratelimit.cpp: a fixed window of one minute per address and kind. The table is
// swept of ended windows as it grows, so a flood of addresses cannot fill memory.
#include "ratelimit.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <unordered_map>

namespace
{

const int64_t WINDOW_MS = 60000;
const size_t SWEEP_AT = 4096; // addresses held before ended windows are swept

struct LimitWindow {
    int64_t startMs; // when this address's minute began
    int count;       // requests counted in it
};

struct Limits {
    std::mutex lock;
    int perMinute[LIMIT_KINDS] = {};
    std::unordered_map<std::string, LimitWindow> windows[LIMIT_KINDS];
    size_t sweepAt[LIMIT_KINDS] = {SWEEP_AT, SWEEP_AT};
};

Limits limits;

} // namespace

void limits_set(int kind, int perMinute)
{
    std::lock_guard<std::mutex> hold(limits.lock);
    limits.perMinute[kind] = perMinute;
}

static void limits_sweep(int kind, int64_t nowMs)
{
    auto& table = limits.windows[kind];
    for (auto i = table.begin(); i != table.end();)
        i = nowMs - i->second.startMs >= WINDOW_MS ? table.erase(i) : std::next(i);
    // Only addresses still in their minute are left: sweep again when twice as many.
    limits.sweepAt[kind] = std::max(SWEEP_AT, table.size() * 2);
}

int limits_take(int kind, const std::string& address, int64_t nowMs)
{
    std::lock_guard<std::mutex> hold(limits.lock);
    if (limits.perMinute[kind] <= 0)
        return 0;
    auto& table = limits.windows[kind];
    if (table.size() >= limits.sweepAt[kind])
        limits_sweep(kind, nowMs);
    LimitWindow& w = table.try_emplace(address, LimitWindow{nowMs, 0}).first->second;
    if (nowMs - w.startMs >= WINDOW_MS)
        w = LimitWindow{nowMs, 0};
    if (w.count < limits.perMinute[kind]) {
        w.count++;
        return 0;
    }
    int64_t leftMs = w.startMs + WINDOW_MS - nowMs;
    return int((leftMs + 999) / 1000);
}

void limits_reset()
{
    std::lock_guard<std::mutex> hold(limits.lock);
    for (auto& table : limits.windows)
        table.clear();
}
