// The generated step and ramp tables, by the properties the oscillator core relies on.

#include "dsp/sources/BlepTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
using brcdsp::blampTable;
using brcdsp::blampTableSize;
using brcdsp::blepTable;
using brcdsp::blepTableSize;

constexpr int idealEntry = 256; // the ideal step sits at sample 4

/** The band-limited step B, recovered from the residual table. */
std::vector<double> stepValues()
{
    std::vector<double> b (blepTableSize);
    for (int i = 0; i < blepTableSize; ++i)
        b[static_cast<size_t> (i)] = blepTable[i][0] + (i >= idealEntry ? 1.0 : 0.0);
    return b;
}

TEST (BlepTable, StepIsCausalAndRisesMonotonicallyToOneHalf)
{
    const auto b = stepValues();

    for (int i = 0; i <= 38; ++i)
        EXPECT_EQ (b[static_cast<size_t> (i)], 0.0) << "entry " << i;

    EXPECT_GT (b[39], 0.0);

    int half = 39;
    while (b[static_cast<size_t> (half)] < 0.5)
    {
        EXPECT_GE (b[static_cast<size_t> (half + 1)], b[static_cast<size_t> (half)]) << "entry " << half;
        ++half;
    }

    // One half near 4.27 samples.
    EXPECT_NEAR (half, 273, 3);

    // Whole samples before the edge stay small: the correction barely reaches back in time.
    EXPECT_LT (b[64], 1e-4);
    EXPECT_LT (b[128], 0.01);
    EXPECT_NEAR (b[256], 0.35, 0.03);
}

TEST (BlepTable, OvershootsRingsAndSettlesAtExactlyOne)
{
    const auto b = stepValues();

    size_t peak = 0;
    for (size_t i = 0; i < 1024; ++i)
        if (b[i] > b[peak])
            peak = i;

    EXPECT_NEAR (b[peak], 1.22, 0.02);
    EXPECT_NEAR (static_cast<int> (peak), 367, 8);

    int crossings = 0;
    for (size_t i = peak; i + 1 < b.size(); ++i)
        if ((b[i] - 1.0) * (b[i + 1] - 1.0) < 0.0)
            ++crossings;

    EXPECT_GE (crossings, 50);
    EXPECT_LE (crossings, 72);

    // Decaying ringing: small after 35 samples, gone at the end.
    for (int t = 35; t < 72; ++t)
        EXPECT_LT (std::abs (b[static_cast<size_t> (64 * t)] - 1.0), 0.006) << "sample " << t;

    for (int i = 4544; i < blepTableSize; ++i)
        EXPECT_EQ (blepTable[i][0], 0.0f) << "entry " << i;

    EXPECT_EQ (blepTable[blepTableSize - 1][1], 0.0f);
}

TEST (BlepTable, SlopeIsTheDifferenceToTheNextEntry)
{
    const auto b = stepValues();
    for (size_t i = 0; i + 1 < b.size(); ++i)
        ASSERT_NEAR (blepTable[i][1], b[i + 1] - b[i], 1e-6) << "entry " << i;
}

TEST (BlampTable, IsTheRunningIntegralOfTheStepMinusTheIdealRamp)
{
    const auto b = stepValues();
    double running = 0.0;

    for (int i = 0; i < blampTableSize; ++i)
    {
        running += (i < blepTableSize ? b[static_cast<size_t> (i)] : 1.0) / 64.0;
        const double ideal = std::max (0, i - idealEntry) / 64.0;
        ASSERT_NEAR (blampTable[i], running - ideal, 2e-5) << "entry " << i;
    }

    // It ends at 0, so a corner correction leaves no offset behind.
    EXPECT_NEAR (blampTable[blampTableSize - 1], 0.0f, 1e-6f);

    EXPECT_NEAR (blampTable[256], 0.1834f, 0.01f);

    int lowest = 0;
    for (int i = 0; i < blampTableSize; ++i)
        if (blampTable[i] < blampTable[lowest])
            lowest = i;

    EXPECT_NEAR (blampTable[lowest], -0.146f, 0.01f);
    EXPECT_NEAR (lowest, 321, 4);
}

TEST (BlepTable, TheStepIsBandLimitedToTheOutputNyquistFrequency)
{
    // The step's derivative, sampled at 64 positions per output sample, is the impulse the
    // corrections convolve the naive edges with. Aliases come from its energy above the output
    // Nyquist frequency (1/128 of the table's own rate).
    const auto b = stepValues();
    std::vector<double> impulse (b.size());
    for (size_t i = 0; i < b.size(); ++i)
        impulse[i] = (i + 1 < b.size() ? b[i + 1] : 1.0) - b[i];

    auto magnitudeAt = [&] (double cyclesPerOutputSample)
    {
        std::complex<double> sum;
        const double w = -2.0 * 3.14159265358979323846 * cyclesPerOutputSample / 64.0;
        for (size_t i = 0; i < impulse.size(); ++i)
            sum += impulse[i] * std::polar (1.0, w * static_cast<double> (i));
        return std::abs (sum);
    };

    EXPECT_NEAR (magnitudeAt (0.0), 1.0, 1e-6);
    EXPECT_NEAR (magnitudeAt (0.25), 1.0, 0.01) << "flat in the passband";

    // Everything at and above 0.55 of the output rate (which folds back below 0.45) is at least
    // 80 dB down.
    for (double f = 0.55; f <= 4.0; f += 0.0125)
        EXPECT_LT (magnitudeAt (f), 1e-4) << f << " cycles per sample";
}
} // namespace
