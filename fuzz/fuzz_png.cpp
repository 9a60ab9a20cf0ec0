// SPDX-License-Identifier: GPL-3.0-or-later
// fuzz_png.cpp: the PNG decode that runs before a texture's upload.
#include "assets/texture.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PngImage image = {};
    texture_decode_png(data, uint32_t(size), PNG_ALPHA, &image);
    return 0;
}
