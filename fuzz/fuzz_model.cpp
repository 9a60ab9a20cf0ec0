// SPDX-License-Identifier: GPL-3.0-or-later
// fuzz_model.cpp: the 3DS parser over arbitrary bytes.
#include "assets/model.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    delete model_parse(data, size);
    return 0;
}
