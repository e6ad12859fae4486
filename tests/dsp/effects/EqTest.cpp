// The master EQ: flat at its defaults, the band table against JUCE's coefficient makers, the
// cookbook gains at the band frequency, the half-rate limit, the output gain and the mixes of
// the two streams, the modulation inputs, the redesign while a gain moves, and no allocation.

#include "dsp/effects/Eq.h"

#include "EffectHarness.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
using namespace orvelle::fxtest;
using brc::Eq;

const juce::String eqId ("MasterFx-MasterFx0-Eq1");

struct EqRig
{
    explicit EqRig (double rate = 48000.0)
    {
        rig.set ("on", 1.0f);
        rate_ = rate;
    }

    void prepare() { rig.prepare (rate_); }

    std::map<juce::String, Signal> run (const Signal& a, const Signal& b, EffectRig::RunStats* stats = nullptr)
    {
        return rig.runPairs (a, b, stats);
    }

    EffectRig rig { eqId };
    double rate_;
};

TEST (Eq, AtItsDefaultsEveryBandIsFlatAndTheSoundPassesUnchanged)
{
    EqRig eq;
    eq.prepare();
    const auto a = noise (4800, 1, 0.5f);
    const auto b = noise (4800, 2, 0.5f);
    const auto out = eq.run (a, b);

    for (size_t n = 0; n < a.size(); ++n)
    {
        ASSERT_NEAR (out.at ("out0")[n], a[n], 1e-6f) << n;
        ASSERT_NEAR (out.at ("out3")[n], b[n], 1e-6f) << n;
    }
}

TEST (Eq, TheBandTableUsesJucesCoefficientMakers)
{
    using C = juce::dsp::IIR::Coefficients<float>;
    const double fs = 44100.0;
    const float f = 800.0f, q = 1.7f, db = 6.0f, g = std::pow (10.0f, db / 20.0f);

    struct Row
    {
        int band, choice;
        C::Ptr reference;
    };

    const Row rows[] {
        { 1, 0, C::makeFirstOrderHighPass (fs, f) }, { 1, 1, C::makeHighPass (fs, f, q) },
        { 1, 2, C::makeHighPass (fs, f) },           { 1, 3, C::makeLowShelf (fs, f, q, g) },
        { 1, 4, C::makeAllPass (fs, f, q) },         { 2, 0, C::makeLowShelf (fs, f, q, g) },
        { 2, 1, C::makePeakFilter (fs, f, q, g) },   { 2, 2, C::makeHighShelf (fs, f, q, g) },
        { 2, 3, C::makeAllPass (fs, f, q) },         { 3, 0, C::makeFirstOrderLowPass (fs, f) },
        { 3, 1, C::makeLowPass (fs, f, q) },         { 3, 2, C::makeLowPass (fs, f) },
        { 3, 3, C::makeHighShelf (fs, f, q, g) },    { 3, 7, C::makeAllPass (fs, f, q) },
    };

    for (const auto& r : rows)
    {
        const auto c = Eq::makeBandCoefficients (r.band, r.choice, fs, f, q, db);

        for (const double probe : { 50.0, 800.0, 5000.0, 15000.0 })
        {
            const std::complex<double> z = std::polar (1.0, -juce::MathConstants<double>::twoPi * probe / fs);
            const double b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
            const auto h = (b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z);
            EXPECT_NEAR (std::abs (h), r.reference->getMagnitudeForFrequency (probe, fs), 1e-4)
                << "band " << r.band << " choice " << r.choice << " at " << probe;
        }
    }

    // "LP-24dB" and "HP-24dB" are the Butterworth second-order responses.
    const auto lp24 = Eq::makeBandCoefficients (3, 2, fs, 5000.0f, 3.0f, 0.0f);
    const auto lpButterworth = Eq::makeBandCoefficients (3, 1, fs, 5000.0f, 0.70710678f, 0.0f);
    EXPECT_FLOAT_EQ (lp24.a1, lpButterworth.a1);
    EXPECT_FLOAT_EQ (lp24.b0, lpButterworth.b0);
}

TEST (Eq, PeakAndShelfGainsAtTheBandFrequencyFollowTheCookbook)
{
    // Peak: the full gain at f0; shelves: half the gain in dB at f0.
    struct Case
    {
        int typeIndex;
        float gainDb, expectedDb;
    };

    for (const auto c : { Case { 1, 9.0f, 9.0f }, Case { 1, -12.0f, -12.0f }, Case { 0, 8.0f, 4.0f }, Case { 2, -10.0f, -5.0f } })
    {
        EqRig eq;
        eq.rig.set ("on_1", 0.0f);
        eq.rig.set ("on_3", 0.0f);
        eq.rig.set ("on_2", 1.0f);
        eq.rig.set ("type_2", (float) c.typeIndex);
        eq.rig.set ("freq_2", 1000.0f);
        eq.rig.set ("q_2", 1.0f);
        eq.rig.set ("gain_2", c.gainDb);
        eq.rig.set ("drywetA", 1.0f);
        eq.prepare();

        const auto out = eq.run (sine (48000, 1000.0, 48000.0, 0.1f), silence (48000));
        EXPECT_NEAR (toDb (amplitudeAt (out.at ("out0"), 1000.0, 48000.0, 24000) / 0.1), c.expectedDb, 0.05)
            << "type " << c.typeIndex << " gain " << c.gainDb;
    }
}

TEST (Eq, FrequenciesAboveHalfTheRateAreDesignedAtHalfTheRate)
{
    const auto atLimit = Eq::makeBandCoefficients (3, 3, 32000.0, 16000.0f, 0.8f, 6.0f);
    const auto above = Eq::makeBandCoefficients (3, 3, 32000.0, 17500.0f, 0.8f, 6.0f);
    EXPECT_EQ (above.b0, atLimit.b0);
    EXPECT_EQ (above.a1, atLimit.a1);
}

TEST (Eq, WithEveryBandOffTheOutputGainAppliesAndEachStreamHasItsOwnMix)
{
    EqRig eq;

    for (const auto* key : { "on_1", "on_2", "on_3" })
        eq.rig.set (key, 0.0f);

    eq.rig.set ("outGain", -6.0f);
    eq.rig.set ("drywetA", 1.0f);
    eq.rig.set ("drywetB", 0.0f);
    eq.prepare();

    const auto a = noise (2048, 4, 0.5f);
    const auto b = noise (2048, 5, 0.5f);
    const auto out = eq.run (a, b);
    const float g = std::pow (10.0f, -6.0f / 20.0f);

    for (size_t n = 0; n < a.size(); ++n)
    {
        ASSERT_NEAR (out.at ("out1")[n], g * a[n], 1e-6f) << n; // wet only: the output gain
        ASSERT_NEAR (out.at ("out2")[n], b[n], 1e-6f) << n;      // dry only: untouched
    }
}

TEST (Eq, ModulationInputsAddTheirFirstSampleAndClampToTheRange)
{
    // Each port carries its value in the first sample of every block and something else after
    // it. The mixes and the output gain glide over 0.5 s from their parameters; from then on the
    // render equals the one with the parameter set where the sum lands.
    struct Case
    {
        const char* key;
        float value;
        const char* port;
        float modulation, landsAt;
        const char* output;
    };

    const Case cases[] {
        { "drywetA", 0.2f, "drywetAModIn", 0.9f, 1.0f, "out0" },     // clamped at 1
        { "drywetB", 0.7f, "drywetBModIn", -0.4f, 0.3f, "out2" },    // inside the range
        { "outGain", 0.0f, "outGainModIn", -1.0f, -60.0f, "out0" },  // clamped at the bottom
    };

    const auto input = noise (28800, 6, 0.4f);

    for (const auto& c : cases)
    {
        Signal port (input.size());
        for (size_t n = 0; n < port.size(); ++n)
            port[n] = n % 64 == 0 ? c.modulation : 0.8f;

        EqRig modulated, plain;
        for (auto* eq : { &modulated, &plain })
        {
            eq->rig.set ("on_2", 1.0f); // a 9 dB peak, so that wet and dry differ
            eq->rig.set ("gain_2", 9.0f);
            eq->rig.set ("drywetA", 1.0f);
        }

        modulated.rig.set (c.key, c.value);
        plain.rig.set (c.key, c.landsAt);
        modulated.prepare();
        plain.prepare();

        const auto withPort = modulated.rig.runWithPort (input, c.port, port);
        const auto expected = plain.run (input, input);
        const auto& a = withPort.at (c.output);
        const auto& b = expected.at (c.output);

        for (size_t n = 24000; n < a.size(); ++n)
            ASSERT_NEAR (a[n], b[n], 1e-6f) << c.port << " at " << n;
    }
}

TEST (Eq, AMovingGainRedesignsOncePerBlockUntilItsSmootherRests)
{
    EqRig eq;
    eq.rig.set ("on_2", 1.0f);
    eq.rig.set ("type_2", 1.0f);
    eq.prepare();
    auto& module = eq.rig.as<Eq>();

    eq.run (silence (640), silence (640));
    const int before = module.getDesignCount();

    eq.rig.set ("gain_2", 12.0f);
    EffectRig::RunStats stats;
    eq.run (silence (64 * 60), silence (64 * 60), &stats);

    // floor (48000 x 0.00078125) = 37 steps, one per block; each block designs with the value
    // before its step, so the first block still matches and the block after the last step
    // designs the final gain: 37 designs.
    EXPECT_EQ (module.getDesignCount() - before, 37);
    EXPECT_EQ (stats.allocations, 0);
}

TEST (Eq, SwitchedOffItIsSilentAndKeepsNoSignal)
{
    EqRig eq;
    eq.rig.set ("on", 0.0f);
    eq.prepare();
    EffectRig::RunStats stats;
    const auto out = eq.run (noise (256, 8), noise (256, 9), &stats);
    EXPECT_EQ (peak (out.at ("out0")), 0.0);
    EXPECT_EQ (stats.inactiveBlocks, 4);
}
} // namespace
