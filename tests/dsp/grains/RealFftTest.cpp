// The grains effect's real FFT against a direct DFT in double precision: the packed layout with
// the positive exponent (element N/2 + k is minus the imaginary part of the usual real FFT),
// no scaling, the round trip, and the fixed-size members against the general ones.

#include "dsp/grains/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using brcdsp::RealFft;

// Each test builds its own set, and the same two tables serve every order used here, from 1 to 12.
struct Tables
{
    Tables()
    {
        RealFft::makeBitReversal (bitReversal);
        RealFft::makeRotationSteps (steps);
    }
    std::uint8_t bitReversal[256] {};
    RealFft::Complex steps[RealFft::numRotationSteps] {};
};

std::vector<float> randomSignal (int n, unsigned seed)
{
    // A fixed seed repeats the same signal on every run, so a failure can be reproduced.
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = uniform (generator);
    return x;
}

/** The usual real DFT, X[k] = sum x[m] e^(-2 pi i k m / N), k = 0 .. N/2. */
std::vector<std::complex<double>> usualDft (const std::vector<float>& x)
{
    const auto n = x.size();
    std::vector<std::complex<double>> result (n / 2 + 1);
    // Reducing k * m modulo n keeps the angle within one turn without changing the factor, which
    // has period n: with n = 16, k = 3 and m = 7, 21 becomes 5. The sums start at zero because the
    // vector value-initialises its elements.
    for (size_t k = 0; k <= n / 2; ++k)
        for (size_t m = 0; m < n; ++m)
            result[k] += (double) x[m] * std::polar (1.0, -2.0 * M_PI * (double) ((k * m) % n) / (double) n);
    return result;
}

TEST (RealFft, BitReversalTableReversesEightBits)
{
    Tables t;
    // Bit 0 moves to bit 7, so 00000001 becomes 10000000 (128), and 00000011 becomes 11000000
    // (192).
    EXPECT_EQ (t.bitReversal[1], 128);
    EXPECT_EQ (t.bitReversal[3], 192);
    EXPECT_EQ (t.bitReversal[0x0f], 0xf0);
    EXPECT_EQ (t.bitReversal[255], 255);
}

// The parameter is the order, the base-2 logarithm of N.
class RealFftSizes : public ::testing::TestWithParam<int> {};

TEST_P (RealFftSizes, ForwardIsThePositiveExponentTransformPacked)
{
    Tables t;
    const int order = GetParam();
    const int n = 1 << order;
    auto x = randomSignal (n, 17u + (unsigned) order);
    const auto reference = usualDft (x);

    std::vector<float> out ((size_t) n);
    // The transform overwrites its input, so it gets a copy; x must survive for the round trip
    // below.
    auto input = x;
    RealFft::forward (input.data(), out.data(), t.bitReversal, t.steps, order);

    double worst = 0.0, norm = 0.0;
    for (int k = 0; k <= n / 2; ++k)
    {
        worst = std::max (worst, std::abs (out[(size_t) k] - reference[(size_t) k].real()));
        norm = std::max (norm, std::abs (reference[(size_t) k]));
    }
    // Bins 0 and N/2 of a real signal have no imaginary part and get no slot. For N = 16, elements
    // 0 to 8 hold real parts and 9 to 15 the negated imaginary parts of bins 1 to 7, hence the sum
    // here instead of a difference.
    for (int k = 1; k < n / 2; ++k)
        worst = std::max (worst, std::abs (out[(size_t) (n / 2 + k)] + reference[(size_t) k].imag()));

    // Dividing by the largest bin magnitude makes one limit fit all sizes, as the unscaled bins
    // grow with N.
    EXPECT_LT (worst / norm, 2e-5) << "N = " << n;
    EXPECT_NE (input, x) << "the input array serves as scratch";

    // Round trip: N times the samples.
    std::vector<float> back ((size_t) n);
    RealFft::inverse (out.data(), back.data(), t.bitReversal, t.steps, order);
    double error = 0.0;
    for (int i = 0; i < n; ++i)
        error = std::max (error, std::abs (back[(size_t) i] - (double) n * x[(size_t) i]));
    // The rotations come from repeated multiplication, so the error grows with the pass size.
    EXPECT_LT (error / n, 1e-4) << "N = " << n;
}

// The range excludes its end: orders 4 to 12, N = 16 to 4096, with names such as n16.
INSTANTIATE_TEST_SUITE_P (Grains, RealFftSizes, ::testing::Range (4, 13),
                          [] (const auto& paramInfo) { return "n" + std::to_string (1 << paramInfo.param); });

TEST (RealFft, ImpulseAndPureToneLandWhereTheLayoutSays)
{
    Tables t;
    const int order = 8, n = 1 << order;
    std::vector<float> out ((size_t) n);

    std::vector<float> impulse ((size_t) n, 0.0f);
    impulse[0] = 1.0f;
    RealFft::forward (impulse.data(), out.data(), t.bitReversal, t.steps, order);
    for (int k = 0; k < n; ++k)
        EXPECT_NEAR (out[(size_t) k], k <= n / 2 ? 1.0f : 0.0f, 1e-6f) << k;

    // Five whole cycles fit in the 256 samples, so all the energy falls in one bin, with height
    // N/2 = 128.
    const int k0 = 5;
    std::vector<float> c ((size_t) n), s ((size_t) n);
    for (int m = 0; m < n; ++m)
    {
        c[(size_t) m] = (float) std::cos (2.0 * M_PI * m * k0 / n);
        s[(size_t) m] = (float) std::sin (2.0 * M_PI * m * k0 / n);
    }

    RealFft::forward (c.data(), out.data(), t.bitReversal, t.steps, order);
    for (int k = 0; k < n; ++k)
        EXPECT_NEAR (out[(size_t) k], k == k0 ? n / 2.0f : 0.0f, 1e-3f) << k;

    // The usual transform of this sine has -128i at bin 5; the negated imaginary part puts +128 at
    // element 133.
    RealFft::forward (s.data(), out.data(), t.bitReversal, t.steps, order);
    for (int k = 0; k < n; ++k)
        EXPECT_NEAR (out[(size_t) k], k == n / 2 + k0 ? n / 2.0f : 0.0f, 1e-3f) << "+N/2 at N/2 + k0: " << k;
}

TEST (RealFft, FixedSizeMembersEqualTheGeneralOnes)
{
    Tables t;
    const auto x = randomSignal (4096, 3u);
    auto a = x, b = x;
    std::vector<float> general (4096), fixed (4096);
    RealFft::forward (a.data(), general.data(), t.bitReversal, t.steps, 12);
    RealFft::forward4096 (b.data(), fixed.data(), t.bitReversal, t.steps);
    // Exact equality requires both paths to round identically; a reordered sum in one of them
    // could fail here.
    EXPECT_EQ (general, fixed);

    // Both inverses start from the same spectrum, so a forward mismatch cannot show up as an
    // inverse one.
    auto c = general, d = general;
    std::vector<float> backGeneral (4096), backFixed (4096);
    RealFft::inverse (c.data(), backGeneral.data(), t.bitReversal, t.steps, 12);
    RealFft::inverse4096 (d.data(), backFixed.data(), t.bitReversal, t.steps);
    EXPECT_EQ (backGeneral, backFixed);
}

TEST (RealFft, InverseOfAtMostEightPointsCopies)
{
    Tables t;
    // At 2, 4 and 8 points the packed values must come back unchanged, so the N-fold round trip is
    // tested only from order 4.
    for (int order : { 1, 2, 3 })
    {
        const int n = 1 << order;
        auto x = randomSignal (n, 9u);
        std::vector<float> out ((size_t) n);
        auto input = x;
        RealFft::inverse (input.data(), out.data(), t.bitReversal, t.steps, order);
        EXPECT_EQ (out, x);
    }
}
} // namespace
