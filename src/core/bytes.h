// SPDX-License-Identifier: GPL-3.0-or-later
// bytes.h: the pieces the game's own binary files share (records, tapes, race
// files): little-endian words and the CRC-32 that closes each file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Appends v, least significant byte first.
void bytes_put32(std::string* out, uint32_t v);
// The word at bytes[at .. at+3], least significant byte first; the caller has
// checked that the four bytes are there.
uint32_t bytes_get32(const std::string& bytes, size_t at);
// CRC-32 of the first length bytes.
uint32_t bytes_crc(const std::string& bytes, size_t length);
