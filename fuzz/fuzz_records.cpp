// SPDX-License-Identifier: GPL-3.0-or-later
// fuzz_records.cpp: the records, ghost and tape reader over arbitrary bytes, the
// ghost replay, the tape's race replay and the best five's update of whatever it
// accepts, which must also read back as it is written. Each input is
// read as it is and again with its checksums made right (the tape's, when the
// header's length finds one, and the file's), so the fuzzer reaches the checks
// behind them.
#include "fuzz_bound.h"
#include "player_records.h"
#include "core/stage.h"
#include "core/tape.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A small course to replay tapes on: the replay does not need the file's.
static const char SQUARE[] = "0 0 0 20 0 0 0 0 0\n0 0 -300 20 0 0 0 0 0\n"
                             "-300 0 -300 20 0 0 0 0 0\n-300 0 0 20 0 0 0 0 0\n";

static uint32_t fuzz_get32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; i++)
        v |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return v;
}

// The last four bytes of bytes[from, to) made the CRC-32 of those before them.
static void fuzz_seal(std::string* bytes, size_t from, size_t to)
{
    if (to < from + 4 || to > bytes->size())
        return;
    uint32_t crc = uint32_t(
        crc32(0, reinterpret_cast<const Bytef*>(bytes->data() + from), uInt(to - from - 4)));
    for (int i = 0; i < 4; i++)
        (*bytes)[to - 4 + i] = char((crc >> (8 * i)) & 0xff);
}

static void fuzz_read(const std::string& bytes)
{
    // The file's own digest, so inputs get past that check.
    CourseRecords r;
    std::string why;
    if (!records_decode(bytes, records_file_digest(bytes), &r, &why))
        return;
    records.course = r;
    GhostSample g;
    if (!r.ghost.empty()) {
        records_ghost_at(r.ghost.front().clock, &g);
        records_ghost_at((r.ghost.front().clock + r.ghost.back().clock) * 0.5f, &g);
    }
    TapeResult result;
    tape_replay(r.tape, &result);
    // Whatever is read is written back whole, and a new race's place is found.
    CourseRecords again;
    if (!records_decode(records_encode(r), r.digest, &again, &why) ||
        records_top_of(again).size() != records_top_of(r).size())
        __builtin_trap();
    std::vector<TopTime> top = records_top_of(r);
    records_top_insert(&top, TopTime{r.bestRace, 1, {0, 0, 0}});
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return fuzz_bound(RECORDS_MAX_BYTES);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (stage.count == 0)
        stage_parse(SQUARE, sizeof SQUARE - 1);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz_read(bytes);
    if (size < RECORDS_HEADER_BYTES + 4)
        return 0;
    size_t tapeAt = RECORDS_HEADER_BYTES + size_t(fuzz_get32(bytes, 24)) * 24;
    size_t tapeLength = fuzz_get32(bytes, 28);
    if (tapeAt <= size && tapeLength <= size - tapeAt)
        fuzz_seal(&bytes, tapeAt, tapeAt + tapeLength);
    fuzz_seal(&bytes, 0, size);
    fuzz_read(bytes);
    return 0;
}
