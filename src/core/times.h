// SPDX-License-Identifier: GPL-3.0-or-later
// times.h: a race's times as the game keeps and shows them everywhere (the HUD,
// the lists, the race file, its name and --verify): whole milliseconds cut
// towards zero, and one text for them, 1'23"456.
#pragma once

#include <cstdint>
#include <string>

// Whole milliseconds of t seconds, cut towards zero: trunc(t x 1000), the
// product in double precision (exact for every float). 0 for t <= 0 and not a
// number; UINT32_MAX at most.
uint32_t times_ms(float seconds);
// Minutes, seconds and milliseconds: 1'23"456, or 1'23''456 with the mark "''",
// as in a file name.
std::string times_text(uint32_t ms, const char* secondsMark = "\"");
// The text of t seconds: times_text(times_ms(t)).
std::string times_text_of(float seconds);
