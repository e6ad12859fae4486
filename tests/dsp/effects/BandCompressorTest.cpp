// The band compressor's gain computer, regions and smoothing against the formulas.

#include "dsp/effects/BandCompressor.h"

#include "EffectHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using brcdsp::BandCompressor;

BandCompressor makeBand (float thresholdDb, float lower, float upper, float ratio)
{
    BandCompressor band;
    band.prepare (48000.0);
    band.setThreshold (thresholdDb);
    band.setOffsets (lower, upper);
    band.updateKnee();
    band.setRatios (ratio);
    return band;
}

TEST (BandCompressor, TheGainComputerFollowsItsSlopesOutsideTheKneesAndIsZeroBetween)
{
    // Threshold -20, offsets -10 / +10: lower -30, upper -10, knee 12 (0.6 x 20), half 6.
    const auto band = makeBand (-20.0f, -10.0f, 10.0f, 4.0f);
    EXPECT_EQ (band.getKneeWidth(), 12.0f);

    struct Row
    {
        float level, target;
    };

    const Row rows[] {
        { -50.0f, 0.75f * 20.0f }, // far below: -upwardSlope x d
        { -40.0f, 0.75f * 10.0f },
        { -20.0f, 0.0f },          // between the knees
        { 10.0f, -0.75f * 20.0f }, // far above: downwardSlope x v
        { 0.0f, -0.75f * 10.0f },
        { -200.0f, 24.0f },        // clamped
        { 40.0f, -24.0f },
    };

    for (const auto& r : rows)
        EXPECT_NEAR (band.targetGainFor (r.level), r.target, 1e-5f) << r.level;

    // Inside a knee: the smoothstep blend, continuous at both ends.
    const float w = 6.0f;
    const auto s = [] (float a) { return a * a * (3.0f - 2.0f * a); };
    const float d = 2.0f; // level -28, lower -30
    EXPECT_NEAR (band.targetGainFor (-28.0f), -(1.0f - s ((d + w) / (2.0f * w))) * 0.75f * d, 1e-5f);
    EXPECT_NEAR (band.targetGainFor (-30.0f - w), 0.75f * w, 1e-4f);
    EXPECT_NEAR (band.targetGainFor (-10.0f + w), -0.75f * w, 1e-4f);
}

TEST (BandCompressor, RatiosOutsideTheirRangeGiveRatioOneAndKneesAtLeastThree)
{
    BandCompressor band;
    band.prepare (44100.0);

    for (const float r : { 0.0f, -2.0f, 0.5f, 999.0f, 5000.0f })
    {
        band.setRatios (r);
        EXPECT_EQ (band.getUpwardRatio(), 1.0f) << r;
        EXPECT_EQ (band.getUpwardSlope(), 0.0f) << r;
        EXPECT_EQ (band.getDownwardSlope(), 0.0f) << r;
    }

    band.setRatios (500.0f);
    EXPECT_EQ (band.getDownwardRatio(), 100.0f);

    // Ratio 1: no gain change whatever the level.
    band.setRatios (1.0f);
    band.setThreshold (-20.0f);

    for (const float level : { -90.0f, -20.0f, 0.0f })
        EXPECT_EQ (band.targetGainFor (level), 0.0f) << level;

    band.setOffsets (0.0f, 0.0f);
    band.updateKnee();
    EXPECT_EQ (band.getKneeWidth(), 3.0f);
}

TEST (BandCompressor, RegionsChangeWithHalfADecibelOfHysteresis)
{
    // Threshold -20, offsets -10/+10: lower -30, upper -10.
    const auto band = makeBand (-20.0f, -10.0f, 10.0f, 4.0f);

    struct Row
    {
        int from;
        float level;
        int to;
    };

    const Row rows[] { { 0, -29.5f, 0 }, { 0, -29.4f, 1 }, { 0, -10.4f, 2 }, { 1, -30.4f, 1 }, { 1, -30.6f, 0 },
                       { 1, -9.6f, 1 },  { 1, -9.4f, 2 },  { 2, -10.4f, 2 }, { 2, -10.6f, 1 }, { 2, -29.6f, 0 } };

    for (const auto& r : rows)
        EXPECT_EQ (band.nextRegion (r.from, r.level), r.to) << r.from << " at " << r.level;

    // Offsets (0, 0) still put the thresholds a decibel either side.
    const auto narrow = makeBand (-20.0f, 0.0f, 0.0f, 4.0f);
    EXPECT_EQ (narrow.nextRegion (1, -18.6f), 1);
    EXPECT_EQ (narrow.nextRegion (1, -18.4f), 2);
}

TEST (BandCompressor, SilenceClimbsToTheFullBoostWithTheFastAttack)
{
    auto band = makeBand (-30.0f, -10.0f, 10.0f, 4.0f);
    band.setAttack (0.01f);
    std::vector<float> silence (4800, 0.0f), gains (4800);
    band.process (silence.data(), gains.data(), 4800);

    EXPECT_EQ (band.getRegion(), 0);
    EXPECT_NEAR (band.getBlockMaxLevel(), -100.0f, 1e-4f);

    // The gain follows 24 dB x (1 - (1 - c)^n) with c from 0.3 x 10 ms.
    const double c = 1.0 - std::exp (-1.0 / (0.003 * 48000.0));
    const double expectedDb = 24.0 * (1.0 - std::pow (1.0 - c, 4800.0 - 1.0)) ; // the first sample still moves from 0
    EXPECT_NEAR (band.getGainDb(), expectedDb, 0.05);
    EXPECT_NEAR (gains.back(), std::pow (10.0f, band.getGainDb() / 20.0f), 1e-4f);

    // A block of no samples reports no level.
    band.process (silence.data(), gains.data(), 0);
    EXPECT_TRUE (std::isinf (band.getBlockMaxLevel()) && band.getBlockMaxLevel() < 0.0f);
}

TEST (BandCompressor, AGainAtOrBelowMinusOneHundredDecibelsIsExactlyZero)
{
    auto band = makeBand (-20.0f, -10.0f, 10.0f, 4.0f);
    band.setMakeUp (-130.0f);
    std::vector<float> input (64, 0.1f), gains (64);
    band.process (input.data(), gains.data(), 64);

    for (const float g : gains)
        EXPECT_EQ (g, 0.0f);
}

TEST (BandCompressor, ALoudSineSettlesAtTheDownwardTarget)
{
    // A 0 dBFS sine: peak level near 0 dB, RMS -3 dB, detector about -2.4 dB on average.
    auto band = makeBand (-20.0f, -10.0f, 10.0f, 4.0f);
    const auto input = orvelle::fxtest::sine (48000, 1000.0, 48000.0, 1.0f);
    std::vector<float> gains (input.size());
    band.process (input.data(), gains.data(), (int) input.size());

    EXPECT_EQ (band.getRegion(), 2);
    EXPECT_LT (band.getGainDb(), -4.0f);
    EXPECT_GT (band.getGainDb(), -10.0f);
}
} // namespace
