// SPDX-License-Identifier: GPL-3.0-or-later
// synth.h: small sound-synthesis kit for the asset generators: noise, band-limited
// oscillators, filters, envelopes, a reverb and level measurement. Deterministic:
// no clocks, no global random state.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

static const float SYNTH_PI = 3.14159265358979f;
static const float SYNTH_TWO_PI = 6.28318530717959f;

// ---- Noise ----------------------------------------------------------------------
struct SynthNoise {
    uint32_t state; // xorshift32 state; never 0
};

// Uniform in [-1, 1).
static inline float synth_noise(SynthNoise* noise)
{
    uint32_t x = noise->state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    noise->state = x;
    return float(x >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

// ---- Pitch ----------------------------------------------------------------------
// Equal temperament, A4 (note 69) = 440 Hz.
static inline float synth_note_hz(float note)
{
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

// ---- Oscillators ----------------------------------------------------------------
// PolyBLEP step correction at phase t (0..1) for a phase increment dt.
static inline float synth_blep(float t, float dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

struct SynthOsc {
    float phase; // cycles, 0..1
};

// Advances the phase by hz/rate and returns the band-limited sawtooth, -1..1.
static inline float synth_saw(SynthOsc* osc, float hz, float rate)
{
    float dt = hz / rate;
    float value = 2.0f * osc->phase - 1.0f - synth_blep(osc->phase, dt);
    osc->phase += dt;
    osc->phase -= std::floor(osc->phase);
    return value;
}

// Band-limited pulse of the given duty (0..1).
static inline float synth_pulse(SynthOsc* osc, float hz, float rate, float duty)
{
    float dt = hz / rate;
    float shifted = osc->phase + (1.0f - duty);
    shifted -= std::floor(shifted);
    float value =
        (osc->phase < duty ? 1.0f : -1.0f) + synth_blep(osc->phase, dt) - synth_blep(shifted, dt);
    osc->phase += dt;
    osc->phase -= std::floor(osc->phase);
    return value;
}

static inline float synth_sine(SynthOsc* osc, float hz, float rate)
{
    float value = std::sin(SYNTH_TWO_PI * osc->phase);
    osc->phase += hz / rate;
    osc->phase -= std::floor(osc->phase);
    return value;
}

// ---- Filters --------------------------------------------------------------------
// Trapezoidal state-variable filter: stable for any cutoff below Nyquist.
struct SynthSvf {
    float ic1, ic2; // integrator states
};

struct SynthSvfOut {
    float low, band, high;
};

static inline SynthSvfOut synth_svf(SynthSvf* f, float in, float hz, float q, float rate)
{
    float limit = 0.45f * rate;
    float g = std::tan(SYNTH_PI * (hz < limit ? hz : limit) / rate);
    float k = 1.0f / q;
    float a1 = 1.0f / (1.0f + g * (g + k));
    float a2 = g * a1;
    float a3 = g * a2;
    float v3 = in - f->ic2;
    float v1 = a1 * f->ic1 + a2 * v3;
    float v2 = f->ic2 + a2 * f->ic1 + a3 * v3;
    f->ic1 = 2.0f * v1 - f->ic1;
    f->ic2 = 2.0f * v2 - f->ic2;
    return {v2, v1, in - k * v1 - v2};
}

struct SynthOnePole {
    float state;
};

static inline float synth_lowpass1(SynthOnePole* f, float in, float hz, float rate)
{
    float a = 1.0f - std::exp(-SYNTH_TWO_PI * hz / rate);
    f->state += a * (in - f->state);
    return f->state;
}

static inline float synth_highpass1(SynthOnePole* f, float in, float hz, float rate)
{
    return in - synth_lowpass1(f, in, hz, rate);
}

// ---- Envelopes ------------------------------------------------------------------
// Linear attack, exponential decay toward sustain, linear release after gateSec.
static inline float synth_adsr(float t, float attack, float decay, float sustain, float release,
                               float gateSec)
{
    float level;
    float at = t < gateSec ? t : gateSec;
    if (at < attack)
        level = at / attack;
    else
        level = sustain + (1.0f - sustain) * std::exp(-(at - attack) / decay);
    if (t < gateSec)
        return level;
    float r = 1.0f - (t - gateSec) / release;
    return r > 0.0f ? level * r : 0.0f;
}

// A percussive hit: a short linear attack (no click), then exponential decay (tau in s).
static inline float synth_hit_env(float t, float attack, float tau)
{
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / tau);
}

// ---- Stereo ---------------------------------------------------------------------
struct SynthStereo {
    std::vector<float> left, right;
};

static inline void synth_stereo_init(SynthStereo* s, size_t frames)
{
    s->left.assign(frames, 0.0f);
    s->right.assign(frames, 0.0f);
}

// Equal-power gains for pan -1 (left) .. 1 (right).
static inline void synth_pan_gains(float pan, float* gl, float* gr)
{
    float angle = (pan + 1.0f) * 0.25f * SYNTH_PI;
    *gl = std::cos(angle);
    *gr = std::sin(angle);
}

// ---- Reverb ---------------------------------------------------------------------
// Parallel feedback combs with damping, then series allpasses (one channel).
static const int SYNTH_COMBS = 4;
static const int SYNTH_ALLPASSES = 2;

struct SynthReverb {
    std::vector<float> comb[SYNTH_COMBS];
    std::vector<float> allpass[SYNTH_ALLPASSES];
    size_t combPos[SYNTH_COMBS];
    size_t allpassPos[SYNTH_ALLPASSES];
    float damp[SYNTH_COMBS];
    float feedback; // comb feedback, sets the decay time
    float damping;  // 0 bright .. 1 dark
};

// Delay lengths in ms; the spread keeps left and right uncorrelated.
static inline void synth_reverb_init(SynthReverb* r, float rate, float feedback, float damping,
                                     float spreadMs)
{
    static const float COMB_MS[SYNTH_COMBS] = {25.3f, 26.9f, 28.9f, 30.7f};
    static const float ALLPASS_MS[SYNTH_ALLPASSES] = {12.6f, 10.0f};
    for (int i = 0; i < SYNTH_COMBS; i++) {
        r->comb[i].assign(size_t((COMB_MS[i] + spreadMs) * 0.001f * rate), 0.0f);
        r->combPos[i] = 0;
        r->damp[i] = 0.0f;
    }
    for (int i = 0; i < SYNTH_ALLPASSES; i++) {
        r->allpass[i].assign(size_t((ALLPASS_MS[i] + spreadMs * 0.5f) * 0.001f * rate), 0.0f);
        r->allpassPos[i] = 0;
    }
    r->feedback = feedback;
    r->damping = damping;
}

static inline float synth_reverb(SynthReverb* r, float in)
{
    float out = 0.0f;
    for (int i = 0; i < SYNTH_COMBS; i++) {
        float& cell = r->comb[i][r->combPos[i]];
        float y = cell;
        r->damp[i] = y * (1.0f - r->damping) + r->damp[i] * r->damping;
        cell = in + r->damp[i] * r->feedback;
        r->combPos[i] = (r->combPos[i] + 1) % r->comb[i].size();
        out += y;
    }
    out *= 1.0f / SYNTH_COMBS;
    for (int i = 0; i < SYNTH_ALLPASSES; i++) {
        float& cell = r->allpass[i][r->allpassPos[i]];
        float y = cell - out;
        cell = out + cell * 0.5f;
        r->allpassPos[i] = (r->allpassPos[i] + 1) % r->allpass[i].size();
        out = y;
    }
    return out;
}

// ---- Levels ---------------------------------------------------------------------
static inline float synth_peak(const std::vector<float>& x)
{
    float peak = 0.0f;
    for (float v : x)
        peak = std::fabs(v) > peak ? std::fabs(v) : peak;
    return peak;
}

// The loudest stretch: the largest RMS over windows of the given length (the whole
// sound when it is shorter), hopping by a quarter window.
static inline float synth_loudness(const std::vector<float>& x, size_t window)
{
    if (window > x.size())
        window = x.size();
    float loudest = 0.0f;
    size_t hop = window / 4 > 0 ? window / 4 : 1;
    for (size_t start = 0; start + window <= x.size(); start += hop) {
        double sum = 0.0;
        for (size_t i = start; i < start + window; i++)
            sum += double(x[i]) * x[i];
        float rms = float(std::sqrt(sum / double(window)));
        loudest = rms > loudest ? rms : loudest;
    }
    return loudest;
}

static inline float synth_rms(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += double(v) * v;
    return x.empty() ? 0.0f : float(std::sqrt(sum / double(x.size())));
}

static inline float synth_db(float amplitude)
{
    return amplitude > 0.0f ? 20.0f * std::log10(amplitude) : -200.0f;
}
