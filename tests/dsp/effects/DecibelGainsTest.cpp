// The limiter's decibel conversions: the gains of its curve give std::pow's floats to the bit
// (the ends of the range and the values outside it their fixed gains), the detector's levels
// std::log10's, for any length and start.

#include "dsp/effects/DecibelGains.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using orvelle::test::bitsOf;
using orvelle::test::floatOf;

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

namespace
{
void expectTheReferenceLevels (const std::vector<float>& samples, float quietBound)
{
    std::vector<float> levels (samples.size(), 1.0f);
    brcdsp::levelsInDecibels (samples.data(), quietBound, levels.data(), (int) samples.size());
    int misses = 0;

    for (size_t k = 0; k < samples.size() && misses < 5; ++k)
    {
        const float expected = brcdsp::levelInDecibels (samples[k], quietBound);

        if (bitsOf (expected) != bitsOf (levels[k]))
        {
            ++misses;
            ADD_FAILURE() << "sample " << std::hexfloat << samples[k] << " (quiet below " << quietBound << ") gives "
                          << levels[k] << ", std::log10 " << expected;
        }
    }
}
} // namespace

TEST (DecibelLevels, EveryStrideOfTheFloatsGivesTheLibrarysLogarithms)
{
    // Magnitudes from 0 to infinity, one pattern in 1999, alternating signs, with no quiet bound
    // and with one of 0.0125.
    std::vector<float> samples;

    for (std::uint32_t u = 0; u <= bitsOf (std::numeric_limits<float>::infinity()); u += 1999u)
        samples.push_back (floatOf (u | ((u / 1999u) % 2 == 0 ? 0u : 0x80000000u)));

    for (float bound : { 0.0f, 0.0125f })
        expectTheReferenceLevels (samples, bound);
}

TEST (DecibelLevels, FixedCasesAndAnyLength)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    // 0x1.005a2cp+14 is where a product fused with its sum gives the float above the library's;
    // 1 and the powers of two leave logf a rest of exactly 1 (or 0.5).
    const std::vector<float> samples { 0x1.005a2cp+14f, 1.0f, -1.0f, 0.5f, 2.0f, 0.25f, 0.0001f, std::nextafter (0.0001f, 0.0f),
                                       1.0e-6f, 0.0f, -0.0f, 0.0125f, std::nextafter (0.0125f, 0.0f), 0.1f, -0.7f, 3.9f,
                                       inf, -inf, nan, 0.3f, 1.0e30f, 1.0e-40f, -0.05f };

    for (float bound : { 0.0f, 0.0125f })
        expectTheReferenceLevels (samples, bound);

    std::vector<float> levels (samples.size());
    brcdsp::levelsInDecibels (samples.data(), 0.0125f, levels.data(), (int) samples.size());
    EXPECT_EQ (levels[1], 0.0f);
    EXPECT_NEAR (levels[3], -6.0206f, 1.0e-4f);
    EXPECT_EQ (levels[6], 0.0f); // quiet
    EXPECT_NEAR (levels[11], -38.0618f, 1.0e-4f); // at the bound: not quiet
    EXPECT_EQ (levels[12], 0.0f);                 // just below it: quiet
    EXPECT_TRUE (std::isinf (levels[16]));
    EXPECT_TRUE (std::isnan (levels[18]));

    // Without a quiet bound the smallest magnitudes are held to 0.0001 (-80 dB).
    brcdsp::levelsInDecibels (samples.data(), 0.0f, levels.data(), (int) samples.size());
    EXPECT_NEAR (levels[8], -80.0f, 1.0e-4f);
    EXPECT_EQ (bitsOf (levels[8]), bitsOf (levels[21]));

    for (int length : { 0, 1, 3, 5, 7 })
    {
        std::vector<float> some (samples.size(), 5.0f);
        brcdsp::levelsInDecibels (samples.data() + 1, 0.0f, some.data(), length);

        for (int k = 0; k < (int) some.size(); ++k)
            ASSERT_EQ (bitsOf (k < length ? brcdsp::levelInDecibels (samples[(size_t) k + 1], 0.0f) : 5.0f), bitsOf (some[(size_t) k]))
                << "length " << length << " at " << k;
    }
}
