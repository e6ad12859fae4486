// The limiter's gains of its curve: the lanes give std::pow's floats to the bit, the ends of the
// range and the values outside it take their fixed gains, any length and any start.

#include "dsp/effects/DecibelGains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
std::uint32_t bitsOf (float v)
{
    std::uint32_t u;
    std::memcpy (&u, &v, sizeof u);
    return u;
}

float floatOf (std::uint32_t u)
{
    float v;
    std::memcpy (&v, &u, sizeof v);
    return v;
}

/** Every value's gain against the one-at-a-time reference, to the bit; the first few misses. */
void expectTheReferenceGains (const std::vector<float>& values)
{
    std::vector<float> gains (values.size(), -1.0f);
    brcdsp::gainsOfDecibels (values.data(), gains.data(), (int) values.size());
    int misses = 0;

    for (size_t k = 0; k < values.size() && misses < 5; ++k)
    {
        const float expected = brcdsp::gainOfDecibels (values[k]);

        if (bitsOf (expected) != bitsOf (gains[k]))
        {
            ++misses;
            ADD_FAILURE() << "value " << std::hexfloat << values[k] << " gives " << gains[k] << ", std::pow "
                          << expected;
        }
    }
}
} // namespace

TEST (DecibelGains, TheLanesRunWhereTheProcessorHasThem)
{
#if defined(__GNUC__) && defined(__x86_64__)
    __builtin_cpu_init();

    // On such a machine a failed check at load (a C library whose powf steps differ) would turn
    // the lanes off without a sound: say so here.
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
    {
        EXPECT_TRUE (brcdsp::decibelGainsRunInLanes());
    }
#endif
}

TEST (DecibelGains, EveryStrideOfTheRangeGivesTheLibrarysPowers)
{
    // Float patterns from the smallest negative up to -100 dB, one in 997, and the floats next to
    // each whole and hundredth decibel.
    std::vector<float> values;

    for (std::uint32_t u = 0x80000001u; u <= bitsOf (-100.0f); u += 997u)
        values.push_back (floatOf (u));

    for (int k = 0; k <= 10000; ++k)
    {
        const float v = -(float) k / 100.0f;
        values.insert (values.end(), { v, std::nextafter (v, 1.0f), std::nextafter (v, -200.0f) });
    }

    expectTheReferenceGains (values);
}

TEST (DecibelGains, FixedCasesAndTheEndsOfTheRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // -0x1.65aa1p+1 / 20 is where a product fused with the next sum (one rounding instead of two)
    // gives the float below the library's.
    const std::vector<float> values { 0.0f,   -0.0f,   -20.0f * 0x1.65aa1p+1f, -6.0f,  -100.0f,
                                      std::nextafter (-100.0f, 0.0f),           -100.5f, -1.0e30f,
                                      0.5f,   nan,     -std::numeric_limits<float>::infinity(), -1.0e-40f,
                                      -3.0f,  -0.01f,  -60.0f };
    expectTheReferenceGains (values);

    std::vector<float> gains (values.size());
    brcdsp::gainsOfDecibels (values.data(), gains.data(), (int) values.size());
    EXPECT_EQ (gains[0], 1.0f);
    EXPECT_EQ (gains[1], 1.0f);
    EXPECT_EQ (gains[4], 0.0f);
    EXPECT_GT (gains[5], 0.0f);
    EXPECT_EQ (gains[6], 0.0f);
    EXPECT_EQ (gains[9], 0.0f);
    EXPECT_NEAR (gains[3], 0.501187f, 1.0e-6f);
}

TEST (DecibelGains, AnyLengthAndStartAndInPlace)
{
    std::vector<float> curve (67);

    for (size_t k = 0; k < curve.size(); ++k)
        curve[k] = k % 5 == 0 ? 0.0f : -0.37f * (float) k;

    for (int start : { 0, 1, 3 })
        for (int length : { 0, 1, 3, 4, 5, 63 })
        {
            std::vector<float> inPlace (curve);
            brcdsp::gainsOfDecibels (inPlace.data() + start, inPlace.data() + start, length);

            for (int k = 0; k < (int) curve.size(); ++k)
            {
                const bool inside = k >= start && k < start + length;
                const float expected = inside ? brcdsp::gainOfDecibels (curve[(size_t) k]) : curve[(size_t) k];
                ASSERT_EQ (bitsOf (expected), bitsOf (inPlace[(size_t) k])) << "start " << start << " length " << length << " at " << k;
            }
        }
}
