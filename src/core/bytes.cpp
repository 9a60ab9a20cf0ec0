// SPDX-License-Identifier: GPL-3.0-or-later
// bytes.cpp: little-endian words and CRC-32 for the game's own files.
#include "bytes.h"

#include <zlib.h>

void bytes_put32(std::string* out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out->push_back(char((v >> (8 * i)) & 0xff));
}

uint32_t bytes_get32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; i++)
        v |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return v;
}

uint32_t bytes_crc(const std::string& bytes, size_t length)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(length)));
}
