// SPDX-License-Identifier: GPL-3.0-or-later
// fuzz_controls.cpp: the controls.conf reader over arbitrary text, and the table it
// leaves printed and read back.
#include "fuzz_bound.h"
#include "input.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return fuzz_bound(CONTROLS_MAX_BYTES);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    input_set_default_bindings();
    FILE* sink = std::fopen("/dev/null", "w");
    input_apply_controls(std::string(reinterpret_cast<const char*>(data), size), "fuzz", sink);
    input_print_controls(sink);
    std::fclose(sink);
    return 0;
}
