// SPDX-License-Identifier: GPL-3.0-or-later
// bench_maths.cpp: the race's own sine, cosine, arctangent and power against the
// system's, each over a race's arguments (headings, travel, speeds): time per
// call. The race update makes about five sines and cosines, two arctangents and
// two powers; bench_tape's replay gives the whole update.
//   bench_maths --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
#include "core/maths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

const int ARGUMENTS = 4096;

std::vector<float> arguments(float low, float high)
{
    std::mt19937 random(31);
    std::uniform_real_distribution<float> pick(low, high);
    std::vector<float> v(ARGUMENTS);
    for (float& x : v)
        x = pick(random);
    return v;
}

// One call per iteration, over the arguments in turn.
template <typename F> void run(benchmark::State& state, const std::vector<float>& v, F f)
{
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f(v[i]));
        i = (i + 1) % v.size();
    }
}

const std::vector<float>& headings()
{
    static const std::vector<float> v = arguments(-60, 60);
    return v;
}

const std::vector<float>& speeds()
{
    static const std::vector<float> v = arguments(0, 3);
    return v;
}

void BM_SineOurs(benchmark::State& s)
{
    run(s, headings(), [](float x) { return maths_sin(x); });
}
void BM_SineSystems(benchmark::State& s)
{
    run(s, headings(), [](float x) { return std::sin(x); });
}
void BM_CosineOurs(benchmark::State& s)
{
    run(s, headings(), [](float x) { return maths_cos(x); });
}
void BM_CosineSystems(benchmark::State& s)
{
    run(s, headings(), [](float x) { return std::cos(x); });
}
// The travel's direction: components of a few world units.
void BM_ArctangentOurs(benchmark::State& s)
{
    run(s, headings(), [](float x) { return maths_atan2(x * 0.05f, 1.5f - x * 0.02f); });
}
void BM_ArctangentSystems(benchmark::State& s)
{
    run(s, headings(), [](float x) { return std::atan2(x * 0.05f, 1.5f - x * 0.02f); });
}
// The brake's base raised to a speed.
void BM_PowerOurs(benchmark::State& s)
{
    run(s, speeds(), [](float x) { return maths_pow(1.0299999713897705, double(x)); });
}
void BM_PowerSystems(benchmark::State& s)
{
    run(s, speeds(), [](float x) { return std::pow(1.0299999713897705, double(x)); });
}

} // namespace

BENCHMARK(BM_SineOurs);
BENCHMARK(BM_SineSystems);
BENCHMARK(BM_CosineOurs);
BENCHMARK(BM_CosineSystems);
BENCHMARK(BM_ArctangentOurs);
BENCHMARK(BM_ArctangentSystems);
BENCHMARK(BM_PowerOurs);
BENCHMARK(BM_PowerSystems);
BENCHMARK_MAIN();
