// The effects' shared blocks against closed forms: the state-variable filter's three responses,
// the first-order filter, the whole-sample ring delay and the six-band widener.

#include "dsp/effects/FirstOrderFilter.h"
#include "dsp/effects/RingDelay.h"
#include "dsp/effects/StateVariableFilter.h"
#include "dsp/effects/Widener.h"

#include "EffectHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
using namespace orvelle::fxtest;

constexpr double pi = juce::MathConstants<double>::pi;

/** The analogue prototype, prewarped: the trapezoidal filter matches it exactly at the
    frequency seen through s = j tan (pi f / fs) / tan (pi fc / fs). */
std::complex<double> svfResponse (int output, double f, double fc, double q, double fs)
{
    const std::complex<double> s (0.0, std::tan (pi * f / fs) / std::tan (pi * fc / fs));
    const auto d = s * s + s / q + 1.0;
    return output == 0 ? 1.0 / d : output == 1 ? (s / q) / d : (s * s) / d;
}

struct SvfCase
{
    double fs, fc, q, f;
};

TEST (StateVariableFilter, LowBandAndHighPassFollowTheWarpedPrototype)
{
    const SvfCase cases[] { { 48000, 1000, 0.70710678, 1000 }, { 48000, 1000, 0.70710678, 250 },
                            { 44100, 5000, 2.0, 5000 },        { 96000, 200, 0.5, 3000 },
                            { 44100, 10000, 0.70710678, 15000 } };

    for (const auto& c : cases)
    {
        brcdsp::StateVariableFilter filter;
        filter.prepare ({ c.fs, 64, 3 });
        filter.setCutoffFrequency ((float) c.fc);
        filter.setResonance ((float) c.q);

        const int length = (int) c.fs; // one second: whole periods of every test frequency
        const auto input = sine (length, c.f, c.fs);
        Signal outs[3] { Signal ((size_t) length), Signal ((size_t) length), Signal ((size_t) length) };

        for (int n = 0; n < length; ++n)
            for (int output = 0; output < 3; ++output)
            {
                const auto y = filter.processSample (output, input[(size_t) n]);
                outs[output][(size_t) n] = output == 0 ? y.low : output == 1 ? y.band * filter.k : y.high;
            }

        for (int output = 0; output < 3; ++output)
        {
            const double expected = std::abs (svfResponse (output, c.f, c.fc, c.q, c.fs));
            const double measured = amplitudeAt (outs[output], c.f, c.fs, length / 2);
            EXPECT_NEAR (toDb (measured), toDb (expected), 0.02)
                << "output " << output << " at " << c.f << " Hz, fc " << c.fc << ", fs " << c.fs;
        }
    }
}

TEST (StateVariableFilter, AtTheCutoffTheButterworthLowAndHighPassAreThreeDecibelsDown)
{
    brcdsp::StateVariableFilter filter;
    filter.prepare ({ 48000.0, 64, 1 });
    filter.setCutoffFrequency (2000.0f);
    EXPECT_NEAR (filter.k, std::sqrt (2.0f), 1e-6f); // the default Q is 1/sqrt 2

    const auto response = [] (int output) { return toDb (std::abs (svfResponse (output, 2000, 2000, 0.70710678, 48000))); };
    EXPECT_NEAR (response (0), -3.0103, 1e-3);
    EXPECT_NEAR (response (2), -3.0103, 1e-3);
}

TEST (StateVariableFilter, ResetClearsStateButKeepsCoefficients)
{
    brcdsp::StateVariableFilter filter;
    filter.prepare ({ 44100.0, 64, 2 });
    filter.setCutoffFrequency (300.0f);
    const float g = filter.g;

    for (int n = 0; n < 100; ++n)
        filter.processSample (1, 1.0f);

    filter.reset();
    EXPECT_EQ (filter.ic1eq[1], 0.0f);
    EXPECT_EQ (filter.ic2eq[1], 0.0f);
    EXPECT_EQ (filter.g, g);
    EXPECT_EQ (filter.processSample (1, 0.0f).low, 0.0f);
}

//==============================================================================
TEST (FirstOrderFilter, BilinearHighAndLowPassAreThreeDecibelsDownAtTheCorner)
{
    for (const double fs : { 44100.0, 96000.0 })
    {
        for (const bool high : { true, false })
        {
            brcdsp::FirstOrderFilter filter;
            filter.setNumChannels (2);

            if (high)
                filter.setHighPass (20.0, fs);
            else
                filter.setLowPass (20.0, fs);

            const int length = (int) fs * 2;
            auto signal = sine (length, 20.0, fs);
            filter.processBlock (signal.data(), signal.data(), length, 1);
            EXPECT_NEAR (toDb (amplitudeAt (signal, 20.0, fs, length / 2)), -3.0103, 0.01) << fs << (high ? " high" : " low");

            // DC: the high-pass removes it, the low-pass keeps it.
            Signal dc ((size_t) length, 1.0f);
            filter.reset();
            filter.processBlock (dc.data(), dc.data(), length, 0);
            EXPECT_NEAR (dc.back(), high ? 0.0f : 1.0f, 1e-3f);
        }
    }
}

TEST (FirstOrderFilter, TheStepIsTransposedDirectFormTwo)
{
    brcdsp::FirstOrderFilter filter;
    filter.setNumChannels (1);
    filter.a1 = -0.5f;
    filter.b0 = 0.25f;
    filter.b1 = 0.75f;

    // y = b0 x + z; z = b1 x - a1 y, worked by hand for the inputs 1, 0, 0.
    float in[] { 1.0f, 0.0f, 0.0f };
    float out[3];
    filter.processBlock (in, out, 3, 0);
    EXPECT_FLOAT_EQ (out[0], 0.25f);
    EXPECT_FLOAT_EQ (out[1], 0.875f);  // z = 0.75 + 0.125
    EXPECT_FLOAT_EQ (out[2], 0.4375f); // z = 0.5 * 0.875
}

//==============================================================================
TEST (RingDelay, TheDelayIsTheTruncatedProductOfTimeAndRate)
{
    struct Case
    {
        float seconds;
        double rate;
        int samples;
    };

    // The float time is not exact: 0.01f x 44100 is 440.99998, so 440 (the limiter's look-ahead
    // counts 220, 239, 440 and 479 rely on it).
    for (const auto c : { Case { 0.005f, 44100.0, 220 }, Case { 0.005f, 48000.0, 239 }, Case { 0.01f, 44100.0, 440 },
                          Case { 0.01f, 48000.0, 479 }, Case { 0.03f, 96000.0, 2879 } })
    {
        brcdsp::RingDelay delay;
        delay.prepare ({ c.rate, 64, 1 });
        delay.setDelayTime (c.seconds);
        EXPECT_EQ (delay.getDelaySamples(), c.samples) << c.seconds << " s at " << c.rate;
        EXPECT_EQ (delay.getRingLength(), c.samples + 64);
    }
}

TEST (RingDelay, OutputIsTheInputDelayedAcrossTheRingsEndForEveryBlockLength)
{
    // 7-sample delay, 64-sample maximum: the ring is 71 long, so blocks of 64 wrap both the
    // write and the read; shorter blocks wrap at every phase.
    for (const int block : { 64, 63, 13, 1 })
    {
        brcdsp::RingDelay delay;
        delay.prepare ({ 1000.0, 64, 2 });
        delay.setDelayTime (0.0075f);
        ASSERT_EQ (delay.getDelaySamples(), 7);

        const auto input = noise (1000, 7);
        juce::AudioBuffer<float> buffer (2, block);

        for (int start = 0; start + block <= (int) input.size(); start += block)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (ch, i, input[(size_t) (start + i)] * (ch == 0 ? 1.0f : -1.0f));

            juce::dsp::AudioBlock<float> audio (buffer);
            delay.process (juce::dsp::ProcessContextReplacing<float> (audio));

            for (int i = 0; i < block; ++i)
            {
                const int n = start + i;
                const float expected = n >= 7 ? input[(size_t) (n - 7)] : 0.0f;
                ASSERT_EQ (buffer.getSample (0, i), expected) << "block " << block << ", sample " << n;
                ASSERT_EQ (buffer.getSample (1, i), -expected);
            }
        }
    }
}

TEST (RingDelay, ATimeOfZeroOrLessBypassesAndResetClearsOnlyTheRing)
{
    brcdsp::RingDelay delay;
    delay.prepare ({ 48000.0, 64, 1 });

    for (const float seconds : { 0.0f, -1.0f })
    {
        delay.setDelayTime (seconds);
        EXPECT_TRUE (delay.isBypassed());
        auto block = noise (64, 3);
        const auto original = block;
        float* channels[] { block.data() };
        juce::dsp::AudioBlock<float> audio (channels, 1, 64);
        delay.process (juce::dsp::ProcessContextReplacing<float> (audio));
        EXPECT_EQ (block, original);
    }

    delay.setDelayTime (0.001f);
    EXPECT_FALSE (delay.isBypassed());
    auto ones = Signal (64, 1.0f);
    float* channels[] { ones.data() };
    juce::dsp::AudioBlock<float> audio (channels, 1, 64);
    delay.process (juce::dsp::ProcessContextReplacing<float> (audio));
    delay.reset();
    std::fill (ones.begin(), ones.end(), 0.0f);
    delay.process (juce::dsp::ProcessContextReplacing<float> (audio));
    EXPECT_EQ (peak (ones), 0.0);
    EXPECT_EQ (delay.getDelaySamples(), 48);
}

//==============================================================================
struct WidenerRig
{
    explicit WidenerRig (double rate)
    {
        widener.prepare ({ rate, 64, 1 });
        widener.reset();
    }

    /** Runs the two inputs through in blocks of 64; returns left and right. */
    std::pair<Signal, Signal> run (const Signal& left, const Signal& right, float width)
    {
        Signal outL (left.size()), outR (right.size());
        juce::AudioBuffer<float> inL (1, 64), inR (1, 64), yL (1, 64), yR (1, 64);

        for (size_t start = 0; start < left.size(); start += 64)
        {
            const int n = (int) std::min<size_t> (64, left.size() - start);

            for (int i = 0; i < n; ++i)
            {
                inL.setSample (0, i, left[start + (size_t) i]);
                inR.setSample (0, i, right[start + (size_t) i]);
            }

            widener.process (inL, inR, yL, yR, width, n);
            std::copy (yL.getReadPointer (0), yL.getReadPointer (0) + n, outL.begin() + (long) start);
            std::copy (yR.getReadPointer (0), yR.getReadPointer (0) + n, outR.begin() + (long) start);
        }

        return { outL, outR };
    }

    brcdsp::Widener widener;
};

TEST (Widener, TheBandTableAndItsDelays)
{
    brcdsp::Widener widener;
    const auto& bands = widener.getBands();
    ASSERT_EQ ((int) bands.size(), 6);

    struct Row
    {
        int type;
        float frequency, q, delay;
    };

    const Row table[] { { 1, 300, 2.1f, 0 },      { 4, 500, 1.1f, 0.03f },  { 4, 1000, 2.1f, 0.025f },
                        { 4, 4000, 2.1f, 0.022f }, { 4, 6000, 2.1f, 0.02f }, { 1, 9600, 0.707f, 0.018f } };

    EXPECT_EQ (widener.makeBandCoefficients (0), nullptr); // before a sample rate

    widener.prepare ({ 48000.0, 64, 1 });
    widener.reset();

    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ (bands[(size_t) k].type, table[k].type) << k;
        EXPECT_EQ (bands[(size_t) k].frequency, table[k].frequency) << k;
        EXPECT_EQ (bands[(size_t) k].q, table[k].q) << k;
        EXPECT_EQ (brcdsp::Widener::bandDelaySeconds (k), table[k].delay) << k;
        EXPECT_EQ (widener.getBandDelay (k).getDelaySamples(), (int) (table[k].delay * 48000.0)) << k;

        // Each band's filter peaks (band-pass) or passes (high-pass) at its own frequency.
        auto coefficients = widener.makeBandCoefficients (k);
        ASSERT_NE (coefficients, nullptr);
        const double gainAtBand = coefficients->getMagnitudeForFrequency (table[k].frequency, 48000.0);
        const double expected = table[k].type == 4 ? 1.0 : table[k].q; // a resonant high-pass gives Q at f0
        EXPECT_NEAR (gainAtBand, expected, 1e-3) << k;
    }
}

TEST (Widener, WidthZeroPassesBothInputsUnchanged)
{
    WidenerRig rig (48000.0);
    const auto left = noise (4096, 1, 0.5f);
    const auto right = noise (4096, 2, 0.5f);
    const auto [outL, outR] = rig.run (left, right, 0.0f);

    EXPECT_EQ (outL, left);
    EXPECT_EQ (outR, right);
}

TEST (Widener, FullWidthDecorrelatesIdenticalInputsAndKeepsTheDryShare)
{
    WidenerRig rig (48000.0);
    const auto mono = noise (48000, 9, 0.25f);
    const auto [outL, outR] = rig.run (mono, mono, 1.0f);

    double difference = 0.0;

    for (size_t n = 24000; n < mono.size(); ++n)
        difference += std::abs (outL[n] - outR[n]);

    EXPECT_GT (difference / 24000.0, 0.01);

    // Below 300 Hz nothing passes the bands: a 40 Hz tone comes out at 0.95 x 0.75.
    WidenerRig low (48000.0);
    const auto tone = sine (48000, 40.0, 48000.0, 0.5f);
    const auto [toneL, toneR] = low.run (tone, tone, 1.0f);
    EXPECT_NEAR (amplitudeAt (toneL, 40.0, 48000.0, 24000), 0.5 * 0.95 * 0.75, 0.005);
    EXPECT_NEAR (amplitudeAt (toneR, 40.0, 48000.0, 24000), 0.5 * 0.95 * 0.75, 0.005);
}
} // namespace
