// The tape drive: the hysteresis model's loop (remanence on a slow sine), its stability for
// sines and noise at every drive and rate, its clip and its recovery from a bad sample, the
// drive mapping into the model's constants; chew's curve and its two fixed modes; degrade's
// level law; wow and flutter's bypass and delay; and the module's control mapping, modulation,
// mix and allocation.

#include "dsp/effects/TapeDrive.h"

#include "EffectHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace orvelle::fxtest;
using brc::TapeDrive;

const juce::String tapeId ("InsertFx-InsertFx0-TapeDrive1");
constexpr double pi = juce::MathConstants<double>::pi;

juce::AudioBuffer<float> stereo (const Signal& x)
{
    juce::AudioBuffer<float> b (2, (int) x.size());

    for (int c = 0; c < 2; ++c)
        b.copyFrom (c, 0, x.data(), (int) x.size());

    return b;
}

Signal channelOf (const juce::AudioBuffer<float>& b, int c)
{
    return Signal (b.getReadPointer (c), b.getReadPointer (c) + b.getNumSamples());
}

/** Runs the stage over the signal in blocks of 64 (both channels the same). */
Signal runHysteresis (brcdsp::TapeHysteresis& h, const Signal& x)
{
    auto b = stereo (x);

    for (int start = 0; start < b.getNumSamples(); start += 64)
    {
        const int n = std::min (64, b.getNumSamples() - start);
        juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, start, n);
        h.process (view, n);
    }

    return channelOf (b, 0);
}

TEST (TapeHysteresis, SlowFieldTracesALoopWithRemanence)
{
    // Integrated directly: once the loop has settled, the magnetisation where the field crosses
    // zero rising is minus the one where it crosses falling (the remanence).
    brcdsp::TapeHysteresis::Channel ch;
    ch.setModel (1.1f, 0.5f);
    const double fs = 48000.0;
    ch.fs = fs;
    ch.T = 1.0 / fs;

    double rising = 0.0, falling = 0.0;
    const int period = 480;

    for (int i = 0; i < 9 * period; ++i)
    {
        const double H = 20000.0 * std::sin (2.0 * pi * i / period);
        const double Hd = (1.9 / ch.T) * (H - ch.Hprev) - 0.9 * ch.HdPrev;
        const double M = brcdsp::TapeHysteresis::solveRK4 (ch, H, Hd);
        ch.Mprev = M;
        ch.Hprev = H;
        ch.HdPrev = Hd;

        if (i == 8 * period)
            rising = M;

        if (i == 8 * period + period / 2)
            falling = M;
    }

    EXPECT_LT (rising, 0.0);
    EXPECT_GT (falling, 0.0);
    EXPECT_NEAR (rising, -falling, 0.05 * falling);

    // At the origin the model has no slope to divide by.
    EXPECT_EQ (brcdsp::TapeHysteresis::derivative (ch, 0.0, 0.0, 0.0), 0.0);
}

TEST (TapeHysteresis, StableForSinesAndNoiseAtEveryDriveAndRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (float moduleDrive : { 0.0f, 0.3f, 0.8f, 1.0f })
            for (int kind = 0; kind < 4; ++kind)
            {
                brc::TapeChain chain;
                chain.prepare (rate, 64);
                chain.driveValue = moduleDrive;
                chain.hysteresis.driveSplit = 0.5f;

                const int n = (int) rate / 2;
                const Signal x = kind == 0   ? sine (n, 50.0, rate, 1.0f)
                                 : kind == 1 ? sine (n, 9000.0, rate, 0.9f)
                                 : kind == 2 ? sine (n, 1000.0, rate, 8.0f)
                                             : noise (n, 11, 2.0f);
                auto b = stereo (x);
                double largest = 0.0;

                for (int start = 0; start < n; start += 64)
                {
                    const int len = std::min (64, n - start);
                    juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, start, len);
                    chain.process (view, len);
                }

                for (int i = 0; i < n; ++i)
                {
                    ASSERT_TRUE (std::isfinite (b.getSample (0, i))) << rate << " " << moduleDrive << " " << kind;
                    largest = std::max (largest, (double) std::abs (b.getSample (0, i)));
                }

                EXPECT_LT (largest, 30.0) << rate << " " << moduleDrive << " " << kind;
                EXPECT_GT (rms (channelOf (b, 0), n / 2), 1.0e-3) << rate << " " << moduleDrive << " " << kind;
            }
}

TEST (TapeHysteresis, ClipsAtEightAndRecoversFromABadSample)
{
    brcdsp::TapeHysteresis a, b;
    a.prepare (48000.0, 64);
    b.prepare (48000.0, 64);
    auto loud = sine (2048, 200.0, 48000.0, 9.0f);
    auto clipped = loud;

    for (auto& v : clipped)
        v = juce::jlimit (-8.0f, 8.0f, v);

    EXPECT_EQ (runHysteresis (a, loud), runHysteresis (b, clipped));

    brcdsp::TapeHysteresis c;
    c.prepare (48000.0, 64);
    auto x = sine (4800, 300.0, 48000.0, 0.5f);
    x[100] = std::numeric_limits<float>::quiet_NaN();
    const auto y = runHysteresis (c, x);

    for (float v : y)
        ASSERT_TRUE (std::isfinite (v));

    EXPECT_GT (rms (y, 2400), 1.0e-3);
}

TEST (TapeHysteresis, ChainDriveSetsTheModelAfterItsTenMillisecondGlide)
{
    struct Case
    {
        float moduleDrive;
        double Ms, a;
    };

    // b = drive / 2: internal drive 1 + b / 2 (at most 1.2), saturation 1.5 b.
    for (const auto c : { Case { 0.0f, 100000.0, 100000.0 / 40.01 }, Case { 0.4f, 77500.0, 77500.0 / 44.01 },
                          Case { 1.0f, 43750.0, 43750.0 / 48.01 } })
    {
        brc::TapeChain chain;
        chain.prepare (48000.0, 64);
        chain.driveValue = c.moduleDrive;
        chain.hysteresis.driveSplit = 0.5f;

        // The glide starts from 0 after the first prepare and lasts 480 samples.
        juce::AudioBuffer<float> b (2, 64);
        b.clear();
        chain.process (b, 64);
        EXPECT_LT (chain.hysteresis.getDriveValue (0), 0.2);

        for (int k = 0; k < 8; ++k)
        {
            b.clear();
            chain.process (b, 64);
        }

        EXPECT_NEAR (chain.hysteresis.getChannel (0).Ms, c.Ms, c.Ms * 1.0e-6) << c.moduleDrive;
        EXPECT_NEAR (chain.hysteresis.getChannel (0).a, c.a, c.a * 1.0e-6) << c.moduleDrive;
        EXPECT_FLOAT_EQ (chain.getOutputGainInForce(), 1.5f);
    }
}

TEST (TapeChew, CurveAndItsTwoFixedModes)
{
    EXPECT_EQ (brcdsp::TapeChew::shape (0.0f, 1.0f, 2.0f), 0.0f);
    EXPECT_FLOAT_EQ (brcdsp::TapeChew::shape (-0.5f, 1.0f, 2.0f), -0.25f);
    EXPECT_FLOAT_EQ (brcdsp::TapeChew::shape (0.3f, 0.0f, 4.0f), 0.3f);
    EXPECT_FLOAT_EQ (brcdsp::TapeChew::shape (0.5f, 0.5f, 2.0f), 0.375f);

    struct Case
    {
        double rate;
        float frequency, depth, cutoff, power;
        bool shapes;
    };

    for (const auto c : { Case { 48000.0, 0.0f, 0.7f, 22000.0f, 0.0f, false }, Case { 44100.0, 0.0f, 0.7f, 21609.0f, 0.0f, false },
                          Case { 48000.0, 1.0f, 0.5f, 13500.0f, 1.5f, true } })
    {
        brcdsp::TapeChew chew;
        chew.setSeed (5);
        chew.prepare (c.rate, 64);
        chew.frequency = c.frequency;
        chew.depth = c.depth;

        const auto x = sine (4096, 300.0, c.rate, 0.5f);
        auto b = stereo (x);

        for (int start = 0; start < 4096; start += 64)
        {
            float* channels[2] { b.getWritePointer (0) + start, b.getWritePointer (1) + start };
            chew.process (channels, 64);
        }

        EXPECT_NEAR (chew.getLowpassTarget (0), c.cutoff, 0.5f) << c.rate << " " << c.frequency;
        EXPECT_EQ (chew.isCrinkled(), false);

        if (c.shapes)
        {
            EXPECT_FLOAT_EQ (chew.getPowerTarget(), c.power);
            // |x|^2.5 of a half-amplitude sine is far below the sine itself.
            EXPECT_LT (rms (channelOf (b, 0), 2048), 0.5 * rms (x, 2048));
        }
        else
        {
            EXPECT_NEAR (rms (channelOf (b, 0), 2048), rms (x, 2048), 0.01 * rms (x, 2048));
        }
    }
}

TEST (TapeDegrade, LevelLawAndHiss)
{
    for (float depth : { 0.0f, 0.3f, 1.0f })
    {
        brcdsp::TapeDegrade degrade;
        degrade.depth = depth;
        degrade.prepare (48000.0, 64);
        EXPECT_FLOAT_EQ (degrade.getOutputGain(), std::pow (10.0f, -0.9f * depth)) << depth;
    }

    brcdsp::TapeDegrade degrade;
    degrade.setSeed (3);
    degrade.depth = 0.1f;
    degrade.amount = 1.0f;
    degrade.variance = 1.0f;
    degrade.prepare (48000.0, 64);

    for (int k = 0; k < 2000; ++k)
    {
        degrade.update();
        ASSERT_LE (degrade.getOutputGain(), std::pow (10.0f, 0.15f) * 1.000001f);
    }

    // Hiss on silence: (r - 0.5) x depth x amount / 2, then the level.
    degrade.update();
    juce::AudioBuffer<float> b (2, 64);
    b.clear();
    float* channels[2] { b.getWritePointer (0), b.getWritePointer (1) };
    degrade.processNoise (channels, 64);
    const auto hiss = channelOf (b, 0);
    EXPECT_GT (peak (hiss), 0.0);
    EXPECT_LE (peak (hiss), 0.025 * degrade.getOutputGain() + 1.0e-7);
}

TEST (TapeWowFlutter, BypassesAtTheFloorAndDelaysByTheWow)
{
    EXPECT_FLOAT_EQ (brcdsp::TapeWowFlutter::delayInSamples (1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f), 2350.0f);
    EXPECT_FLOAT_EQ (brcdsp::TapeWowFlutter::delayInSamples (1.0f, 0.0f, (float) pi, 0.0f, 0.0f, 0.0f), 350.0f);
    EXPECT_LT (std::abs (brcdsp::TapeWowFlutter::delayInSamples (0.0f, 0.001f, 0.0f, 1.0f, 2.0f, 3.0f) - 350.0f), 0.5f);

    // Both depths at their floor (a wow depth of 0.1 cubes to exactly 0.001): only the 30 Hz
    // high-pass acts.
    brcdsp::TapeWowFlutter stage;
    stage.prepare (48000.0, 64);
    stage.wowDepth = 0.1f;
    stage.depth = 0.0f;
    EXPECT_TRUE (stage.isBypassed());

    const auto x = noise (640, 4);
    auto b = stereo (x);
    brcdsp::TapeHighPass reference;
    reference.design (30.0f, 48000.0f);
    auto expected = x;

    for (int start = 0; start < 640; start += 64)
    {
        juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, start, 64);
        stage.process (view, 64);
        reference.process (expected.data() + start, 64);
    }

    EXPECT_TRUE (stage.isBypassed());
    EXPECT_EQ (channelOf (b, 0), expected);

    // Full wow at rate 0 holds the wow phase at 0: after the 50 ms glide an impulse comes out
    // 2350 samples later (the flutter floor moves it by under half a sample).
    stage.wowDepth = 1.0f;
    stage.wowRate = 0.0f;
    stage.rate = 0.0f;
    const int n = 12800;
    auto impulseIn = impulse (n, 1.0f, 6400);
    auto c = stereo (impulseIn);

    for (int start = 0; start < n; start += 64)
    {
        juce::AudioBuffer<float> view (c.getArrayOfWritePointers(), 2, start, 64);
        stage.process (view, 64);
    }

    EXPECT_FALSE (stage.isBypassed());
    const auto y = channelOf (c, 0);
    int at = 0;

    for (int i = 0; i < n; ++i)
        if (std::abs (y[(size_t) i]) > std::abs (y[(size_t) at]))
            at = i;

    EXPECT_NEAR (at, 6400 + 2350, 1);
}

std::map<juce::String, Signal> runTape (EffectRig& rig, const Signal& x, std::map<juce::String, Signal> extra = {},
                                        EffectRig::RunStats* stats = nullptr)
{
    extra["in0"] = x;
    extra["in1"] = x;
    return rig.run (extra, (int) x.size(), 64, stats);
}

TEST (TapeDrive, ControlsMapOntoTheChain)
{
    struct Case
    {
        float amount, wobble, hiss, amountMod, wobbleMod;
        float wowDepth, wowRate, flutterDepth, chewDepth, chewFrequency, noiseAmount;
    };

    const Case cases[] {
        // Amount 0: everything at its floor, chew a low-pass only, degrade skipped.
        { 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.1f, 0.2f, 0.0f, 0.0f },
        { 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.6f, 0.5f, 0.3f, 0.6f, 0.2f, 0.2f },
        // An amount modulation of +1 on 0.5 clamps to 1.
        { 0.5f, 1.0f, 0.5f, 1.0f, 0.0f, 0.6f, 0.5f, 0.2f, 0.4f, 0.1f, 0.1f },
        // The wobble port adds to the wobble before the amount scales it.
        { 1.0f, 0.5f, 0.0f, 0.0f, 0.25f, 0.475f, 0.375f, 0.1f, 0.2f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        EffectRig rig (tapeId);
        rig.set ("on", 1.0f);
        rig.set ("amount", c.amount);
        rig.set ("wobble", c.wobble);
        rig.set ("noise", c.hiss);
        rig.prepare (48000.0);
        runTape (rig, silence (64), { { "amountModIn", Signal (64, c.amountMod) }, { "wobbleModIn", Signal (64, c.wobbleMod) } });

        auto& chain = rig.as<TapeDrive>().getChain();
        EXPECT_FLOAT_EQ (chain.wowDepth.get(), c.wowDepth) << c.amount << " " << c.wobble;
        EXPECT_FLOAT_EQ (chain.wowRate.get(), c.wowRate);
        EXPECT_FLOAT_EQ (chain.flutterDepth.get(), c.flutterDepth);
        EXPECT_FLOAT_EQ (chain.chewDepth.get(), c.chewDepth);
        EXPECT_FLOAT_EQ (chain.chewFrequency.get(), c.chewFrequency);
        EXPECT_FLOAT_EQ (chain.noiseAmount.get(), c.noiseAmount);
        EXPECT_FLOAT_EQ (chain.wowFlutter.depth.get(), c.flutterDepth);
    }
}

TEST (TapeDrive, MixZeroIsTheInputAndTheWetRoadIsFiniteWithoutAllocation)
{
    const auto x = sine (9600, 440.0, 48000.0, 0.5f);

    EffectRig dryRig (tapeId);
    dryRig.set ("on", 1.0f);
    dryRig.set ("drywet", 0.0f);
    dryRig.prepare (48000.0);
    EXPECT_EQ (runTape (dryRig, x).at ("out1"), x);

    for (double rate : { 44100.0, 96000.0 })
    {
        EffectRig rig (tapeId);
        rig.set ("on", 1.0f);
        rig.set ("drywet", 1.0f);
        rig.set ("amount", 1.0f);
        rig.set ("noise", 1.0f);
        rig.set ("drive", 1.0f);
        rig.prepare (rate);
        EffectRig::RunStats stats;
        const auto out = runTape (rig, noise (9600, 2, 0.8f), {}, &stats);
        EXPECT_EQ (stats.allocations, 0);

        for (float v : out.at ("out0"))
            ASSERT_TRUE (std::isfinite (v));

        EXPECT_GT (rms (out.at ("out0"), 4800), 0.01);
    }

    EffectRig off (tapeId);
    off.prepare (48000.0);
    EXPECT_EQ (peak (runTape (off, x).at ("out0")), 0.0);
}
} // namespace
