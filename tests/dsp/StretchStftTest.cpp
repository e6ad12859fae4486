// The time-stretch STFT and its half-bin real FFT, against first principles: the direct sum of
// the shifted transform, the Bessel function of the C++ library, perfect reconstruction of the
// normalised windows, and analysis followed directly by synthesis returning the input.
#include "SamplerTestSupport.h"

#include "dsp/sources/ShiftedRealFft.h"
#include "dsp/sources/StretchStft.h"

#include <random>

namespace
{
using namespace orvelle::samplertest;
using Complex = std::complex<float>;

std::vector<float> noise (int n, unsigned seed)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    std::vector<float> x ((size_t) n);

    for (auto& v : x)
        v = d (gen);

    return x;
}

class ShiftedTransform : public ::testing::TestWithParam<int>
{
};

TEST_P (ShiftedTransform, MatchesTheDirectSumAndInvertsToNTimesTheInput)
{
    const int n = GetParam();
    brcdsp::ShiftedRealFft fft;
    ASSERT_TRUE (fft.setSize (n));

    const auto x = noise (n, (unsigned) n);
    std::vector<Complex> bands ((size_t) n / 2);
    fft.forward (x.data(), bands.data());

    double worst = 0.0, scale = 0.0;

    for (int k = 0; k < n / 2; ++k)
    {
        std::complex<double> direct {};

        for (int t = 0; t < n; ++t)
            direct += (double) x[(size_t) t] * std::polar (1.0, -2.0 * pi * (k + 0.5) * t / n);

        worst = std::max (worst, std::abs (direct - std::complex<double> (bands[(size_t) k])));
        scale = std::max (scale, std::abs (direct));
    }

    EXPECT_LT (worst / scale, 2.0e-5) << "size " << n;

    std::vector<float> back ((size_t) n);
    fft.inverse (bands.data(), back.data());

    for (int t = 0; t < n; ++t)
        ASSERT_NEAR (back[(size_t) t], (float) n * x[(size_t) t], 2.0e-3f * (float) n) << t;
}

// Inner sizes 2^k, 3 * 2^k, 5 * 2^k, 7 * 2^k and 9 * 2^k (generic odd factors).
INSTANTIATE_TEST_SUITE_P (Sizes, ShiftedTransform, ::testing::Values (4, 8, 16, 24, 40, 56, 72, 120, 1024, 4096));

TEST (StretchStftSizes, TheFftSizeIsFourCTimesMNearTheBlock)
{
    EXPECT_EQ (brcdsp::StretchStft::chooseFftSize (4096), 4096);

    for (int block = 1; block <= 9000; block += 37)
    {
        const int n = brcdsp::StretchStft::chooseFftSize (block);
        ASSERT_GE (n, block) << block;
        ASSERT_EQ (n % 4, 0);

        // n = 4 c m with c a power of two and m in 1..6 or 8.
        bool found = false;

        for (int m : { 1, 2, 3, 4, 5, 6, 8 })
            for (int cc = 1; cc <= n; cc *= 2)
                found = found || cc * m * 4 == n;

        ASSERT_TRUE (found) << block << " -> " << n;
        ASSERT_LT (n, 2 * block + 64) << block;
    }
}

TEST (StretchStftWindows, KaiserFollowsTheBesselFunctionAndReconstructs)
{
    // Overlap 4: bandwidth 8 / 49 + 4, beta = pi sqrt (b^2 / 4 - 1), about 5.74.
    const double b = 8.0 / 49.0 + 4.0;
    const double beta = pi * std::sqrt (b * b / 4.0 - 1.0);
    EXPECT_NEAR (beta, 5.74, 0.01);

    brcdsp::StretchStft stft;
    stft.configure (1, 1, 4096, 1025, 1024);
    stft.setInterval (1024, 2);
    const auto& w = stft.getAnalysisWindow();

    // The shape (before the per-phase normalisation, which scales each phase alike here) is
    // I0 (beta sqrt (1 - x^2)) / I0 (beta); compare ratios to the library's Bessel function.
    const auto reference = [beta] (int i)
    {
        const double x = (2.0 * i + 1.0) / 4096.0 - 1.0;
        return std::cyl_bessel_i (0.0, beta * std::sqrt (1.0 - x * x));
    };

    for (int i : { 100, 700, 1500, 2047, 3000 })
        EXPECT_NEAR (w[(size_t) i] / w[2048], reference (i) / reference (2048), 2.0e-4) << i;

    for (int j = 0; j < 1024; j += 97)
    {
        double sum = 0.0;

        for (int i = j; i < 4096; i += 1024)
            sum += (double) w[(size_t) i] * w[(size_t) i];

        ASSERT_NEAR (sum, 1.0, 1.0e-5) << j;
    }

    EXPECT_NEAR (brcdsp::StretchStft::besselI0 (beta), std::cyl_bessel_i (0.0, beta), 1.0e-4);
}

TEST (StretchStftWindows, ConfinedGaussianReconstructsAtAnyOverlap)
{
    for (const int interval : { 64, 100, 128, 256 })
    {
        brcdsp::StretchStft stft;
        stft.configure (1, 1, 512, interval + 1, interval);
        const auto& w = stft.getAnalysisWindow();

        for (int j = 0; j < interval; ++j)
        {
            double sum = 0.0;

            for (int i = j; i < 512; i += interval)
                sum += (double) w[(size_t) i] * w[(size_t) i];

            ASSERT_NEAR (sum, 1.0, 1.0e-5) << interval << ":" << j;
        }
    }
}

TEST (StretchStftReset, TheOutputStartsOneIntervalInWithEmptyProducts)
{
    brcdsp::StretchStft stft;
    stft.configure (2, 2, 4096, 1025, 1024);
    stft.setInterval (1024, 2);
    stft.reset (0.1f);

    EXPECT_EQ (stft.getReadPosition(), 1024);
    EXPECT_EQ (stft.getWritePosition(), 4096);

    for (int i = 0; i < 1024; i += 101)
        EXPECT_EQ (stft.getWindowProduct (i), 1.0e-30f) << i;

    // Further on, the products stand for the later frames at a tenth of their weight.
    EXPECT_GT (stft.getWindowProduct (2048), 0.0f);
    EXPECT_LT (stft.getWindowProduct (2048), 0.1f * 4096.0f * 1.01f);
}

TEST (StretchStftRoundTrip, AnalysisThenSynthesisReturnsTheDelayedInput)
{
    // Blocks of 256 every 64 samples, Kaiser windows; no spectral change in between.
    const int block = 256, interval = 64;
    brcdsp::StretchStft stft;
    stft.configure (1, 1, block, interval + 1, interval);
    stft.setInterval (interval, 2);
    stft.reset (1.0f);

    const auto x = noise (4000, 7);
    std::vector<float> y;

    for (size_t t = 0; t < x.size(); ++t)
    {
        if (t % (size_t) interval == 0)
        {
            for (int s = 0; s < stft.getNumAnalysisSteps(); ++s)
                stft.analysisStep (s, 0);

            for (int s = 0; s < stft.getNumSynthesisSteps(); ++s)
                stft.synthesisStep (s);
        }

        y.push_back (stft.readOutput (0));
        stft.advanceOutput (1);

        const float* in[] = { x.data() + t };
        stft.writeInput (in, 0, 1);
    }

    // Find the delay, then require the match to be exact once the ring is full.
    int bestDelay = -1;
    double bestError = 1.0e30;

    for (int delay = 0; delay <= 2 * block; ++delay)
    {
        double e = 0.0;

        for (size_t t = 1000; t < 2000; ++t)
            e += std::abs ((double) y[t] - (double) x[t - (size_t) delay]);

        if (e < bestError)
        {
            bestError = e;
            bestDelay = delay;
        }
    }

    EXPECT_EQ (bestDelay, stft.getAnalysisOffset() + stft.getSynthesisOffset());

    for (size_t t = (size_t) (2 * block); t < x.size(); ++t)
        ASSERT_NEAR (y[t], x[t - (size_t) bestDelay], 1.0e-4f) << t;
}
} // namespace
