// The lazer: the all-pass pair's quadrature and the shifter line's sideband rejection measured
// on sines, the line frequencies and feedback from the controls, a mono input at no shift,
// the inner blend set by "mix", stability at full feedback, switching off, no allocation.

#include "dsp/effects/Lazer.h"

#include "EffectHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
using namespace orvelle::fxtest;
using brc::Lazer;

const juce::String lazerId ("InsertFx-InsertFx0-Lazer1");

// The unscaled Fourier sum of s at one frequency, over start .. end - 1. Unlike amplitudeAt it
// keeps the phase. Without a window or scaling, only ratios of two sums over the same range mean
// anything, and the range must hold whole periods or other components leak in.
std::complex<double> componentAt (const Signal& s, double hz, double fs, int start, int end)
{
    std::complex<double> sum;

    for (int n = start; n < end; ++n)
        sum += (double) s[(size_t) n] * std::polar (1.0, -juce::MathConstants<double>::twoPi * hz * n / fs);

    return sum;
}

TEST (Lazer, TheAllPassPairIsNinetyDegreesApartAcrossTheBand)
{
    const double fs = 48000.0;

    for (const double hz : { 100.0, 300.0, 1000.0, 3000.0, 10000.0, 15000.0 })
    {
        // A new pair for each frequency, so no filter state carries over from the previous tone.
        brcdsp::QuadratureAllpassPair pair;
        const auto in = sine (48000, hz, fs);
        Signal a (in.size()), b (in.size());

        for (size_t n = 0; n < in.size(); ++n)
            pair.process (in[n], a[n], b[n]);

        // Whole periods from 0.5 s on (every frequency here gives whole periods in 24000 samples).
        const auto ca = componentAt (a, hz, fs, 24000, 48000);
        const auto cb = componentAt (b, hz, fs, 24000, 48000);
        // All-passes change only the phase, so both outputs must keep the same amplitude.
        EXPECT_NEAR (std::abs (ca) / std::abs (cb), 1.0, 1.0e-3) << hz;
        // The angle of the quotient is the phase of a minus that of b; -90 means that a lags b by
        // a quarter period. Dividing first leaves a single angle between -180 and 180, where
        // subtracting two separate angles could be off by a full turn.
        EXPECT_NEAR (std::arg (ca / cb) * 180.0 / juce::MathConstants<double>::pi, -90.0, 1.0) << hz;
    }
}

TEST (Lazer, AShifterLineMovesASineUpAndRejectsTheMirror)
{
    const double fs = 48000.0, shift = 20.0;

    for (const double hz : { 100.0, 1000.0, 5000.0, 10000.0, 15000.0 })
    {
        brcdsp::FrequencyShifterLine line;
        line.reset();
        line.setFrequency ((float) shift, fs);
        const auto in = sine (48000, hz, fs);
        Signal out (in.size());

        for (size_t n = 0; n < in.size(); ++n)
            out[n] = line.process (in[n], 0.0f);

        // The first 0.1 s is left for the filters to settle. The remaining 43200 samples last 0.9
        // s, in which hz and hz +- 20 all complete whole periods (120 Hz gives 108), so the three
        // measurements do not leak into each other.
        const double up = amplitudeAt (out, hz + shift, fs, 4800, 48000);
        const double mirror = amplitudeAt (out, hz - shift, fs, 4800, 48000);
        EXPECT_NEAR (up, 1.0, 0.01) << hz;
        // 40 dB means the mirror stays below a hundredth of the shifted sine.
        EXPECT_GT (toDb (up / mirror), 40.0) << hz;
        EXPECT_LT (amplitudeAt (out, hz, fs, 4800, 48000), 1.0e-3) << "nothing stays where it was";
    }
}

TEST (Lazer, TheControlsSetTheLineFrequenciesAndTheFeedback)
{
    struct Case
    {
        float amount, spread;
        float hz0, hz1, hz2, feedback;
    };

    // In these rows the middle line runs at amount Hz, the outer ones at amount / r and amount x
    // r, and the feedback is 0.7 x amount. For the defaults r is about 2.859: 0.8 / 2.859 =
    // 0.2798, 0.8 x 2.859 = 2.2875 and 0.7 x 0.8 = 0.56. Spread 0 gives r = sqrt (2).
    const Case cases[] {
        { 0.8f, 1.0f, 0.27978f, 0.8f, 2.2875f, 0.56f }, // the defaults: r = 2^(2^0.6)
        { 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f },         // no shift, no feedback
        { 1.0f, 0.5f, 0.5f, 1.0f, 2.0f, 0.7f },         // spread 0.5: an octave apart
        { 1.0f, 0.0f, 1.0f / std::sqrt (2.0f), 1.0f, std::sqrt (2.0f), 0.7f },
    };

    for (const auto& c : cases)
    {
        EffectRig rig (lazerId);
        rig.set ("on", 1.0f);
        rig.set ("amount", c.amount);
        rig.set ("spread", c.spread);
        rig.prepare (48000.0);
        // One block is processed before the getters are read, so they show what the module took
        // from its parameters; the input itself plays no part.
        rig.run ({ { "in0", silence (64) } }, 64);
        auto& lazer = rig.as<Lazer>();
        EXPECT_NEAR (lazer.getLineFrequency (0), c.hz0, 1.0e-4f) << c.amount << " " << c.spread;
        EXPECT_NEAR (lazer.getLineFrequency (1), c.hz1, 1.0e-4f);
        EXPECT_NEAR (lazer.getLineFrequency (2), c.hz2, 1.0e-4f);
        EXPECT_NEAR (lazer.getFeedbackTarget(), c.feedback, 1.0e-5f);
    }
}

TEST (Lazer, WithoutShiftAMonoInputGivesTheSameLeftAndRight)
{
    EffectRig rig (lazerId);
    rig.set ("on", 1.0f);
    rig.set ("amount", 0.0f);
    rig.prepare (48000.0);
    const auto input = noise (4800, 21, 0.5f);
    const auto out = rig.run ({ { "in0", input }, { "in1", input } }, 4800);
    // Without this check two silent outputs would pass the comparison below.
    EXPECT_GT (rms (out.at ("out0")), 0.05);

    // The sides must agree exactly, so even a rounding difference between them fails.
    for (size_t n = 0; n < input.size(); ++n)
        ASSERT_EQ (out.at ("out0")[n], out.at ("out1")[n]) << n;

    // With the shift the sides differ (lines 0 and 2).
    EffectRig shifted (lazerId);
    shifted.set ("on", 1.0f);
    shifted.set ("amount", 1.0f);
    shifted.prepare (48000.0);
    const auto moved = shifted.run ({ { "in0", input }, { "in1", input } }, 4800);
    // Only the sum is checked: this rules out silence on both sides, while the next line asks for
    // a difference at one late sample.
    EXPECT_GT (rms (moved.at ("out0")) + rms (moved.at ("out1")), 0.05);
    EXPECT_NE (moved.at ("out0")[4000], moved.at ("out1")[4000]);
}

TEST (Lazer, MixSetsTheBlendOfTheLinesWithTheInput)
{
    // mix 0: after the 0.05 s fade-in the lines are gone and the input passes (wet only).
    EffectRig rig (lazerId);
    rig.set ("on", 1.0f);
    rig.set ("mix", 0.0f);
    // Fully wet, so the outer mix adds no dry signal that could hide what the inner blend does.
    rig.set ("drywet", 1.0f);
    rig.prepare (48000.0);
    const auto input = noise (9600, 4, 0.5f);
    // The map returned by run is a temporary; out is a copy of its vector, not a reference, and so
    // outlives it.
    const auto out = rig.run ({ { "in0", input }, { "in1", input } }, 9600).at ("out0");

    // 0.05 s x 48000 = 2400 samples, the end of the fade-in.
    for (size_t n = 2400; n < input.size(); ++n)
        ASSERT_NEAR (out[n], input[n], 1.0e-6f) << n;
}

TEST (Lazer, FullFeedbackStaysBoundedAndOffIsSilentWithoutAllocating)
{
    EffectRig rig (lazerId);
    rig.set ("on", 1.0f);
    rig.set ("amount", 1.0f);
    rig.set ("drywet", 1.0f);
    rig.prepare (48000.0);
    EffectRig::RunStats stats;
    // Five seconds of full-scale noise, long enough for a growing feedback loop to show.
    const auto input = noise (240000, 8, 1.0f);
    // Blocks of 37 do not divide 240000, so the run ends with a shorter one of 18.
    const auto out = rig.run ({ { "in0", input }, { "in1", input } }, (int) input.size(), 37, &stats);
    // Only the second half is measured, after 2.5 s of feedback. The bound of 8 is no expected
    // level: it leaves room for the lines to add up and fails on runaway growth.
    EXPECT_LT (peak (out.at ("out0"), 120000), 8.0);
    EXPECT_EQ (stats.allocations, 0);

    rig.set ("on", 0.0f);
    // The same rig runs on straight after the loud noise and still gets input, so exact zeros from
    // the first sample show that neither the input nor the lines' earlier content comes through.
    const auto off = rig.run ({ { "in0", input } }, 640);
    EXPECT_EQ (peak (off.at ("out0")), 0.0);
    EXPECT_EQ (peak (off.at ("out1")), 0.0);
}
} // namespace
