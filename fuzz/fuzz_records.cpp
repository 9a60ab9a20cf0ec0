// SPDX-License-Identifier: GPL-3.0-or-later
// fuzz_records.cpp: the records and ghost reader over arbitrary bytes, and the
// ghost replay of whatever it accepts. Each input is read as it is and again with
// its checksum made right, so the fuzzer reaches the checks behind the checksum.
#include "fuzz_bound.h"
#include "records.h"

#include <zlib.h>

#include <cstdint>
#include <string>

static void fuzz_read(const std::string& bytes)
{
    // The file's own digest, so inputs get past that check.
    uint64_t digest = 0;
    for (size_t i = 0; i < 8 && 8 + i < bytes.size(); i++)
        digest |= uint64_t(uint8_t(bytes[8 + i])) << (8 * i);
    CourseRecords r;
    std::string why;
    if (!records_decode(bytes, digest, &r, &why))
        return;
    records.course = r;
    GhostSample g;
    if (!r.ghost.empty()) {
        records_ghost_at(r.ghost.front().clock, &g);
        records_ghost_at((r.ghost.front().clock + r.ghost.back().clock) * 0.5f, &g);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return fuzz_bound(RECORDS_MAX_BYTES);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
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
