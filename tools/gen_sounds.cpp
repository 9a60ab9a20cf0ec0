// SPDX-License-Identifier: GPL-3.0-or-later
// gen_sounds.cpp: synthesises every sound effect and the race music and writes them
// as Ogg Vorbis files into the directory given as the only argument.
#include "ogg_write.h"
#include "synth.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// ---- Levels ---------------------------------------------------------------------
// Every sound is brought to the same loudness (its loudest 100 ms), then held under
// the ceiling. The game mixes into 8 bits, so quiet sounds would sink into the
// quantisation noise and loud ones clip when several play at once.
static const float LOUDNESS_TARGET_DB = -14.0f;
static const float LOUDNESS_WINDOW_SEC = 0.1f;
static const float PEAK_CEILING = 0.84f; // before encoding; Vorbis adds a little
static const float EDGE_FADE_SEC = 0.004f;

// ---- Sound table ----------------------------------------------------------------
typedef void (*SoundRender)(SynthStereo* out, float rate);

struct SoundEntry {
    const char* name;
    int channels;
    int rate;      // Hz
    float seconds; // length of the file
    float quality; // Vorbis VBR quality
    bool loops;    // played as a loop: its end must run into its start
    SoundRender render;
};

static const int OGG_SERIAL_BASE = 0x5A6F7200;

// ---- Effects --------------------------------------------------------------------
// A soft square: odd harmonics 1, 3, 5 at falling levels, under a gate and release.
static void effect_beep(SynthStereo* out, float rate, float hz, float gateSec, float releaseSec)
{
    static const float HARMONIC_LEVEL[3] = {1.0f, 0.28f, 0.1f};
    SynthOsc osc[3] = {};
    for (size_t i = 0; i < out->left.size(); i++) {
        float t = float(i) / rate;
        float v = 0.0f;
        for (int h = 0; h < 3; h++)
            v += HARMONIC_LEVEL[h] * synth_sine(&osc[h], hz * float(2 * h + 1), rate);
        v *= synth_adsr(t, 0.003f, 0.08f, 0.7f, releaseSec, gateSec);
        out->left[i] = v;
        out->right[i] = v;
    }
}

static void effect_countdown(SynthStereo* out, float rate)
{
    effect_beep(out, rate, 880.0f, 0.07f, 0.025f);
}

// The start signal: the beep an octave up, held, with the lower octave under it.
static void effect_start(SynthStereo* out, float rate)
{
    SynthStereo low;
    synth_stereo_init(&low, out->left.size());
    effect_beep(out, rate, 1760.0f, 0.55f, 0.3f);
    effect_beep(&low, rate, 880.0f, 0.55f, 0.3f);
    for (size_t i = 0; i < out->left.size(); i++) {
        out->left[i] += 0.5f * low.left[i];
        out->right[i] += 0.5f * low.right[i];
    }
}

// A struck bell: inharmonic partials, the higher ones dying first.
static void effect_bell(SynthStereo* out, float rate, float startSec, float note, float pan,
                        float tau)
{
    static const float RATIO[4] = {1.0f, 2.0f, 3.01f, 4.2f};
    static const float LEVEL[4] = {1.0f, 0.45f, 0.22f, 0.12f};
    static const float DECAY[4] = {1.0f, 0.55f, 0.35f, 0.2f};
    float gl, gr;
    synth_pan_gains(pan, &gl, &gr);
    float hz = synth_note_hz(note);
    SynthOsc osc[4] = {};
    for (size_t i = size_t(startSec * rate); i < out->left.size(); i++) {
        float t = float(i) / rate - startSec;
        float v = 0.0f;
        for (int p = 0; p < 4; p++)
            if (hz * RATIO[p] < 0.45f * rate)
                v += LEVEL[p] * synth_sine(&osc[p], hz * RATIO[p], rate) *
                     synth_hit_env(t, 0.002f, tau * DECAY[p]);
        out->left[i] += v * gl;
        out->right[i] += v * gr;
    }
}

static void effect_reverb(SynthStereo* out, float rate, float wet)
{
    SynthReverb left, right;
    synth_reverb_init(&left, rate, 0.78f, 0.4f, 0.0f);
    synth_reverb_init(&right, rate, 0.78f, 0.4f, 1.3f);
    for (size_t i = 0; i < out->left.size(); i++) {
        float mid = 0.5f * (out->left[i] + out->right[i]);
        out->left[i] += wet * synth_reverb(&left, mid);
        out->right[i] += wet * synth_reverb(&right, mid);
    }
}

// Lap chime: a rising C major arpeggio of bells, left to right.
static void effect_lap(SynthStereo* out, float rate)
{
    static const float NOTES[4] = {84.0f, 88.0f, 91.0f, 96.0f};
    for (int n = 0; n < 4; n++)
        effect_bell(out, rate, 0.09f * float(n), NOTES[n], -0.5f + float(n) / 3.0f, 0.45f);
    effect_reverb(out, rate, 0.35f);
}

struct BrassNote {
    float startSec, gateSec, note, pan;
};

// Brass: two detuned saws through a low-pass that opens on the attack.
static void effect_brass(SynthStereo* out, float rate, const BrassNote& n)
{
    float gl, gr;
    synth_pan_gains(n.pan, &gl, &gr);
    float hz = synth_note_hz(n.note);
    SynthOsc a = {}, b = {0.5f};
    SynthSvf filter = {};
    const float release = 0.25f;
    size_t first = size_t(n.startSec * rate);
    size_t last = size_t((n.startSec + n.gateSec + release) * rate);
    for (size_t i = first; i < last && i < out->left.size(); i++) {
        float t = float(i - first) / rate;
        float vibrato = 1.0f + 0.004f * std::sin(SYNTH_TWO_PI * 5.0f * t) * (t > 0.3f);
        float x =
            synth_saw(&a, hz * 1.003f * vibrato, rate) + synth_saw(&b, hz * 0.997f * vibrato, rate);
        float cutoff = 700.0f + 2600.0f * (1.0f - std::exp(-t / 0.03f)) * std::exp(-t / 0.5f);
        float v = synth_svf(&filter, x, cutoff, 0.9f, rate).low;
        v *= 0.3f * synth_adsr(t, 0.015f, 0.25f, 0.75f, release, n.gateSec);
        out->left[i] += v * gl;
        out->right[i] += v * gr;
    }
}

// Timpani-like thud under the final chord of the fanfare.
static void effect_drum(SynthStereo* out, float rate, float startSec, float hz, float tau)
{
    SynthOsc osc = {};
    for (size_t i = size_t(startSec * rate); i < out->left.size(); i++) {
        float t = float(i) / rate - startSec;
        float v = synth_sine(&osc, hz * (1.0f + 0.5f * std::exp(-t / 0.02f)), rate);
        v *= synth_hit_env(t, 0.002f, tau);
        out->left[i] += v;
        out->right[i] += v;
    }
}

// Finish fanfare: "ta-ta-ta taaa, ta-ta-taaaaa" in C major, then a bell shower.
static void effect_fanfare(SynthStereo* out, float rate)
{
    static const BrassNote NOTES[] = {
        {0.00f, 0.09f, 67, -0.2f}, {0.00f, 0.09f, 64, 0.2f},  {0.15f, 0.09f, 67, -0.2f},
        {0.15f, 0.09f, 64, 0.2f},  {0.30f, 0.09f, 67, -0.2f}, {0.30f, 0.09f, 64, 0.2f},
        {0.45f, 0.38f, 72, -0.2f}, {0.45f, 0.38f, 67, 0.2f},  {0.45f, 0.38f, 60, 0.0f},
        {0.90f, 0.10f, 70, -0.2f}, {0.90f, 0.10f, 65, 0.2f},  {1.05f, 0.10f, 72, -0.2f},
        {1.05f, 0.10f, 67, 0.2f},  {1.20f, 0.10f, 74, -0.2f}, {1.20f, 0.10f, 71, 0.2f},
        {1.40f, 1.90f, 76, -0.3f}, {1.40f, 1.90f, 72, 0.3f},  {1.40f, 1.90f, 67, -0.1f},
        {1.40f, 1.90f, 60, 0.1f},  {1.40f, 1.90f, 48, 0.0f},
    };
    static const float SHOWER[5] = {84.0f, 88.0f, 91.0f, 96.0f, 100.0f};
    for (const BrassNote& n : NOTES)
        effect_brass(out, rate, n);
    for (int n = 0; n < 5; n++)
        effect_bell(out, rate, 1.40f + 0.07f * float(n), SHOWER[n], float(n % 2) * 1.2f - 0.6f,
                    0.5f);
    effect_drum(out, rate, 1.40f, 65.0f, 0.35f);
    effect_reverb(out, rate, 0.4f);
}

// Editor reload: a short low thud with a dull knock on top.
static void effect_hit(SynthStereo* out, float rate)
{
    SynthNoise noise = {0x1234567u};
    SynthOnePole knock = {};
    SynthOsc osc = {};
    for (size_t i = 0; i < out->left.size(); i++) {
        float t = float(i) / rate;
        float hz = 55.0f + 170.0f * std::exp(-t / 0.025f);
        float body = synth_sine(&osc, hz, rate) * synth_hit_env(t, 0.001f, 0.045f);
        float click = synth_lowpass1(&knock, synth_noise(&noise), 1500.0f, rate);
        out->left[i] = body + 1.5f * click * std::exp(-t / 0.008f);
    }
}

// Metallic scrape as a seamless loop. The excitation (noise under a rough grinding
// level) repeats with the file's length; the resonators run over it twice and only
// the second pass is kept, so their state at the end is their state at the start.
static const int SCRAPE_MODES = 5;
static const float SCRAPE_DRIVE_RMS = 0.6f; // level into the saturation

static void effect_scrape_excitation(std::vector<float>* x, float rate)
{
    static const int GRAINS = 36;
    SynthNoise noise = {0xC0FFEEu};
    size_t n = x->size();
    std::vector<float> grind(n, 0.35f);
    for (int g = 0; g < GRAINS; g++) {
        size_t at = size_t((synth_noise(&noise) * 0.5f + 0.5f) * float(n)) % n;
        float level = 0.5f + 0.5f * (synth_noise(&noise) * 0.5f + 0.5f);
        for (size_t k = 0; k < size_t(0.04f * rate); k++)
            grind[(at + k) % n] += level * std::exp(-float(k) / (0.008f * rate));
    }
    for (size_t i = 0; i < n; i++)
        (*x)[i] = synth_noise(&noise) * grind[i];
}

static void effect_scrape(SynthStereo* out, float rate)
{
    static const float MODE_HZ[SCRAPE_MODES] = {1870.0f, 2950.0f, 4230.0f, 5610.0f, 7380.0f};
    static const float MODE_LEVEL[SCRAPE_MODES] = {1.0f, 0.8f, 0.7f, 0.5f, 0.35f};
    size_t n = out->left.size();
    std::vector<float> x(n);
    effect_scrape_excitation(&x, rate);
    SynthSvf mode[SCRAPE_MODES] = {};
    SynthSvf hiss = {};
    for (size_t pass = 0; pass < 2; pass++) {
        for (size_t i = 0; i < n; i++) {
            float v = 0.3f * synth_svf(&hiss, x[i], 3500.0f, 0.7f, rate).high;
            for (int m = 0; m < SCRAPE_MODES; m++)
                v += MODE_LEVEL[m] * synth_svf(&mode[m], x[i], MODE_HZ[m], 30.0f, rate).band;
            if (pass == 1)
                out->left[i] = v;
        }
    }
    // Grinding metal is dense: saturate the resonant peaks so the scrape sits as loud
    // as the other sounds without clipping. Sample by sample, so the loop stays whole.
    float drive = SCRAPE_DRIVE_RMS / synth_rms(out->left);
    for (float& v : out->left)
        v = std::tanh(v * drive);
}

// Whoosh: noise through a band-pass sweeping up, panned across, over a rising rumble.
static void effect_boost(SynthStereo* out, float rate)
{
    SynthNoise noise = {0xB0057u};
    SynthSvf left = {}, right = {}, rumbleFilter = {};
    SynthOsc rumble = {};
    size_t n = out->left.size();
    for (size_t i = 0; i < n; i++) {
        float t = float(i) / rate;
        float u = float(i) / float(n);
        float sweep = 250.0f * std::pow(16.0f, std::min(t / 0.7f, 1.0f));
        float env = u < 0.35f ? (u / 0.35f) * (u / 0.35f) : std::pow((1.0f - u) / 0.65f, 1.5f);
        float l = synth_svf(&left, synth_noise(&noise), sweep, 1.5f, rate).band;
        float r = synth_svf(&right, synth_noise(&noise), sweep * 1.05f, 1.5f, rate).band;
        float low = synth_saw(&rumble, 55.0f + 80.0f * u, rate);
        low = 0.4f * synth_svf(&rumbleFilter, low, 400.0f, 0.7f, rate).low;
        float gl, gr;
        synth_pan_gains(1.6f * u - 0.8f, &gl, &gr);
        out->left[i] = env * (l * gl * 1.4f + low);
        out->right[i] = env * (r * gr * 1.4f + low);
    }
}

// ---- Music: arrangement ---------------------------------------------------------
// A-minor electronic track at 132.3 BPM: every sixteenth is exactly 5000 frames,
// and 60 bars of it make the 108.8 s loop. Notes ringing past the end wrap around
// to the start, and the delay and reverb run over the loop twice, so the last
// frame flows into the first.
static const int MUSIC_RATE = 44100;
static const size_t MUSIC_STEP_FRAMES = 5000;
static const int MUSIC_STEPS_PER_BAR = 16;
static const int MUSIC_BARS = 60;
static const size_t MUSIC_BAR_FRAMES = MUSIC_STEP_FRAMES * MUSIC_STEPS_PER_BAR;
static const size_t MUSIC_FRAMES = MUSIC_BAR_FRAMES * MUSIC_BARS;

enum MusicPart {
    PART_KICK = 1 << 0,
    PART_SNARE = 1 << 1,
    PART_HATS = 1 << 2,
    PART_OPEN_HATS = 1 << 3, // also makes the bass and the arpeggio busier
    PART_BASS = 1 << 4,
    PART_BASS_LONG = 1 << 5,
    PART_PAD = 1 << 6,
    PART_ARP = 1 << 7,
    PART_LEAD = 1 << 8,
    PART_CRASH = 1 << 9, // on the section's first beat
    PART_ROLL = 1 << 10, // snare build-up over the section's last two bars
};

static const int PART_GROOVE = PART_KICK | PART_SNARE | PART_HATS | PART_BASS | PART_PAD | PART_ARP;

struct MusicSection {
    int bars;
    const char* chords;  // one chord per bar, repeated through the section
    int parts;           // MusicPart flags
    const char* phrases; // one lead phrase letter per four bars
};

static const MusicSection MUSIC_SECTIONS[] = {
    {4, "Am F C G", PART_PAD | PART_HATS | PART_KICK | PART_CRASH, ""}, // intro
    {4, "Am F C G", PART_PAD | PART_HATS | PART_KICK | PART_SNARE | PART_BASS_LONG | PART_ARP, ""},
    {16, "Am F C G", PART_GROOVE | PART_LEAD | PART_CRASH, "ABAC"},                       // verse
    {16, "F G Em Am", PART_GROOVE | PART_OPEN_HATS | PART_LEAD | PART_CRASH, "DEDF"},     // chorus
    {8, "Dm Am F E", PART_PAD | PART_ARP | PART_BASS_LONG | PART_LEAD | PART_ROLL, "GH"}, // break
    {8, "F G Em Am", PART_GROOVE | PART_OPEN_HATS | PART_LEAD | PART_CRASH, "DF"},
    {4, "Am F C G", PART_GROOVE, ""}, // outro, running back into the intro
};

// Lead phrases, four bars of eighths: a note ("c#5"), "-" holds it, "." rests.
static const char* const MUSIC_PHRASES[] = {
    // A-C: verse over Am F C G
    "a4 - c5 - e5 - d5 c5  c5 - a4 - - - . .  g4 - c5 - e5 - g5 -  f5 e5 d5 - b4 - . .",
    "a4 - c5 - e5 - a5 -  g5 - f5 - c5 - a4 -  g4 - c5 - e5 - d5 c5  d5 - - - - - . .",
    "e5 - - d5 c5 - a4 -  c5 - - - f5 - a5 -  g5 - e5 - c5 - e5 -  d5 - b4 - g4 - b4 d5",
    // D-F: chorus over F G Em Am
    "a5 - - - g5 - f5 -  g5 - - - d5 - e5 f5  e5 - - - b4 - e5 -  c5 - - b4 a4 - - -",
    "a5 - - - c6 - a5 -  b5 - - - g5 - d5 -  e5 - g5 - b5 - a5 g5  a5 - - - - - . .",
    "a5 - - - c6 - a5 -  b5 - - - d6 - b5 -  g5 - - e5 g5 - b5 -  a5 - - - - - - -",
    // G-H: breakdown over Dm Am F E
    "d5 - - - f5 - - -  e5 - - - c5 - - -  a4 - - - c5 - f5 -  e5 - - - - - . .",
    "d5 - f5 - a5 - f5 -  e5 - - - c5 - a4 -  f5 - - - a5 - c6 -  b5 - - - g#5 - - -",
};

// Drum patterns, one character per sixteenth: x loud, o medium, - soft, . none.
static const char* const KICK_BEAT = "x...x...x...x...";
static const char* const KICK_FILL = "x...x...x...x.o.";
static const char* const SNARE_BEAT = "....x.......x...";
static const char* const SNARE_FILL = "....x.......x.ox";
static const char* const SNARE_FILL_BIG = "....x...x.o.xoxx";
static const char* const HATS_STRAIGHT = "-.x.-.x.-.x.-.x.";
static const char* const HATS_BUSY = "o-.-o-.-o-.-o-.-";
static const char* const OPEN_HATS = "..x...x...x...x.";
// Bass: R root, O root an octave up, F fifth, "-" hold, "." rest.
static const char* const BASS_VERSE = "..R-..R-..R-..O-";
static const char* const BASS_CHORUS = "..RR..RO..RR..FO";
// Arpeggio: indices into the chord's four tones, one per sixteenth.
static const char* const ARP_VERSE = "0123012301230123";
static const char* const ARP_CHORUS = "0123212302313213";

static float music_velocity(char c)
{
    return c == 'x' ? 1.0f : c == 'o' ? 0.6f : c == '-' ? 0.35f : 0.0f;
}

struct MusicChord {
    int root;  // pitch class, 0 = C
    int minor; // 1 for a minor triad
};

static MusicChord music_parse_chord(const char* text)
{
    static const int LETTER_PC[7] = {9, 11, 0, 2, 4, 5, 7}; // a..g
    MusicChord chord = {LETTER_PC[text[0] - 'A'], 0};
    if (text[1] == '#')
        chord.root = (chord.root + 1) % 12;
    chord.minor = std::strchr(text, 'm') != nullptr;
    return chord;
}

// The chord of a bar from a list like "Am F C G", cycling through it.
static MusicChord music_chord_of_bar(const char* chords, int bar)
{
    std::vector<std::string> names;
    std::string word;
    for (const char* p = chords;; p++) {
        if (*p == ' ' || *p == 0) {
            if (!word.empty())
                names.push_back(word);
            word.clear();
            if (*p == 0)
                break;
        } else {
            word += *p;
        }
    }
    return music_parse_chord(names[size_t(bar) % names.size()].c_str());
}

// The lowest note of pitch class pc at or above floor.
static int music_note_above(int pc, int floor)
{
    return floor + ((pc - floor) % 12 + 12) % 12;
}

// "c#5" to a note number; -1 when the token is not a note.
static int music_parse_note(const std::string& token)
{
    static const int LETTER_PC[7] = {9, 11, 0, 2, 4, 5, 7};
    if (token.empty() || token[0] < 'a' || token[0] > 'g')
        return -1;
    int pc = LETTER_PC[token[0] - 'a'];
    size_t at = 1;
    if (at < token.size() && token[at] == '#') {
        pc++;
        at++;
    }
    if (at >= token.size())
        return -1;
    return 12 * (token[at] - '0' + 1) + pc;
}

// ---- Music: instruments -----------------------------------------------------------
// The buses the instruments play into; all are one loop long and written modulo it.
struct MusicMix {
    SynthStereo drums;       // not ducked
    SynthStereo keys;        // bass, pad, arpeggio: ducked under the kick
    SynthStereo lead;        // not ducked
    SynthStereo delaySend;   // into the ping-pong delay
    SynthStereo reverbSend;  // into the reverb
    std::vector<float> duck; // gain on keys, 1 = untouched
    SynthNoise noise;
};

static MusicMix song;

// Where one voice goes: bus, pan gains and send levels.
struct MusicOut {
    SynthStereo* bus;
    float gl, gr;
    float delay, reverb;
};

static MusicOut music_out(SynthStereo* bus, float pan, float delay, float reverb)
{
    MusicOut out = {bus, 0.0f, 0.0f, delay, reverb};
    synth_pan_gains(pan, &out.gl, &out.gr);
    return out;
}

static void music_emit(const MusicOut& out, size_t frame, float v)
{
    size_t i = frame % MUSIC_FRAMES;
    out.bus->left[i] += v * out.gl;
    out.bus->right[i] += v * out.gr;
    song.delaySend.left[i] += v * out.gl * out.delay;
    song.delaySend.right[i] += v * out.gr * out.delay;
    song.reverbSend.left[i] += v * out.gl * out.reverb;
    song.reverbSend.right[i] += v * out.gr * out.reverb;
}

// A gentle fade over a voice's last few milliseconds, so no voice stops with a click.
static float music_tail(size_t i, size_t length)
{
    size_t fade = size_t(EDGE_FADE_SEC * MUSIC_RATE);
    return i + fade > length ? float(length - i) / float(fade) : 1.0f;
}

// The kick pushes the keys down for a moment: the pumping of the genre.
static void music_duck(size_t start)
{
    const float rate = float(MUSIC_RATE);
    size_t length = size_t(0.3f * rate);
    for (size_t k = 0; k < length; k++) {
        float t = float(k) / rate;
        float dip = 0.45f * std::min(t / 0.004f, 1.0f) * std::exp(-t / 0.09f);
        float& gain = song.duck[(start + k) % MUSIC_FRAMES];
        gain = std::min(gain, 1.0f - dip);
    }
}

static void music_kick(size_t start, float velocity)
{
    const float rate = float(MUSIC_RATE);
    MusicOut out = music_out(&song.drums, 0.0f, 0.0f, 0.0f);
    SynthOsc osc = {};
    size_t length = size_t(0.4f * rate);
    for (size_t i = 0; i < length; i++) {
        float t = float(i) / rate;
        float hz = 48.0f + 130.0f * std::exp(-t / 0.03f);
        float body = synth_sine(&osc, hz, rate) * synth_hit_env(t, 0.001f, 0.14f);
        float click = 0.3f * synth_noise(&song.noise) * std::exp(-t / 0.003f);
        music_emit(out, start + i, 0.8f * velocity * (body + click) * music_tail(i, length));
    }
    music_duck(start);
}

static void music_snare(size_t start, float velocity)
{
    const float rate = float(MUSIC_RATE);
    MusicOut out = music_out(&song.drums, 0.05f, 0.0f, 0.25f);
    SynthOsc osc = {};
    SynthSvf filter = {};
    size_t length = size_t(0.3f * rate);
    for (size_t i = 0; i < length; i++) {
        float t = float(i) / rate;
        float tone = 0.5f * synth_sine(&osc, 185.0f, rate) * synth_hit_env(t, 0.001f, 0.05f);
        float rattle = synth_svf(&filter, synth_noise(&song.noise), 3200.0f, 0.6f, rate).band;
        rattle *= synth_hit_env(t, 0.001f, 0.09f);
        music_emit(out, start + i, 0.45f * velocity * (tone + rattle) * music_tail(i, length));
    }
}

static void music_hat(size_t start, float velocity, bool open)
{
    const float rate = float(MUSIC_RATE);
    MusicOut out = music_out(&song.drums, 0.3f, 0.0f, 0.05f);
    SynthSvf filter = {};
    float tau = open ? 0.15f : 0.022f;
    size_t length = size_t((open ? 0.5f : 0.1f) * rate);
    for (size_t i = 0; i < length; i++) {
        float t = float(i) / rate;
        float v = synth_svf(&filter, synth_noise(&song.noise), 7500.0f, 0.8f, rate).high;
        v *= synth_hit_env(t, 0.001f, tau);
        music_emit(out, start + i, 0.2f * velocity * v * music_tail(i, length));
    }
}

static void music_crash(size_t start)
{
    const float rate = float(MUSIC_RATE);
    MusicOut left = music_out(&song.drums, -0.7f, 0.0f, 0.1f);
    MusicOut right = music_out(&song.drums, 0.7f, 0.0f, 0.1f);
    SynthSvf fl = {}, fr = {};
    size_t length = size_t(2.2f * rate);
    for (size_t i = 0; i < length; i++) {
        float t = float(i) / rate;
        float env = 0.16f * synth_hit_env(t, 0.002f, 0.6f) * music_tail(i, length);
        music_emit(left, start + i,
                   env * synth_svf(&fl, synth_noise(&song.noise), 5000.0f, 0.7f, rate).high);
        music_emit(right, start + i,
                   env * synth_svf(&fr, synth_noise(&song.noise), 5300.0f, 0.7f, rate).high);
    }
}

// Bass: a saw and a sine through a low-pass that snaps shut after the attack.
static void music_bass(size_t start, size_t frames, int note, float velocity, float snapSec)
{
    const float rate = float(MUSIC_RATE);
    MusicOut out = music_out(&song.keys, 0.0f, 0.0f, 0.0f);
    float hz = synth_note_hz(float(note));
    float gate = float(frames) / rate;
    const float release = 0.03f;
    SynthOsc saw = {}, sub = {};
    SynthSvf filter = {};
    size_t length = frames + size_t(release * rate);
    for (size_t i = 0; i < length; i++) {
        float t = float(i) / rate;
        float x = 0.7f * synth_saw(&saw, hz, rate) + 0.6f * synth_sine(&sub, hz, rate);
        float cutoff = 220.0f + 1300.0f * std::exp(-t / snapSec);
        float v = synth_svf(&filter, x, cutoff, 1.4f, rate).low;
        v *= synth_adsr(t, 0.004f, 0.2f, 0.65f, release, gate);
        music_emit(out, start + i, 0.42f * velocity * v);
    }
}

// Pad: per note one saw on each side, slightly detuned from each other.
static void music_pad(size_t start, size_t frames, const int* notes, int count)
{
    const float rate = float(MUSIC_RATE);
    MusicOut left = music_out(&song.keys, -0.8f, 0.0f, 0.5f);
    MusicOut right = music_out(&song.keys, 0.8f, 0.0f, 0.5f);
    float gate = float(frames) / rate;
    const float release = 0.35f;
    size_t length = frames + size_t(release * rate);
    for (int n = 0; n < count; n++) {
        float hz = synth_note_hz(float(notes[n]));
        SynthOsc ol = {0.1f * float(n)}, orr = {0.37f + 0.1f * float(n)};
        SynthSvf fl = {}, fr = {};
        for (size_t i = 0; i < length; i++) {
            float t = float(i) / rate;
            float env = 0.075f * synth_adsr(t, 0.18f, 0.9f, 0.75f, release, gate);
            float l = synth_svf(&fl, synth_saw(&ol, hz * 1.004f, rate), 1700.0f, 0.7f, rate).low;
            float r = synth_svf(&fr, synth_saw(&orr, hz * 0.996f, rate), 1700.0f, 0.7f, rate).low;
            music_emit(left, start + i, env * l);
            music_emit(right, start + i, env * r);
        }
    }
}

static void music_arp_note(size_t start, int note, float pan)
{
    const float rate = float(MUSIC_RATE);
    MusicOut out = music_out(&song.keys, pan, 0.5f, 0.3f);
    float hz = synth_note_hz(float(note));
    SynthOsc osc = {};
    SynthSvf filter = {};
    size_t length = size_t(0.3f * rate);
    for (size_t i = 0; i < length; i++) {
        float t = float(i) / rate;
        float cutoff = 700.0f + 3000.0f * std::exp(-t / 0.06f);
        float v = synth_svf(&filter, synth_pulse(&osc, hz, rate, 0.3f), cutoff, 1.0f, rate).low;
        v *= synth_hit_env(t, 0.002f, 0.09f) * music_tail(i, length);
        music_emit(out, start + i, 0.11f * v);
    }
}

// Lead: two detuned saws and a square an octave down, with delayed vibrato.
static void music_lead_note(size_t start, size_t frames, int note)
{
    const float rate = float(MUSIC_RATE);
    MusicOut left = music_out(&song.lead, -0.25f, 0.35f, 0.35f);
    MusicOut right = music_out(&song.lead, 0.25f, 0.35f, 0.35f);
    float hz = synth_note_hz(float(note));
    float gate = float(frames) / rate;
    const float release = 0.12f;
    SynthOsc a = {}, b = {0.3f}, sub = {};
    SynthSvf fa = {}, fb = {};
    size_t length = frames + size_t(release * rate);
    for (size_t i = 0; i < length; i++) {
        float t = float(i) / rate;
        float depth = t > 0.2f ? std::min((t - 0.2f) / 0.3f, 1.0f) : 0.0f;
        float bend = std::pow(2.0f, 0.01f * depth * std::sin(SYNTH_TWO_PI * 5.5f * t));
        float cutoff = 1000.0f + 3000.0f * std::exp(-t / 0.25f);
        float octave = 0.35f * synth_pulse(&sub, 0.5f * hz * bend, rate, 0.5f);
        float l = synth_saw(&a, hz * bend * 1.003f, rate) + octave;
        float r = synth_saw(&b, hz * bend * 0.997f, rate) + octave;
        float env = 0.16f * synth_adsr(t, 0.01f, 0.35f, 0.75f, release, gate);
        music_emit(left, start + i, env * synth_svf(&fa, l, cutoff, 1.1f, rate).low);
        music_emit(right, start + i, env * synth_svf(&fb, r, cutoff, 1.1f, rate).low);
    }
}

// ---- Music: one bar at a time -----------------------------------------------------
static void music_drums_bar(const MusicSection& s, int bar, size_t barStart)
{
    bool lastBar = bar == s.bars - 1;
    bool fill = lastBar || bar % 8 == 7;
    const char* kick = fill ? KICK_FILL : KICK_BEAT;
    const char* snare = !fill ? SNARE_BEAT : lastBar ? SNARE_FILL_BIG : SNARE_FILL;
    const char* hats = (s.parts & PART_OPEN_HATS) ? HATS_BUSY : HATS_STRAIGHT;
    bool rolling = (s.parts & PART_ROLL) && bar >= s.bars - 2;
    for (int step = 0; step < MUSIC_STEPS_PER_BAR; step++) {
        size_t at = barStart + size_t(step) * MUSIC_STEP_FRAMES;
        if ((s.parts & PART_KICK) && kick[step] != '.')
            music_kick(at, music_velocity(kick[step]));
        if ((s.parts & PART_SNARE) && snare[step] != '.')
            music_snare(at, music_velocity(snare[step]));
        if ((s.parts & PART_HATS) && hats[step] != '.')
            music_hat(at, music_velocity(hats[step]), false);
        if ((s.parts & PART_OPEN_HATS) && OPEN_HATS[step] != '.')
            music_hat(at, music_velocity(OPEN_HATS[step]), true);
        // The build-up: eighths, then sixteenths, ever louder.
        int rollStep = (bar - (s.bars - 2)) * MUSIC_STEPS_PER_BAR + step;
        if (rolling && (rollStep >= MUSIC_STEPS_PER_BAR || step % 2 == 0))
            music_snare(at, 0.2f + 0.8f * float(rollStep) / float(2 * MUSIC_STEPS_PER_BAR));
    }
    if ((s.parts & PART_CRASH) && bar == 0)
        music_crash(barStart);
}

// Close voicing: every chord tone within one octave from G3, low to high.
static void music_pad_voicing(MusicChord chord, int tones[3])
{
    static const int PAD_FLOOR = 55;
    int third = chord.root + (chord.minor ? 3 : 4);
    tones[0] = music_note_above(chord.root, PAD_FLOOR);
    tones[1] = music_note_above(third % 12, PAD_FLOOR);
    tones[2] = music_note_above((chord.root + 7) % 12, PAD_FLOOR);
    std::sort(tones, tones + 3);
}

static void music_bass_bar(const MusicSection& s, MusicChord chord, size_t barStart)
{
    static const int BASS_FLOOR = 38; // D2
    static const size_t ARTICULATION_FRAMES = 400;
    int root = music_note_above(chord.root, BASS_FLOOR);
    if (s.parts & PART_BASS_LONG)
        music_bass(barStart, MUSIC_BAR_FRAMES - ARTICULATION_FRAMES, root, 0.8f, 0.5f);
    if (!(s.parts & PART_BASS))
        return;
    const char* pattern = (s.parts & PART_OPEN_HATS) ? BASS_CHORUS : BASS_VERSE;
    for (int step = 0; step < MUSIC_STEPS_PER_BAR; step++) {
        char c = pattern[step];
        if (c != 'R' && c != 'O' && c != 'F')
            continue;
        int steps = 1;
        while (step + steps < MUSIC_STEPS_PER_BAR && pattern[step + steps] == '-')
            steps++;
        int note = root + (c == 'O' ? 12 : c == 'F' ? 7 : 0);
        size_t frames = size_t(steps) * MUSIC_STEP_FRAMES - ARTICULATION_FRAMES;
        music_bass(barStart + size_t(step) * MUSIC_STEP_FRAMES, frames, note, 1.0f, 0.07f);
    }
}

static void music_keys_bar(const MusicSection& s, MusicChord chord, size_t barStart)
{
    int pad[3];
    music_pad_voicing(chord, pad);
    if (s.parts & PART_PAD)
        music_pad(barStart, MUSIC_BAR_FRAMES, pad, 3);
    music_bass_bar(s, chord, barStart);
    if (!(s.parts & PART_ARP))
        return;
    int arp[4] = {pad[0] + 12, pad[1] + 12, pad[2] + 12, pad[0] + 24};
    const char* pattern = (s.parts & PART_OPEN_HATS) ? ARP_CHORUS : ARP_VERSE;
    for (int step = 0; step < MUSIC_STEPS_PER_BAR; step++)
        music_arp_note(barStart + size_t(step) * MUSIC_STEP_FRAMES, arp[pattern[step] - '0'],
                       step % 2 ? 0.35f : -0.35f);
}

// Plays one four-bar lead phrase (a letter of MUSIC_PHRASES; anything else rests).
static void music_phrase(char letter, size_t start)
{
    static const size_t EIGHTH = 2 * MUSIC_STEP_FRAMES;
    static const size_t ARTICULATION_FRAMES = 1500;
    int count = int(sizeof MUSIC_PHRASES / sizeof MUSIC_PHRASES[0]);
    if (letter < 'A' || letter >= 'A' + count)
        return;
    std::vector<std::string> tokens;
    std::string word;
    for (const char* p = MUSIC_PHRASES[letter - 'A'];; p++) {
        if (*p != ' ' && *p != 0) {
            word += *p;
            continue;
        }
        if (!word.empty())
            tokens.push_back(word);
        word.clear();
        if (*p == 0)
            break;
    }
    for (size_t k = 0; k < tokens.size(); k++) {
        int note = music_parse_note(tokens[k]);
        if (note < 0)
            continue;
        size_t length = 1;
        while (k + length < tokens.size() && tokens[k + length] == "-")
            length++;
        music_lead_note(start + k * EIGHTH, length * EIGHTH - ARTICULATION_FRAMES, note);
    }
}

static void music_section(const MusicSection& s, size_t start)
{
    for (int bar = 0; bar < s.bars; bar++) {
        size_t barStart = start + size_t(bar) * MUSIC_BAR_FRAMES;
        music_drums_bar(s, bar, barStart);
        music_keys_bar(s, music_chord_of_bar(s.chords, bar), barStart);
        if ((s.parts & PART_LEAD) && bar % 4 == 0 && s.phrases[bar / 4])
            music_phrase(s.phrases[bar / 4], barStart);
    }
}

// ---- Music: effects and mixdown ---------------------------------------------------
// Ping-pong delay of a dotted eighth, run over the loop twice (see above).
static void music_delay(const SynthStereo& in, SynthStereo* wet)
{
    static const size_t DELAY_FRAMES = 3 * MUSIC_STEP_FRAMES;
    static const float FEEDBACK = 0.45f;
    std::vector<float> left(DELAY_FRAMES, 0.0f), right(DELAY_FRAMES, 0.0f);
    SynthOnePole tone = {};
    synth_stereo_init(wet, MUSIC_FRAMES);
    size_t pos = 0;
    for (size_t n = 0; n < 2 * MUSIC_FRAMES; n++) {
        size_t i = n % MUSIC_FRAMES;
        float outL = left[pos], outR = right[pos];
        float back = synth_lowpass1(&tone, outR, 3000.0f, float(MUSIC_RATE));
        left[pos] = 0.5f * (in.left[i] + in.right[i]) + FEEDBACK * back;
        right[pos] = FEEDBACK * outL;
        pos = (pos + 1) % DELAY_FRAMES;
        if (n >= MUSIC_FRAMES) {
            wet->left[i] = outL;
            wet->right[i] = outR;
        }
    }
}

static void music_reverb(const SynthStereo& in, SynthStereo* wet)
{
    SynthReverb left, right;
    synth_reverb_init(&left, float(MUSIC_RATE), 0.84f, 0.4f, 0.0f);
    synth_reverb_init(&right, float(MUSIC_RATE), 0.84f, 0.4f, 1.1f);
    synth_stereo_init(wet, MUSIC_FRAMES);
    for (size_t n = 0; n < 2 * MUSIC_FRAMES; n++) {
        size_t i = n % MUSIC_FRAMES;
        float l = synth_reverb(&left, in.left[i]);
        float r = synth_reverb(&right, in.right[i]);
        if (n >= MUSIC_FRAMES) {
            wet->left[i] = l;
            wet->right[i] = r;
        }
    }
}

static void music_render(SynthStereo* out, float)
{
    synth_stereo_init(&song.drums, MUSIC_FRAMES);
    synth_stereo_init(&song.keys, MUSIC_FRAMES);
    synth_stereo_init(&song.lead, MUSIC_FRAMES);
    synth_stereo_init(&song.delaySend, MUSIC_FRAMES);
    synth_stereo_init(&song.reverbSend, MUSIC_FRAMES);
    song.duck.assign(MUSIC_FRAMES, 1.0f);
    song.noise.state = 0x6A1A27u;
    size_t start = 0;
    for (const MusicSection& s : MUSIC_SECTIONS) {
        music_section(s, start);
        start += size_t(s.bars) * MUSIC_BAR_FRAMES;
    }
    SynthStereo delay, reverb;
    music_delay(song.delaySend, &delay);
    music_reverb(song.reverbSend, &reverb);
    for (size_t i = 0; i < MUSIC_FRAMES; i++) {
        out->left[i] = song.drums.left[i] + song.keys.left[i] * song.duck[i] + song.lead.left[i] +
                       0.4f * delay.left[i] + 0.35f * reverb.left[i];
        out->right[i] = song.drums.right[i] + song.keys.right[i] * song.duck[i] +
                        song.lead.right[i] + 0.4f * delay.right[i] + 0.35f * reverb.right[i];
    }
}

// ---- Output -----------------------------------------------------------------------
static const SoundEntry SOUNDS[] = {
    {"countdw.ogg", 2, 22050, 0.1f, 0.4f, false, effect_countdown},
    {"countgo.ogg", 2, 22050, 0.9f, 0.4f, false, effect_start},
    {"lap.ogg", 2, 22050, 2.2f, 0.4f, false, effect_lap},
    {"clear2.ogg", 2, 22050, 4.2f, 0.4f, false, effect_fanfare},
    {"hit.ogg", 1, 44100, 0.2f, 0.4f, false, effect_hit},
    {"spark.ogg", 1, 44100, 0.5f, 0.4f, true, effect_scrape},
    {"boost.ogg", 2, 22050, 1.0f, 0.4f, false, effect_boost},
    {"Galaxy_loop.ogg", 2, MUSIC_RATE, float(MUSIC_FRAMES) / float(MUSIC_RATE), 0.3f, true,
     music_render},
};

// The level of each frame across its channels.
static std::vector<float> sound_levels(const SynthStereo& s, int channels)
{
    std::vector<float> level(s.left.size());
    for (size_t i = 0; i < level.size(); i++)
        level[i] = channels == 1
                       ? s.left[i]
                       : std::sqrt(0.5f * (s.left[i] * s.left[i] + s.right[i] * s.right[i]));
    return level;
}

// Fades the edges of a one-shot, then sets the loudness under the peak ceiling.
static void sound_finish(SynthStereo* s, const SoundEntry& e, float* peakOut, float* loudOut)
{
    size_t n = s->left.size();
    size_t fade = size_t(EDGE_FADE_SEC * float(e.rate));
    for (size_t i = 0; i < fade && !e.loops; i++) {
        float g = float(i) / float(fade);
        s->left[i] *= g;
        s->right[i] *= g;
        s->left[n - 1 - i] *= g;
        s->right[n - 1 - i] *= g;
    }
    std::vector<float> level = sound_levels(*s, e.channels);
    float loud = synth_loudness(level, size_t(LOUDNESS_WINDOW_SEC * float(e.rate)));
    float peak = std::max(synth_peak(s->left), synth_peak(s->right));
    float gain = std::pow(10.0f, LOUDNESS_TARGET_DB / 20.0f) / loud;
    gain = std::min(gain, PEAK_CEILING / peak);
    for (size_t i = 0; i < n; i++) {
        s->left[i] *= gain;
        s->right[i] *= gain;
    }
    *peakOut = peak * gain;
    *loudOut = loud * gain;
}

static int sound_write(const SoundEntry& e, int index, const std::string& dir)
{
    SynthStereo s;
    synth_stereo_init(&s, size_t(std::lround(double(e.seconds) * e.rate)));
    e.render(&s, float(e.rate));
    float peak, loud;
    sound_finish(&s, e, &peak, &loud);
    std::vector<std::vector<float>> channels = {s.left};
    if (e.channels == 2)
        channels.push_back(s.right);
    std::vector<unsigned char> bytes =
        ogg_write_encode(channels, e.rate, e.quality, OGG_SERIAL_BASE + index);
    if (bytes.empty() || !ogg_write_file(dir + "/" + e.name, bytes)) {
        std::fprintf(stderr, "gen_sounds: cannot write %s\n", e.name);
        return 0;
    }
    std::printf("%-16s %zu frames, peak %.1f dBFS, loudest 100 ms %.1f dBFS, %zu bytes\n", e.name,
                s.left.size(), synth_db(peak), synth_db(loud), bytes.size());
    return 1;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_sounds OUTPUT_DIRECTORY\n");
        return 2;
    }
    int index = 0;
    for (const SoundEntry& e : SOUNDS)
        if (!sound_write(e, index++, argv[1]))
            return 1;
    return 0;
}
