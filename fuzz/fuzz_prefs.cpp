// SPDX-License-Identifier: GPL-3.0-or-later
// fuzz_prefs.cpp: the kept choices' reader over arbitrary text, and what it leaves
// written and read back.
#include "prefs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* sink = std::fopen("/dev/null", "w");
    Prefs p = prefs_defaults();
    prefs_parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz", &p, sink);
    Prefs again = prefs_defaults();
    if (prefs_parse(prefs_format(p), "fuzz", &again, sink) != 0 ||
        again.minimapShown != p.minimapShown)
        std::abort();
    std::fclose(sink);
    return 0;
}
