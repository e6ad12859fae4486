// The project's own DSP kit against closed forms: the Lagrange delay line is exact for
// polynomials up to degree 5, the bucket-brigade stand-in delays and filters, the per-sample
// ramps reach their end points, the level detector follows its formula, the Wright omega
// solves its equation, and wave-digital circuits equal their bilinear-transform filters.

#include "dsp/effects/BucketBrigadeDelay.h"
#include "dsp/effects/LagrangeDelayLine.h"
#include "dsp/effects/LevelDetector.h"
#include "dsp/effects/SmoothedBufferValue.h"
#include "dsp/effects/WdfAdaptors.h"
#include "dsp/effects/WdfRoots.h"

#include "EffectHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace orvelle::fxtest;
namespace wdf = brcdsp::wdf;

//==============================================================================
double polynomial (double t, int degree)
{
    // A fixed polynomial of the given degree, kept small over t in 0..200.
    const double coefficients[] { 0.3, -0.7, 0.45, -0.2, 0.11, -0.05 };
    // Maps t from 0..200 onto x from -1 to 1, so t = 150 gives 0.5. No power of x then exceeds 1,
    // which keeps the rounding of the sum far below the 1e-12 the test allows.
    const double x = t / 100.0 - 1.0;
    double y = 0.0;

    // Horner's scheme from the highest coefficient down: degree 0 leaves 0.3 alone, degree 1 gives
    // 0.3 - 0.7 x. There are six coefficients, so the degree must stay within 0..5.
    for (int k = degree; k >= 0; --k)
        y = y * x + coefficients[k];

    return y;
}

TEST (LagrangeDelayLine, FractionalReadsOfPolynomialsUpToDegreeFiveAreExact)
{
    for (int degree = 0; degree <= 5; ++degree)
    {
        for (const double delay : { 0.0, 0.25, 1.5, 2.75, 7.1, 33.999, 64.0 })
        {
            brcdsp::LagrangeDelayLine<double> line (100);
            line.prepare (1);
            line.setDelay (delay);

            for (int n = 0; n < 200; ++n)
            {
                // The sample is written before the read, so a delay of 0 returns the value just
                // pushed.
                line.pushSample (0, polynomial (n, degree));
                const double y = line.popSample (0);

                // Once the window's samples all exist, the read is the polynomial at n - delay.
                if (n >= (int) delay + 6)
                {
                    // Degree five needs six points to be exact. With a delay of 7.1 the checks
                    // start at n = 13; an earlier read could still reach back before the first
                    // push.
                    ASSERT_NEAR (y, polynomial (n - delay, degree), 1e-12) << "degree " << degree << ", delay " << delay << ", n " << n;
                }
            }
        }
    }
}

TEST (LagrangeDelayLine, ADegreeSixSignalIsNotExactAndTheWindowIsCentred)
{
    // The interpolation error of a sixth-order term is smallest when the fraction sits between
    // the middle points; the same fraction read off-centre (delay below 2) errs more.
    const auto sixth = [] (double t) { return std::pow (t / 10.0, 6.0); };
    // Gives the largest error over n = 20..39. The first 20 samples are left out so that the reads
    // no longer touch the time before the signal began.
    const auto errorAt = [&] (double delay)
    {
        brcdsp::LagrangeDelayLine<double> line (64);
        line.prepare (1);
        line.setDelay (delay);
        double error = 0.0;

        for (int n = 0; n < 40; ++n)
        {
            line.pushSample (0, sixth (n));
            const double y = line.popSample (0);

            if (n >= 20)
                error = std::max (error, std::abs (y - sixth (n - delay)));
        }

        return error;
    };

    // For (t / 10)^6 a six-point read errs by the product of its distances to the points, over
    // 10^6. Centred at a half that is (0.5 * 1.5 * 2.5)^2 = 3.5, so about 3.5e-6, well above
    // rounding.
    EXPECT_GT (errorAt (10.5), 1e-9);
    // At a delay of 0.5 there are no newer samples to centre on. Points at delays 0 to 5 give 0.5
    // * 0.5 * 1.5 * 2.5 * 3.5 * 4.5 = 14.8, so about 1.5e-5, some four times the centred error.
    EXPECT_LT (errorAt (10.5), errorAt (0.5));
}

TEST (LagrangeDelayLine, DelaysAreClampedAndReadBeforeWriteGivesTheSameDelay)
{
    brcdsp::LagrangeDelayLine<float> line (50);
    line.prepare (2);

    line.setDelay (-3.0f);
    EXPECT_EQ (line.getDelay(), 0.0f);
    line.setDelay (1.0e6f);
    EXPECT_EQ (line.getDelay(), 50.0f);

    // Channel 1 reads before it writes: an impulse comes out exactly 10 samples later.
    line.reset();
    line.setDelay (10.0f);
    Signal out;

    // At n = 10 ten samples have been written and the impulse is the oldest of them. With the push
    // first, as in the tests above, there would be eleven; both orders must come out as a delay of
    // 10.
    for (int n = 0; n < 30; ++n)
    {
        out.push_back (line.popSample (1));
        line.pushSample (1, n == 0 ? 1.0f : 0.0f);
    }

    EXPECT_EQ (firstIndexAbove (out, 0.5f), 10);
    EXPECT_FLOAT_EQ (out[10], 1.0f);
}

//==============================================================================
TEST (BucketBrigadeDelay, AnImpulseArrivesAfterTheDelayPlusTheFiltersGroupDelay)
{
    for (const float delay : { 40.0f, 400.0f })
    {
        brcdsp::BucketBrigadeDelay<1024> bbd;
        bbd.prepare (48000.0);
        bbd.setFilterFrequency (10000.0f);
        bbd.setDelay (delay);

        Signal out;

        for (int n = 0; n < 1000; ++n)
            out.push_back (bbd.process (n == 0 ? 1.0f : 0.0f));

        // The energy centre lies within a few samples of the requested delay.
        double weighted = 0.0, energy = 0.0;

        // Weighting each index by its squared sample finds the middle of the smeared pulse,
        // whatever the sign of its ripples; the highest peak alone would depend on the filters'
        // shape.
        for (size_t n = 0; n < out.size(); ++n)
        {
            weighted += (double) n * out[n] * out[n];
            energy += (double) out[n] * out[n];
        }

        // The four samples of tolerance leave room for the filters' own lag, which comes on top of
        // the requested delay.
        EXPECT_NEAR (weighted / energy, delay, 4.0) << delay;
    }

    brcdsp::BucketBrigadeDelay<1024> bbd;
    bbd.prepare (48000.0);
    // 1024 / 20000 * 48000 is 2457.6, so the limit must not drop the fraction. A longer request is
    // held to this limit below.
    EXPECT_EQ (bbd.getMaximumDelayInSamples(), 2458); // 1024 / 20000 s at 48 kHz
    bbd.setDelay (1.0e6f);
    EXPECT_EQ (bbd.getDelay(), 2458.0f);
}

TEST (BucketBrigadeDelay, TheFiltersCutAboveTheirFrequency)
{
    // Each frequency gets a new delay, so no tail of the previous tone reaches the next
    // measurement.
    const auto gainAt = [] (double frequency)
    {
        brcdsp::BucketBrigadeDelay<1024> bbd;
        bbd.prepare (48000.0);
        bbd.setFilterFrequency (2000.0f);
        bbd.setDelay (100.0f);
        const auto input = sine (48000, frequency, 48000.0);
        Signal out (input.size());

        for (size_t n = 0; n < input.size(); ++n)
            out[n] = bbd.process (input[n]);

        // Only the second half second is measured, after the onset has died away. The result
        // counts as a gain because the sine has amplitude 1; nothing here divides by the input's
        // level.
        return toDb (amplitudeAt (out, frequency, 48000.0, 24000));
    };

    EXPECT_NEAR (gainAt (200.0), 0.0, 0.1);
    EXPECT_NEAR (gainAt (2000.0), -6.02, 0.1); // two Butterworth sections, -3 dB each
    // Two octaves above the corner two single-pole sections would reach only about -25 dB, so this
    // bound also holds the sections to a steeper slope.
    EXPECT_LT (gainAt (8000.0), -40.0);
}

//==============================================================================
TEST (SmoothedBufferValue, ALinearRampReachesItsTargetAtTheLastStepAndStaysThere)
{
    brcdsp::SmoothedBufferValue<float> value;
    // The length is in seconds and becomes steps with the rate given to prepare: 0.001 * 48000 =
    // 48.
    value.setRampLength (0.001); // 48 steps at 48 kHz
    value.prepare (48000.0, 64);
    value.reset (0.0f);
    ASSERT_EQ (value.getRampLengthInSteps(), 48);

    value.process (1.0f, 32);
    const auto* b = value.getSmoothedBuffer();
    EXPECT_FLOAT_EQ (b[0], 1.0f / 48.0f); // the first sample is one step along
    EXPECT_FLOAT_EQ (b[31], 32.0f / 48.0f);
    EXPECT_TRUE (value.isSmoothing());

    // Passing the same target again must not restart the ramp. This block goes on at step 33, so
    // index 15 holds step 32 + 16 = 48.
    value.process (1.0f, 32);
    EXPECT_EQ (value.getSmoothedBuffer()[15], 1.0f); // step 48 lands exactly
    EXPECT_EQ (value.getSmoothedBuffer()[31], 1.0f);
    EXPECT_FALSE (value.isSmoothing());
}

TEST (SmoothedBufferValue, PrepareKeepsTheValueSoTheFirstTargetGlides)
{
    brcdsp::SmoothedBufferValue<float> value;
    value.setRampLength (0.05);
    value.prepare (44100.0, 64); // still at 0
    // The ramp is 0.05 * 44100 = 2205 steps long and this block covers 64 of them, so it ends near
    // 0.5 * 64 / 2205 = 0.0145. A jump to the target would fail the second check.
    value.process (0.5f, 64);
    EXPECT_GT (value.getSmoothedBuffer()[0], 0.0f);
    EXPECT_LT (value.getSmoothedBuffer()[63], 0.5f);

    value.prepare (96000.0, 64); // a new rate keeps where the ramp is
    EXPECT_FLOAT_EQ (value.getCurrentValue(), value.getSmoothedBuffer()[63]);
    EXPECT_EQ (value.getRampLengthInSteps(), 4800);
}

TEST (SmoothedBufferValue, AMappingAppliesToTargetsAndTheMultiplicativeLawMovesByEqualRatios)
{
    brcdsp::SmoothedBufferValue<float> drive;
    // Maps a target of 1 to 0.1 * 0.1 = 0.01, so the check below tells a mapped target from an
    // unmapped one.
    drive.setMappingFunction ([] (float x) { return (1.0f - 0.9f * x) * (1.0f - 0.9f * x); });
    // With no ramp the very first sample must already be the target.
    drive.setRampLength (0.0);
    drive.prepare (48000.0, 16);
    drive.process (1.0f, 16);
    EXPECT_NEAR (drive.getSmoothedBuffer()[0], 0.01f, 1e-7f);

    brcdsp::SmoothedBufferValue<double, brcdsp::SmoothingLaw::multiplicative> cutoff;
    cutoff.setRampLength (4.0 / 48000.0);
    cutoff.prepare (48000.0, 8);
    // A ramp by equal ratios needs a start other than zero, since no factor leads from 0 to 320.
    cutoff.reset (20.0);
    // Four steps cover a ratio of 320 / 20 = 16, so each multiplies by 2: 40, 80, 160, 320. The
    // other four samples hold the target, exactly by the last one.
    cutoff.process (320.0, 8);
    const auto* b = cutoff.getSmoothedBuffer();

    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (b[i], 20.0 * std::pow (2.0, i + 1), 1e-9) << i;

    EXPECT_EQ (b[7], 320.0);
}

//==============================================================================
TEST (LevelDetector, CoefficientsFollowTheTimeRule)
{
    using D = brcdsp::LevelDetector<double>;
    // Times are in milliseconds. For 10 ms at 48 kHz the exponent is -1/480, a coefficient of
    // about 0.0021; for 0.01 ms at 44.1 kHz it is about 0.896.
    EXPECT_NEAR (D::coefficientFor (10.0, 48000.0), 1.0 - std::exp (-1000.0 / (48000.0 * 10.0)), 1e-15);
    EXPECT_NEAR (D::coefficientFor (0.01, 44100.0), 1.0 - std::exp (-1000.0 / 441.0), 1e-15);
    // The formula's exponent would be -23.1 here and its result almost 1; a time this short gives
    // 0 instead.
    EXPECT_EQ (D::coefficientFor (0.0009, 48000.0), 0.0);
}

TEST (LevelDetector, TheLevelMovesWithAttackAfterARiseAndWithReleaseOtherwise)
{
    brcdsp::LevelDetector<double> detector;
    detector.prepare (1000.0);
    // At 1 kHz these times give an attack coefficient of 1 - e^-1 = 0.632 and a release
    // coefficient of 1 - e^-0.1 = 0.095, far enough apart to show which one a step used.
    detector.setParameters (1.0, 10.0);
    const double attack = detector.getAttackCoefficient();
    const double release = detector.getReleaseCoefficient();

    // Worked by the formula: the first rise uses the release coefficient (nothing rose before).
    double y = 0.0;
    bool rose = false;
    const double inputs[] { 1.0, 1.0, 1.0, 0.0, 0.0, 0.5, 0.5 };

    for (const double x : inputs)
    {
        // The choice rests on the previous step's direction, so it lags one sample. The level runs
        // 0.095, 0.667, 0.878, then falls to 0.323 still with the attack coefficient, and only
        // after that with the release one, to 0.292.
        const double c = rose ? attack : release;
        const double next = y + (x - y) * c;
        // The comparison is strict: a level that stays put counts as not risen, and the next step
        // uses the release coefficient.
        rose = next > y;
        y = next;
        EXPECT_DOUBLE_EQ (detector.processSample (x), y);
    }

    // The block step takes the mean of the channels' magnitudes.
    brcdsp::LevelDetector<float> a, b;
    a.prepare (1000.0);
    b.prepare (1000.0);
    a.setParameters (1.0f, 10.0f);
    b.setParameters (1.0f, 10.0f);
    const float left[] { 0.5f, -1.0f, 0.25f };
    const float right[] { -0.5f, 0.0f, 0.75f };
    const float* channels[] { left, right };
    float out[3];
    a.process (channels, 2, out, 3);

    // Each pair of samples has a mean magnitude of 0.5, though their signs and sizes differ. A
    // signed mean would give 0 for the first pair and so fail.
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ (out[i], b.processSample (0.5f * (std::abs (left[i]) + std::abs (right[i]))));
}

//==============================================================================
TEST (WrightOmega, SolvesYPlusLogYEqualsX)
{
    EXPECT_NEAR (brcdsp::WrightOmega::omega (1.0), 1.0, 1e-14);
    EXPECT_NEAR (brcdsp::WrightOmega::omega (0.0), 0.56714329040978387, 1e-14); // the omega constant

    // Covers both ends of the curve: near x = -30 the logarithm carries the sum and y is about
    // e^-30, near 60 y itself does and is about 56.
    for (double x = -30.0; x <= 60.0; x += 0.37)
    {
        const double y = brcdsp::WrightOmega::omega (x);
        EXPECT_NEAR (y + std::log (y), x, 1e-12 * std::max (1.0, std::abs (x))) << x;

        const float yf = brcdsp::WrightOmega::omega ((float) x);
        // The double result, just checked against the equation, is the reference. Rounding x to
        // float alone can move it by 1.9e-6 near 60, so the tolerance grows with y and is absolute
        // below 1.
        EXPECT_NEAR (yf, y, 4e-6 * std::max (1.0, y)) << x;
    }
}

//==============================================================================
/** The bilinear-transform RC low-pass: H (s) = 1 / (1 + s R C), s = 2 fs (1 - z^-1) / (1 + z^-1). */
Signal bilinearRcLowPass (const Signal& x, double r, double c, double fs)
{
    // Putting s into H gives (1 + k) y[n] + (1 - k) y[n-1] = x[n] + x[n-1]. With the test's 1 kOhm
    // and 100 nF at 48 kHz, k is 9.6, and a constant input settles at gain 2 / 2 = 1.
    const double k = 2.0 * fs * r * c;
    Signal y (x.size());
    double x1 = 0.0, y1 = 0.0;

    for (size_t n = 0; n < x.size(); ++n)
    {
        const double out = (x[n] + x1 - (1.0 - k) * y1) / (1.0 + k);
        x1 = x[n];
        // The feedback keeps the double value; only the stored sample is narrowed to float, so
        // rounding does not build up in the recursion.
        y1 = out;
        y[n] = (float) out;
    }

    return y;
}

TEST (WaveDigitalFilter, AnRcLowPassEqualsTheBilinearRcFilter)
{
    const double fs = 48000.0, r = 1000.0, c = 1.0e-7; // corner about 1.6 kHz
    // The source's own resistance is the R of the RC filter. Children are built before the
    // adaptors, and those before the root, because each takes the ones below it by name.
    wdf::ResistiveVoltageSource<double> source (r);
    wdf::Capacitor<double> capacitor (c, fs);
    wdf::WDFParallel<double, decltype (source), decltype (capacitor)> node (source, capacitor);
    // An open circuit draws no current, so the capacitor voltage is the unloaded filter output.
    wdf::OpenCircuit<double, decltype (node)> root (node);

    const auto input = noise (2000, 11);
    const auto expected = bilinearRcLowPass (input, r, c, fs);

    for (size_t n = 0; n < input.size(); ++n)
    {
        // One sample is one pass: set the source, carry the waves up to the root, then its
        // reflection back down. The downward wave is what the capacitor stores for the next
        // sample, so each pass must run exactly once and the voltage is read after it.
        source.setVoltage (input[n]);
        root.incident (node.reflected());
        node.incident (root.reflected());
        ASSERT_NEAR (wdf::voltage (capacitor), expected[n], 1e-6) << n;
    }
}

TEST (WaveDigitalFilter, CombinedElementsEqualTheirAdaptorForms)
{
    const double fs = 44100.0;
    const auto input = noise (1000, 5);

    // Source -> (R2 in series with C), output across the pair; and -> (R2 parallel C).
    wdf::ResistiveVoltageSource<double> s1 (2200.0), s2 (2200.0), s3 (2200.0), s4 (2200.0);
    wdf::ResistorCapacitorSeries<double> rcSeries (470.0, 2.2e-7, fs);
    wdf::Resistor<double> r1 (470.0);
    wdf::Capacitor<double> c1 (2.2e-7, fs);
    wdf::WDFSeries<double, decltype (r1), decltype (c1)> series (r1, c1);

    wdf::ResistorCapacitorParallel<double> rcParallel (470.0, 2.2e-7, fs);
    wdf::Resistor<double> r2 (470.0);
    wdf::Capacitor<double> c2 (2.2e-7, fs);
    wdf::WDFParallel<double, decltype (r2), decltype (c2)> parallel (r2, c2);

    // Each of the four circuits has its own source and elements, because capacitors carry state
    // and a shared one would be stepped twice per sample.
    wdf::WDFParallel<double, decltype (s1), decltype (rcSeries)> p1 (s1, rcSeries);
    wdf::WDFParallel<double, decltype (s2), decltype (series)> p2 (s2, series);
    wdf::WDFParallel<double, decltype (s3), decltype (rcParallel)> p3 (s3, rcParallel);
    wdf::WDFParallel<double, decltype (s4), decltype (parallel)> p4 (s4, parallel);
    wdf::OpenCircuit<double, decltype (p1)> o1 (p1);
    wdf::OpenCircuit<double, decltype (p2)> o2 (p2);
    wdf::OpenCircuit<double, decltype (p3)> o3 (p3);
    wdf::OpenCircuit<double, decltype (p4)> o4 (p4);

    // The capacitor's port resistance is 1 / (2 fs C), about 51.5 ohms, so the series pair
    // presents about 521.5 ohms and the parallel pair about 46.4. Unequal port resistances would
    // already scatter the waves differently above.
    EXPECT_NEAR (rcSeries.R, series.R, 1e-9);
    EXPECT_NEAR (rcParallel.R, parallel.R, 1e-9);

    const auto step = [] (auto& source, auto& node, auto& root, double x)
    {
        source.setVoltage (x);
        root.incident (node.reflected());
        node.incident (root.reflected());
        // All ports of a parallel junction share one voltage, so the node's voltage is that across
        // the pair under comparison.
        return wdf::voltage (node);
    };

    for (size_t n = 0; n < input.size(); ++n)
    {
        ASSERT_NEAR (step (s1, p1, o1, input[n]), step (s2, p2, o2, input[n]), 1e-9) << n;
        ASSERT_NEAR (step (s3, p3, o3, input[n]), step (s4, p4, o4, input[n]), 1e-9) << n;
    }
}

TEST (WaveDigitalFilter, AlphaOneIsTheBilinearCapacitorAndSmallerAlphaDampsTheTop)
{
    const double fs = 48000.0;
    const auto input = noise (500, 3);
    wdf::ResistiveVoltageSource<double> s1 (1000.0), s2 (1000.0);
    wdf::Capacitor<double> bilinear (1.0e-7, fs);
    wdf::CapacitorAlpha<double> alphaOne (1.0e-7, fs, 1.0);
    wdf::WDFParallel<double, decltype (s1), decltype (bilinear)> p1 (s1, bilinear);
    wdf::WDFParallel<double, decltype (s2), decltype (alphaOne)> p2 (s2, alphaOne);
    wdf::OpenCircuit<double, decltype (p1)> o1 (p1);
    wdf::OpenCircuit<double, decltype (p2)> o2 (p2);

    for (size_t n = 0; n < input.size(); ++n)
    {
        s1.setVoltage (input[n]);
        s2.setVoltage (input[n]);
        o1.incident (p1.reflected());
        p1.incident (o1.reflected());
        o2.incident (p2.reflected());
        p2.incident (o2.reflected());
        ASSERT_NEAR (wdf::voltage (bilinear), wdf::voltage (alphaOne), 1e-12) << n;
    }

    wdf::CapacitorAlpha<double> alpha (1.0e-7, fs, 0.4);
    // The port resistance is 1 / ((1 + alpha) fs C): about 148.8 ohms for 0.4. Alpha 1 turns it
    // into the bilinear capacitor's 1 / (2 fs C), about 104.2 ohms.
    EXPECT_NEAR (alpha.R, 1.0 / (1.4 * fs * 1.0e-7), 1e-9);
}

TEST (WaveDigitalFilter, AValueChangeReachesTheRootAndDeferringHoldsItBack)
{
    const double fs = 48000.0;
    wdf::ResistiveVoltageSource<double> source (1000.0);
    wdf::Resistor<double> load (1000.0);
    wdf::Capacitor<double> capacitor (1.0e-6, fs);
    wdf::WDFSeries<double, decltype (load), decltype (capacitor)> series (load, capacitor);
    wdf::WDFParallel<double, decltype (source), decltype (series)> node (source, series);
    wdf::Diode<double, decltype (node)> diode (node, 1.0e-12);

    const double capacitorR = 1.0 / (2.0 * fs * 1.0e-6);
    EXPECT_NEAR (series.R, 1000.0 + capacitorR, 1e-9);

    // One setter call must update each level above it: the series port first, then the parallel
    // node's conductance, which is computed from it.
    load.setResistanceValue (4700.0);
    EXPECT_NEAR (series.R, 4700.0 + capacitorR, 1e-9);
    EXPECT_NEAR (node.G, 1.0 / 1000.0 + 1.0 / (4700.0 + capacitorR), 1e-15);

    // Deferring lets several values change with one recalculation. The resistor takes its new
    // value, but the adaptors above keep their old impedances until someone asks for the update.
    load.deferPropagation = true;
    load.setResistanceValue (100.0);
    EXPECT_NEAR (series.R, 4700.0 + capacitorR, 1e-9); // held back
    load.deferPropagation = false;
    // Clearing the flag alone updates nothing; the call on the parent makes it take up the
    // children's current resistances.
    series.propagateImpedanceChange();
    EXPECT_NEAR (series.R, 100.0 + capacitorR, 1e-9);

    // A new rate changes the capacitor's port resistance from about 10.4 to 5.2 ohms, and that
    // reaches the parent without a further call.
    capacitor.prepare (96000.0);
    EXPECT_NEAR (series.R, 100.0 + 1.0 / (2.0 * 96000.0 * 1.0e-6), 1e-9);
}

TEST (WaveDigitalFilter, ADiodeAtTheRootSolvesItsShockleyEquation)
{
    // A source of R = 1 kOhm into one diode: the diode's voltage v must satisfy
    // Vs - v = R Is (e^(v / Vt) - 1) for every source voltage.
    const double r = 1000.0, is = 2.52e-9, vt = 0.02585;
    wdf::ResistiveVoltageSource<double> source (r);
    wdf::Diode<double, decltype (source)> diode (source, is, vt);

    for (const double vs : { -2.0, -0.3, 0.0, 0.2, 0.5, 1.0, 3.0 })
    {
        // The circuit holds no capacitor, so one pass per voltage gives the full solution and the
        // order of the voltages does not matter.
        source.setVoltage (vs);
        diode.incident (source.reflected());
        source.incident (diode.reflected());
        const double v = wdf::voltage (diode);
        // At -2 V the diode blocks and only its leakage flows, leaving about 2.5 microvolts across
        // the resistor. At 3 V the diode holds about 0.36 V and the resistor takes the rest.
        EXPECT_NEAR (vs - v, r * is * (std::exp (v / vt) - 1.0), 1e-9 + 1e-6 * std::abs (vs)) << vs;
    }
}

TEST (WaveDigitalFilter, ADiodePairClipsSymmetricallyNearTheExactPair)
{
    const double r = 10000.0, is = 2.52e-9, vt = 0.02585;
    wdf::ResistiveVoltageSource<double> source (r);
    wdf::DiodePair<double, decltype (source)> pair (source, is, vt);

    // The lowest voltage already puts about 0.24 V on the pair, over nine times Vt, so one diode
    // clearly conducts and the other's share of the current is negligible.
    for (const double vs : { 0.5, 1.0, 4.0 })
    {
        double v[2];

        for (int sign = 0; sign < 2; ++sign)
        {
            source.setVoltage (sign == 0 ? vs : -vs);
            pair.incident (source.reflected());
            source.incident (pair.reflected());
            v[sign] = wdf::voltage (pair);
        }

        EXPECT_NEAR (v[0], -v[1], 1e-12) << vs;
        // The exact pair: (Vs - v) / R = 2 Is sinh (v / Vt); where one diode conducts the
        // approximation is within a part in a thousand of the current.
        const double current = (vs - v[0]) / r;
        EXPECT_NEAR (current / (2.0 * is * std::sinh (v[0] / vt)), 1.0, 1e-3) << vs;
        EXPECT_LT (v[0], 0.7);
    }
}

/** The scattering matrix of a three-port series junction, adapted at port 0. */
struct SeriesJunctionCalc
{
    // Reads the resistances of the two down ports, hands the adaptor its scattering matrix and
    // returns the resistance of port 0, the one facing the root.
    template <typename Adaptor>
    static double calcImpedance (Adaptor& adaptor)
    {
        const double r1 = adaptor.getPortResistance (1), r2 = adaptor.getPortResistance (2);
        // With r0 = r1 + r2 the entry for port 0 to itself is 1 - 2 r0 / (2 r0) = 0. Port 0 then
        // reflects nothing of its own incoming wave, which lets the waves go up before the root
        // has answered.
        const double r0 = r1 + r2;
        const double r[3] { r0, r1, r2 };
        typename Adaptor::Matrix s {};

        // Each entry is the identity's minus r[i] / r0. With 330 ohms and the capacitor's 22.2, r0
        // is 352.2 and row 1 holds -0.937, 0.063, -0.937. The row's own resistance counts, so
        // swapping i and j would give other waves.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                s[(size_t) i][(size_t) j] = (i == j ? 1.0 : 0.0) - 2.0 * r[i] / (2.0 * r0);

        adaptor.setSMatrixData (s);
        return r0;
    }
};

TEST (WaveDigitalFilter, AnRTypeAdaptorWithTheSeriesMatrixEqualsTheSeriesAdaptor)
{
    const double fs = 48000.0;
    const auto input = noise (800, 21);

    wdf::ResistiveVoltageSource<double> s1 (1000.0), s2 (1000.0);
    wdf::Resistor<double> ra (330.0), rb (330.0);
    wdf::Capacitor<double> ca (4.7e-7, fs), cb (4.7e-7, fs);
    wdf::WDFSeries<double, decltype (ra), decltype (ca)> series (ra, ca);
    wdf::RtypeAdaptor<double, SeriesJunctionCalc, decltype (rb), decltype (cb)> rtype (rb, cb);
    wdf::WDFParallel<double, decltype (s1), decltype (series)> p1 (s1, series);
    wdf::WDFParallel<double, decltype (s2), decltype (rtype)> p2 (s2, rtype);
    wdf::OpenCircuit<double, decltype (p1)> o1 (p1);
    wdf::OpenCircuit<double, decltype (p2)> o2 (p2);

    EXPECT_NEAR (rtype.R, series.R, 1e-9);

    for (size_t n = 0; n < input.size(); ++n)
    {
        s1.setVoltage (input[n]);
        s2.setVoltage (input[n]);
        o1.incident (p1.reflected());
        p1.incident (o1.reflected());
        o2.incident (p2.reflected());
        p2.incident (o2.reflected());
        // Comparing the capacitors, not the nodes above, also checks how the matrix shares the
        // downward wave between its ports.
        ASSERT_NEAR (wdf::voltage (ca), wdf::voltage (cb), 1e-9) << n;
    }

    // A down port's change reaches the R-type's own calculation.
    rb.setResistanceValue (1000.0);
    EXPECT_NEAR (rtype.R, 1000.0 + cb.R, 1e-9);
}
} // namespace
