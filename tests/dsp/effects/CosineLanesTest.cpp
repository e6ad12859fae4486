// The reverb detune's cosines: cosinesOf gives std::cos's doubles to the bit over the detune's
// arguments (2 pi phase - 2 pi c / 3), across the edges where the library's steps change, for
// any length, in place, and with arguments the lanes leave to std::cos.

#include "dsp/effects/CosineLanes.h"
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
using orvelle::test::doubleOf;
constexpr double pi = 3.14159265358979323846;

/** Every argument's cosine against std::cos, to the bit; the first few misses. */
void expectTheArgumentsCosines (const std::vector<double>& arguments)
{
    std::vector<double> cosines (arguments.size(), 7.0);
    brcdsp::cosinesOf (arguments.data(), cosines.data(), (int) arguments.size());
    int misses = 0;

    for (size_t k = 0; k < arguments.size() && misses < 5; ++k)
    {
        const double expected = std::cos (arguments[k]);

        if (bitsOf (expected) != bitsOf (cosines[k]))
        {
            ++misses;
            ADD_FAILURE() << "argument " << std::hexfloat << arguments[k] << " gives " << cosines[k] << ", std::cos "
                          << expected;
        }
    }
}

/** The arguments side by side (vectors whose lanes take different roads through the steps) and
    each four times in a row (a vector that takes one road alone). */
void expectTheLibrarysCosines (const std::vector<double>& arguments)
{
    expectTheArgumentsCosines (arguments);

    std::vector<double> fourEach;
    for (const double v : arguments)
        fourEach.insert (fourEach.end(), { v, v, v, v });

    expectTheArgumentsCosines (fourEach);
}
} // namespace

TEST (CosineLanes, TheLanesRunWhereTheProcessorHasThem)
{
#if defined(__GNUC__) && defined(__x86_64__)
    __builtin_cpu_init();

    // A failed check at load (a C library whose cos steps differ) would turn the lanes off
    // without a sound: say so here.
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
    {
        EXPECT_TRUE (brcdsp::cosinesRunInLanes());
    }
#endif
}

TEST (CosineLanes, FixedCasesAndTheEdgesOfTheLibrarysSteps)
{
    // Arguments where one of the library's fused multiply-adds taken as a product and a sum
    // gives another double (the sine and cosine table's correction, the sine's Taylor
    // polynomial, its last term and its sum with da).
    std::vector<double> arguments { 0x1.7043a5b041224p+0, -0x1.62aeeea80709ap+0, 0x1.46631c004fa58p+1,
                                    -0x1.b30ab0dc89164p+0, -0x1.9de86aa5065b5p-5, 0x1.3562756becec2p+2,
                                    0x1.b1dd6ca31d406p+0,  -0x1.74b7a83167f3ep+0, -0x1.add54b82de0c3p+0,
                                    0x1.33fdea94939ep+2,   0x1.735c2d6854cc8p+0 };

    // The sizes where the steps change (1 below 2^-27, the cosine steps, pi/2 - |x|, the reduced
    // quadrants), the quadrants' edges, the edges of the sine's Taylor range (|a| of 0.126) and
    // the table's half steps: 64 doubles either side of each, both signs.
    std::vector<double> edges { 0x1p-27, 0.85546875, doubleOf (0x400368fd00000000ULL), 2.0 * pi };

    for (int m = 0; m <= 4; ++m)
        edges.insert (edges.end(), { m * pi / 2.0, (m + 0.5) * pi / 2.0, m * pi / 2.0 - 0.126, m * pi / 2.0 + 0.126 });

    for (int i = 0; i < 110; i += 7)
        edges.insert (edges.end(), { (i + 0.5) / 128.0, pi / 2.0 - (i + 0.5) / 128.0, pi + (i + 0.5) / 128.0 });

    for (const double e : edges)
    {
        double below = e, above = e;

        for (int step = 0; step < 64; ++step)
        {
            below = std::nextafter (below, -10.0);
            above = std::nextafter (above, 10.0);
            arguments.insert (arguments.end(), { below, above, -below, -above });
        }

        arguments.insert (arguments.end(), { e, -e });
    }

    expectTheLibrarysCosines (arguments);
}

TEST (CosineLanes, TheDetunesArgumentsGiveTheLibrarysCosines)
{
    // A stride through the detune's whole range, and its three arguments a sample as the phase
    // accumulates at a slow and a fast preset rate (a wrap included).
    std::vector<double> arguments;

    for (int k = 0; k < 300000; ++k)
        arguments.push_back (-4.0 * pi / 3.0 + (double) k * (10.0 * pi / 3.0 / 300000.0));

    for (const double rate : { 2.35702e-06, 5.89256e-05 })
    {
        double phase = 0.97;

        for (int i = 0; i < 100000; ++i)
        {
            for (int c = 0; c < 3; ++c)
                arguments.push_back (2.0 * pi * phase - 2.0 * pi * (double) c / 3.0);

            phase += rate;
            phase -= std::floor (phase);
        }
    }

    expectTheLibrarysCosines (arguments);
}

TEST (CosineLanes, AnyLengthInPlaceAndArgumentsLeftToTheLibrary)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();

    // Sizes of 105414350 and more, infinities and NaN go to std::cos with their vector's
    // neighbours; zeros and the tiniest sizes give 1.
    expectTheLibrarysCosines ({ 0.0, -0.0, 1.0e-300, -0x1p-28, 1.0e9, 2.0, -3.0, 4.0, nan, inf, -inf, 0.5, 105414350.0,
                                105414340.0, -1.0e20, 5.5 });

    std::vector<double> sweep (23);

    for (size_t k = 0; k < sweep.size(); ++k)
        sweep[k] = -4.0 + 0.43 * (double) k;

    for (int start : { 0, 1, 3 })
        for (int length : { 0, 1, 2, 3, 4, 5, 7, 19 })
        {
            std::vector<double> inPlace (sweep);
            brcdsp::cosinesOf (inPlace.data() + start, inPlace.data() + start, length);

            for (int k = 0; k < (int) sweep.size(); ++k)
            {
                const bool inside = k >= start && k < start + length;
                const double expected = inside ? std::cos (sweep[(size_t) k]) : sweep[(size_t) k];
                ASSERT_EQ (bitsOf (expected), bitsOf (inPlace[(size_t) k])) << "start " << start << " length " << length << " at " << k;
            }
        }
}
