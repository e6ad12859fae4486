// The per-sample parameter stream: a linear ramp over blocks, its mapping, the smoothing flag
// and the snap on prepare and reset.

#include "dsp/sources/RampedValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using brcdsp::RampedValue;

float doubleIt (float x) { return 2.0f * x; }

TEST (RampedValue, RampsLinearlyPerSampleAcrossBlocks)
{
    std::atomic<float> source { 0.0f };
    RampedValue stream;
    stream.setSource (&source);
    stream.prepare (1000.0, 16); // ramp of 50 samples

    EXPECT_EQ (stream.getRampLengthInSamples(), 50);
    source = 10.0f;

    std::vector<float> values;
    std::vector<bool> flags;
    for (int block = 0; block < 5; ++block)
    {
        stream.process (16);
        flags.push_back (stream.isSmoothing());
        values.insert (values.end(), stream.getSmoothedBuffer(), stream.getSmoothedBuffer() + 16);
    }

    for (size_t i = 0; i < values.size(); ++i)
    {
        const float expected = i < 50 ? 10.0f * static_cast<float> (i + 1) / 50.0f : 10.0f;
        ASSERT_NEAR (values[i], expected, 1e-4f) << i;
    }

    // Samples 48 .. 49 of the fourth block still ramp; the fifth block is steady.
    EXPECT_EQ (flags, (std::vector<bool> { true, true, true, true, false }));
}

TEST (RampedValue, ANewTargetRestartsTheRampFromTheCurrentValue)
{
    RampedValue stream;
    stream.prepare (1000.0, 10);
    stream.process (0.0f, 10);
    stream.process (5.0f, 10); // 10 of 50 steps toward 5
    EXPECT_NEAR (stream.getCurrentValue(), 1.0f, 1e-5f);

    stream.process (-5.0f, 10); // from 1 toward -5 in 50 steps
    EXPECT_NEAR (stream.getSmoothedBuffer()[0], 1.0f - 6.0f / 50.0f, 1e-5f);
    EXPECT_NEAR (stream.getCurrentValue(), 1.0f - 60.0f / 50.0f, 1e-5f);
}

TEST (RampedValue, TheMappingAppliesToEverySourceValue)
{
    std::atomic<float> source { 3.0f };
    RampedValue stream;
    stream.setSource (&source);
    stream.setMapping (&doubleIt);
    stream.prepare (48000.0, 64);

    // prepare snaps to the mapped value, with no ramp.
    EXPECT_EQ (stream.getCurrentValue(), 6.0f);
    stream.process (64);
    EXPECT_FALSE (stream.isSmoothing());
    EXPECT_EQ (stream.getSmoothedBuffer()[63], 6.0f);

    source = 4.0f;
    stream.process (64);
    EXPECT_TRUE (stream.isSmoothing());
    EXPECT_EQ (stream.getTargetValue(), 8.0f);

    stream.reset();
    EXPECT_EQ (stream.getCurrentValue(), 8.0f);
    stream.process (64);
    EXPECT_FALSE (stream.isSmoothing());
}

TEST (RampedValue, ZeroRampFollowsAtOnceAndLongBlocksAreCut)
{
    RampedValue stream;
    stream.setRampLength (0.0);
    stream.prepare (44100.0, 8);
    stream.process (7.0f, 8);
    EXPECT_FALSE (stream.isSmoothing());
    EXPECT_EQ (stream.getSmoothedBuffer()[0], 7.0f);

    // More samples than prepared: only the prepared block is written, nothing beyond.
    stream.process (9.0f, 1000);
    EXPECT_EQ (stream.getSmoothedBuffer()[7], 9.0f);
}
} // namespace
