// SPDX-License-Identifier: GPL-3.0-or-later
// check.cpp: the race file read and replayed by the game's own code.
#include "check.h"

#include "share.h"

#include <cinttypes>
#include <cstdio>

size_t check_max_bytes()
{
    return SHARE_MAX_BYTES;
}

uint32_t check_version()
{
    return SHARE_FILE_VERSION;
}

// Everything but the verdict and reason stays zero or empty, so a refused race carries no times or
// version. Only SHARE_TOO_LARGE gets its own verdict.
static CheckedRace check_refused(ShareFault fault)
{
    CheckedRace r{};
    r.verdict = fault == SHARE_TOO_LARGE ? CHECK_TOO_LARGE : CHECK_REFUSED;
    r.reason = share_fault_text(fault);
    return r;
}

CheckedRace check_race(const std::string& bytes)
{
    SharedRace race;
    ShareReplay replay{};
    ShareFault fault = share_decode(bytes, &race);
    // Replays only what decoded; either step's fault lands in the same variable, so one test below
    // covers both.
    if (!fault)
        fault = share_check(race, &replay);
    if (fault)
        return check_refused(fault);
    CheckedRace r{};
    r.verdict = CHECK_OK;
    r.version = SHARE_FILE_VERSION;
    // Sixteen digits and the terminator. Zero padding keeps the width fixed: 0x1f becomes
    // 000000000000001f.
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016" PRIx64, replay.digest);
    r.digest = digest;
    r.courseName = race.courseName;
    r.courseText = race.courseText;
    r.driver = race.driverName;
    r.raceMs = race.raceMs;
    for (int i = 0; i < CHECK_LAPS; i++)
        r.lapMs[i] = race.lapMs[i];
    return r;
}
