// SPDX-License-Identifier: GPL-3.0-or-later
// race_file.cpp: the race file and link, and the replay that checks them.
#include "race_file.h"

#include "bytes.h"
#include "records.h"
#include "stage.h"
#include "times.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

// Packs a race, with its course, names, claimed times and tape, into checksummed bytes or a
// base64url link, reads it back and replays it to judge the claim. Decoding goes from header and
// checksum to the inflated fields, the course's line count and last the tape, and stops at the
// first fault, so cheap tests come before costly ones. The check works through the global stage:
// it parses the race's course into it, runs the tape and puts the former stage back, so nothing
// else may use the stage meanwhile.
static const uint32_t LONGEST_MS = 24 * 3600 * 1000; // longer times are not believed

// ---- Faults -------------------------------------------------------------------

const char* share_fault_text(ShareFault fault)
{
    switch (fault) {
    case SHARE_OK:
        return "the race replays to its time";
    case SHARE_NOT_A_RACE:
        return "this is not a race file";
    case SHARE_TOO_LARGE:
        return "this race file is too large";
    case SHARE_CUT_SHORT:
        return "this race is cut short";
    case SHARE_VERSION:
        return "this race file is of a version this game cannot read";
    case SHARE_CHECKSUM:
        return "this race is damaged (its checksum does not match)";
    case SHARE_BAD_FIELD:
        return "this race file has a name, time or length out of bounds";
    case SHARE_BAD_COURSE:
        return "this race's course cannot be raced";
    case SHARE_BAD_TAPE:
        return "this race's tape is damaged or too long";
    case SHARE_NO_FINISH:
        return "this race does not reach the finish";
    case SHARE_WRONG_TIME:
        return "this race does not replay to its time";
    case SHARE_NOT_BASE64:
        return "this link has characters that are not base64url";
    case SHARE_UNREADABLE:
        return "this race file cannot be read";
    case SHARE_OLDER:
        return "this race was made by an older version of the game";
    case SHARE_TOO_COSTLY:
        return "this race's course has too many points to replay";
    }
    // Every fault has its case above, so this is reached only by a value outside the enum. Without
    // a default, a compiler's switch warning can point at a new fault that has no text.
    return "this race is refused";
}

// ---- The file -----------------------------------------------------------------

static void share_put_name(std::string* out, const std::string& name)
{
    // A longer name is cut without notice, which also keeps the length within its single byte.
    size_t n = std::min(name.size(), SHARE_NAME_MAX);
    out->push_back(char(n));
    out->append(name, 0, n);
}

static void share_put_block(std::string* out, const std::string& block)
{
    bytes_put32(out, uint32_t(block.size()));
    *out += block;
}

// The raw fields are built first because the header states their length; the packed length and the
// checksum can only follow once the deflating is done.
std::string share_encode(const SharedRace& r)
{
    std::string raw;
    bytes_put32(&raw, r.raceMs);
    for (uint32_t lap : r.lapMs)
        bytes_put32(&raw, lap);
    share_put_name(&raw, r.courseName);
    share_put_name(&raw, r.driverName);
    share_put_block(&raw, r.courseText);
    share_put_block(&raw, tape_encode(r.tape));
    // compressBound is zlib's worst case for this input. compress2 takes it as the room there is
    // and replaces it with the bytes written, to which the string is then cut.
    uLongf packed = compressBound(uLong(raw.size()));
    std::string out;
    bytes_put32(&out, SHARE_MAGIC);
    bytes_put32(&out, SHARE_FILE_VERSION);
    bytes_put32(&out, uint32_t(raw.size()));
    bytes_put32(&out, 0); // the packed length, once known
    out.resize(SHARE_HEADER_BYTES + packed);
    compress2(reinterpret_cast<Bytef*>(&out[SHARE_HEADER_BYTES]), &packed,
              reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), Z_BEST_COMPRESSION);
    out.resize(SHARE_HEADER_BYTES + packed);
    // Fills in the placeholder at bytes 12 to 15, low byte first: a packed length of 300 (0x12c)
    // is stored as 2c 01 00 00.
    for (int i = 0; i < 4; i++)
        out[12 + i] = char((packed >> (8 * i)) & 0xff);
    // Must come last: the checksum also covers the header, with the packed length already in
    // place.
    bytes_put32(&out, bytes_crc(out, out.size()));
    return out;
}

// The raw fields in order, each read only when it lies whole inside.
struct ShareReader {
    const std::string& raw;
    // Never past raw.size(), so the subtractions below cannot wrap; a length from the file is
    // compared with what is left, not added to this.
    size_t at;
    bool u32(uint32_t* v)
    {
        if (raw.size() - at < 4)
            return false;
        *v = bytes_get32(raw, at);
        at += 4;
        return true;
    }
    bool bytes(size_t n, std::string* out)
    {
        if (raw.size() - at < n)
            return false;
        out->assign(raw, at, n);
        at += n;
        return true;
    }
    bool name(std::string* out)
    {
        // The length goes through uint8_t because char may be signed, and a byte of 200 would
        // become a huge size_t. The increment is done before bytes() starts, so the name is read
        // from just after its length.
        return at < raw.size() && bytes(uint8_t(raw[at++]), out);
    }
    bool block(size_t most, std::string* out)
    {
        uint32_t n;
        // n is tested against its bound before any copying, and is not looked at when its own four
        // bytes were missing.
        return u32(&n) && n <= most && bytes(n, out);
    }
};

bool share_name_ok(const std::string& name, size_t least)
{
    if (name.size() < least || name.size() > SHARE_NAME_MAX)
        return false;
    // Bytes from 0x80 up fail whether char is signed or not: they are either negative or above
    // 0x7e.
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

bool share_times_ok(const SharedRace& r)
{
    uint64_t laps = 0;
    for (uint32_t lap : r.lapMs) {
        if (lap == 0 || lap > LONGEST_MS)
            return false;
        laps += lap;
    }
    // Race and laps are rounded to milliseconds separately, so the laps may add up to a little
    // more than the race: with 90000 ms claimed, laps totalling 90003 pass and 90004 do not.
    return r.raceMs > 0 && r.raceMs <= LONGEST_MS && laps <= uint64_t(r.raceMs) + SHARE_LAPS;
}

static ShareFault share_read_fields(const std::string& raw, SharedRace* r, std::string* tape)
{
    ShareReader in{raw, 0};
    // Once a read fails, whole stays false and short-circuits the later reads, so no field is
    // taken from the wrong place.
    bool whole = in.u32(&r->raceMs);
    for (uint32_t& lap : r->lapMs)
        whole = whole && in.u32(&lap);
    whole = whole && in.name(&r->courseName) && in.name(&r->driverName);
    uint32_t courseLength = 0;
    if (whole && raw.size() - in.at >= 4 &&
        (courseLength = bytes_get32(raw, in.at)) > SHARE_COURSE_MAX_BYTES)
        return SHARE_BAD_FIELD;
    whole = whole && in.block(SHARE_COURSE_MAX_BYTES, &r->courseText);
    whole = whole && in.block(TAPE_MAX_BYTES, tape);
    // Bytes left over after the tape are refused as well: the fields must fill the raw length
    // exactly.
    if (!whole || in.at != raw.size())
        return SHARE_BAD_FIELD;
    // A driver may be nameless, a course may not.
    if (!share_name_ok(r->courseName, 1) || !share_name_ok(r->driverName, 0) ||
        !share_times_ok(*r) || r->courseText.find('\0') != std::string::npos)
        return SHARE_BAD_FIELD;
    return SHARE_OK;
}

// The header and checksum; the raw fields inflated into *raw.
static ShareFault share_unpack(const std::string& bytes, std::string* raw)
{
    // Judged before the length, so a short file of another kind is called no race rather than a
    // cut one. Under four bytes there is no magic to judge, and the file counts as cut short.
    if (bytes.size() >= 4 && bytes_get32(bytes, 0) != SHARE_MAGIC)
        return SHARE_NOT_A_RACE;
    if (bytes.size() < SHARE_HEADER_BYTES + 4)
        return SHARE_CUT_SHORT;
    if (bytes.size() > SHARE_MAX_BYTES)
        return SHARE_TOO_LARGE;
    uint32_t version = bytes_get32(bytes, 4);
    // Version 0 is not taken for an older one: with the current version at 2, 1 gives SHARE_OLDER,
    // while 0 and 3 give SHARE_VERSION.
    if (version > 0 && version < SHARE_FILE_VERSION)
        return SHARE_OLDER;
    if (version != SHARE_FILE_VERSION)
        return SHARE_VERSION;
    // The lengths before the checksum: a file cut short is told as such.
    size_t packed = bytes_get32(bytes, 12);
    // packed is bounded before it is added to the header's size, so the sum cannot overflow.
    if (packed > SHARE_MAX_BYTES || bytes.size() < SHARE_HEADER_BYTES + packed + 4)
        return SHARE_CUT_SHORT;
    if (bytes.size() > SHARE_HEADER_BYTES + packed + 4)
        return SHARE_BAD_FIELD;
    if (bytes_crc(bytes, bytes.size() - 4) != bytes_get32(bytes, bytes.size() - 4))
        return SHARE_CHECKSUM;
    size_t rawLength = bytes_get32(bytes, 8);
    // Tested before the buffer is made: the 32-bit field could otherwise ask for up to 4 GB.
    if (rawLength > SHARE_MAX_RAW_BYTES)
        return SHARE_BAD_FIELD;
    raw->assign(rawLength, '\0');
    uLongf inflated = uLongf(rawLength);
    uLong stream = uLong(packed);
    // uncompress2 changes both lengths to what it wrote and consumed. Both must match the header,
    // so a stream that ends early, or has bytes behind it, is refused.
    int z = uncompress2(reinterpret_cast<Bytef*>(&(*raw)[0]), &inflated,
                        reinterpret_cast<const Bytef*>(bytes.data() + SHARE_HEADER_BYTES), &stream);
    return z == Z_OK && inflated == rawLength && stream == packed ? SHARE_OK : SHARE_BAD_FIELD;
}

// The product is taken in 64 bits. It allows 2048 points for 16384 updates, or 1024 points for
// 32768.
bool share_affordable(size_t points, size_t updates)
{
    return points <= SHARE_COURSE_MAX_POINTS &&
           uint64_t(points) * updates <= SHARE_REPLAY_MAX_STEPS;
}

// The points a course's text gives at most: one per line.
static size_t share_course_lines(const std::string& text)
{
    size_t lines = size_t(std::count(text.begin(), text.end(), '\n'));
    // A last line without a newline still counts: "a\nb" and "a\nb\n" both give 2.
    return lines + (!text.empty() && text.back() != '\n');
}

ShareFault share_decode(const std::string& bytes, SharedRace* out)
{
    std::string raw, tape;
    // SHARE_OK is 0, so the condition holds for faults alone.
    if (ShareFault fault = share_unpack(bytes, &raw))
        return fault;
    // Everything is read into a local, so *out stays as it was on any fault.
    SharedRace r;
    if (ShareFault fault = share_read_fields(raw, &r, &tape))
        return fault;
    if (share_course_lines(r.courseText) > SHARE_COURSE_MAX_POINTS)
        return SHARE_TOO_COSTLY; // before its tape is even unpacked
    std::string why;
    if (!tape_decode(tape, &r.tape, &why) || r.tape.empty())
        return SHARE_BAD_TAPE;
    // The line count alone passed above; only now is the number of updates known, for the product
    // of the two.
    if (!share_affordable(share_course_lines(r.courseText), r.tape.size()))
        return SHARE_TOO_COSTLY;
    *out = std::move(r);
    return SHARE_OK;
}

// ---- The link -----------------------------------------------------------------

static const char BASE64URL[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string share_base64url(const std::string& bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = 0;
        // Missing bytes are shifted in as zeros, so the digits sit at the same bit positions in a
        // short group.
        for (size_t k = 0; k < 3; k++)
            v = v << 8 | (k < n ? uint8_t(bytes[i + k]) : 0);
        // n bytes give n + 1 digits and no padding: the single byte 0x4d becomes 0x4d0000, whose
        // first two digits are 19 and 16, "TQ".
        for (size_t k = 0; k <= n; k++)
            out.push_back(BASE64URL[(v >> (18 - 6 * k)) & 0x3f]);
    }
    return out;
}

static int share_base64_value(char c)
{
    const char* at = std::strchr(BASE64URL, c);
    // strchr also finds the terminating NUL, so without the test of c a NUL would count as digit
    // 64.
    return c && at ? int(at - BASE64URL) : -1;
}

// SHARE_CUT_SHORT for a length no encoding gives.
static ShareFault share_unbase64url(const std::string& text, std::string* out)
{
    // Groups of one, two and three bytes give 2, 3 and 4 digits, so a remainder of 1 cannot occur.
    if (text.size() % 4 == 1)
        return SHARE_CUT_SHORT;
    out->clear();
    uint32_t v = 0;
    int bits = 0;
    for (char c : text) {
        int d = share_base64_value(c);
        if (d < 0)
            return SHARE_NOT_BASE64;
        // At most 12 bits are waiting at once, so 24 are plenty. For "TQ", v is 19, then 19 * 64 +
        // 16 = 1232 with 12 bits; shifted right by 4 it gives 77, 0x4d again, and the last four
        // bits are dropped.
        v = (v << 6 | uint32_t(d)) & 0xffffff;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out->push_back(char((v >> bits) & 0xff));
        }
    }
    return SHARE_OK;
}

std::string share_link_encode(const SharedRace& r)
{
    return SHARE_LINK_KEY + share_base64url(share_encode(r));
}

ShareFault share_link_decode(const std::string& pasted, SharedRace* out)
{
    // Measured on the text as pasted, blanks and any address before the '#' included, and before
    // anything is copied.
    if (pasted.size() > SHARE_LINK_MAX_CHARS)
        return SHARE_TOO_LARGE;
    // A link pasted with the end of its line, or spaces about it, is the same link.
    const char* const blank = " \t\r\n";
    size_t first = pasted.find_first_not_of(blank);
    std::string link = first == std::string::npos
                           ? ""
                           : pasted.substr(first, pasted.find_last_not_of(blank) - first + 1);
    size_t at = link.find('#');
    // "...#race=TQ", "race=TQ" and "TQ" all come down to the same digits. Blank text leaves none,
    // and share_decode then reports it as cut short.
    at = at == std::string::npos ? 0 : at + 1;
    size_t key = std::strlen(SHARE_LINK_KEY);
    if (link.compare(at, key, SHARE_LINK_KEY) == 0)
        at += key;
    std::string bytes;
    if (ShareFault fault = share_unbase64url(link.substr(at), &bytes))
        return fault;
    return share_decode(bytes, out);
}

// ---- The check ----------------------------------------------------------------

// Two decimals as the course file has them when they read back to the same
// float, else nine digits, which always do; in the C locale.
static void share_put_number(std::string* out, float v)
{
    // Made once and kept for later calls. A locale with a decimal comma would otherwise write
    // numbers that the course text cannot hold.
    static locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    locale_t previous = uselocale(c);
    char text[64];
    for (const char* format : {"%.2f", "%.9g"}) {
        std::snprintf(text, sizeof text, format, double(v));
        // 12.5 stays "12.50"; 0.125 comes out as "0.12", reads back as another float and is
        // written again as "0.125".
        if (std::strtof(text, nullptr) == v)
            break;
    }
    // uselocale acts on the whole calling thread, so its former locale must be back before
    // returning.
    uselocale(previous);
    out->append(text);
}

std::string share_course_text()
{
    std::string text;
    for (const StagePoint& p : stage.points) {
        for (float v : {p.x, p.y, p.z, p.halfWidth, p.aux}) {
            share_put_number(&text, v);
            text += ' ';
        }
        // One line per point, which is what share_course_lines counts.
        for (int i = 0; i < 4; i++)
            text += std::to_string(p.auxInt[i]) + (i < 3 ? " " : "\r\n");
    }
    return text;
}

// The ghost and the lap clocks a replay's states give, as the race records them.
static void share_read_replay(const std::vector<RaceState>& states, ShareReplay* out)
{
    int lap = 1;
    for (const RaceState& s : states) {
        // A step from lap 1 to 2 stores the end of lap 1 at index 0; after the last lap the number
        // goes to 4 and fills index 2. The bound on lap keeps the index inside the array.
        if (s.lap > lap && lap <= SHARE_LAPS)
            out->lapClocks[lap - 1] = s.lapStartClock;
        lap = s.lap;
        // The countdown before the signal is left out, as in records_race_step.
        if (s.clock >= 0)
            out->ghost.push_back(
                GhostSample{s.clock, s.distance, s.lateral, s.yaw, s.bank, s.speed});
    }
}

// With the race's course in memory.
static ShareFault share_replay(const SharedRace& r, ShareReplay* out)
{
    if (!race_course_ok())
        return SHARE_BAD_COURSE;
    TapeResult result;
    std::vector<RaceState> states;
    states.reserve(r.tape.size());
    if (!tape_replay(r.tape, &result, out ? &states : nullptr))
        return SHARE_BAD_COURSE;
    if (!result.finished)
        return SHARE_NO_FINISH;
    // Copied before the comparison, so that share_verify_race can show the times of a replay that
    // differs from its claim.
    if (out) {
        out->raceTime = result.end.totalTime;
        std::copy(result.end.lapTimes, result.end.lapTimes + SHARE_LAPS, out->lapTimes);
    }
    bool same = times_ms(result.end.totalTime) == r.raceMs;
    for (int i = 0; i < SHARE_LAPS; i++)
        same = same && times_ms(result.end.lapTimes[i]) == r.lapMs[i];
    if (!same)
        return SHARE_WRONG_TIME;
    if (out) {
        // The digest is taken from the global stage, so it has to be read here, before share_check
        // puts the former stage back.
        out->digest = records_digest();
        share_read_replay(states, out);
    }
    return SHARE_OK;
}

ShareFault share_check(const SharedRace& r, ShareReplay* out)
{
    Stage saved = stage;
    // Quietly: the race is judged in one line, not a line per line of its course.
    stage_parse(r.courseText.c_str(), r.courseText.size(), nullptr);
    // Held in a variable rather than returned at once, so the stage is restored whatever the
    // outcome.
    ShareFault fault = share_replay(r, out);
    stage = std::move(saved);
    return fault;
}

bool share_is_race_path(const std::string& path)
{
    size_t n = std::strlen(SHARE_EXTENSION);
    // The length test keeps the subtraction from wrapping and refuses a path that is nothing but
    // the extension.
    return path.size() > n && path.compare(path.size() - n, n, SHARE_EXTENSION) == 0;
}

int share_verify_race(const std::string& bytes, const std::string& name, FILE* out)
{
    SharedRace r;
    ShareReplay replay{};
    ShareFault fault = share_decode(bytes, &r);
    if (!fault)
        fault = share_check(r, &replay);
    // A wrong time goes on to the report below, since its replay did finish and has times to show;
    // any other fault leaves nothing to compare.
    if (fault != SHARE_OK && fault != SHARE_WRONG_TIME) {
        std::fprintf(stderr, "zorvane: %s: %s\n", name.c_str(), share_fault_text(fault));
        return 1;
    }
    // Equal race times can hide a lap that differs: it is named.
    std::string laps;
    for (int i = 0; fault && i < SHARE_LAPS; i++) {
        uint32_t lap = times_ms(replay.lapTimes[i]);
        if (lap != r.lapMs[i])
            laps += "; lap " + std::to_string(i + 1) + " " + times_text(lap) + " replayed, " +
                    times_text(r.lapMs[i]) + " claimed";
    }
    std::fprintf(out, "%s replayed, %s claimed: %s%s\n",
                 times_text(times_ms(replay.raceTime)).c_str(), times_text(r.raceMs).c_str(),
                 fault ? share_fault_text(fault) : "the same times", laps.c_str());
    return fault ? 1 : 0;
}
