// The tape drive: the hysteresis model's loop (remanence on a slow sine), its stability for
// sines and noise at every drive and rate, its clip and its recovery from a bad sample, the
// drive mapping into the model's constants; chew's curve and its two fixed modes; degrade's
// level law; wow and flutter's bypass and delay; the tone stack's network against a nodal
// solution of its circuit, its rendered response against neutral, its click-free glides; and
// the module's control mapping, modulation, tone, mix and allocation.

#include "dsp/effects/TapeDrive.h"

#include "EffectHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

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

TEST (TapeWowFlutter, LeavingTheFloorFadesFromTheDrySignalOverOneBlock)
{
    // Bypassed, the line is fed silence; the first block above the floor crossfades from the dry
    // input (share 1 - j/n) into the line, which still holds only that silence (its delay is at
    // least 350 samples). So the block comes out as the 30 Hz high-pass of the faded input.
    brcdsp::TapeWowFlutter stage;
    stage.prepare (48000.0, 64);
    stage.wowDepth = 0.1f;
    stage.depth = 0.0f;

    const auto x = noise (256, 9, 0.5f);
    auto b = stereo (x);
    brcdsp::TapeHighPass reference;
    reference.design (30.0f, 48000.0f);
    auto expected = x;

    for (int start = 0; start < 256; start += 64)
    {
        if (start == 192)
        {
            stage.wowDepth = 1.0f;

            for (int j = 0; j < 64; ++j)
                expected[(size_t) (start + j)] *= 1.0f - (float) j / 64.0f;
        }

        juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), 2, start, 64);
        stage.process (view, 64);
        reference.process (expected.data() + start, 64);
    }

    EXPECT_FALSE (stage.isBypassed());
    const auto y = channelOf (b, 1);

    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR (y[(size_t) i], expected[(size_t) i], 1e-6f) << i;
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
        float noiseMod = 0.0f;
    };

    const Case cases[] {
        // Amount 0: everything at its floor, chew a low-pass only, degrade skipped.
        { 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.1f, 0.2f, 0.0f, 0.0f },
        { 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.6f, 0.5f, 0.3f, 0.6f, 0.2f, 0.2f },
        // An amount modulation of +1 on 0.5 clamps to 1.
        { 0.5f, 1.0f, 0.5f, 1.0f, 0.0f, 0.6f, 0.5f, 0.2f, 0.4f, 0.1f, 0.1f },
        // The wobble port adds to the wobble before the amount scales it.
        { 1.0f, 0.5f, 0.0f, 0.0f, 0.25f, 0.475f, 0.375f, 0.1f, 0.2f, 0.0f, 0.0f },
        // So does the hiss port to the hiss (0.25 + 0.5), and beyond 1 it clamps.
        { 1.0f, 1.0f, 0.25f, 0.0f, 0.0f, 0.6f, 0.5f, 0.25f, 0.5f, 0.15f, 0.15f, 0.5f },
        { 0.5f, 1.0f, 0.5f, 0.0f, 0.0f, 0.35f, 0.25f, 0.2f, 0.4f, 0.1f, 0.1f, 2.0f },
    };

    for (const auto& c : cases)
    {
        EffectRig rig (tapeId);
        rig.set ("on", 1.0f);
        rig.set ("amount", c.amount);
        rig.set ("wobble", c.wobble);
        rig.set ("noise", c.hiss);
        rig.prepare (48000.0);
        runTape (rig, silence (64),
                 { { "amountModIn", Signal (64, c.amountMod) }, { "wobbleModIn", Signal (64, c.wobbleMod) },
                   { "noiseModIn", Signal (64, c.noiseMod) } });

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

//==============================================================================
// The tone stack

using Complex = std::complex<double>;

/** The tone stack's circuit solved node by node at angular frequency omega: the input drives C1
    into the treble pot's top and R4 into the junction of C2 and C3; C2 reaches the treble pot's
    bottom, which the bass pot (a variable resistance) joins to the middle pot's top; C3 reaches
    the middle pot's wiper. The output is the treble wiper, unloaded. A pot end at 0 is a short
    of a milliohm. */
Complex nodalResponse (double bass, double middle, double treble, double omega)
{
    const auto& p = brcdsp::TapeToneStack::componentSets[0];
    enum { slope, trebleBottom, middleTop, middleWiper, trebleTop, out, nodes };
    Complex y[nodes][nodes] {};
    Complex current[nodes] {};
    const Complex s (0.0, omega);

    auto link = [&] (int a, int b, Complex g) {
        y[a][a] += g;

        if (b >= 0)
        {
            y[b][b] += g;
            y[a][b] -= g;
            y[b][a] -= g;
        }
    };
    auto resistor = [] (double r) { return Complex (1.0 / std::max (r, 1.0e-3), 0.0); };
    auto fromInput = [&] (int a, Complex g) {
        y[a][a] += g;
        current[a] += g; // a unit input voltage
    };

    fromInput (slope, resistor (p.r4));
    fromInput (trebleTop, s * p.c1);
    link (slope, trebleBottom, s * p.c2);
    link (slope, middleWiper, s * p.c3);
    link (trebleTop, out, resistor ((1.0 - treble) * p.r1));
    link (out, trebleBottom, resistor (treble * p.r1));
    link (trebleBottom, middleTop, resistor (bass * p.r2));
    link (middleTop, middleWiper, resistor ((1.0 - middle) * p.r3));
    link (middleWiper, -1, resistor (middle * p.r3));

    // Gaussian elimination with partial pivoting.
    for (int i = 0; i < nodes; ++i)
    {
        int pivot = i;

        for (int r = i + 1; r < nodes; ++r)
            if (std::abs (y[r][i]) > std::abs (y[pivot][i]))
                pivot = r;

        std::swap (y[i], y[pivot]);
        std::swap (current[i], current[pivot]);

        for (int r = 0; r < nodes; ++r)
        {
            if (r == i)
                continue;

            const Complex f = y[r][i] / y[i][i];

            for (int c = i; c < nodes; ++c)
                y[r][c] -= f * y[i][c];

            current[r] -= f * current[i];
        }
    }

    return current[out] / y[out][out];
}

struct Settings
{
    float bass, middle, treble;
};

TEST (TapeToneStack, NetworkIsTheCircuitSolvedNodeByNode)
{
    const Settings settings[] {
        { 1.0f, 0.5f, 0.0f }, // the tape drive's neutral output setting
        { 0.0f, 0.5f, 1.0f }, // its brightest
        { 0.8f, 1.0f, 1.0f }, // the input stack
        { 0.5f, 0.5f, 0.5f },
        { 0.2f, 0.1f, 0.7f },
        { 0.9f, 0.0f, 0.3f },
    };

    for (const auto& c : settings)
    {
        for (double hz : { 10.0, 60.0, 250.0, 1000.0, 4000.0, 12000.0, 20000.0 })
        {
            const double w = 2.0 * pi * hz;
            const Complex expected = nodalResponse (c.bass, c.middle, c.treble, w);
            const Complex got = brcdsp::TapeToneStack::analogueResponse (c.bass, c.middle, c.treble, w);
            EXPECT_LT (std::abs (got - expected) / std::abs (expected), 1.0e-6)
                << c.bass << " " << c.middle << " " << c.treble << " at " << hz << " Hz";
        }
    }
}

/** A tone stack bound to its own three settings, neutral at the tape drive's tone-0 output. */
struct ToneRig
{
    brcdsp::TapeSetting bass { "out_bass", 0.0f, 1.0f, 1.0f };
    brcdsp::TapeSetting middle { "out_medium", 0.0f, 1.0f, 0.5f };
    brcdsp::TapeSetting treble { "out_treble", 0.0f, 1.0f, 0.0f };
    brcdsp::TapeToneStack stack { bass, middle, treble, 1.0f, 0.5f, 0.0f };

    void set (const Settings& c)
    {
        bass = c.bass;
        middle = c.middle;
        treble = c.treble;
    }

    /** Both channels carry x, in blocks of 64; returns channel 1. */
    Signal run (const Signal& x)
    {
        auto b = stereo (x);

        for (int start = 0; start < b.getNumSamples(); start += 64)
        {
            float* channels[2] { b.getWritePointer (0) + start, b.getWritePointer (1) + start };
            stack.process (channels, 2, std::min (64, b.getNumSamples() - start));
        }

        return channelOf (b, 1);
    }
};

/** |H (c) / H (neutral)| at the digital frequency hz, through the bilinear map with 2 fs. */
double expectedToneGain (const Settings& c, double hz, double rate)
{
    const double w = 2.0 * rate * std::tan (pi * hz / rate);
    return std::abs (brcdsp::TapeToneStack::analogueResponse (c.bass, c.middle, c.treble, w)
                     / brcdsp::TapeToneStack::analogueResponse (1.0, 0.5, 0.0, w));
}

TEST (TapeToneStack, RenderedSinesFollowTheNetworkAgainstItsNeutralSetting)
{
    const Settings settings[] { { 0.0f, 0.5f, 1.0f }, { 0.5f, 0.5f, 0.5f }, { 0.75f, 0.5f, 0.25f }, { 1.0f, 0.2f, 0.6f } };

    for (double rate : { 44100.0, 96000.0, 192000.0 })
    {
        for (const auto& c : settings)
        {
            ToneRig rig;
            rig.set (c);
            rig.stack.prepare (rate);
            EXPECT_FALSE (rig.stack.isNeutral());

            for (double hz : { 30.0, 100.0, 400.0, 1500.0, 5000.0, 15000.0 })
            {
                const int n = (int) rate; // the slowest pole settles well within half a second
                const auto y = rig.run (sine (n, hz, rate, 0.25f));
                const double got = amplitudeAt (y, hz, rate, n / 2, n) / 0.25;
                EXPECT_NEAR (toDb (got), toDb (expectedToneGain (c, hz, rate)), 0.05)
                    << c.bass << " " << c.middle << " " << c.treble << " at " << hz << " Hz, " << rate;
            }
        }
    }

    // At the neutral setting the signal passes bit for bit.
    ToneRig neutral;
    neutral.stack.prepare (48000.0);
    const auto x = noise (4096, 7, 0.9f);
    EXPECT_TRUE (neutral.stack.isNeutral());
    EXPECT_EQ (neutral.run (x), x);
}

TEST (TapeToneStack, GlidesOverTenMillisecondsWithoutAStepAndSettlesBackToTheSignal)
{
    const double rate = 48000.0, hz = 1000.0;
    ToneRig rig;
    rig.stack.prepare (rate);
    EXPECT_EQ (rig.stack.getRampLength(), 480);

    const int n = 24000;
    const auto x = sine (3 * n, hz, rate, 0.5f);
    Signal y = rig.run (slice (x, 0, n));
    rig.set ({ 0.0f, 0.5f, 1.0f });
    const auto bright = rig.run (slice (x, n, 2 * n));
    y.insert (y.end(), bright.begin(), bright.end());
    EXPECT_NEAR (rig.stack.getCurrentTreble(), 1.0f, 0.0f);

    // Back to neutral: the tail dies away, then the signal passes untouched.
    rig.set ({ 1.0f, 0.5f, 0.0f });
    const auto back = rig.run (slice (x, 2 * n, 3 * n));
    y.insert (y.end(), back.begin(), back.end());
    EXPECT_TRUE (rig.stack.isNeutral());
    EXPECT_EQ (slice (y, 3 * n - 4800), slice (x, 3 * n - 4800));

    // The level at the bright end is the network's, and no sample steps much further than the
    // brighter sine's own slope allows (the glide's turn of phase adds a few per cent).
    const double gain = expectedToneGain ({ 0.0f, 0.5f, 1.0f }, hz, rate);
    EXPECT_NEAR (toDb (amplitudeAt (y, hz, rate, 2 * n - 4800, 2 * n) / 0.5), toDb (gain), 0.05);
    const double slope = 0.5 * gain * 2.0 * pi * hz / rate;
    double largestStep = 0.0;

    for (size_t i = 1; i < y.size(); ++i)
        largestStep = std::max (largestStep, (double) std::abs (y[i] - y[i - 1]));

    EXPECT_LT (largestStep, slope * 1.2);
}

TEST (TapeDrive, ToneTiltsTheWetSpectrumByTheStackAndItsDefaultLeavesTheSound)
{
    const double rate = 48000.0;
    const int order = 13, size = 1 << order, segments = 16;
    const auto x = noise (size * (segments + 2), 11, 0.3f);

    auto render = [&] (float amountValue, float toneValue, bool& neutral) {
        EffectRig rig (tapeId);
        rig.set ("on", 1.0f);
        rig.set ("drywet", 1.0f);
        rig.set ("wobble", 0.0f);
        rig.set ("noise", 0.0f);
        rig.set ("amount", amountValue);
        rig.set ("tone", toneValue);
        rig.prepare (rate);
        EffectRig::RunStats stats;
        auto out = runTape (rig, x, {}, &stats).at ("out0");
        EXPECT_EQ (stats.allocations, 0);
        neutral = rig.as<TapeDrive>().getOutputToneStack().isNeutral();
        return out;
    };

    // Power spectra averaged over segments after the first two.
    auto power = [&] (const Signal& y) {
        std::vector<double> sum ((size_t) size / 2 + 1, 0.0);

        for (int s = 2; s < segments + 2; ++s)
        {
            const auto m = spectrum (y, order, s * size);

            for (size_t k = 0; k < sum.size(); ++k)
                sum[k] += m[k] * m[k];
        }

        return sum;
    };

    bool neutral = false;
    const auto flat = render (1.0f, 0.0f, neutral);
    EXPECT_TRUE (neutral); // the default tone: the stack stands aside
    const auto flatPower = power (flat);

    struct Case
    {
        float amount, tone;
        Settings expected;
    };

    const Case cases[] {
        { 1.0f, 1.0f, { 0.0f, 0.5f, 1.0f } },
        { 0.5f, 1.0f, { 0.5f, 0.5f, 0.5f } }, // the amount scales the tone
        { 1.0f, 0.25f, { 0.75f, 0.5f, 0.25f } },
    };

    for (const auto& c : cases)
    {
        const auto toned = power (render (c.amount, c.tone, neutral));
        EXPECT_FALSE (neutral);

        for (double hz : { 60.0, 250.0, 1000.0, 4000.0, 12000.0 })
        {
            // Five bins around hz; the expected level weighs the network's gain at each bin by
            // the flat render's power there (the chain's own spectrum is not flat).
            const int centre = (int) std::lround (hz * size / rate);
            double got = 0.0, expected = 0.0, flatSum = 0.0;

            for (int k = centre - 2; k <= centre + 2; ++k)
            {
                const double g = expectedToneGain (c.expected, k * rate / size, rate);
                got += toned[(size_t) k];
                expected += g * g * flatPower[(size_t) k];
                flatSum += flatPower[(size_t) k];
            }

            EXPECT_NEAR (10.0 * std::log10 (got / flatSum), 10.0 * std::log10 (expected / flatSum), 0.5)
                << c.amount << " x " << c.tone << " at " << hz << " Hz";
        }
    }
}
} // namespace
