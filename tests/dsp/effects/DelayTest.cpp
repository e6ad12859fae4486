// The master delay: echo times from the tempo (musical note values) and free times, landing at
// exactly D samples; the loop's decay per repeat; the normal path's inverted, later right side;
// ping-pong alternation and levels; the wet-only output gain; the time glide; switching off;
// low sample rates; line memory and no allocation.

#include "dsp/effects/Delay.h"

#include "EffectHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace orvelle::fxtest;
using brc::Delay;

const juce::String delayId ("MasterFx-MasterFx0-Delay1");

/** A delay with the cuts opened, the loop low-pass at its top, no feedback and wet only. */
struct DelayRig
{
    DelayRig()
    {
        for (const auto& [key, value] : std::map<juce::String, float> {
                 { "on", 1.0f }, { "low", 6.0f }, { "high", 20000.0f }, { "freq", 10000.0f }, { "feedback", 0.0f },
                 { "drywetA", 1.0f }, { "drywetB", 1.0f }, { "pingpong", 0.0f }, { "temposync", 0.0f } })
            rig.set (key, value);
    }

    std::map<juce::String, Signal> runA (const Signal& left, const Signal& right, EffectRig::RunStats* stats = nullptr)
    {
        return rig.run ({ { "in0", left }, { "in1", right }, { "in2", silence ((int) left.size()) }, { "in3", silence ((int) left.size()) } },
                        (int) left.size(), 64, stats);
    }

    EffectRig rig { delayId };
};

double amplitudeOver (const Signal& s, double hz, double fs, int start, int length)
{
    return amplitudeAt (s, hz, fs, start, start + length);
}

TEST (Delay, NoteValuesAndFreeTimesLandTheEchoAtExactlyDSamples)
{
    struct Case
    {
        double rate;
        float bpm;
        int choice;    // -1: free time
        float seconds; // free time
        int expected;
    };

    const Case cases[] {
        { 48000.0, 120.0f, 4, 0.0f, 24000 },   // "1/4": one beat
        { 48000.0, 120.0f, 5, 0.0f, 48000 },   // "1/2": two beats
        { 48000.0, 120.0f, 6, 0.0f, 96000 },   // "full bar": four beats
        { 48000.0, 120.0f, 0, 0.0f, 1500 },    // "1/64": a sixteenth of a beat
        { 48000.0, 100.0f, 3, 0.0f, 14400 },   // "1/8" at 100 bpm: 0.3 s
        { 48000.0, 45.0f, 6, 0.0f, 128000 },   // a bar at 45 bpm (5.33 s) halved to fit: 2.67 s
        { 48000.0, 120.0f, -1, 0.25f, 12000 },
        { 192000.0, 120.0f, -1, 2.0f, 384000 }, // the longest free time at the highest rate
    };

    for (const auto& c : cases)
    {
        DelayRig d;

        if (c.choice >= 0)
        {
            d.rig.set ("temposync", 1.0f);
            d.rig.set ("delayTimeRhythm", (float) c.choice);
        }
        else
        {
            d.rig.set ("delayTimeMs", c.seconds);
        }

        d.rig.module().setTempo (c.bpm);
        d.rig.prepare (c.rate);
        const int length = c.expected + 200;
        const auto out = d.rig.run ({ { "in0", impulse (length) }, { "in1", silence (length) }, { "in2", impulse (length) },
                                      { "in3", silence (length) } },
                                    length);
        EXPECT_EQ (firstIndexAbove (out.at ("out0"), 1.0e-4f), c.expected) << "choice " << c.choice << " at " << c.bpm;
        EXPECT_EQ (firstIndexAbove (out.at ("out2"), 1.0e-4f), c.expected) << "stream B";
    }

    // The stored choice list is the one presets index.
    EXPECT_EQ (Delay::beatsForText ("full bar"), 4.0);
    EXPECT_EQ (Delay::beatsForText ("1/16"), 0.25);
    EXPECT_EQ (Delay::syncedSeconds (4.0, 0.0), 2.0) << "no tempo counts as 120 bpm";
}

TEST (Delay, EachRepeatIsTheFeedbackLawTimesThePreviousOne)
{
    const double fs = 48000.0;
    const int D = 2400;

    for (const float feedback : { 0.0f, 0.25f, 0.5f, 1.0f })
    {
        DelayRig d;
        d.rig.set ("delayTimeMs", 0.05f);
        d.rig.set ("feedback", feedback);
        d.rig.prepare (fs);
        auto burst = sine (960, 500.0, fs, 0.5f);
        burst.resize (5 * D, 0.0f);
        const auto out = d.runA (burst, burst).at ("out0");

        const double expected = std::pow (feedback * 0.67, 0.9);
        const double e1 = amplitudeOver (out, 500.0, fs, D + 96, 768);
        const double e2 = amplitudeOver (out, 500.0, fs, 2 * D + 96, 768);
        const double e3 = amplitudeOver (out, 500.0, fs, 3 * D + 96, 768);
        EXPECT_NEAR (e1, 0.5, 0.01) << feedback;

        if (feedback == 0.0f)
        {
            EXPECT_LT (e2, 1.0e-5);
            continue;
        }

        EXPECT_NEAR (e2 / e1, expected, 0.01 * expected) << feedback;
        EXPECT_NEAR (e3 / e2, expected, 0.01 * expected) << feedback;
        EXPECT_LT (expected, 0.7) << "the loop always dies away";
    }
}

TEST (Delay, TheNormalPathsRightSideIsTheLeftEchoInvertedAnd500SamplesLater)
{
    DelayRig d;
    d.rig.set ("delayTimeMs", 0.1f);
    d.rig.prepare (48000.0);
    const auto input = noise (1000, 7, 0.5f);
    auto padded = input;
    padded.resize (7000, 0.0f);
    const auto out = d.runA (padded, padded);

    for (int n = 4800; n < 5800; ++n)
        ASSERT_NEAR (out.at ("out1")[(size_t) (n + 500)], -out.at ("out0")[(size_t) n], 1.0e-6f) << n;
}

TEST (Delay, PingPongAlternatesSidesAtHalfTheInputLevel)
{
    const int D = 1500; // "1/64" at 120 bpm: a whole number of samples, so no interpolation
    const double fs = 48000.0;
    const double fb = std::pow (0.5 * 0.67, 0.9);

    struct Echo
    {
        bool onLeft;
        int at;
    };

    const Echo echoes[] { { true, D }, { false, 2 * D + 50 }, { true, 3 * D + 50 }, { false, 4 * D + 100 } };

    const auto pingPong = [&] (const Signal& left, float mix) {
        DelayRig d;
        d.rig.set ("pingpong", 1.0f);
        d.rig.set ("feedback", 0.5f);
        d.rig.set ("temposync", 1.0f);
        d.rig.set ("delayTimeRhythm", 0.0f);
        d.rig.set ("drywetA", mix);
        d.rig.prepare (fs);
        return d.runA (left, silence ((int) left.size()));
    };

    // Arrival times: a click on the left only.
    const int length = 5 * D;
    const auto clicks = pingPong (impulse (length), 1.0f);

    // The low cut's slow tails of earlier echoes stay on both sides, so an arrival is the first
    // step from one sample to the next.
    const auto firstStep = [] (const Signal& x, int from, int to) {
        for (int n = from; n < to; ++n)
            if (std::abs (x[(size_t) n] - x[(size_t) n - 1]) > 1.0e-6f)
                return n;
        return -1;
    };

    for (const auto& e : echoes)
    {
        const auto& side = clicks.at (e.onLeft ? "out0" : "out1");
        const auto& other = clicks.at (e.onLeft ? "out1" : "out0");
        EXPECT_EQ (firstStep (side, e.at - 40, e.at + 100), e.at);
        EXPECT_EQ (firstStep (other, e.at - 40, e.at + 100), -1) << "one side at a time";
    }

    // "drywetA" 1 is mixed as 0.5: the dry click keeps sin (pi / 4).
    EXPECT_NEAR (clicks.at ("out0")[0], std::sin (juce::MathConstants<float>::pi / 4.0f), 1.0e-5f);

    // Levels: a 1 kHz burst. The first echo carries half the input (times the mixer's wet gain
    // at 0.5); each later one fb times the one before, on the other side.
    auto burst = sine (480, 1000.0, fs, 0.5f);
    burst.resize ((size_t) length, 0.0f);
    const auto tones = pingPong (burst, 1.0f);
    double previous = 0.0;

    for (const auto& e : echoes)
    {
        const double level = amplitudeAt (tones.at (e.onLeft ? "out0" : "out1"), 1000.0, fs, e.at + 48, e.at + 432);

        if (previous == 0.0)
            EXPECT_NEAR (level, 0.5 * 0.5 * std::sin (juce::MathConstants<double>::pi / 4.0), 2.0e-3);
        else
            EXPECT_NEAR (level / previous, fb, 0.01 * fb) << e.at;

        previous = level;
    }
}

TEST (Delay, OutputGainScalesOnlyTheWetSignal)
{
    Signal result[2];
    const float gains[2] { 0.0f, -40.0f };

    for (int k = 0; k < 2; ++k)
    {
        DelayRig d;
        d.rig.set ("drywetA", 0.5f);
        d.rig.set ("delayTimeMs", 0.05f);
        d.rig.set ("outGain", gains[k]);
        d.rig.prepare (48000.0);
        result[k] = d.runA (impulse (3000), silence (3000)).at ("out0");
    }

    EXPECT_FLOAT_EQ (result[1][0], result[0][0]);
    EXPECT_NEAR (peak (result[1], 2400) / peak (result[0], 2400), 0.01, 1.0e-4);
}

TEST (Delay, ATimeChangeGlidesOverATenthOfASecondAndBendsThePitch)
{
    const double fs = 48000.0;
    DelayRig d;
    d.rig.set ("delayTimeMs", 0.1f);
    d.rig.prepare (fs);
    const int settle = 9600;
    const auto tone = sine (settle + 12000, 1000.0, fs, 0.5f);
    d.runA (slice (tone, 0, settle), slice (tone, 0, settle));

    // 0.1 s -> 0.15 s over 4800 samples: the delay grows half a sample per sample, so the echo
    // plays at half speed (500 Hz) while it glides, and at 1000 Hz again afterwards.
    d.rig.set ("delayTimeMs", 0.15f);
    const auto rest = slice (tone, settle);
    const auto out = d.runA (rest, rest).at ("out0");
    EXPECT_GT (amplitudeAt (out, 500.0, fs, 300, 4500), 0.4);
    EXPECT_LT (amplitudeAt (out, 1000.0, fs, 300, 4500), 0.05);
    EXPECT_GT (amplitudeAt (out, 1000.0, fs, 5000, 11000), 0.45);
}

TEST (Delay, SwitchedOffItIsSilentAndForgetsWhatItHeld)
{
    DelayRig d;
    d.rig.set ("delayTimeMs", 0.1f);
    d.rig.prepare (48000.0);
    d.runA (impulse (640), silence (640));
    d.rig.set ("on", 0.0f);
    const auto off = d.runA (noise (64, 3), noise (64, 4));
    EXPECT_EQ (peak (off.at ("out0")), 0.0);
    EXPECT_EQ (peak (off.at ("out3")), 0.0);
    d.rig.set ("on", 1.0f);
    const auto later = d.runA (silence (6000), silence (6000));
    EXPECT_EQ (peak (later.at ("out0")), 0.0) << "the click before the switch never returns";
}

TEST (Delay, AtLowRatesTheLoopStaysALowPassAndTheRepeatsDieAway)
{
    // The 10 kHz loop low-pass and the 20 kHz high cut lie at or past the Nyquist frequency at
    // 16 and 22.05 kHz; held below 0.45 of the rate, full feedback still decays by 0.697 a repeat.
    for (const double fs : { 16000.0, 22050.0 })
    {
        for (const float pingpong : { 0.0f, 1.0f })
        {
            DelayRig d;
            d.rig.set ("feedback", 1.0f);
            d.rig.set ("pingpong", pingpong);
            d.rig.set ("delayTimeMs", 0.1f);
            d.rig.prepare (fs);
            const int length = (int) (2.0 * fs);
            const auto out = d.runA (impulse (length), impulse (length));

            for (const char* port : { "out0", "out1" })
            {
                const auto& y = out.at (port);
                EXPECT_TRUE (std::isfinite (peak (y))) << fs << " " << pingpong << " " << port;
                EXPECT_LE (peak (y), 1.0) << fs << " " << pingpong << " " << port;
                // A second and a half on (at least eleven repeats: 0.697^11 = 0.019), the train has
                // died away against its first half second.
                EXPECT_LT (rms (y, length * 3 / 4, length), 0.05 * rms (y, 0, length / 4)) << fs << " " << pingpong << " " << port;
            }
        }
    }
}

TEST (Delay, LinesHoldOneChannelForTheLongestTimeAndProcessingAllocatesNothing)
{
    for (const double rate : { 48000.0, 96000.0 })
    {
        DelayRig d;
        d.rig.prepare (rate);
        const auto bytes = d.rig.as<Delay>().getMemoryInBytes();
        const double needed = 4.0 * (Delay::maximumDelaySeconds * rate + Delay::normalRightOffset) * sizeof (float);
        EXPECT_GE ((double) bytes, needed);
        EXPECT_LE ((double) bytes, 2.0 * needed) << "four one-channel lines, nothing more";
    }

    DelayRig d;
    d.rig.set ("feedback", 0.8f);
    d.rig.prepare (48000.0);
    EffectRig::RunStats stats;
    const auto input = noise (4000, 5);
    d.runA (input, input, &stats);
    d.rig.set ("pingpong", 1.0f);
    d.rig.set ("delayTimeMs", 0.3f);
    d.rig.set ("temposync", 1.0f);
    d.rig.run ({ { "in0", input }, { "in1", input } }, 4000, 37, &stats);
    EXPECT_EQ (stats.allocations, 0);
}
} // namespace
