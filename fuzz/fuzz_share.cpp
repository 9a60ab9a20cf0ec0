// SPDX-License-Identifier: GPL-3.0-or-later
// fuzz_share.cpp: the race file reader and the link decoder over arbitrary bytes,
// read as they are and with the file's checksum made right; what they accept is
// checked by its replay and reads back from its own encoding.
#include "fuzz_bound.h"
#include "share.h"
#include "core/stage.h"

#include <zlib.h>

#include <cstdint>
#include <string>

static const char SQUARE[] = "0 0 0 20 0 0 0 0 0\n0 0 -300 20 0 0 0 0 0\n"
                             "-300 0 -300 20 0 0 0 0 0\n-300 0 0 20 0 0 0 0 0\n";

static void fuzz_accepted(const SharedRace& r)
{
    share_check(r);
    SharedRace back;
    if (share_decode(share_encode(r), &back) != SHARE_OK ||
        share_link_decode(share_link_encode(r), &back) != SHARE_OK)
        __builtin_trap();
}

static void fuzz_read(const std::string& bytes)
{
    SharedRace r;
    if (share_decode(bytes, &r) == SHARE_OK)
        fuzz_accepted(r);
    if (share_link_decode(bytes, &r) == SHARE_OK)
        fuzz_accepted(r);
}

// A link is the longer of the two: the file in base64.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return fuzz_bound(SHARE_LINK_MAX_CHARS);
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
