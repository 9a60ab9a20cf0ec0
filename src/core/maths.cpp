// SPDX-License-Identifier: GPL-3.0-or-later
// maths.cpp: sine, cosine, arctangent and power from IEEE 754's exact
// operations alone. Floats are worked in double precision and rounded once at
// the end; the series are cut where their next term is far below a double's
// last bit, so the float returned is nearly always the correctly rounded one.
#include "maths.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

// pi/2 in two parts: the first has 25 significant bits, so that a whole number
// of quarter turns below 2^28 times it is exact.
static const double PIO2_HI = 0x1.921fb5p+0;
static const double PIO2_LO = 0x1.110b4611a6263p-26;
static const double PIO2 = 0x1.921fb54442d18p+0;
static const double PIO4 = 0x1.921fb54442d18p-1;
static const double PI = 0x1.921fb54442d18p+1;
static const double INV_PIO2 = 0x1.45f306dc9c883p-1;
// Below this many radians the two-part reduction holds; above, the long one.
static const float MEDIUM_LIMIT = 0x1.921fb6p+28f;
// The fraction bits of 2/pi, first bit first: the long reduction's table.
static const uint32_t TWO_OVER_PI[] = {0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0,
                                       0xdb629599, 0x3c439041, 0xfe5163ab, 0xdebbc561};
// ln 2 in two parts, the first of 32 bits: exact times any double's exponent.
static const double LN2_HI = 0x1.62e42feep-1;
static const double LN2_LO = 0x1.a39ef35793c76p-33;
static const double INV_LN2 = 0x1.71547652b82fep+0;
static const double SQRT2 = 0x1.6a09e667f3bcdp+0;
static const double TAN_PI_8 = 0x1.a827999fcef32p-2;
// Added and taken away, it rounds a double under 2^51 to a whole number.
static const double TO_WHOLE = 0x1.8p52;

// ---- Series -------------------------------------------------------------------

// Taylor coefficients of sin y / y - 1 and cos y - 1 in powers of y^2, and of
// atan v / v - 1 and atanh s / s - 1 in powers of v^2 and s^2.
static const double SIN_TERMS[] = {
    -1.0 / 6,        1.0 / 120,        -1.0 / 5040,          1.0 / 362880,
    -1.0 / 39916800, 1.0 / 6227020800, -1.0 / 1307674368000, 1.0 / 355687428096000};
static const double COS_TERMS[] = {-1.0 / 2,
                                   1.0 / 24,
                                   -1.0 / 720,
                                   1.0 / 40320,
                                   -1.0 / 3628800,
                                   1.0 / 479001600,
                                   -1.0 / 87178291200,
                                   1.0 / 20922789888000,
                                   -1.0 / 6402373705728000};
static const double ATAN_TERMS[] = {-1.0 / 3,  1.0 / 5,  -1.0 / 7,  1.0 / 9,  -1.0 / 11, 1.0 / 13,
                                    -1.0 / 15, 1.0 / 17, -1.0 / 19, 1.0 / 21, -1.0 / 23};
static const double ATANH_TERMS[] = {1.0 / 3,  1.0 / 5,  1.0 / 7,  1.0 / 9,  1.0 / 11, 1.0 / 13,
                                     1.0 / 15, 1.0 / 17, 1.0 / 19, 1.0 / 21, 1.0 / 23};
// 1/n! for exp r, r^0 first.
static const double EXP_TERMS[] = {1.0,
                                   1.0,
                                   1.0 / 2,
                                   1.0 / 6,
                                   1.0 / 24,
                                   1.0 / 120,
                                   1.0 / 720,
                                   1.0 / 5040,
                                   1.0 / 40320,
                                   1.0 / 362880,
                                   1.0 / 3628800,
                                   1.0 / 39916800,
                                   1.0 / 479001600,
                                   1.0 / 6227020800,
                                   1.0 / 87178291200};

template <size_t N> static double maths_horner(const double (&terms)[N], double z)
{
    double sum = terms[N - 1];
    for (size_t i = N - 1; i-- > 0;)
        sum = sum * z + terms[i];
    return sum;
}

// ---- Angles -------------------------------------------------------------------

static uint32_t maths_float_bits(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    return bits;
}

// sin y and cos y for |y| up to a little over pi/4.
static double maths_sin_near(double y)
{
    double z = y * y;
    return y + y * z * maths_horner(SIN_TERMS, z);
}

static double maths_cos_near(double y)
{
    double z = y * y;
    return 1 + z * maths_horner(COS_TERMS, z);
}

// 32 bits of 2/pi's fraction from bit `at` (0 the first).
static uint32_t maths_two_over_pi_bits(int at)
{
    int word = at / 32, shift = at % 32;
    if (shift == 0)
        return TWO_OVER_PI[word];
    return TWO_OVER_PI[word] << shift | TWO_OVER_PI[word + 1] >> (32 - shift);
}

// x (at least MEDIUM_LIMIT, finite) as quarter turns and what is left over: x is
// m * 2^e, whole, and only the 96 bits of 2/pi that can reach x * 2/pi's last two
// whole bits and its fraction are multiplied by m, in integers.
static int maths_reduce_far(float x, double* rest)
{
    uint32_t bits = maths_float_bits(x) & 0x7fffffff;
    int e = int(bits >> 23) - 127 - 23;
    uint64_t m = (bits & 0x7fffff) | 0x800000;
    uint64_t low = m * maths_two_over_pi_bits(e + 62);
    uint64_t mid = m * maths_two_over_pi_bits(e + 30) + (low >> 32);
    uint64_t high = m * maths_two_over_pi_bits(e - 2) + (mid >> 32);
    int quarters = int(uint32_t(high) >> 30);
    // The fraction's top 64 bits, read as signed: in -1/2..1/2 of a quarter.
    uint64_t fraction = (uint64_t(high & 0x3fffffff) << 34) | (uint64_t(uint32_t(mid)) << 2) |
                        (uint32_t(low) >> 30);
    if (fraction >> 63)
        quarters++;
    *rest = double(int64_t(fraction)) * 0x1p-64 * PIO2;
    return quarters;
}

// x as a whole number of quarter turns (only its last two bits matter) and what
// is left over, in -pi/4..pi/4 or a hair beyond.
static int maths_reduce(float x, double* rest)
{
    if (x > -MEDIUM_LIMIT && x < MEDIUM_LIMIT) {
        double quarters = (double(x) * INV_PIO2 + TO_WHOLE) - TO_WHOLE;
        *rest = (double(x) - quarters * PIO2_HI) - quarters * PIO2_LO;
        return int(quarters);
    }
    int quarters = maths_reduce_far(x, rest);
    if (x < 0) {
        *rest = -*rest;
        quarters = -quarters;
    }
    return quarters;
}

static bool maths_finite(float x)
{
    return (maths_float_bits(x) & 0x7f800000) != 0x7f800000;
}

float maths_sin(float x)
{
    if (!maths_finite(x))
        return x - x;
    if (x == 0)
        return x; // -0 stays -0
    double y;
    switch (maths_reduce(x, &y) & 3) {
    case 0:
        return float(maths_sin_near(y));
    case 1:
        return float(maths_cos_near(y));
    case 2:
        return float(-maths_sin_near(y));
    default:
        return float(-maths_cos_near(y));
    }
}

float maths_cos(float x)
{
    if (!maths_finite(x))
        return x - x;
    double y;
    switch (maths_reduce(x, &y) & 3) {
    case 0:
        return float(maths_cos_near(y));
    case 1:
        return float(-maths_sin_near(y));
    case 2:
        return float(-maths_cos_near(y));
    default:
        return float(maths_sin_near(y));
    }
}

// atan t for t in 0..1: past tan(pi/8) turned by pi/4, then the angle halved
// once (tan(a/2) = u / (1 + sqrt(1 + u^2))) so that the series is short.
static double maths_atan_unit(double t)
{
    double turn = 0, u = t;
    if (t > TAN_PI_8) {
        turn = PIO4;
        u = (t - 1) / (t + 1);
    }
    double v = u / (1 + std::sqrt(1 + u * u));
    double w = v * v;
    return turn + 2 * (v + v * w * maths_horner(ATAN_TERMS, w));
}

float maths_atan2(float y, float x)
{
    if (x != x || y != y)
        return x + y;
    double ax = x < 0 ? -double(x) : double(x);
    double ay = y < 0 ? -double(y) : double(y);
    double angle; // of (ax, ay), 0..pi/2
    if (ay == ax)
        angle = ay == 0 ? 0 : PIO4; // both zero, or both infinite, or the diagonal
    else if (ay > ax)
        angle = PIO2 - maths_atan_unit(ax / ay);
    else
        angle = maths_atan_unit(ay / ax);
    if (maths_float_bits(x) >> 31)
        angle = PI - angle;
    return float(maths_float_bits(y) >> 31 ? -angle : angle);
}

// ---- Powers -------------------------------------------------------------------

static uint64_t maths_double_bits(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    return bits;
}

static double maths_double_of(uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, 8);
    return x;
}

// ln x for a finite x above 0: x = m * 2^e with m within sqrt(1/2)..sqrt(2), and
// ln m = 2 atanh((m - 1) / (m + 1)).
static double maths_log(double x)
{
    int shift = 0;
    if (x < 0x1p-1022) { // below the normal numbers: scale up first
        x *= 0x1p54;
        shift = -54;
    }
    uint64_t bits = maths_double_bits(x);
    int e = int(bits >> 52) - 1023 + shift;
    double m = maths_double_of((bits & 0x000fffffffffffff) | 0x3ff0000000000000);
    if (m > SQRT2) {
        m *= 0.5;
        e++;
    }
    double s = (m - 1) / (m + 1);
    double z = s * s;
    double lnM = 2 * s + 2 * s * z * maths_horner(ATANH_TERMS, z);
    return double(e) * LN2_HI + (double(e) * LN2_LO + lnM);
}

// y * 2^k, in steps that keep every factor a normal number.
static double maths_scale(double y, int k)
{
    while (k > 1000) {
        y *= 0x1p1000;
        k -= 1000;
    }
    while (k < -1000) {
        y *= 0x1p-1000;
        k += 1000;
    }
    return y * maths_double_of(uint64_t(k + 1023) << 52);
}

// e^z: z = k ln 2 + r with |r| under ln 2 / 2, and e^r by its series.
static double maths_exp(double z)
{
    if (z != z)
        return z;
    if (z > 709.8)
        return std::numeric_limits<double>::infinity();
    if (z < -745.2)
        return 0;
    double k = (z * INV_LN2 + TO_WHOLE) - TO_WHOLE;
    double r = (z - k * LN2_HI) - k * LN2_LO;
    return maths_scale(maths_horner(EXP_TERMS, r), int(k));
}

double maths_pow(double base, double x)
{
    if (!(base > 0) || base > std::numeric_limits<double>::max())
        return std::numeric_limits<double>::quiet_NaN();
    return maths_exp(x * maths_log(base));
}
