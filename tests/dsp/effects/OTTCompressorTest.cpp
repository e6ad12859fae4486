// The multiband compressor: Linkwitz-Riley crossovers against closed forms and JUCE's makers,
// the half-rate limit, silence, the dry path, the output gain and its glide, the modulation
// inputs, the crossover hand-over from another thread, the two streams apart only in the high
// band's attack, and no allocation.

#include "dsp/effects/OTTCompressor.h"

#include "EffectHarness.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <thread>

namespace
{
using namespace orvelle::fxtest;
using brc::OTTCompressor;

const juce::String ottId ("MasterFx-MasterFx0-OTTCompressor1");

std::complex<double> responseOf (const OTTCompressor::Section& s, double f, double fs)
{
    const auto z = std::polar (1.0, -juce::MathConstants<double>::twoPi * f / fs);
    const double b0 = s.b0, b1 = s.b1, b2 = s.b2, a1 = s.a1, a2 = s.a2;
    return (b0 + b1 * z + b2 * z * z) / (1.0 + a1 * z + a2 * z * z);
}

TEST (OTTCompressor, CrossoversAreLinkwitzRileyPairsThatSumFlat)
{
    const double fs = 48000.0;

    for (const double fc : { 120.0, 2000.0, 9000.0 })
    {
        const auto lp = OTTCompressor::designSection (false, fc, fs);
        const auto hp = OTTCompressor::designSection (true, fc, fs);

        // Each path runs its section twice: -6.02 dB at the crossover, and the two paths sum to
        // an all-pass.
        EXPECT_NEAR (toDb (std::norm (responseOf (lp, fc, fs))), -6.0206, 1e-3) << fc;
        EXPECT_NEAR (toDb (std::norm (responseOf (hp, fc, fs))), -6.0206, 1e-3) << fc;

        for (const double f : { 20.0, fc / 3.0, fc, fc * 2.5, 15000.0 })
        {
            const auto sum = responseOf (lp, f, fs) * responseOf (lp, f, fs) + responseOf (hp, f, fs) * responseOf (hp, f, fs);
            EXPECT_NEAR (std::abs (sum), 1.0, 1e-3) << fc << " at " << f; // single-precision coefficients
        }

        // The same sections as JUCE's Butterworth makers.
        const auto juceLp = juce::dsp::IIR::Coefficients<float>::makeLowPass (fs, (float) fc);
        EXPECT_NEAR (std::abs (responseOf (lp, 1000.0, fs)), juceLp->getMagnitudeForFrequency (1000.0, fs), 1e-5);
    }

    // Above half the rate the design holds at half the rate.
    const auto limited = OTTCompressor::designSection (true, 18000.0, 32000.0);
    const auto half = OTTCompressor::designSection (true, 16000.0, 32000.0);
    EXPECT_EQ (limited.b0, half.b0);
    EXPECT_EQ (limited.a2, half.a2);
}

struct OttRig
{
    explicit OttRig (double rate = 48000.0)
    {
        rig.set ("on", 1.0f);
        rig.prepare (rate);
    }

    std::map<juce::String, Signal> run (const Signal& a, const Signal& b, EffectRig::RunStats* stats = nullptr)
    {
        return rig.runPairs (a, b, stats);
    }

    EffectRig rig { ottId };
};

TEST (OTTCompressor, SilenceRaisesEveryBandToItsLimitAndStaysSilent)
{
    OttRig ott;
    EffectRig::RunStats stats;
    const auto out = ott.run (silence (48000), silence (48000), &stats);
    auto& module = ott.rig.as<OTTCompressor>();

    for (int band = 0; band < 3; ++band)
    {
        EXPECT_NEAR (module.getBand (0, band).getGainDb(), 24.0f, 0.1f) << band;
        EXPECT_NEAR (module.bandGainA[(size_t) band].load(), 24.0f, 0.1f) << band;
    }

    EXPECT_EQ (peak (out.at ("out0")), 0.0);
    EXPECT_EQ (module.inputLevelA.load(), -100.0f);
    EXPECT_EQ (stats.allocations, 0);
}

TEST (OTTCompressor, AtMixZeroAStreamPassesDryAndTheOtherIsProcessed)
{
    OttRig ott;
    ott.rig.set ("drywetA", 0.0f);
    ott.rig.set ("drywetB", 1.0f);
    ott.rig.prepare (48000.0); // the mixers start at their shares

    const auto a = sine (24000, 300.0, 48000.0, 0.003f); // -50 dBFS: below the mid band's lower threshold
    const auto out = ott.run (a, a);

    for (int n = 12000; n < 24000; n += 13)
        ASSERT_NEAR (out.at ("out0")[(size_t) n], a[(size_t) n], 1e-7f) << n;

    // Stream B: a quiet tone is raised by the upward compression.
    EXPECT_GT (rms (out.at ("out2"), 12000), 2.0 * rms (a, 12000));
}

TEST (OTTCompressor, OutputGainScalesOnlyTheWetSignal)
{
    for (const float db : { 0.0f, -60.0f })
    {
        OttRig ott;
        ott.rig.set ("drywetA", 1.0f);
        ott.rig.set ("outGain", db);
        ott.rig.prepare (48000.0);
        const auto out = ott.run (sine (24000, 500.0, 48000.0, 0.3f), silence (24000));

        if (db < -50.0f)
            EXPECT_LT (rms (out.at ("out0"), 12000), 1e-3) << db;
        else
            EXPECT_GT (rms (out.at ("out0"), 12000), 0.05) << db;
    }
}

TEST (OTTCompressor, ModulationInputsAddTheirFirstSampleAndClampToTheRange)
{
    // Each port carries its value in the first sample of every block and something else after
    // it; the render must equal the one with the parameter set to where the sum lands (for the
    // output gain, once its smoother has glided there from the parameter's own value).
    struct Case
    {
        const char* key;
        float value;
        const char* port;
        float modulation, landsAt;
        const char* output;
        int from;
    };

    const Case cases[] {
        { "drywetA", 0.25f, "drywetAModIn", 0.9f, 1.0f, "out0", 0 },         // clamped at 1
        { "drywetB", 0.5f, "drywetBModIn", -0.3f, 0.2f, "out2", 0 },         // inside the range
        { "outGain", 0.0f, "outGainModIn", -1.0f, -60.0f, "out0", 24000 },   // clamped at the bottom
        { "threshold3", -30.0f, "threshold3ModIn", 1.0f, 10.0f, "out0", 0 }, // clamped at the top
    };

    const auto input = noise (28800, 5, 0.4f);

    for (const auto& c : cases)
    {
        Signal port (input.size());
        for (size_t n = 0; n < port.size(); ++n)
            port[n] = n % 64 == 0 ? c.modulation : 0.37f * (float) ((n * 7919) % 5) - 0.9f;

        OttRig modulated, plain;
        modulated.rig.set (c.key, c.value);
        modulated.rig.prepare (48000.0);
        plain.rig.set (c.key, c.landsAt);
        plain.rig.prepare (48000.0);

        const auto withPort = modulated.rig.runWithPort (input, c.port, port);
        const auto expected = plain.run (input, input);
        const auto& a = withPort.at (c.output);
        const auto& b = expected.at (c.output);

        for (size_t n = (size_t) c.from; n < a.size(); ++n)
            ASSERT_NEAR (a[n], b[n], 1e-6f) << c.port << " at " << n;
    }
}

TEST (OTTCompressor, AnOutputGainChangeGlidesOverHalfASecondInStepsOfABlock)
{
    // A steady tone, fully wet: once the bands have settled the output is the reference render
    // scaled by the output gain, which moves linearly in decibels from 0 to -48 over 375 blocks.
    const double fs = 48000.0;
    const auto tone = sine (96000, 440.0, fs, 0.3f);
    OttRig moving, still;

    for (auto* o : { &moving, &still })
    {
        o->rig.set ("drywetA", 1.0f);
        o->rig.prepare (fs);
    }

    const auto head = slice (tone, 0, 24000), tail = slice (tone, 24000);
    moving.run (head, head);
    still.run (head, head);
    moving.rig.set ("outGain", -48.0f);
    const auto out = moving.run (tail, tail).at ("out0");
    const auto ref = still.run (tail, tail).at ("out0");

    for (const int block : { 1, 94, 188, 300, 374, 400, 700 })
    {
        const int start = block * 64;
        const double expectedDb = -48.0 * std::min (1.0, (block + 0.5) / 375.0);
        EXPECT_NEAR (toDb (rms (out, start, start + 64) / rms (ref, start, start + 64)), expectedDb, 0.2) << block;
    }
}

TEST (OTTCompressor, CrossoverChangesFromAnotherThreadReachTheFiltersAtABlockStart)
{
    OttRig ott;
    auto* low = ott.rig.param ("xoverLow");
    ASSERT_NE (low, nullptr);
    std::atomic<bool> done { false };

    std::thread changer ([&] {
        for (int i = 0; i < 2000; ++i)
            low->setValueWithSource (low->convertTo0to1 (100.0f + (float) (i % 400)), brc::ParamChangeSource::host);

        low->setValueWithSource (low->convertTo0to1 (250.0f), brc::ParamChangeSource::host);
        done = true;
    });

    const auto input = noise (64, 3, 0.5f);

    while (! done)
        ott.run (input, input);

    changer.join();
    ott.run (input, input);

    const auto expected = OTTCompressor::designSection (false, 250.0, 48000.0);
    const auto& active = ott.rig.as<OTTCompressor>().getActiveSection (0, false);
    EXPECT_EQ (active.b0, expected.b0);
    EXPECT_EQ (active.a1, expected.a1);
}

TEST (OTTCompressor, TheStreamsDifferOnlyInTheHighBandsAttack)
{
    // The same loud tones after silence on both streams, fully wet: every band falls from its
    // +24 dB boost, and only the high band's fall differs (47 ms in stream A, 22 ms in stream B).
    OttRig ott;
    ott.rig.set ("drywetA", 1.0f);
    ott.rig.set ("drywetB", 1.0f);
    ott.rig.prepare (48000.0);
    const double fs = 48000.0;
    ott.run (silence (24000), silence (24000));
    auto& module = ott.rig.as<OTTCompressor>();

    const int block = 16, blocks = 3600; // 1.2 s
    Signal tones (block * blocks);
    for (size_t n = 0; n < tones.size(); ++n)
    {
        const double t = (double) n / fs;
        tones[n] = (float) (0.3 * std::sin (juce::MathConstants<double>::twoPi * 150.0 * t)
                            + 0.2 * std::sin (juce::MathConstants<double>::twoPi * 700.0 * t)
                            + 0.4 * std::sin (juce::MathConstants<double>::twoPi * 6000.0 * t));
    }

    std::vector<double> highA, highB;
    Signal outA, outB;
    for (int b = 0; b < blocks; ++b)
    {
        const auto chunk = slice (tones, b * block, (b + 1) * block);
        const auto out = ott.run (chunk, chunk);
        outA.insert (outA.end(), out.at ("out0").begin(), out.at ("out0").end());
        outB.insert (outB.end(), out.at ("out2").begin(), out.at ("out2").end());

        for (int band = 0; band < 2; ++band)
            ASSERT_EQ (module.getBand (0, band).getGainDb(), module.getBand (1, band).getGainDb()) << band << " block " << b;

        highA.push_back (module.getBand (0, 2).getGainDb());
        highB.push_back (module.getBand (1, 2).getGainDb());
        ASSERT_LE (highB.back(), highA.back() + 1e-4) << "block " << b; // B falls faster
    }

    // The time constant of each fall, from where it has gone half and nine tenths of the way
    // (1.609 time constants apart), read between blocks.
    const auto timeConstant = [&] (const std::vector<double>& gain) {
        const double start = 24.0, end = gain.back();
        const auto crossing = [&] (double share) {
            const double level = start + share * (end - start);
            for (size_t i = 1; i < gain.size(); ++i)
                if (gain[i] <= level)
                    return ((double) i - (gain[i] - level) / (gain[i] - gain[i - 1])) * block / fs;
            return -1.0;
        };
        return (crossing (0.9) - crossing (0.5)) / std::log (5.0);
    };

    EXPECT_LT (highA.back(), 0.0); // cut, not boosted
    EXPECT_NEAR (highA.back(), highB.back(), 0.3); // each smooths the tone's ripple at its own pace
    EXPECT_NEAR (timeConstant (highA), 0.047, 0.006);
    EXPECT_NEAR (timeConstant (highB), 0.022, 0.003);

    // Audibly apart while A's high band is still falling, within a fraction of a decibel once
    // both have settled.
    const int fallEnd = (int) (0.1 * fs), settled = (int) (0.8 * fs);
    double apart = 0.0, after = 0.0;
    for (int n = 0; n < fallEnd; ++n)
        apart = std::max (apart, (double) std::abs (outA[(size_t) n] - outB[(size_t) n]));
    for (int n = settled; n < (int) outA.size(); ++n)
        after = std::max (after, (double) std::abs (outA[(size_t) n] - outB[(size_t) n]));

    EXPECT_GT (apart, 0.05);
    EXPECT_LT (after, 0.01 * peak (outA, settled));
    EXPECT_GT (apart, 10.0 * after);
}

TEST (OTTCompressor, SwitchedOffItsOutputsAreCleared)
{
    OttRig ott;
    ott.rig.set ("on", 0.0f);
    EffectRig::RunStats stats;
    const auto out = ott.run (noise (256, 1), noise (256, 2), &stats);

    for (const auto* port : { "out0", "out1", "out2", "out3" })
        EXPECT_EQ (peak (out.at (port)), 0.0) << port;

    EXPECT_EQ (stats.inactiveBlocks, 4);
}
} // namespace
