// SPDX-License-Identifier: GPL-3.0-or-later
// times.cpp: race times in whole milliseconds and as text.
#include "times.h"

#include <cmath>
#include <cstdio>

// Cuts seconds to milliseconds, then splits those into text: 83.5 becomes 83500, then 1'23"500.
uint32_t times_ms(float seconds)
{
    double ms = std::trunc(double(seconds) * 1000.0);
    // Negated so that NaN, which fails every comparison, also gives 0.
    if (!(ms > 0))
        return 0;
    // Converting a larger double would be undefined.
    return ms >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(ms);
}

std::string times_text(uint32_t ms, const char* secondsMark)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u'%02u%s%03u", ms / 60000, ms / 1000 % 60, secondsMark,
                  ms % 1000);
    return text;
}

std::string times_text_of(float seconds)
{
    return times_text(times_ms(seconds));
}
