// SPDX-License-Identifier: GPL-3.0-or-later
// fuzz_tape.cpp: the tape reader over arbitrary bytes, read as it is and again
// with its checksum made right, and the race replay of what it accepts.
#include "fuzz_bound.h"
#include "core/stage.h"
#include "core/tape.h"

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

static const char SQUARE[] = "0 0 0 20 0 0 0 0 0\n0 0 -300 20 0 0 0 0 0\n"
                             "-300 0 -300 20 0 0 0 0 0\n-300 0 0 20 0 0 0 0 0\n";

static void fuzz_read(const std::string& bytes)
{
    std::vector<TapeStep> steps;
    std::string why;
    if (!tape_decode(bytes, &steps, &why))
        return;
    TapeResult result;
    tape_replay(steps, &result);
    // What was accepted encodes and reads back.
    if (!tape_decode(tape_encode(steps), &steps, &why))
        __builtin_trap();
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return fuzz_bound(TAPE_MAX_BYTES);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (stage.count == 0)
        stage_parse(SQUARE, sizeof SQUARE - 1);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz_read(bytes);
    if (size < 4)
        return 0;
    uint32_t crc = uint32_t(crc32(0, data, uInt(size - 4)));
    for (int i = 0; i < 4; i++)
        bytes[size - 4 + i] = char((crc >> (8 * i)) & 0xff);
    fuzz_read(bytes);
    return 0;
}
