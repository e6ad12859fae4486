// The reverb engine against the engine as it was before its block path was made cheaper
// (ReferenceReverbEngine.*, kept unchanged): the shifters take each grain's polarity and length
// from the bits of their input, so a single sample that rounds the other way sends the tail
// elsewhere. Every output sample must therefore be the reference's to the bit, sign of zero
// included, through silence, sound, crossfades and odd block lengths.

#include "dsp/effects/ReverbEngine.h"

#include "EffectHarness.h"
#include "ReferenceReverbEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
using namespace orvelle::fxtest;

/** Both engines' parameters are public members with the same names. */
template <typename Engine>
void applySettings (Engine& e, double detune, double roomMs, double decay, double shimmerInput, double shimmerFeedback,
                    int semitones, int reverse, double grainRandom)
{
    e.detune.value = detune;
    e.roomMs.value = roomMs;
    e.decay.value = decay;
    e.shimmerInput.value = shimmerInput;
    e.shimmerFeedback.value = shimmerFeedback;
    e.shimmerSemitones.value = semitones;
    e.shimmerReverse.value = reverse;
    e.grainRandom.value = grainRandom;
}

struct Stereo
{
    Signal left, right;
};

/** The program every case plays: its input in blocks, a room change after a third of it (a
    crossfade), half a second of silence after it and, when asked, a reset and the input again. */
template <typename Engine>
Stereo play (Engine& e, const Signal& input, int block, double laterRoomMs, bool resetAndReplay)
{
    Stereo out;

    const auto run = [&] (const Signal& in)
    {
        Signal l = in, r = in;

        // The right channel a little different, so that the spread's rotations matter; its
        // silence stays positive zeros (a negative zero would run the whole loop).
        for (size_t i = 0; i < r.size(); ++i)
            r[i] = r[i] == 0.0f ? 0.0f : r[i] * (i % 3 == 0 ? -0.5f : 0.75f);

        for (int done = 0; done < (int) l.size(); done += block)
        {
            if (laterRoomMs > 0.0 && done >= (int) l.size() / 3 && done < (int) l.size() / 3 + block)
                e.roomMs.value = laterRoomMs;

            const int n = std::min (block, (int) l.size() - done);
            e.process (l.data() + done, r.data() + done, n);
        }

        out.left.insert (out.left.end(), l.begin(), l.end());
        out.right.insert (out.right.end(), r.begin(), r.end());
    };

    run (input);
    run (silence (24000));

    if (resetAndReplay)
    {
        e.reset();
        run (silence (3000));
        run (input);
    }

    return out;
}

/** The index of the first sample whose bits differ, or -1. */
int firstDifference (const Signal& a, const Signal& b)
{
    if (a.size() != b.size())
        return 0;

    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (int) i;

    return -1;
}

Signal chord (int length)
{
    Signal s ((size_t) length, 0.0f);
    const Signal a = sine (length, 220.0, 48000.0, 0.3f), b = sine (length, 277.18, 48000.0, 0.25f),
                 c = sine (length, 329.63, 48000.0, 0.2f, 0.5);

    for (size_t i = 0; i < s.size(); ++i)
        s[i] = a[i] + b[i] + c[i];

    return s;
}

TEST (ReverbEngine, EverySampleEqualsTheReferenceEngineToTheBit)
{
    struct Case
    {
        const char* name;
        int block;
        double rate;
        double detune, roomMs, decay, shimmerInput, shimmerFeedback;
        int semitones, reverse;
        double grainRandom, laterRoomMs;
        bool resetAndReplay;
        std::function<Signal()> input;
    };

    const auto impulseIn = [] { return impulse (48000, 0.9f, 100); };
    const auto noiseIn = [] { return noise (48000, 11, 0.5f); };
    const auto chordIn = [] { return chord (48000); };
    const auto burstIn = [] {
        Signal s = silence (9000);
        const Signal b = noise (3000, 5, 0.7f);
        s.insert (s.end(), b.begin(), b.end());
        return s;
    };

    const Case cases[] {
        { "defaults, noise", 64, 48000, 2, 80, 1, 0.1, 1, 12, 0, 0.5, 0, false, noiseIn },
        { "defaults, chord, blocks of 37", 37, 48000, 2, 80, 1, 0.1, 1, 12, 0, 0.5, 0, false, chordIn },
        { "defaults, impulse, one-sample blocks", 1, 48000, 2, 80, 1, 0.1, 1, 12, 0, 0.5, 0, false, impulseIn },
        { "no detune, noise", 64, 48000, 0, 80, 1, 0.1, 1, 12, 0, 0.5, 0, false, noiseIn },
        { "full shimmer reversed, chord", 64, 48000, 5, 80, 1, 1, 10, -12, 1, 1, 0, false, chordIn },
        { "200 ms room, 30 s decay, noise", 64, 48000, 2, 200, 30, 0.1, 1, 12, 0, 0.5, 0, false, noiseIn },
        { "room crossfade, chord, blocks of 37", 37, 48000, 2, 80, 1, 0.1, 1, 12, 0, 0.5, 150, false, chordIn },
        { "room crossfade without detune, noise", 64, 48000, 0, 120, 3, 0.3, 2, 7, 0, 0, 30, false, noiseIn },
        // Loop delays shorter than a block, then (after the crossfade) long enough to be read ahead.
        { "1 ms room crossfading to 3 ms, noise", 64, 48000, 2, 1, 1, 0.1, 1, 12, 0, 0.5, 3, false, noiseIn },
        { "silence, a burst, reset, again", 64, 48000, 2, 80, 1, 0.1, 1, 12, 0, 0.5, 0, true, burstIn },
        { "96 kHz, crossfade, a burst, reset, again", 50, 96000, 3, 60, 2, 0.5, 3, 5, 1, 0.2, 190, true, burstIn },
    };

    // The loop in AVX lanes where the processor has them, and in SSE2 lanes as elsewhere.
    for (const bool wide : { true, false })
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SCOPED_TRACE (wide ? "AVX lanes" : "SSE2 lanes");
        brcdsp::ReverbEngine engine;
        reverbreference::ReverbEngine reference;
        engine.setWideLanes (wide);

        engine.configure (c.rate, 64);
        reference.configure (c.rate, 64);
        applySettings (engine, c.detune, c.roomMs, c.decay, c.shimmerInput, c.shimmerFeedback, c.semitones, c.reverse, c.grainRandom);
        applySettings (reference, c.detune, c.roomMs, c.decay, c.shimmerInput, c.shimmerFeedback, c.semitones, c.reverse,
                       c.grainRandom);
        engine.reset();
        reference.reset();

        const Signal input = c.input();
        const Stereo heard = play (engine, input, c.block, c.laterRoomMs, c.resetAndReplay);
        const Stereo expected = play (reference, input, c.block, c.laterRoomMs, c.resetAndReplay);

        EXPECT_GT (peak (heard.left), 1e-3);
        EXPECT_EQ (firstDifference (heard.left, expected.left), -1);
        EXPECT_EQ (firstDifference (heard.right, expected.right), -1);
        EXPECT_EQ (engine.getLfoPhase(), reference.getLfoPhase());

        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (engine.getShifter (i).getTapA(), reference.getShifter (i).getTapA());
            EXPECT_EQ (engine.getShifter (i).getTapB(), reference.getShifter (i).getTapB());
        }
    }
}
} // namespace
