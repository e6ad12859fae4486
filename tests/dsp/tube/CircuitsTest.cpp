// The four circuit stages: the Fizz circuit's soft clip, its reference run from the resting
// operating point, its one-sample input delay, its element settings, the chunk schedule of the
// stage and its drive's glide; the Screamer drive pot's glide; the Fizz and Screamer circuits'
// small-signal gains against the linear circuits solved in the test; the screamer's clipping
// against the circuit solved sample by sample with the exact diode pair; the diode clipper's
// clipping level against the Shockley equation; the dirty tube's held level against its plate law;
// the fast Wright omega against the function solved in double precision; the stages' gain laws, the
// Diode and Dirty Tube stages as their circuits between their gains, the Screamer stage's halvings
// and 10 Hz high-pass, and their prepare starting each from the same state; the tone stack against
// its analogue network.

#include "dsp/tube/DiodeClipperWDF.h"
#include "dsp/tube/DiodeTable.h"
#include "dsp/tube/DirtyTubeWDF.h"
#include "dsp/tube/FizzStage.h"
#include "dsp/tube/OmegaProvider.h"
#include "dsp/tube/ScreamerStage.h"
#include "dsp/tube/ToneStack.h"

#include "../effects/EffectHarness.h"
#include "TubeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>

namespace
{
using namespace brcdsp::tube;
using namespace orvelle::tubetest;
using orvelle::fxtest::amplitudeAt;
using orvelle::fxtest::Signal;
using cplx = std::complex<double>;

constexpr double pi = 3.14159265358979323846;

//==============================================================================
TEST (FizzCircuit, SoftClipHoldsEachLaneAroundFourAndAHalfVolts)
{
    // With a zero matrix the scatter adds nothing, so a lane's voltage is -a / 2.
    struct Case
    {
        float u, v;
    };

    for (const auto& c : { Case { 4.5f, 4.5f }, Case { 0.0f, 1.098f }, Case { -4.5f, 0.0f }, Case { 13.5f, 9.0f },
                           Case { 1000.0f, 9.696f }, Case { -1000.0f, -0.696f } })
    {
        FlapjackWDF circuit;
        auto& root = circuit.getRoot();
        std::fill (&root.columns[0][0], &root.columns[0][0] + 120, 0.0f);

        for (int i = 0; i < 10; ++i)
            root.a[i] = -2.0f * c.u;

        root.scatterAndClip();

        // b = -2 v - a, so the clipped voltage is v = -(a + b) / 2.
        const float v = -(root.a[3] + root.b[3]) / 2.0f;
        EXPECT_NEAR (v, c.v, 2.0e-3f + 4.0e-4f * std::abs (c.u)) << "u " << c.u;
        EXPECT_NEAR (root.b[10], -2.197f, 2.0e-3f); // the spare lanes clip from 0
    }
}

TEST (FizzCircuit, ReferenceRunFromTheRestingOperatingPoint)
{
    FlapjackWDF circuit;
    circuit.prepare (48000.0f);
    auto& root = circuit.getRoot();

    EXPECT_NEAR (root.getMatrixEntry (3, 0), 7931.586f, 0.01f); // the matrix of the construction values

    const float first = circuit.processSample (0.0f);
    EXPECT_NEAR (first, -1.421f, 0.003f);

    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR (root.b[i], -2.197f, 0.003f) << i;

    EXPECT_NEAR (circuit.processSample (0.0f), -5.708f, 0.003f);
    EXPECT_NEAR (circuit.processSample (0.0f), -5.654f, 0.003f);

    float out = 0.0f;

    for (int n = 3; n < 6000; ++n)
    {
        out = circuit.processSample (0.0f);

        // Resistor ports reflect nothing; the capacitor of port 5 sends back what it received.
        ASSERT_EQ (root.a[2], 0.0f);
        ASSERT_EQ (root.a[6], 0.0f);
        ASSERT_EQ (root.a[5], root.b[5]);
        ASSERT_EQ (root.a[10], 0.0f);
        ASSERT_EQ (root.a[11], 0.0f);
    }

    // The reciprocal-square-root estimate's error (up to 1.5 x 2^-12) leaves a few millivolts.
    EXPECT_NEAR (out, 0.0f, 2.0e-4f);
    EXPECT_NEAR (root.a[0], -4.836f, 0.003f);
    EXPECT_NEAR (root.a[1], -4.836f, 0.003f);

    for (int port : { 5, 8, 9 })
    {
        EXPECT_GT (root.a[port], -5.19f) << port;
        EXPECT_LT (root.a[port], -5.11f) << port;
    }
}

TEST (FizzCircuit, AnInputShowsAtTheOutputOneSampleLater)
{
    FlapjackWDF quiet, driven;
    quiet.prepare (48000.0f);
    driven.prepare (48000.0f);

    for (int n = 0; n < 100; ++n)
        ASSERT_EQ (quiet.processSample (0.0f), driven.processSample (0.0f));

    EXPECT_EQ (quiet.processSample (0.0f), driven.processSample (0.5f));
    EXPECT_NE (quiet.processSample (0.0f), driven.processSample (0.0f));
}

TEST (FizzCircuit, ControlsSetTheElementsAndRebuildTheMatrixOnce)
{
    struct Case
    {
        float c1, c2, c3;
        float drive, lower, upper, capacitance;
    };

    const Case cases[] {
        { 1.0f, 0.5f, 20.0f, 47220.0f, 23500.0f, 23500.0f, 169.3e-9f },  // drive 0
        { 0.01f, 0.5f, 20.0f, 690.0f, 23500.0f, 23500.0f, 169.3e-9f },   // full drive
        { 0.3025f, 0.0f, 100.0f, 14437.5f, 47000.0f, 0.0f, 33.86e-9f },  // half drive, pot at one end
    };

    for (const auto& c : cases)
    {
        FlapjackWDF circuit;
        circuit.prepare (48000.0f);
        const int before = circuit.getRoot().getRebuildCount();
        circuit.setParameters (c.c1, c.c2, c.c3);
        EXPECT_EQ (circuit.getRoot().getRebuildCount() - before, 1);
        EXPECT_NEAR (circuit.getDriveResistance(), c.drive, 1.0e-3f * c.drive);
        EXPECT_NEAR (circuit.getToneLowerResistance(), c.lower, 0.01f);
        EXPECT_NEAR (circuit.getToneUpperResistance(), c.upper, 0.01f);
        EXPECT_NEAR (circuit.getOutputCapacitance(), c.capacitance, 1.0e-3f * c.capacitance);

        // Values already held: still exactly one rebuild.
        circuit.setParameters (c.c1, c.c2, c.c3);
        EXPECT_EQ (circuit.getRoot().getRebuildCount() - before, 2);
    }
}

TEST (FizzStage, MovingControlsTakeNewValuesEverySixteenSamples)
{
    FizzStage stage;
    stage.prepare (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);

    struct Case
    {
        const char* name;
        float driveTarget;
        int samples;
        int rebuilds;
    };

    // The stage rests at its prepared drive target (0.5) after the warm-up.
    const Case cases[] {
        { "steady block", 0.5f, 64, 1 },
        { "40 samples while the drive moves", 0.9f, 40, 3 },
        { "a moving block of 64", 0.9f, 64, 4 },
        { "empty block", 0.9f, 0, 1 },
    };

    for (const auto& c : cases)
    {
        buffer.clear();
        buffer.setSample (0, 0, 0.25f);
        const float marker = buffer.getSample (0, 0);
        stage.setDriveTarget (c.driveTarget);
        const int before = stage.getCircuit (1).getRoot().getRebuildCount();
        stage.process (buffer, c.samples);
        EXPECT_EQ (stage.getCircuit (1).getRoot().getRebuildCount() - before, c.rebuilds) << c.name;

        if (c.samples == 0)
        {
            EXPECT_EQ (buffer.getSample (0, 0), marker) << c.name;
        }

        if (c.samples == 40)
        {
            // The last chunk starts at sample 32 and uses the drive value there.
            const float c1 = stage.getDriveSmoother().getSmoothedBuffer()[32];
            EXPECT_NEAR (stage.getCircuit (0).getDriveResistance(), 47000.0f * c1 + 220.0f, 0.01f) << c.name;
        }
    }
}

TEST (FizzStage, TheDriveGlidesOverTwentyFiveMillisecondsInThePotsOwnTravel)
{
    // Blocks of 16 samples are one chunk each, so after a block the drive resistor holds the
    // value of the block's first sample. The pot's travel (1 - 0.9 d)^2 is what glides, linearly
    // over 1200 samples at 48 kHz: from 0.3025 (d = 0.5) to 0.01 (d = 1).
    FizzStage stage;
    stage.prepare (48000.0, 16);
    juce::AudioBuffer<float> buffer (2, 16);
    stage.setDriveTarget (1.0f);
    const double from = 0.3025, to = 0.01;

    for (int start = 0; start < 1600; start += 16)
    {
        buffer.clear();
        stage.process (buffer, 16);

        const double steps = std::min (1.0, (start + 1) / 1200.0);
        const double expected = 47000.0 * (from + (to - from) * steps) + 220.0;
        ASSERT_NEAR (stage.getCircuit (0).getDriveResistance(), expected, 25.0) << "sample " << start;
        ASSERT_EQ (stage.getCircuit (1).getDriveResistance(), stage.getCircuit (0).getDriveResistance());
    }

    EXPECT_NEAR (stage.getCircuit (0).getDriveResistance(), 690.0f, 0.01f);

    // The tone pot and the output corner never move from the middle and 20 Hz.
    EXPECT_EQ (stage.getCircuit (0).getToneLowerResistance(), 23500.0f);
    EXPECT_EQ (stage.getCircuit (0).getToneUpperResistance(), 23500.0f);
    EXPECT_NEAR (stage.getCircuit (0).getOutputCapacitance(), 169.3e-9f, 0.1e-9f);
}

TEST (FizzStage, EqualInputsGiveEqualChannelsAndTheOutputIsInverted)
{
    FizzStage stage;
    stage.prepare (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    double correlation = 0.0;

    for (int block = 0; block < 60; ++block)
    {
        for (int n = 0; n < 64; ++n)
        {
            const float x = 0.02f * (float) std::sin (2.0 * pi * 1000.0 * (block * 64 + n) / 48000.0);
            buffer.setSample (0, n, x);
            buffer.setSample (1, n, x);
        }

        juce::AudioBuffer<float> input (buffer);
        stage.process (buffer, 64);

        for (int n = 0; n < 64; ++n)
        {
            ASSERT_EQ (buffer.getSample (0, n), buffer.getSample (1, n));

            if (block >= 30)
                correlation += (double) buffer.getSample (0, n) * (double) input.getSample (0, n);
        }
    }

    // The op-amp stage is non-inverting at 1 kHz; the output gain is negative.
    EXPECT_LT (correlation, 0.0);
}

// The linear Fizz circuit at angular frequency w: the voltage across the 47 kOhm output resistor
// over the input source's voltage, for drive resistor rg and tone pot position c2 (port 6 takes
// 47000 (1 - c2), port 7 47000 c2).
double fizzLinearGain (double w, double rg, double c2 = 0.5)
{
    const cplx j (0.0, 1.0);
    const auto zc = [&] (double c) { return 1.0 / (j * w * c); };
    const cplx zIn = zc (1.0e-8);
    const cplx bias = 1.0e6;
    const cplx z0 = 10000.0 + zIn * bias / (zIn + bias);
    const std::vector<cplx> z { z0, zc (1.0e-5) + rg, 100000.0, 10000.0, 10000.0, zc (2.2e-8), 47000.0 * (1.0 - c2), 47000.0 * c2,
                                zc (8.2e-8) + 1000.0, zc (1.69307e-7) + 47000.0 };
    std::vector<cplx> emf (10, 0.0);
    emf[0] = bias / (zIn + bias); // the input source seen through its coupling capacitor and the bias resistor
    const double r[10] {};
    const auto voltages = solvePortVoltages (7, fizzPorts (r), z, fizzOpAmp(), emf);
    const cplx current = (emf[9] - voltages[9]) / z[9];
    return std::abs (current * 47000.0);
}

Signal measureSine (const std::function<float (float)>& process, double rate, double hz, float amplitude, int settle, int length)
{
    Signal out;

    for (int n = 0; n < settle; ++n)
        process (0.0f);

    for (int n = 0; n < length; ++n)
        out.push_back (process (amplitude * (float) std::sin (2.0 * pi * hz * n / rate)));

    return out;
}

TEST (FizzCircuit, SmallSignalGainFollowsTheLinearCircuit)
{
    // A small signal stays where the clip is close to linear, but every port's voltage still
    // passes it at a slope of about 0.97 to 0.99 (the resting port voltages lie 0.3 to 0.7 V from
    // its centre), which takes a few per cent off the loop, up to about 8 % at full drive; a
    // misplaced port or a transposed matrix is off by far more.
    struct Case
    {
        double hz;
        float c1, c2 = 0.5f;
    };

    for (const auto& c : { Case { 1000.0, 1.0f }, Case { 1000.0, 0.3025f }, Case { 1000.0, 0.01f }, Case { 200.0, 0.3025f },
                           Case { 3000.0, 0.3025f, 0.1f }, Case { 3000.0, 0.3025f, 0.9f } })
    {
        FlapjackWDF circuit;
        circuit.prepare (48000.0f);
        circuit.setParameters (c.c1, c.c2, 20.0f);
        const auto out = measureSine ([&] (float x) { return circuit.processSample (x); }, 48000.0, c.hz, 0.002f, 48000, 9600);
        const double measured = amplitudeAt (out, c.hz, 48000.0, 4800, 9600) / 0.002;
        const double expected = fizzLinearGain (2.0 * pi * c.hz, 47000.0 * c.c1 + 220.0, c.c2);
        EXPECT_NEAR (measured / expected, 1.0, 0.1) << c.hz << " Hz, c1 " << c.c1 << ", c2 " << c.c2 << ": " << measured
                                                     << " vs " << expected;
    }
}

//==============================================================================
TEST (ScreamerCircuit, DrivePotAndRateSetTheElements)
{
    struct Case
    {
        float drive, feedback;
    };

    for (const auto& c : { Case { 0.0f, 51000.0f }, Case { 1.0f, 551000.0f }, Case { 4.0f, 51000.0f + 500000.0f * 1111.0f } })
    {
        TubeScreamerWDF circuit;
        circuit.prepare (48000.0, ScreamerStage::potForDrive (c.drive), 1.0f, 2.52e-9f);
        EXPECT_NEAR (circuit.getFeedbackResistance(), c.feedback, 1.0e-5f * c.feedback) << c.drive;
    }

    struct Rate
    {
        double rate;
        float upResistance, s02;
    };

    for (const auto& r : { Rate { 48000.0, 497082.3f, -100.9995f }, Rate { 44100.0, 499061.9f, -100.9995f } })
    {
        TubeScreamerWDF circuit;
        circuit.prepare (r.rate, 0.0f, 1.0f, 2.52e-9f);
        EXPECT_NEAR (circuit.getOpAmpPortResistance(), r.upResistance, 2.0e-6f * r.upResistance) << r.rate;
        EXPECT_NEAR (circuit.getOpAmpMatrixEntry (0, 2), r.s02, 1.0e-4f) << r.rate;
        EXPECT_EQ (circuit.getOpAmpMatrixEntry (0, 0), 0.0f);
    }
}

TEST (ScreamerStage, TheDrivePotGlidesOverTenMilliseconds)
{
    // floor (0.01 x 48000) = 480 linear steps from the prepared pot (drive 0) to drive 1's.
    ScreamerStage stage;
    stage.prepare (48000.0, 48);
    stage.setDrive (1.0f);
    juce::AudioBuffer<float> buffer (2, 48);

    for (int done = 48; done <= 720; done += 48)
    {
        buffer.clear();
        stage.process (buffer, 48);
        const double pot = std::min (1.0, done / 480.0);

        for (int ch = 0; ch < 2; ++ch)
            ASSERT_NEAR (stage.getCircuit (ch).getFeedbackResistance(), 51000.0 + 500000.0 * pot, 5.0) << done << " samples";
    }
}

// The linear screamer stage: a non-inverting amplifier of open-loop gain 100 with feedback
// rf || 51 pF || the diode pair's small-signal conductance 2 Is / Vt over 4.7 kOhm + 47 nF, its
// input high-passed by 1 uF into 10 kOhm.
double screamerLinearGain (double w, double rf)
{
    const cplx j (0.0, 1.0);
    const cplx input = 10000.0 / (10000.0 + 1.0 / (j * w * 1.0e-6));
    const cplx zf = 1.0 / (1.0 / rf + j * w * 5.1e-11 + 2.0 * 2.52e-9 / 0.02585);
    const cplx zg = 4700.0 + 1.0 / (j * w * 4.7e-8);
    const cplx beta = zg / (zg + zf);
    return std::abs (input * 100.0 / (1.0 + 100.0 * beta));
}

TEST (ScreamerCircuit, SmallSignalGainFollowsTheLinearCircuit)
{
    for (const float drive : { 0.0f, 0.5f, 1.0f })
    {
        TubeScreamerWDF circuit;
        const float pot = ScreamerStage::potForDrive (drive);
        circuit.prepare (48000.0, pot, 1.0f, 2.52e-9f);
        const auto out = measureSine ([&] (float x) { return circuit.processSample (x); }, 48000.0, 1000.0, 1.0e-4f, 4800, 9600);
        const double measured = amplitudeAt (out, 1000.0, 48000.0, 4800, 9600) / 1.0e-4;
        const double expected = screamerLinearGain (2.0 * pi * 1000.0, 51000.0 + 500000.0 * pot);
        EXPECT_NEAR (measured / expected, 1.0, 0.02) << "drive " << drive << ": " << measured << " vs " << expected;
    }
}

// The screamer circuit simulated independently: nodal equations with trapezoidal companion models
// of the four capacitors (the bilinear transform the wave digital filter stands for) and the
// exact diode pair, i = 2 Is sinh (v / Vt), solved by Newton's method every sample. Returns the
// op-amp output (the voltage across the load).
Signal simulateScreamer (const Signal& input, double rate, double feedbackResistance, double is, double vt)
{
    const double t2 = 2.0 * rate; // 2 / T
    const double gIn = t2 * 1.0e-6, gLeg = t2 * 4.7e-8, gFb = t2 * 5.1e-11;
    const double rIn = 10000.0, rLeg = 4700.0, rLoad = 1.0e6, rOpAmp = 1.0e9, gain = 100.0, rOut = 0.1;
    double hIn = 0.0, hLeg = 0.0, hFb = 0.0; // companion history currents
    std::vector<double> x (5, 0.0);          // vP, vM, vX, vO, J
    Signal out;

    for (float sample : input)
    {
        const double e = sample;

        for (int iteration = 0; iteration < 50; ++iteration)
        {
            const double vP = x[0], vM = x[1], vX = x[2], vO = x[3], j = x[4];
            const double vd = vO - vM;
            const double id = 2.0 * is * std::sinh (vd / vt);
            const double gd = 2.0 * is / vt * std::cosh (vd / vt);

            // Currents leaving each node (capacitor currents by their companions).
            const double iIn = gIn * (e - vP) - hIn;      // into P from the source
            const double iFb = gFb * (vO - vM) - hFb;     // O to M through 51 pF
            const double iLeg = gLeg * vX - hLeg;         // X to ground through 47 nF
            const double ifb = (vO - vM) / feedbackResistance + iFb + id;
            std::vector<double> f {
                -iIn + vP / rIn + (vP - vM) / rOpAmp,
                (vM - vP) / rOpAmp + (vM - vX) / rLeg - ifb,
                (vX - vM) / rLeg + iLeg,
                ifb + vO / rLoad - j,
                vO - gain * (vP - vM) - rOut * j,
            };
            const double gf = 1.0 / feedbackResistance + gFb + gd;
            std::vector<std::vector<double>> jac {
                { gIn + 1.0 / rIn + 1.0 / rOpAmp, -1.0 / rOpAmp, 0.0, 0.0, 0.0 },
                { -1.0 / rOpAmp, 1.0 / rOpAmp + 1.0 / rLeg + gf, -1.0 / rLeg, -gf, 0.0 },
                { 0.0, -1.0 / rLeg, 1.0 / rLeg + gLeg, 0.0, 0.0 },
                { 0.0, -gf, 0.0, gf + 1.0 / rLoad, -1.0 },
                { -gain, gain, 0.0, 1.0, -rOut },
            };

            for (auto& v : f)
                v = -v;

            const auto dx = solveLinear (jac, f);
            double change = 0.0;

            for (size_t k = 0; k < 5; ++k)
            {
                x[k] += dx[k];
                change = std::max (change, std::abs (dx[k]));
            }

            if (change < 1.0e-12)
                break;
        }

        const double vP = x[0], vM = x[1], vX = x[2], vO = x[3];
        const double iIn = gIn * (e - vP) - hIn, iFb = gFb * (vO - vM) - hFb, iLeg = gLeg * vX - hLeg;
        hIn = gIn * (e - vP) + iIn;
        hFb = gFb * (vO - vM) + iFb;
        hLeg = gLeg * vX + iLeg;
        out.push_back ((float) vO);
    }

    return out;
}

TEST (ScreamerCircuit, ClipsLikeTheCircuitSolvedSampleBySample)
{
    // Moderate drive (the diodes shape a 23-fold gain) and high drive (they are the feedback).
    for (const float drive : { 0.3f, 2.0f })
    {
        const float pot = ScreamerStage::potForDrive (drive);
        TubeScreamerWDF circuit;
        circuit.prepare (48000.0, pot, 1.0f, 2.52e-9f);
        const auto input = orvelle::fxtest::sine (4800, 200.0, 48000.0, 0.5f);
        Signal wdf;

        for (float x : input)
            wdf.push_back (circuit.processSample (x));

        const auto reference = simulateScreamer (input, 48000.0, 51000.0 + 500000.0 * pot, 2.52e-9, 0.02585);
        const double level = orvelle::fxtest::peak (reference);
        EXPECT_GT (level, 0.3) << drive;
        double worst = 0.0;

        for (size_t i = 0; i < input.size(); ++i)
            worst = std::max (worst, std::abs ((double) wdf[i] - (double) reference[i]));

        // Single precision and the explicit diode-pair reflection leave about 1e-5 V.
        EXPECT_LT (worst, 1.0e-4 * level) << "drive " << drive << ", peak " << level;
    }
}

//==============================================================================
TEST (DiodeClipper, ClipsAtTheShockleyLevelInOneDirectionOnly)
{
    const double is = 2.52e-9, vt = 0.02585;
    const double r = 1.0 / (2.0 * pi * 200.0 * 4.7e-8);

    for (const double input : { 2.0, 0.6, -2.0 })
    {
        // At rest the capacitor carries no current: (input - v) / r = Is (e^(v / Vt) - 1).
        double v = input > 0.0 ? 0.4 : input;

        for (int i = 0; i < 200; ++i)
        {
            const double f = (input - v) / r - is * (std::exp (v / vt) - 1.0);
            const double df = -1.0 / r - is / vt * std::exp (v / vt);
            v -= f / df;
        }

        DiodeClipperWDF clipper;
        clipper.prepare (48000.0, 200.0f, 1.0f, (float) is);
        float out = 0.0f;

        for (int n = 0; n < 24000; ++n)
            out = clipper.processSample ((float) input);

        EXPECT_NEAR (out, v, 3.0e-3) << input;
    }
}

TEST (DiodeClipper, AnImpulseShowsFromTheSecondSample)
{
    DiodeClipperWDF clipper;
    clipper.prepare (48000.0, 200.0f, 1.0f, 2.52e-9f);
    EXPECT_EQ (clipper.processSample (1.0f), 0.0f);
    EXPECT_GT (std::abs (clipper.processSample (0.0f)), 1.0e-3f);
}

TEST (DirtyTubeCircuit, AHeldInputSettlesWhereThePlateCurrentMeetsItsLeak)
{
    // Held still, the capacitors carry no current: C2 blocks the branch of the plate, so the
    // plate current J = 2e-9 sgn (u) |u|^0.33 flows wholly through its own 1 GOhm and the plate
    // voltage is v = 1e9 J, with u = 0.1 x - 0.01 v. The grid side (diode, 2.7 kOhm, the
    // inverted source) only sets the voltage across the whole capacitive branch.
    const auto plateVolts = [] (double x)
    {
        const auto residual = [x] (double v)
        {
            const double u = 0.1 * x - 0.01 * v;
            return v - 1.0e9 * 2.0e-9 * (u > 0.0 ? 1.0 : (u < 0.0 ? -1.0 : 0.0)) * std::pow (std::abs (u), 0.33);
        };

        // The residual rises with v; bisect between the bounds of the plate voltage.
        double lo = -1.0e3, hi = 1.0e3;

        for (int i = 0; i < 200; ++i)
        {
            const double mid = 0.5 * (lo + hi);
            (residual (mid) > 0.0 ? hi : lo) = mid;
        }

        return 0.5 * (lo + hi);
    };

    for (const double rate : { 48000.0, 96000.0 })
    {
        for (const double x : { 1.0, -1.0, 0.3, 5.0, -20.0, 0.0 })
        {
            DirtyTubeWDF circuit (rate);
            double out = 0.0;

            // The plate's leak (1 GOhm across about 2 pF) settles in a few milliseconds.
            for (int n = 0; n < (int) (0.1 * rate); ++n)
                out = circuit.processSample (x);

            EXPECT_NEAR (out, plateVolts (x), 1.0e-4 * std::max (1.0, std::abs (plateVolts (x)))) << x << " at " << rate;
        }
    }
}

TEST (OmegaProvider, FollowsTheWrightOmegaFunction)
{
    double worst = 0.0;

    for (double x = -30.0; x <= 200.0; x += 0.125)
    {
        // y + ln y = x by Newton's method in double precision from a start near the root.
        double y = x < 1.0 ? std::exp (x) : x - std::log (x);

        for (int i = 0; i < 100; ++i)
            y -= (y + std::log (y) - x) / (1.0 + 1.0 / y);

        const double approx = OmegaProvider::omega ((float) x);
        worst = std::max (worst, std::abs (approx - y) / std::max (1.0, y));
    }

    EXPECT_LT (worst, 1.0e-4);
}

//==============================================================================
TEST (TubeStages, GainLawsOfTheDirtyTubeAndDiodeStages)
{
    struct Case
    {
        float h, pre, post;
    };

    for (const auto& c : { Case { 0.0f, 0.1f, 1.0f }, Case { 10.0f, 6.0f, 1.0f / 6.0f }, Case { 5.0f, 0.1f + 5.9f / 256.0f, 1.0f / (1.0f + 5.0f / 256.0f) } })
    {
        const auto g = DirtyTubeStage::gainsForDrive (c.h);
        EXPECT_NEAR (g.pre, c.pre, 1.0e-6f) << c.h;
        EXPECT_NEAR (g.post, c.post, 1.0e-6f) << c.h;
    }

    for (const auto& c : { Case { 0.0f, 0.5f, -2.0f }, Case { 10.0f, 95.5f, -1.0f / std::sqrt (95.5f) }, Case { 0.05f, 0.975f, -1.0f / 0.975f } })
    {
        const auto g = DiodeStage::gainsForDrive (c.h);
        EXPECT_NEAR (g.pre, c.pre, 1.0e-5f) << c.h;
        EXPECT_NEAR (g.post, c.post, 1.0e-5f) << c.h;
    }
}

// One stage behind a common face: prepare, drive, process two channels.
struct AnyStage
{
    virtual ~AnyStage() = default;
    virtual void prepare (double rate, int block) = 0;
    virtual void drive (float h) = 0;
    virtual void process (juce::AudioBuffer<float>& b, int n) = 0;
};

template <typename Stage>
struct StageOf final : AnyStage
{
    Stage stage;
    void prepare (double rate, int block) override { stage.prepare (rate, block); }
    void drive (float h) override
    {
        if constexpr (std::is_same_v<Stage, FizzStage>)
            stage.setDriveTarget (h * 0.1f);
        else
            stage.setDrive (h);
    }
    void process (juce::AudioBuffer<float>& b, int n) override { stage.process (b, n); }
};

std::unique_ptr<AnyStage> makeStage (int type)
{
    switch (type)
    {
        case 0: return std::make_unique<StageOf<ScreamerStage>>();
        case 1: return std::make_unique<StageOf<FizzStage>>();
        case 2: return std::make_unique<StageOf<DirtyTubeStage>>();
        default: return std::make_unique<StageOf<DiodeStage>>();
    }
}

Signal runStage (AnyStage& stage, const Signal& input)
{
    juce::AudioBuffer<float> buffer (2, 64);
    Signal out;

    for (size_t start = 0; start < input.size(); start += 64)
    {
        const int n = (int) std::min<size_t> (64, input.size() - start);

        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, input[start + (size_t) i]);

        stage.process (buffer, n);

        for (int i = 0; i < n; ++i)
            out.push_back (buffer.getSample (0, i));
    }

    return out;
}

TEST (TubeStages, DiodeAndDirtyTubeStagesWrapTheirCircuitInTheirGains)
{
    // Prepared at its drive, a stage's gains start at their values: the stage is then exactly
    // post x circuit (pre x input) on a circuit of its own, polarity included.
    const auto input = orvelle::fxtest::noise (2400, 11, 0.5f);

    for (const float h : { 0.0f, 3.0f, 10.0f })
    {
        auto diodeStage = makeStage (3);
        diodeStage->drive (h);
        diodeStage->prepare (48000.0, 64);
        const auto diodeOut = runStage (*diodeStage, input);

        DiodeClipperWDF clipper;
        clipper.prepare (48000.0, 200.0f, 1.0f, diodeSaturationCurrent (1));
        const auto diodeGains = DiodeStage::gainsForDrive (h);

        auto tubeStage = makeStage (2);
        tubeStage->drive (h);
        tubeStage->prepare (48000.0, 64);
        const auto tubeOut = runStage (*tubeStage, input);

        // The same silence as the stage's warm-up (blocks of 64 until 5000 samples have passed):
        // the plate's cube-root law never quite rests, it settles into a tiny flicker around 0.
        DirtyTubeWDF tube (48000.0);

        for (int n = 0; n < 79 * 64; ++n)
            tube.processSample (0.0);
        const auto tubeGains = DirtyTubeStage::gainsForDrive (h);

        for (size_t n = 0; n < input.size(); ++n)
        {
            const float diode = diodeGains.post * clipper.processSample (diodeGains.pre * input[n]);
            ASSERT_NEAR (diodeOut[n], diode, 1.0e-6f + 1.0e-5f * std::abs (diode)) << "diode, h " << h << ", sample " << n;

            const float dirty = tubeGains.post * (float) tube.processSample ((double) (tubeGains.pre * input[n]));
            ASSERT_NEAR (tubeOut[n], dirty, 1.0e-6f + 1.0e-5f * std::abs (dirty)) << "dirty tube, h " << h << ", sample " << n;
        }
    }
}

TEST (TubeStages, TheScreamerStageIsTheCircuitBetweenTwoHalvingsThroughATenHertzHighPass)
{
    // Linear levels: the stage over its circuit (given the stage's first halving) is the second
    // halving times a second-order Butterworth high-pass at 10 Hz, 1 / sqrt (1 + (10 / f)^4).
    for (const double hz : { 1000.0, 10.0 })
    {
        const int settle = 96000, length = 48000;
        const float amplitude = 1.0e-3f;
        const float half = std::pow (10.0f, -0.3f);

        auto stage = makeStage (0);
        stage->drive (0.0f);
        stage->prepare (48000.0, 64);
        Signal tone;

        for (int n = 0; n < settle + length; ++n)
            tone.push_back (n < settle / 2 ? 0.0f : amplitude * (float) std::sin (2.0 * pi * hz * n / 48000.0));

        const auto stageOut = runStage (*stage, tone);

        TubeScreamerWDF circuit;
        circuit.prepare (48000.0, 0.0f, 1.0f, diodeSaturationCurrent (0));
        Signal circuitOut;

        for (float x : tone)
            circuitOut.push_back (circuit.processSample (half * x));

        const double ratio = amplitudeAt (stageOut, hz, 48000.0, settle, settle + length)
                             / amplitudeAt (circuitOut, hz, 48000.0, settle, settle + length);
        EXPECT_NEAR (ratio, half / std::sqrt (1.0 + std::pow (10.0 / hz, 4.0)), 0.01 * half) << hz << " Hz";
    }
}

TEST (TubeStages, PrepareStartsEachStageFromTheSameStateAtTheNewRate)
{
    const auto noise = orvelle::fxtest::noise (4800, 7, 0.8f);

    for (int type = 0; type < 4; ++type)
    {
        auto used = makeStage (type);
        used->drive (6.0f);
        used->prepare (48000.0, 64);
        runStage (*used, noise);
        used->prepare (96000.0, 64);

        auto fresh = makeStage (type);
        fresh->drive (6.0f);
        fresh->prepare (96000.0, 64);

        const auto a = runStage (*used, noise);
        const auto b = runStage (*fresh, noise);

        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ (a[i], b[i]) << "type " << type << " sample " << i;
    }
}

TEST (TubeStages, SilenceInGivesSilenceOutAfterTheWarmUp)
{
    for (int type = 0; type < 4; ++type)
    {
        auto stage = makeStage (type);
        stage->drive (4.0f);
        stage->prepare (48000.0, 64);
        const auto out = runStage (*stage, orvelle::fxtest::silence (4800));
        EXPECT_LT (orvelle::fxtest::peak (out, 2400), 1.0e-3) << "type " << type;
    }
}

//==============================================================================
/** The tone network solved here by its node equations: the input through R1 (39 kOhm) to node
    L, which C1 (10 nF) takes to ground; the input through C2 (4 nF) to node H, which the mids
    resistance R2 (7700 + 28600 mids ohms) takes to ground; the 100 kOhm blend pot between L
    and H, its unloaded wiper the output, at blend p of the way from L to H. */
cplx toneNetwork (double blend, double mids, double omega)
{
    const double r1 = 39000.0, c1 = 10.0e-9, c2 = 4.0e-9, rt = 100000.0, r2 = 7700.0 + 28600.0 * mids;
    const cplx jw (0.0, omega);
    const cplx g1 = 1.0 / r1, y1 = jw * c1, y2 = jw * c2, g2 = 1.0 / r2, gt = 1.0 / rt;

    // Node L: (L - 1) g1 + L y1 + (L - H) gt = 0; node H: (H - 1) y2 + H g2 + (H - L) gt = 0.
    const cplx a11 = g1 + y1 + gt, a12 = -gt, a21 = -gt, a22 = y2 + g2 + gt;
    const cplx det = a11 * a22 - a12 * a21;
    const cplx l = (g1 * a22 - a12 * y2) / det;
    const cplx h = (a11 * y2 - a21 * g1) / det;
    return (1.0 - blend) * l + blend * h;
}

TEST (ToneStack, FollowsTheNetworkThroughTheWarpedBilinearTransform)
{
    struct Case
    {
        float blend, mids;
        double rate;
    };

    for (const auto& c : { Case { 0.5f, 0.5f, 48000.0 }, Case { 0.25f, 0.25f, 44100.0 }, Case { 1.0f, 0.0f, 96000.0 },
                           Case { 0.1f, 1.0f, 192000.0 }, Case { 0.0f, 0.7f, 48000.0 } })
    {
        const auto k = ToneStack::design (c.blend, c.mids, (float) c.rate);
        const auto digital = [&] (double w)
        {
            const cplx z = std::exp (cplx (0.0, w));
            const cplx z1 = 1.0 / z, z2 = z1 * z1;
            return ((double) k.b0 + (double) k.b1 * z1 + (double) k.b2 * z2) / (1.0 + (double) k.a1 * z1 + (double) k.a2 * z2);
        };

        // Warped at the geometric mean of the corners 1 / (2 pi R1 C1) and 1 / (2 pi R2 C2): the
        // digital frequency w (rad/sample) answers as the network at K tan (w / 2).
        const double r2 = 7700.0 + 28600.0 * (double) c.mids;
        const double w0 = 2.0 * pi * std::sqrt (1.0 / (2.0 * pi * 39000.0 * 10.0e-9) * 1.0 / (2.0 * pi * r2 * 4.0e-9));
        const double K = w0 / std::tan (w0 / (2.0 * c.rate));

        for (const double hz : { 30.0, 200.0, 1000.0, 3000.0, 8000.0, 0.45 * c.rate })
        {
            const double w = 2.0 * pi * hz / c.rate;
            const cplx expected = toneNetwork (c.blend, c.mids, K * std::tan (w / 2.0));
            EXPECT_LT (std::abs (digital (w) - expected), 1.0e-3 * std::abs (expected) + 1.0e-6)
                << "blend " << c.blend << " mids " << c.mids << " at " << hz << " Hz";
        }

        // DC: the capacitors open, the chain R1, pot, R2; Nyquist: the network at infinity, the
        // capacitors closed, the wiper at blend between ground and the input.
        EXPECT_NEAR (std::abs (digital (0.0)), ((1.0 - c.blend) * 100000.0 + r2) / (39000.0 + 100000.0 + r2), 2.0e-4);
        EXPECT_NEAR (std::abs (digital (pi)), c.blend, 2.0e-3) << c.blend;
    }
}
} // namespace
