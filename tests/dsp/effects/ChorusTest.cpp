// The chorus: its LFOs (the coupled-form sine's exact period, the parabolic triangle), the
// sweeps of the four modes measured with click trains, the input shaping, the Clean feedback,
// the controls the fixed modes ignore, the mode switch clearing the lines, one side in gives
// one side out, low sample rates, and no allocation.

#include "dsp/effects/Chorus.h"

#include "EffectHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using namespace orvelle::fxtest;
using brc::Chorus;

const juce::String chorusId ("InsertFx-InsertFx0-Chorus1");

struct ChorusRig
{
    explicit ChorusRig (int mode)
    {
        rig.set ("on", 1.0f);
        rig.set ("mode", (float) mode);
        rig.set ("drywet", 1.0f);
    }

    std::map<juce::String, Signal> run (const Signal& left, const Signal& right, EffectRig::RunStats* stats = nullptr, int block = 64)
    {
        return rig.run ({ { "in0", left }, { "in1", right } }, (int) left.size(), block, stats);
    }

    EffectRig rig { chorusId };
};

TEST (Chorus, TheCoupledFormSineHasAPeriodOfExactlyFsOverF)
{
    struct Case
    {
        double fs;
        float hz;
        int period;
    };

    for (const auto c : { Case { 48000.0, 0.6f, 80000 }, Case { 48000.0, 8.0f, 6000 }, Case { 44100.0, 5.0f, 8820 },
                          Case { 96000.0, 25.0f, 3840 } })
    {
        brcdsp::CoupledSineOscillator osc;
        const float a = -juce::MathConstants<float>::pi / 3.0f;
        osc.setState (std::sin (a), std::cos (a));
        osc.setFrequency (c.hz, c.fs);
        float half[2] {};

        for (int i = 0; i < c.period; ++i)
        {
            if (i == c.period / 2)
                half[0] = osc.s1, half[1] = osc.s2;

            osc.next();
        }

        EXPECT_NEAR (osc.s1, std::sin (a), 2.0e-3f) << c.hz;
        EXPECT_NEAR (osc.s2, std::cos (a), 2.0e-3f) << c.hz;
        EXPECT_NEAR (half[1], -std::cos (a), 2.0e-3f) << "half a period is half a turn";
    }
}

TEST (Chorus, TheTriangleRunsFromPlusOneToMinusOneAndBackOncePerPeriod)
{
    brcdsp::ParabolicTriangleOscillator tri;
    tri.setPhase (-1.0);
    const double fs = 48000.0;
    const float hz = 0.6f;
    Signal out (80000);

    for (auto& v : out)
        v = tri.next (hz, fs);

    EXPECT_NEAR (*std::max_element (out.begin(), out.end()), 1.0f, 1.0e-3f);
    EXPECT_NEAR (*std::min_element (out.begin(), out.end()), -1.0f, 1.0e-3f);
    EXPECT_NEAR (out[40000 - 1], -1.0f, 2.0e-3f) << "the low point half way";

    // The start phase beyond the wrap point gives no spike in the first sample.
    tri.setPhase (juce::MathConstants<double>::pi - 2.0);
    EXPECT_LE (std::abs (tri.next (hz, fs)), 1.0f);
}

// An inactive chorus moves its LFOs on a block at a time: the state after the jumps is the state
// after as many single steps, for block lengths odd and even, slow and fast rates, and a minute of
// blocks (the jumps must neither drift in amplitude nor lose the phase).
TEST (Chorus, SkippedLfosStandWhereSteppedOnesDo)
{
    struct Case
    {
        float hz;
        int blockLength;
    };

    const double fs = 48000.0;

    for (const auto c : { Case { 0.6f, 64 }, Case { 8.0f, 37 }, Case { 25.0f, 1 }, Case { 3.0f, 2048 } })
    {
        brcdsp::CoupledSineOscillator stepped, skipped;
        for (auto* osc : { &stepped, &skipped })
        {
            osc->setState (0.3f, 0.95f);
            osc->setFrequency (c.hz, fs);
        }

        brcdsp::ParabolicTriangleOscillator steppedTri, skippedTri;
        steppedTri.setPhase (0.7);
        skippedTri.setPhase (0.7);

        const int blocks = (int) (60.0 * fs) / c.blockLength;

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < c.blockLength; ++i)
            {
                stepped.next();
                steppedTri.next (c.hz, fs);
            }

            brcdsp::CoupledSineOscillator::skipAll<1> ({ &skipped }, c.blockLength);
            brcdsp::ParabolicTriangleOscillator::skipAll<1> ({ &skippedTri }, c.hz, fs, c.blockLength);
        }

        EXPECT_NEAR (skipped.s1, stepped.s1, 1.0e-3f) << c.hz << " Hz, blocks of " << c.blockLength;
        EXPECT_NEAR (skipped.s2, stepped.s2, 1.0e-3f) << c.hz << " Hz, blocks of " << c.blockLength;
        EXPECT_NEAR (skippedTri.getPhase(), steppedTri.getPhase(), 1.0e-6) << c.hz << " Hz, blocks of " << c.blockLength;
        EXPECT_GE (skippedTri.getPhase(), -1.0);
        EXPECT_LT (skippedTri.getPhase(), 1.0);
        // The next values agree too (the triangle's comes from the parabola kept at the jump).
        EXPECT_NEAR (skippedTri.next (c.hz, fs), steppedTri.next (c.hz, fs), 1.0e-3f) << c.hz;
    }
}

// A jump reuses the power of the last one while the rate and the block length stay: through
// changes of either, every jump must give what an oscillator that never jumped before gives
// from the same state, to the bit.
TEST (Chorus, RepeatedJumpsMoveTheStateAsAFirstJumpWould)
{
    struct Step
    {
        float hz;
        int blockLength;
    };

    const double fs = 48000.0;
    const Step steps[] = { { 0.6f, 64 }, { 0.6f, 64 }, { 0.6f, 37 }, { 0.6f, 64 }, { 8.0f, 64 },
                           { 8.0f, 64 }, { 0.6f, 64 }, { 0.0f, 64 }, { -0.0f, 64 }, { 3.3f, 1 } };

    brcdsp::CoupledSineOscillator running;
    running.setState (0.3f, 0.95f);

    for (int round = 0; round < 50; ++round)
        for (const auto& step : steps)
        {
            brcdsp::CoupledSineOscillator fresh;
            fresh.setState (running.s1, running.s2);
            fresh.setFrequency (step.hz, fs);
            fresh.skip (step.blockLength);

            running.setFrequency (step.hz, fs);
            running.skip (step.blockLength);

            ASSERT_EQ (std::memcmp (&fresh.s1, &running.s1, sizeof (float)), 0) << round << ", " << step.hz << " Hz";
            ASSERT_EQ (std::memcmp (&fresh.s2, &running.s2, sizeof (float)), 0) << round << ", " << step.hz << " Hz";
        }
}

/** The wet delay (ms) of each click of a train, per side, from the interpolated peak. */
std::array<std::vector<double>, 2> clickDelays (ChorusRig& c, double fs, double seconds)
{
    const int spacing = 480;
    const int length = (int) (seconds * fs);
    Signal clicks ((size_t) length, 0.0f);

    for (int n = 4800; n + spacing < length; n += spacing)
        clicks[(size_t) n] = 1.0f;

    const auto out = c.run (clicks, clicks);
    std::array<std::vector<double>, 2> delays;

    for (int side = 0; side < 2; ++side)
    {
        const auto& y = out.at (side == 0 ? "out0" : "out1");

        for (int n = 4800; n + spacing < length; n += spacing)
        {
            int best = n;

            for (int k = n; k < n + spacing - 8; ++k)
                if (y[(size_t) k] > y[(size_t) best])
                    best = k;

            const double a = y[(size_t) best - 1], b = y[(size_t) best], cc = y[(size_t) best + 1];
            const double offset = 0.5 * (a - cc) / (a - 2.0 * b + cc);
            delays[(size_t) side].push_back ((best - n + offset) / fs * 1000.0);
        }
    }

    return delays;
}

double correlation (const std::vector<double>& a, const std::vector<double>& b)
{
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i)
        ma += a[i], mb += b[i];
    ma /= (double) a.size();
    mb /= (double) b.size();
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return sab / std::sqrt (saa * sbb);
}

TEST (Chorus, EachModeSweepsItsOwnDelayRange)
{
    const double fs = 48000.0;

    struct Case
    {
        int mode;
        float depth, rate;
        double lowMs, highMs; // the sweep's ends
        double sidesCorrelation; // -1 opposite, +1 together
    };

    const Case cases[] {
        { 1, 1.0f, 0.5f, 1.5, 5.0, -1.0 }, // Juno I: 3.25 +- 1.75 ms, triangle, sides opposite
        { 2, 1.0f, 0.5f, 2.9, 3.6, 1.0 },  // Juno II: 3.25 +- 0.35 ms, sine, sides together
        { 3, 0.5f, 0.5f, 2.375, 4.125, -1.0 }, // Juno III: 3.25 +- 1.75 x depth
    };

    for (const auto& c : cases)
    {
        ChorusRig chorus (c.mode);
        chorus.rig.set ("depth", c.depth);
        chorus.rig.set ("rate", c.rate);
        chorus.rig.set ("fb", 0.0f);
        chorus.rig.prepare (fs);
        const auto delays = clickDelays (chorus, fs, 2.2);

        for (int side = 0; side < 2; ++side)
        {
            const auto& d = delays[(size_t) side];
            // The filters around the line add well under 0.1 ms.
            EXPECT_NEAR (*std::min_element (d.begin(), d.end()), c.lowMs + 0.05, 0.08) << "mode " << c.mode << " side " << side;
            EXPECT_NEAR (*std::max_element (d.begin(), d.end()), c.highMs + 0.05, 0.08) << "mode " << c.mode << " side " << side;
        }

        EXPECT_NEAR (correlation (delays[0], delays[1]), c.sidesCorrelation, 0.05) << "mode " << c.mode;
    }

    // Clean at rate 0: the second sine (0.5 Hz) sweeps 1.9 x 0.2 ms; the first barely moves.
    ChorusRig clean (0);
    clean.rig.set ("rate", 0.0f);
    clean.rig.set ("fb", 0.0f);
    clean.rig.prepare (fs);
    const auto delays = clickDelays (clean, fs, 2.2);
    const auto& d = delays[1];
    // (less up to 0.04 ms: the first sine's slow rise lifts the trough, which comes later)
    EXPECT_NEAR (*std::max_element (d.begin(), d.end()) - *std::min_element (d.begin(), d.end()), 0.36, 0.025);
    EXPECT_NEAR (clean.rig.as<Chorus>().getRateC(), 0.005f, 1.0e-6f);
    EXPECT_NEAR (clean.rig.as<Chorus>().getRateD(), 0.5f, 1.0e-6f);
}

TEST (Chorus, TheInputShapingOfEachKindOfMode)
{
    const auto clean = [] (double u) { return u * (u * u + 27.0) / (9.0 * u * u + 27.0); };

    struct Case
    {
        int mode;
        float level;
        double expected;
    };

    const Case cases[] {
        { 0, 0.1f, clean (0.075) }, { 0, 4.0f / 3.0f, clean (1.0) }, { 0, 12.0f, clean (9.0) }, // grows as u / 9
        { 1, 0.5f, std::tanh (0.4) }, { 1, 10.0f, std::tanh (8.0) }, // bounded to 1
        { 2, 2.0f, std::tanh (1.5) },
    };

    for (const auto& c : cases)
    {
        ChorusRig chorus (c.mode);
        chorus.rig.set ("amount", 0.0f); // Clean: no sweep, no delay
        chorus.rig.set ("fb", 0.0f);
        chorus.rig.prepare (48000.0);
        const Signal dc (9600, c.level);
        const auto out = chorus.run (dc, dc);
        EXPECT_NEAR (out.at ("out0").back(), c.expected, 2.0e-3) << "mode " << c.mode << " level " << c.level;
    }
}

TEST (Chorus, CleanFeedbackIsSubtractedThroughASixtyHertzHighPass)
{
    const double fs = 48000.0;
    double reference = 0.0;

    struct Case
    {
        float fb;
        double ratio; // 1 / (1 + sqrt (fb) / 2) at low frequencies
    };

    for (const auto c : { Case { 0.0f, 1.0 }, Case { 0.25f, 0.8 }, Case { 1.0f, 2.0 / 3.0 } })
    {
        ChorusRig chorus (0);
        chorus.rig.set ("amount", 0.0f);
        chorus.rig.set ("fb", c.fb);
        chorus.rig.prepare (fs);
        const auto tone = sine (24000, 1000.0, fs, 0.05f);
        const double a = amplitudeAt (chorus.run (tone, tone).at ("out0"), 1000.0, fs, 12000, 24000);

        if (c.fb == 0.0f)
            reference = a;

        EXPECT_NEAR (a / reference, c.ratio, 0.015) << c.fb;

        // DC never reaches the feedback.
        ChorusRig dcRig (0);
        dcRig.rig.set ("amount", 0.0f);
        dcRig.rig.set ("fb", c.fb);
        dcRig.rig.prepare (fs);
        const Signal dc (48000, 0.1f);
        EXPECT_NEAR (dcRig.run (dc, dc).at ("out0").back(), 0.075 * (0.075 * 0.075 + 27.0) / (9.0 * 0.075 * 0.075 + 27.0), 2.0e-4)
            << c.fb;
    }
}

TEST (Chorus, TheFixedModesIgnoreTheKnobsAndOneSideInGivesOneSideOut)
{
    const auto input = noise (9600, 11, 0.5f);

    for (const int mode : { 1, 2 })
    {
        Signal outs[2];

        for (int k = 0; k < 2; ++k)
        {
            ChorusRig chorus (mode);

            if (k == 1)
                for (const auto& [key, value] : std::map<juce::String, float> {
                         { "rate", 0.1f }, { "depth", 0.2f }, { "fb", 0.0f }, { "amount", 0.3f }, { "juno_on", 0.0f } })
                    chorus.rig.set (key, value);

            chorus.rig.prepare (48000.0);
            outs[k] = chorus.run (input, input).at ("out0");
        }

        for (size_t n = 0; n < input.size(); ++n)
            ASSERT_EQ (outs[0][n], outs[1][n]) << "mode " << mode << " at " << n;
    }

    ChorusRig defaults (1);
    defaults.rig.set ("drywet", 0.5f);
    defaults.rig.prepare (48000.0);
    const auto out = defaults.run (input, silence ((int) input.size()));
    EXPECT_GT (rms (out.at ("out0")), 0.1);
    EXPECT_EQ (peak (out.at ("out1")), 0.0);
}

TEST (Chorus, SwitchingTheModeClearsTheLinesActiveOrNot)
{
    struct Case
    {
        bool whileOff, switchMode;
    };

    for (const auto [whileOff, switchMode] : { Case { false, false }, Case { false, true }, Case { true, true } })
    {
        {
            ChorusRig chorus (1);
            chorus.rig.prepare (48000.0);
            chorus.run (impulse (64), silence (64)); // the echo is still in the line (>= 1.5 ms)

            if (whileOff)
                chorus.rig.set ("on", 0.0f);

            if (switchMode)
                chorus.rig.set ("mode", 2.0f);

            if (whileOff)
            {
                chorus.run (silence (64), silence (64));
                chorus.rig.set ("on", 1.0f);
            }

            const double rest = peak (chorus.run (silence (960), silence (960)).at ("out0"));

            if (switchMode)
                EXPECT_LT (rest, 1.0e-6) << "off " << whileOff;
            else
                EXPECT_GT (rest, 0.01) << "off " << whileOff;
        }
    }
}

TEST (Chorus, EveryModeStaysBoundedAndPassesAToneAtLowRates)
{
    // At 22.05 kHz the 12 kHz output low-pass and at 16 kHz also the 10 kHz unit low-pass lie
    // past the Nyquist frequency; held below 0.45 of the rate they stay low-passes.
    for (const double fs : { 16000.0, 22050.0, 32000.0 })
    {
        for (const int mode : { 0, 1, 2, 3 })
        {
            ChorusRig chorus (mode);
            chorus.rig.prepare (fs);
            const int length = (int) fs;
            const auto tone = sine (length, 1000.0, fs, 0.2f);
            const auto out = chorus.run (tone, tone);

            for (const char* port : { "out0", "out1" })
            {
                const auto& y = out.at (port);
                EXPECT_TRUE (std::isfinite (peak (y))) << fs << " mode " << mode << " " << port;
                EXPECT_LT (peak (y), 0.5) << fs << " mode " << mode << " " << port;
                // The sweeps spread the tone around 1 kHz: its level, not one bin, is kept.
                const double level = rms (y, length / 2, length) / (0.2 / std::sqrt (2.0));
                EXPECT_GT (level, 0.3) << fs << " mode " << mode << " " << port;
                EXPECT_LT (level, 1.5) << fs << " mode " << mode << " " << port;
            }
        }
    }
}

TEST (Chorus, NoModeAllocates)
{
    for (const int mode : { 0, 1, 2, 3 })
    {
        ChorusRig chorus (mode);
        chorus.rig.prepare (48000.0);
        EffectRig::RunStats stats;
        const auto input = noise (4000, 9);
        chorus.run (input, input, &stats, 29);
        chorus.rig.set ("mode", (float) ((mode + 1) % 4));
        chorus.run (input, input, &stats);
        EXPECT_EQ (stats.allocations, 0) << mode;
    }
}
} // namespace
