// SPDX-License-Identifier: GPL-3.0-or-later
// tape.cpp: a race's controls, their compact encoding, the replay through the
// race's own update and the check of a records file's time.
#include "tape.h"

#include "assets/sound.h"
#include "bytes.h"
#include "maths.h" // a replay agrees with its race only without fast maths
#include "mode.h"
#include "pace.h"
#include "platform.h"
#include "records.h"
#include "render/sparks.h"
#include "stage.h"

#include <zlib.h>

#include <cmath>
#include <cstring>

// Steps travel one path: tape_step_of packs a race's controls, tape_encode groups equal neighbours
// into runs and wraps them in zlib and a checksum, and tape_decode undoes that, refusing what
// breaks the format. tape_replay drives the same globals the live race uses, so it copies them
// first and puts them back last. tape_verify chains the rest: it loads a course, decodes the
// records against its digest, replays their tape and compares the times.
static const int TAPE_CONTROLS = 4;       // held and pressed bits per step
static const uint8_t CHANGED_BUTTONS = 1; // a run's tag bits
static const uint8_t CHANGED_STEER = 2;
static const uint8_t CHANGED_PITCH = 4;
// Three groups of seven bits reach 2097151, well above the 40960 updates a tape may hold.
static const int RUN_LENGTH_MAX_BYTES = 3; // LEB128 of TAPE_MAX_UPDATES

// ---- Recording ----------------------------------------------------------------

TapeStep tape_step_of(const Controls& c)
{
    TapeStep s{0, 0, c.steer, c.pitch};
    for (int i = 0; i < TAPE_CONTROLS; i++) {
        // Control i lands in bit i, so controls 0 and 2 held give 5; four controls leave the high
        // half of the byte clear, which tape_put_run relies on.
        s.held |= uint8_t((c.held[i] ? 1 : 0) << i);
        s.pressed |= uint8_t((c.pressed[i] ? 1 : 0) << i);
    }
    return s;
}

Controls tape_controls(const TapeStep& s)
{
    Controls c{};
    for (int i = 0; i < TAPE_CONTROLS; i++) {
        c.held[i] = (s.held >> i) & 1;
        c.pressed[i] = (s.pressed >> i) & 1;
    }
    c.steer = s.steer;
    c.pitch = s.pitch;
    return c;
}

// ---- Encoding -----------------------------------------------------------------

static uint32_t tape_float_bits(float v)
{
    uint32_t bits;
    // Copying the bytes keeps the exact bit pattern and avoids the aliasing trouble of a pointer
    // cast.
    std::memcpy(&bits, &v, 4);
    return bits;
}

static bool tape_same_float(float a, float b)
{
    return tape_float_bits(a) == tape_float_bits(b); // tells -0 from +0
}

// One run: what changed since prev, the new values, its length.
static void tape_put_run(std::string* raw, const TapeStep& prev, const TapeStep& s, size_t length)
{
    uint8_t tag = 0;
    if (s.held != prev.held || s.pressed != prev.pressed)
        tag |= CHANGED_BUTTONS;
    if (!tape_same_float(s.steer, prev.steer))
        tag |= CHANGED_STEER;
    if (!tape_same_float(s.pitch, prev.pitch))
        tag |= CHANGED_PITCH;
    raw->push_back(char(tag));
    // Both sets share one byte, so a change in either writes both: held 5 with pressed 1 gives
    // 0x15.
    if (tag & CHANGED_BUTTONS)
        raw->push_back(char(s.held | s.pressed << 4));
    if (tag & CHANGED_STEER)
        bytes_put32(raw, tape_float_bits(s.steer));
    if (tag & CHANGED_PITCH)
        bytes_put32(raw, tape_float_bits(s.pitch));
    // Seven bits go out at a time, lowest first, with the top bit set while more follow: 300
    // becomes 0xAC 0x02.
    for (; length >= 0x80; length >>= 7)
        raw->push_back(char(0x80 | (length & 0x7f)));
    raw->push_back(char(length));
}

static bool tape_same_step(const TapeStep& a, const TapeStep& b)
{
    return a.held == b.held && a.pressed == b.pressed && tape_same_float(a.steer, b.steer) &&
           tape_same_float(a.pitch, b.pitch);
}

std::string tape_encode(const std::vector<TapeStep>& steps)
{
    std::string raw;
    // The reader starts from the same zeros, so the first run stores only what differs from them;
    // a first step with nothing pressed or steered is a zero tag and a length.
    TapeStep prev{0, 0, 0, 0};
    for (size_t i = 0; i < steps.size();) {
        // Starting one past i makes every run at least one step long, as the reader demands; steps
        // A A B give runs of 2 and 1.
        size_t end = i + 1;
        while (end < steps.size() && tape_same_step(steps[end], steps[i]))
            end++;
        tape_put_run(&raw, prev, steps[i], end - i);
        prev = steps[i];
        i = end;
    }
    // This is zlib's upper bound for the deflated size, so compress2 has room enough; it then
    // replaces packedLength with the real size, and the second resize cuts the spare bytes off.
    uLongf packedLength = compressBound(uLong(raw.size()));
    std::string out;
    bytes_put32(&out, TAPE_VERSION);
    bytes_put32(&out, uint32_t(steps.size()));
    bytes_put32(&out, uint32_t(raw.size()));
    out.resize(TAPE_HEADER_BYTES + packedLength);
    compress2(reinterpret_cast<Bytef*>(&out[TAPE_HEADER_BYTES]), &packedLength,
              reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), Z_BEST_COMPRESSION);
    out.resize(TAPE_HEADER_BYTES + packedLength);
    bytes_put32(&out, bytes_crc(out, out.size()));
    return out;
}

static bool tape_refuse(std::string* why, const char* reason)
{
    if (why)
        *why = reason;
    return false;
}

// The raw runs back into steps, each value checked.
struct TapeReader {
    // Held by reference, so the string must outlive the reader.
    const std::string& raw;
    size_t at;
    bool byte(uint8_t* v)
    {
        if (at >= raw.size())
            return false;
        *v = uint8_t(raw[at++]);
        return true;
    }
    bool control(float* v)
    {
        // No read moves at past the end, so this subtraction cannot wrap.
        if (raw.size() - at < 4)
            return false;
        uint32_t bits = bytes_get32(raw, at);
        at += 4;
        std::memcpy(v, &bits, 4);
        return *v >= -1 && *v <= 1; // false for NaN too
    }
    bool length(size_t* v)
    {
        *v = 0;
        // The reverse of tape_put_run's loop: 0xAC 0x02 gives 44 + (2 << 7) = 300. A third byte
        // that still asks for more is refused, and so is a length of 0.
        for (int i = 0; i < RUN_LENGTH_MAX_BYTES; i++) {
            uint8_t b;
            if (!byte(&b))
                return false;
            *v |= size_t(b & 0x7f) << (7 * i);
            if (!(b & 0x80))
                return *v > 0;
        }
        return false;
    }
};

static bool tape_read_runs(const std::string& raw, size_t updates, std::vector<TapeStep>* out)
{
    TapeReader r{raw, 0};
    // Kept across runs: a field whose tag bit is clear holds its value from the run before.
    TapeStep s{0, 0, 0, 0};
    out->clear();
    out->reserve(updates);
    while (r.at < raw.size()) {
        uint8_t tag, buttons;
        size_t length;
        if (!r.byte(&tag) || (tag & ~(CHANGED_BUTTONS | CHANGED_STEER | CHANGED_PITCH)))
            return false;
        if (tag & CHANGED_BUTTONS) {
            if (!r.byte(&buttons))
                return false;
            s.held = buttons & 0x0f;
            s.pressed = buttons >> 4;
        }
        if ((tag & CHANGED_STEER) && !r.control(&s.steer))
            return false;
        if ((tag & CHANGED_PITCH) && !r.control(&s.pitch))
            return false;
        // The size never exceeds updates, so the difference cannot wrap, and a run is refused
        // before it is inserted: with 8 of 10 steps read, a length of 3 fails.
        if (!r.length(&length) || length > updates - out->size())
            return false;
        out->insert(out->end(), length, s);
    }
    // Overlong runs were refused above; this catches a tape that ends short.
    return out->size() == updates;
}

bool tape_decode(const std::string& bytes, std::vector<TapeStep>* out, std::string* why)
{
    // Must come first: the checksum below is found at size - 4, which would wrap for a shorter
    // input.
    if (bytes.size() < TAPE_HEADER_BYTES + 4)
        return tape_refuse(why, "too short");
    if (bytes.size() > TAPE_MAX_BYTES)
        return tape_refuse(why, "too long");
    if (bytes_crc(bytes, bytes.size() - 4) != bytes_get32(bytes, bytes.size() - 4))
        return tape_refuse(why, "checksum mismatch");
    uint32_t version = bytes_get32(bytes, 0);
    if (version < TAPE_OLDEST_VERSION || version > TAPE_VERSION)
        return tape_refuse(why, "unknown version");
    size_t updates = bytes_get32(bytes, 4);
    size_t rawLength = bytes_get32(bytes, 8);
    // Both counts set how much memory is reserved, so they are bounded before anything is
    // allocated.
    if (updates > TAPE_MAX_UPDATES || rawLength > TAPE_MAX_RAW_BYTES)
        return tape_refuse(why, "too long");
    std::string raw(rawLength, '\0');
    uLongf inflated = uLongf(rawLength);
    uLong stream = uLong(bytes.size() - TAPE_HEADER_BYTES - 4);
    uLong packed = stream;
    // Both lengths are passed by pointer and come back as the bytes produced and consumed, so the
    // test below also finds short output and bytes left over after the stream.
    int z = uncompress2(reinterpret_cast<Bytef*>(&raw[0]), &inflated,
                        reinterpret_cast<const Bytef*>(bytes.data() + TAPE_HEADER_BYTES), &packed);
    if (z != Z_OK || inflated != rawLength || packed != stream)
        return tape_refuse(why, "damaged stream");
    // A local vector, because tape_read_runs clears its target before it knows whether the runs
    // are good.
    std::vector<TapeStep> steps;
    if (!tape_read_runs(raw, updates, &steps))
        return tape_refuse(why, "bad steps");
    *out = std::move(steps);
    return true;
}

// ---- Replay -------------------------------------------------------------------

// What a replay changes besides the race's own record, put back afterwards. The
// pace is the live race's sector timing: a replay entered during a race (or on its
// finish screen) would leave its own lines and ghost there.
struct TapeSaved {
    RaceState race;
    PaceState pace;
    Controls controls;
    Spark sparks[SPARK_COUNT];
    int gameMode;
    SoundMixer mixer;
};

static void tape_save(TapeSaved* saved)
{
    saved->race = race;
    saved->pace = pace;
    saved->controls = controls;
    std::memcpy(saved->sparks, sparks, sizeof sparks);
    saved->gameMode = gameMode;
    saved->mixer = soundMixer;
}

static void tape_restore(const TapeSaved& saved)
{
    race = saved.race;
    pace = saved.pace;
    controls = saved.controls;
    std::memcpy(sparks, saved.sparks, sizeof sparks);
    gameMode = saved.gameMode;
    soundMixer = saved.mixer;
}

bool tape_replay(const std::vector<TapeStep>& steps, TapeResult* out,
                 std::vector<RaceState>* states)
{
    TapeSaved saved;
    tape_save(&saved);
    // The mixer reads as closed, so no sound starts or stops; the records hooks
    // keep their hands off; the stale lap times of an earlier race read as none.
    soundMixer.open = false;
    records_hold(true);
    race = RaceState{};
    sparks_clear();
    // When this fails the loop is skipped, but the hold is still released and the saved state
    // still restored.
    bool entered = race_enter();
    *out = TapeResult{0, 0, race};
    for (size_t i = 0; entered && i < steps.size() && !race.finished; i++) {
        controls = tape_controls(steps[i]);
        ModeChange change = race_step(UPDATE_STEP);
        out->updates++;
        if (states)
            states->push_back(race);
        if (change != MODE_CHANGE_NONE)
            break;
    }
    // A finish with steps left over does not count: crossing the line on update 900 of a 1000-step
    // tape gives 0.
    out->finished = race.finished && out->updates == steps.size();
    // Copied before tape_restore overwrites race.
    out->end = race;
    records_hold(false);
    tape_restore(saved);
    return entered;
}

// ---- Checking a records file --------------------------------------------------

// Loads the course whose digest the file names: the one given, or the one the
// game would race, or the built-in one. 0 when one is; else tape_verify's exit
// code, the reason said on stderr.
static int tape_load_course(uint64_t digest, const std::string& coursePath, TapeCourseFinder find)
{
    std::string why;
    if (!stage_choose_course(coursePath, &why)) {
        std::fprintf(stderr, "zorvane: %s\n", why.c_str());
        return 2;
    }
    stage_load_course();
    if (records_digest() == digest)
        return 0;
    // A course the caller named is the only candidate; the fallbacks are tried just when none was
    // given.
    if (coursePath.empty()) {
        stage_load();
        if (records_digest() == digest)
            return 0;
        std::string text;
        if (find && find(digest, &text)) {
            stage_use_course(text, "", "");
            stage_load_course();
            if (records_digest() == digest)
                return 0;
        }
    }
    std::fprintf(stderr, "zorvane: the records are of another course than %s\n",
                 coursePath.empty() ? "the game's" : coursePath.c_str());
    return 1;
}

int tape_verify(const std::string& path, const std::string& coursePath, FILE* out,
                TapeCourseFinder find)
{
    std::string bytes, why;
    if (!platform_read_file(path, RECORDS_MAX_BYTES, &bytes, &why)) {
        std::fprintf(stderr, "zorvane: cannot read %s\n", why.c_str());
        return 1;
    }
    // The digest is read ahead of the full decode because it decides which course to load.
    uint64_t digest = records_file_digest(bytes);
    if (int refused = tape_load_course(digest, coursePath, find))
        return refused;
    CourseRecords r;
    if (!records_decode(bytes, digest, &r, &why)) {
        std::fprintf(stderr, "zorvane: %s: %s\n", path.c_str(), why.c_str());
        return 1;
    }
    if (r.tape.empty()) {
        std::fprintf(stderr, "zorvane: %s: no tape to replay\n", path.c_str());
        return 1;
    }
    TapeResult result;
    if (!tape_replay(r.tape, &result) || !result.finished) {
        std::fprintf(out, "the tape does not finish the race (%zu of %zu updates run)\n",
                     result.updates, r.tape.size());
        return 1;
    }
    // Compared exactly, without tolerance, so times that print the same three decimals can still
    // be reported as different.
    bool same = result.end.totalTime == r.bestRace;
    std::fprintf(out, "%.3f s replayed, %.3f s recorded: %s\n", double(result.end.totalTime),
                 double(r.bestRace), same ? "the same time" : "not the recorded time");
    return same ? 0 : 1;
}
