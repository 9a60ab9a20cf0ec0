// SPDX-License-Identifier: GPL-3.0-or-later
// fuzz_stage.cpp: the stage file reader over arbitrary text.
#include "fuzz_bound.h"
#include "core/stage.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return fuzz_bound(STAGE_FILE_MAX_BYTES);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size); // adds the zero byte
    stage_parse(text.c_str(), text.size());
    if (stage.count > 0) {
        float x, y, z;
        stage_world_pos(stage.totalLength * 0.5f, 3, 0, &x, &y, &z);
        stage_segment_at(stage.totalLength * 0.5f);
    }
    return 0;
}
