// The crusher: the Hardcore bit patterns against hand-worked values, the Hardcore road (16-bit
// step, quarter level, hold groups, then the cut filters) against a reference built in the test,
// the Fizz quantiser's steps, the mix law through the curve, the generator restarting on reset,
// the cut ports in both characters, Fizz's decimation port, silence when off, and no allocation.

#include "dsp/effects/Crusher.h"

#include "EffectHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
using namespace orvelle::fxtest;
using brc::Crusher;

const juce::String crusherId ("InsertFx-InsertFx0-Crusher1");
constexpr double rate = 48000.0;

std::map<juce::String, Signal> runCrusher (const std::map<juce::String, float>& settings, const Signal& left,
                                           const Signal& right, EffectRig::RunStats* stats = nullptr)
{
    EffectRig rig (crusherId);
    rig.set ("on", 1.0f);

    for (const auto& [key, value] : settings)
        rig.set (key, value);

    rig.prepare (rate);
    return rig.run ({ { "in0", left }, { "in1", right } }, (int) left.size(), 64, stats);
}

TEST (Crusher, BitPatternsScrambleAsWorkedByHand)
{
    struct Case
    {
        int x, pattern, expected;
    };

    const Case cases[] {
        { 0, 0, 0 },          // silence stays silent
        { 1, 0, 2 },          // adjacent bits swapped
        { 2, 0, 1 },
        { -1, 0, -1 },        // all ones stay all ones
        { 0x1234, 0, 0x2138 },
        { 1, 1, 16 },         // low bits moved up by four
        { 0x0100, 1, 0x1000 },
        { 100, 2, 0x1040 },   // 75 after the 0.75 scale
        { 1001, 3, 0x1402 },  // 700 after the 0.7 scale
        { -1001, 4, (std::int16_t) 0xeaaa }, // -650: the sign fills the upper pattern
        { 1234, -1, 1234 },   // outside 0..5 the bits stay
        { -1234, 6, -1234 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Crusher::scrambleBits ((std::int16_t) c.x, c.pattern), (std::int16_t) c.expected)
            << "x " << c.x << " pattern " << c.pattern;
}

TEST (Crusher, PatternFiveGivesOnlyFourValuesAndEveryOneOfThem)
{
    std::set<int> seen;

    for (int x = -32767; x <= 32767; ++x)
        seen.insert (Crusher::scrambleBits ((std::int16_t) x, 5));

    EXPECT_EQ (seen, (std::set<int> { 0, -32768, 21845, -10923 }));
}

// The Hardcore road recomputed from its definition: the 16-bit step, a quarter level, the hold
// groups from the start of each 64-sample block, then the cut filters (which have their own tests).
Signal hardcoreReference (const Signal& in, int pattern, int hold, float lowHz, float highHz)
{
    Signal y (in.size());

    for (size_t i = 0; i < in.size(); ++i)
    {
        const auto x = (std::int16_t) (int) juce::jlimit (-32767.0f, 32767.0f, in[i] * 32767.0f);
        y[i] = juce::jlimit (-1.0f, 1.0f, (float) Crusher::scrambleBits (x, pattern) / 32767.0f) * 0.25f;
    }

    if (hold > 1)
        for (size_t i = 0; i < y.size(); ++i)
        {
            const auto within = (int) (i % 64);
            if (within % hold != 0)
                y[i] = 0.5f * y[i - (size_t) (within % hold)];
        }

    brcdsp::ButterworthFilter hp (brcdsp::butterworthHighPass), lp (brcdsp::butterworthLowPass);

    for (auto* f : { &hp, &lp })
    {
        f->setSampleRate ((float) rate);
        f->resetCutoffSmoother ((int) std::floor (rate * 0.01 / 64));
    }

    hp.setCutoffImmediately (lowHz);
    lp.setCutoffImmediately (highHz);

    for (size_t start = 0; start < y.size(); start += 64)
    {
        const int n = (int) std::min<size_t> (64, y.size() - start);
        hp.process (y.data() + start, y.data() + start, n, lowHz, false);
        lp.process (y.data() + start, y.data() + start, n, highHz, false);
    }

    return y;
}

TEST (Crusher, HardcoreMatchesItsDefinitionForPatternsAndHolds)
{
    struct Case
    {
        float amount, decimation, bitmode;
        int pattern, hold;
    };

    const Case cases[] {
        { 0.8f, 0.1f, 1.0f, -1, 2 }, // the defaults: no scramble (0.8 truncates to 0), H = 2
        { 1.0f, 0.0f, 1.0f, 0, 0 },  // adjacent-bit swap, no hold
        { 1.0f, 0.5f, 6.0f, 5, 16 }, // pattern five in groups of 16
        { 0.5f, 1.0f, 6.0f, 2, 16 }, // amount scales both: B = 3, H = 16
        { 1.0f, 1.0f, 4.0f, 3, 32 },
    };

    const auto left = sine (640, 441.0, rate, 0.9f);
    const auto right = noise (640, 7, 0.7f);

    for (const auto& c : cases)
    {
        const auto out = runCrusher ({ { "amount", c.amount }, { "decimation", c.decimation }, { "bitmode", c.bitmode },
                                       { "drywet", 1.0f }, { "low", 200.0f }, { "high", 9000.0f } },
                                     left, right);
        const auto refL = hardcoreReference (left, c.pattern, c.hold, 200.0f, 9000.0f);
        const auto refR = hardcoreReference (right, c.pattern, c.hold, 200.0f, 9000.0f);

        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_NEAR (out.at ("out0")[i], refL[i], 1e-5f) << "pattern " << c.pattern << " sample " << i;
            ASSERT_NEAR (out.at ("out1")[i], refR[i], 1e-5f) << "pattern " << c.pattern << " sample " << i;
        }
    }
}

TEST (Crusher, FizzQuantiserSteps)
{
    // Bit mode 3 at full amount: q = 1.5, step 2; any positive value lands on tanh (5) / 2.5.
    const float top = std::tanh (5.0f) / 2.5f;
    EXPECT_NEAR (top, 0.39996f, 1e-5f);

    struct Case
    {
        float y, b, expected;
    };

    const Case cases[] {
        { 0.3f, 3.0f, top },  { 0.01f, 3.0f, top }, { -0.2f, 3.0f, -top }, { 0.0f, 3.0f, 0.0f },
        { 0.3f, 0.0f, 0.3f }, // no quantisation without a bit mode
        // Bit mode 2: q = 1, step 1/4; tanh (0.3) = 0.2913 rounds up to 0.5.
        { 0.3f, 2.0f, std::tanh (1.0f) / 2.0f },
        // Bit mode 1: q = 0.5, step 1/32; tanh (0.01) rounds up to 1/32 (not under the 0.025 floor).
        { 0.01f, 1.0f, std::tanh (1.5f / 32.0f) / 1.5f },
        // Bit mode 0.8 (q 0.4): step 2^-5.6 = 0.0206 stays above the floor 0.02.
        { 0.001f, 0.8f, std::tanh (1.4f * std::pow (2.0f, -5.6f)) / 1.4f },
        // Bit mode 0.4 (q 0.2): step 2^-6.8 = 0.0090 is under the floor 0.01, so the value is 0.
        { 0.001f, 0.4f, 0.0f },
        { -0.001f, 0.4f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (Crusher::quantiseFizz (c.y, c.b), c.expected, 1e-5f) << c.y << " " << c.b;
}

TEST (Crusher, FizzHoldsCoarseStepsBoundedAndRestartsIdenticallyAfterReset)
{
    const auto in = sine (4800, 220.0, rate, 0.8f);
    const std::map<juce::String, float> fizz { { "type", 1.0f }, { "amount", 1.0f }, { "bitmode", 3.0f }, { "drywet", 1.0f },
                                               { "low", 200.0f } };

    EffectRig rig (crusherId);
    rig.set ("on", 1.0f);

    for (const auto& [key, value] : fizz)
        rig.set (key, value);

    rig.prepare (rate);
    const auto first = rig.run ({ { "in0", in }, { "in1", in } }, (int) in.size());
    rig.module().reset();
    const auto again = rig.run ({ { "in0", in }, { "in1", in } }, (int) in.size());

    // Before the cut filters the wet signal is +-0.39996 or 0. The low cut passes a jump of at
    // most 0.8 whole and then undershoots, the high cut rings a few per cent: the output stays
    // near 1 and never runs away.
    EXPECT_TRUE (std::isfinite (rms (first.at ("out0"))));
    EXPECT_LT (peak (first.at ("out0")), 1.25);
    EXPECT_GT (rms (first.at ("out0"), 2400), 0.2);

    // The two channels' generators differ in scale, so the jitter (and the output) differs.
    double difference = 0.0;
    for (size_t i = 0; i < in.size(); ++i)
        difference = std::max (difference, (double) std::abs (first.at ("out0")[i] - first.at ("out1")[i]));
    EXPECT_GT (difference, 1e-3);

    // reset re-seeds the generators: the second pass equals the first once the filters' memory
    // of the first pass has died away.
    for (size_t i = 2400; i < in.size(); ++i)
        ASSERT_NEAR (again.at ("out0")[i], first.at ("out0")[i], 1e-4f) << i;
}

TEST (Crusher, MixUsesTheEffectsCurveForDryAndWet)
{
    const auto in = noise (1280, 3, 0.5f);
    const auto wet = runCrusher ({ { "drywet", 1.0f } }, in, in);

    struct Case
    {
        float mix, dryGain, wetGain;
    };

    // The default 0.25 gives dry 1 and wet 0.2; 0.5 gives 0.999 each.
    for (const auto& c : { Case { 0.25f, 1.0f, 0.2f }, Case { 0.5f, 0.999f, 0.999f }, Case { 0.0f, 1.0f, 0.0f } })
    {
        const auto out = runCrusher ({ { "drywet", c.mix } }, in, in);

        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR (out.at ("out1")[i], c.dryGain * in[i] + c.wetGain * wet.at ("out1")[i], 1e-5f) << c.mix << " " << i;
    }
}

TEST (Crusher, BothCharactersMoveTheirCutsBy48SemitonesPerUnitOfTheirPorts)
{
    // +0.5 on "lowModIn" is 24 semitones: a 250 Hz low cut moves to 1000 Hz; -0.25 on
    // "highModIn" is 12 semitones down: a 4000 Hz high cut moves to 2000 Hz. Once the 10 ms glide
    // and the filters' memory have passed, the render equals the one with the cuts set there.
    const auto in = noise (24000, 8, 0.5f);
    const std::map<juce::String, Signal> feeds {
        { "in0", in }, { "in1", in }, { "lowModIn", Signal (in.size(), 0.5f) }, { "highModIn", Signal (in.size(), -0.25f) }
    };

    for (const float type : { 0.0f, 1.0f })
    {
        EffectRig rig (crusherId);
        rig.set ("on", 1.0f);
        rig.set ("drywet", 1.0f);
        rig.set ("type", type);
        rig.set ("low", 250.0f);
        rig.set ("high", 4000.0f);
        rig.prepare (rate);
        const auto moved = rig.run (feeds, (int) in.size()).at ("out0");
        const auto expected = runCrusher ({ { "drywet", 1.0f }, { "type", type }, { "low", 1000.0f }, { "high", 2000.0f } }, in, in);
        const auto unmoved = runCrusher ({ { "drywet", 1.0f }, { "type", type }, { "low", 250.0f }, { "high", 4000.0f } }, in, in);
        const double level = rms (expected.at ("out0"), 12000);
        double apart = 0.0;

        for (size_t i = 12000; i < in.size(); ++i)
        {
            ASSERT_NEAR (moved[i], expected.at ("out0")[i], 1e-4 * level) << type << " " << i;
            apart = std::max (apart, (double) std::abs (unmoved.at ("out0")[i] - expected.at ("out0")[i]));
        }

        EXPECT_GT (apart, 0.1 * level) << type; // the cuts do matter here
    }
}

TEST (Crusher, FizzScalesItsDecimationByOneLessItsPort)
{
    // At full amount, a decimation of 1 with 0.5 on the port is a decimation of 0.5: the same
    // clock, jitter and level, sample for sample; without the port the sound is another.
    const auto in = noise (4800, 12, 0.5f);
    const std::map<juce::String, float> fizz { { "drywet", 1.0f }, { "type", 1.0f }, { "amount", 1.0f } };
    auto full = fizz, half = fizz;
    full["decimation"] = 1.0f;
    half["decimation"] = 0.5f;

    EffectRig rig (crusherId);
    rig.set ("on", 1.0f);
    for (const auto& [key, value] : full)
        rig.set (key, value);
    rig.prepare (rate);
    const auto moved = rig.run ({ { "in0", in }, { "in1", in }, { "decimationModIn", Signal (in.size(), 0.5f) } }, (int) in.size());

    EXPECT_EQ (moved.at ("out0"), runCrusher (half, in, in).at ("out0"));
    EXPECT_NE (moved.at ("out0"), runCrusher (full, in, in).at ("out0"));
}

TEST (Crusher, SilentWhenOffAndAllocationFreeWhenOn)
{
    const auto in = noise (1280, 5, 0.5f);

    {
        EffectRig rig (crusherId);
        rig.prepare (rate);
        const auto out = rig.run ({ { "in0", in }, { "in1", in } }, (int) in.size());
        EXPECT_EQ (peak (out.at ("out0")), 0.0);
        EXPECT_EQ (peak (out.at ("out1")), 0.0);
    }

    for (const float type : { 0.0f, 1.0f })
    {
        EffectRig::RunStats stats;
        const auto out = runCrusher ({ { "type", type } }, in, in, &stats);
        EXPECT_EQ (stats.allocations, 0);
        EXPECT_GT (stats.activeBlocks, 0);
        EXPECT_GT (rms (out.at ("out0")), 0.01);
    }
}
} // namespace
