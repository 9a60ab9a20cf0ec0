// SPDX-License-Identifier: GPL-3.0-or-later
// The race's own maths against the system's, over the ranges a race uses and
// beyond, and atan2's signed zeros and infinities bit for bit.
#include "core/maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

namespace
{

// Two floats' distance in units in the last place; 0 for two NaNs.
int64_t ulps_apart(float a, float b)
{
    if (std::isnan(a) && std::isnan(b))
        return 0;
    auto ordered = [](float f) {
        int32_t i;
        std::memcpy(&i, &f, 4);
        return i < 0 ? int64_t(INT32_MIN) - i : int64_t(i);
    };
    return std::llabs(ordered(a) - ordered(b));
}

int64_t ulps_apart(double a, double b)
{
    int64_t i, j;
    std::memcpy(&i, &a, 8);
    std::memcpy(&j, &b, 8);
    return std::llabs(i - j); // both positive here
}

const int64_t CLOSE = 2; // ulps: "a few", the most a correct and the system's may part

struct AngleRange {
    const char* what;
    float low, high; // radians
};

// Headings over a ten-minute race at full lock, the angle between travel and
// road, and arguments far beyond any race.
const AngleRange ANGLE_RANGES[] = {
    {"near zero", -1e-3f, 1e-3f},
    {"one turn either way", -6.3f, 6.3f},
    {"a ten-minute race's heading", -3000, 3000},
    {"many turns", -1e6f, 1e6f},
    {"past the two-part reduction", 4e8f, 1e12f},
    {"the largest floats", 1e30f, 3e38f},
};

TEST(Maths, SineAndCosineWithinAFewUlpsOfTheSystems)
{
    std::mt19937 random(31);
    for (const AngleRange& r : ANGLE_RANGES) {
        std::uniform_real_distribution<float> angle(r.low, r.high);
        for (int i = 0; i < 200000; i++) {
            float x = angle(random);
            ASSERT_LE(ulps_apart(maths_sin(x), std::sin(x)), CLOSE) << r.what << ": sin " << x;
            ASSERT_LE(ulps_apart(maths_cos(x), std::cos(x)), CLOSE) << r.what << ": cos " << x;
            ASSERT_LE(ulps_apart(maths_sin(-x), -maths_sin(x)), 0) << r.what << ": odd " << x;
        }
    }
}

TEST(Maths, SineAndCosineKeepTheirExactValues)
{
    EXPECT_EQ(maths_cos(0), 1.0f);
    EXPECT_EQ(maths_sin(0), 0.0f);
    EXPECT_TRUE(std::signbit(maths_sin(-0.0f)));
    float tiny = 1e-30f;
    EXPECT_EQ(maths_sin(tiny), tiny);
    EXPECT_TRUE(std::isnan(maths_sin(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isnan(maths_cos(-std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isnan(maths_sin(std::numeric_limits<float>::quiet_NaN())));
}

struct PointRange {
    const char* what;
    float low, high; // either coordinate
};

// The road's directions between course points (values up to a million), the
// machine's travel per update, and tiny and huge coordinates.
const PointRange POINT_RANGES[] = {
    {"travel per update", -5, 5},
    {"between course points", -1e6f, 1e6f},
    {"tiny", -1e-30f, 1e-30f},
    {"huge", -3e38f, 3e38f},
};

TEST(Maths, ArctangentWithinAFewUlpsOfTheSystems)
{
    std::mt19937 random(31);
    for (const PointRange& r : POINT_RANGES) {
        std::uniform_real_distribution<float> coordinate(r.low, r.high);
        for (int i = 0; i < 400000; i++) {
            float y = coordinate(random), x = coordinate(random);
            ASSERT_LE(ulps_apart(maths_atan2(y, x), std::atan2(y, x)), CLOSE)
                << r.what << ": atan2(" << y << ", " << x << ")";
        }
    }
    // Whole-numbered course points, as most courses have: the diagonals and axes.
    for (int y = -40; y <= 40; y++)
        for (int x = -40; x <= 40; x++)
            ASSERT_LE(ulps_apart(maths_atan2(float(y), float(x)), std::atan2(float(y), float(x))),
                      CLOSE)
                << "atan2(" << y << ", " << x << ")";
}

TEST(Maths, ArctangentOfZerosAndInfinitiesIsTheSystemsBitForBit)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {0.0f, -0.0f, inf, -inf, 1.0f, -1.0f};
    for (float y : values) {
        for (float x : values) {
            float ours = maths_atan2(y, x), system = std::atan2(y, x);
            uint32_t a, b;
            std::memcpy(&a, &ours, 4);
            std::memcpy(&b, &system, 4);
            EXPECT_EQ(a, b) << "atan2(" << y << ", " << x << "): " << ours << " against " << system;
        }
    }
    EXPECT_TRUE(std::isnan(maths_atan2(std::numeric_limits<float>::quiet_NaN(), 1)));
    EXPECT_TRUE(std::isnan(maths_atan2(1, std::numeric_limits<float>::quiet_NaN())));
}

struct PowerRange {
    const char* what;
    double base, low, high; // the exponent from low to high
};

// The brake's and the drag's single-precision 1.03 and 1.01 raised to any speed
// a machine reaches, and a few bases and exponents beyond.
const PowerRange POWER_RANGES[] = {
    {"brake", 1.0299999713897705, 0, 30},
    {"drag", 1.0099999904632568, 0, 30},
    {"halves", 0.5, -1, 1},
    {"tens", 10, -0.04, 0.04},
};

TEST(Maths, PowerWithinAFewUlpsOfTheSystemsWhileTheExponentIsModest)
{
    std::mt19937 random(31);
    for (const PowerRange& r : POWER_RANGES) {
        std::uniform_real_distribution<double> exponent(r.low, r.high);
        for (int i = 0; i < 200000; i++) {
            double x = exponent(random);
            ASSERT_LE(ulps_apart(maths_pow(r.base, x), std::pow(r.base, x)), CLOSE)
                << r.what << ": " << r.base << "^" << x;
        }
    }
    EXPECT_EQ(maths_pow(1.0299999713897705, 0), 1.0) << "a machine at rest brakes by nothing";
    EXPECT_EQ(maths_pow(2, 10), 1024.0);
    EXPECT_EQ(maths_pow(2, -1074), std::pow(2.0, -1074.0)) << "the smallest subnormal";
    EXPECT_EQ(maths_pow(2, 1100), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(maths_pow(0, 1)));
    EXPECT_TRUE(std::isnan(maths_pow(-2, 2)));
}

} // namespace
