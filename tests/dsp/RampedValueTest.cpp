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

/** A steady stream skips rewriting a buffer that holds its value; every sample of the block
    must still hold it after a ramp that ended in the last block, after a short block, and after
    a new target equal to the old one in the middle of a ramp. */
TEST (RampedValue, ASteadyBlockHoldsTheTargetInEverySample)
{
    RampedValue stream;
    stream.prepare (1000.0, 16); // ramp of 50 samples
    const auto expectAll = [&stream] (float value, int n, const char* when)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (stream.getSmoothedBuffer()[i], value) << when << ", sample " << i;
    };

    stream.process (0.0f, 16);
    stream.process (2.0f, 16); // 16 of the 50 steps
    stream.process (2.0f, 16); // the same target mid-ramp: the ramp goes on
    EXPECT_TRUE (stream.isSmoothing());
    EXPECT_NEAR (stream.getSmoothedBuffer()[15], 2.0f * 32.0f / 50.0f, 1e-5f);

    stream.process (2.0f, 16);
    stream.process (2.0f, 16); // the ramp ends at its second sample
    EXPECT_TRUE (stream.isSmoothing());
    stream.process (2.0f, 16);
    EXPECT_FALSE (stream.isSmoothing());
    expectAll (2.0f, 16, "after the ramp");

    stream.process (3.0f, 16);
    EXPECT_TRUE (stream.isSmoothing());
    EXPECT_NEAR (stream.getSmoothedBuffer()[0], 2.0f + 1.0f / 50.0f, 1e-5f);

    // Without a ramp a new value written over a short block fills only that block.
    RampedValue jumping;
    jumping.setRampLength (0.0);
    jumping.prepare (1000.0, 16);
    jumping.process (7.0f, 5);
    jumping.process (7.0f, 16);

    for (int i = 0; i < 16; ++i)
        ASSERT_EQ (jumping.getSmoothedBuffer()[i], 7.0f) << "after a short block, sample " << i;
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
