// The oscillator's sine kernel against the double-precision sine rounded to single precision,
// which is what it promises (the correctly rounded sine), over the phases an oscillator reaches
// and the extremes it must survive. Lengths that are not multiples of four run the kernel's
// narrower paths on their last values, so every path meets the same reference.

#include "dsp/sources/SineKernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
float reference (float x)
{
    return (float) std::sin ((double) x);
}

bool same (float a, float b)
{
    return a == b || (std::isnan (a) && std::isnan (b));
}

TEST (SineKernel, IsTheCorrectlyRoundedSineOverAnOscillatorsPhases)
{
    std::mt19937 random (11);

    // A block's phases run from 0 past 2 pi by up to 64 steps of almost pi.
    for (const float range : { 6.3f, 200.0f, 1.0e5f })
        for (const int length : { 64, 63, 62, 61, 1 })
        {
            std::uniform_real_distribution<float> phase (-range, range);
            std::vector<float> x ((size_t) length), y ((size_t) length);
            int differing = 0;

            for (int round = 0; round < 2000; ++round)
            {
                for (auto& v : x)
                    v = phase (random);

                brcdsp::sinOfFloats (x.data(), y.data(), length);

                for (size_t i = 0; i < x.size(); ++i)
                    differing += same (y[i], reference (x[i])) ? 0 : 1;
            }

            EXPECT_EQ (differing, 0) << "phases up to " << range << ", " << length << " at a time";
        }
}

TEST (SineKernel, IsTheCorrectlyRoundedSineAlongAVoicesRampOfPhases)
{
    // A steady voice's phases climb by one step a sample, so four at a time mostly share a
    // quadrant (all sines, or all cosines) and now and then straddle a quadrant's edge.
    for (const float step : { 0.0005f, 0.013f, 0.14f, 0.23f, 0.7f, 1.5707964f, 3.1f })
        for (const int length : { 64, 62, 3 })
        {
            std::vector<float> x ((size_t) length), y ((size_t) length);
            int differing = 0;
            float phase = 0.0f;

            for (int block = 0; block < 3000; ++block)
            {
                for (auto& v : x)
                {
                    v = phase;
                    phase += step;
                }

                if (phase > 6.28318f)
                    phase -= 6.28318f * std::floor (phase / 6.28318f);

                brcdsp::sinOfFloats (x.data(), y.data(), length);

                for (size_t i = 0; i < x.size(); ++i)
                    differing += same (y[i], reference (x[i])) ? 0 : 1;
            }

            EXPECT_EQ (differing, 0) << "steps of " << step << ", " << length << " at a time";
        }
}

TEST (SineKernel, HugeArgumentsInfinitiesAndNaNStayInRangeAndInPlaceIsTheSame)
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> x { 0.0f, 1.0f, 3.14159265f, 1048575.9f, 1048577.0f, 2.0e6f, -3.0e7f, 1.0e30f, -1.0e38f, inf, -inf,
                           std::numeric_limits<float>::quiet_NaN(), 0.5f };
    std::vector<float> y (x.size()), inPlace = x;

    brcdsp::sinOfFloats (x.data(), y.data(), (int) x.size());
    brcdsp::sinOfFloats (inPlace.data(), inPlace.data(), (int) inPlace.size());

    for (size_t i = 0; i < x.size(); ++i)
    {
        EXPECT_TRUE (same (y[i], reference (x[i]))) << x[i];
        EXPECT_TRUE (same (inPlace[i], y[i])) << x[i];

        if (std::isfinite (x[i]))
        {
            EXPECT_LE (std::abs (y[i]), 1.0f) << x[i];
        }
    }
}
} // namespace
