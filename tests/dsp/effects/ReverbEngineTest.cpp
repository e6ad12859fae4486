// The reverb engine against first principles: the Hadamard and Householder matrices, the shuffled
// multi-delay draws (each channel in its own eighth, the same run to run), the decay time by
// backward-integrated energy, the grain pitch shifters' measured ratio, the crossfade rules, the
// clamps that keep every read inside its ring, and no allocation on the block path.

#include "dsp/effects/ReverbEngine.h"

#include "EffectHarness.h"
#include "support/AllocationCounting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace
{
using namespace orvelle::fxtest;
using brcdsp::ReverbEngine;

/** An engine fully wet with every colouring switched off: no early path, no modulation, no
    damping, open output filters, no shimmer. */
void setPlain (ReverbEngine& e, double roomMs, double decaySeconds)
{
    e.dry.value = 0;
    e.wet.value = 1;
    e.roomMs.value = roomMs;
    e.decay.value = decaySeconds;
    e.early.value = 0;
    e.detune.value = 0;
    e.lowCutHz.value = 20;
    e.highCutHz.value = 1.0e5;
    e.lowDamp.value = 0;
    e.highDamp.value = 0;
    e.shimmerInput.value = 0;
    e.shimmerFeedback.value = 0;
}

/** Renders a mono signal into both channels in blocks; returns the left output. */
Signal render (ReverbEngine& e, const Signal& in, int length, int block = 64, Signal* right = nullptr)
{
    Signal l ((size_t) length, 0.0f), r ((size_t) length, 0.0f);

    for (size_t i = 0; i < in.size() && i < (size_t) length; ++i)
        l[i] = r[i] = in[i];

    for (int done = 0; done < length; done += block)
        e.process (l.data() + done, r.data() + done, std::min (block, length - done));

    if (right != nullptr)
        *right = r;

    return l;
}

TEST (ReverbEngine, HadamardTimesItsTransposeIsEightTimesIdentityAndHouseholderIsOrthogonal)
{
    float h[8][8], q[8][8];

    for (int i = 0; i < 8; ++i)
    {
        for (int j = 0; j < 8; ++j)
            h[i][j] = q[i][j] = i == j ? 1.0f : 0.0f;

        ReverbEngine::hadamard8 (h[i]);
        ReverbEngine::householder8 (q[i]);
    }

    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
        {
            float hh = 0, qq = 0;

            for (int k = 0; k < 8; ++k)
            {
                hh += h[i][k] * h[j][k];
                qq += q[i][k] * q[j][k];
            }

            EXPECT_FLOAT_EQ (hh, i == j ? 8.0f : 0.0f) << i << "," << j;
            EXPECT_NEAR (qq, i == j ? 1.0f : 0.0f, 1e-6f) << i << "," << j;
            // Sylvester order: entry (i, j) = (-1)^popcount (i & j).
            EXPECT_EQ (h[i][j], (__builtin_popcount ((unsigned) (i & j)) % 2 == 0) ? 1.0f : -1.0f);
        }
}

TEST (ReverbEngine, TheHouseholderLoopIsLosslessAtUnitGain)
{
    // Eight delay lines of the loop's lengths, mixed by I - J/4 and rotated by three channels
    // as the engine's loop is: the energy held in the lines never changes.
    const int room = 997;
    const double exponents[8] { 1.0 / 16, -1.0 / 16, 3.0 / 16, -3.0 / 16, 5.0 / 16, -5.0 / 16, 7.0 / 16, -7.0 / 16 };
    std::vector<std::vector<double>> lines (8);

    for (int c = 0; c < 8; ++c)
        lines[(size_t) c].assign ((size_t) std::floor (room * std::pow (2.0, exponents[c])), 0.0);

    const auto n0 = noise (1200, 9);
    std::vector<size_t> pos (8, 0);
    const auto energy = [&]
    {
        double sum = 0;
        for (auto& line : lines)
            for (double v : line)
                sum += v * v;
        return sum;
    };

    for (int t = 0; t < 1200; ++t)
        lines[(size_t) (t % 8)][(size_t) t % lines[(size_t) (t % 8)].size()] += n0[(size_t) t];

    const double before = energy();

    for (int t = 0; t < 20000; ++t)
    {
        float l[8], u[8];
        for (size_t c = 0; c < 8; ++c)
            l[c] = (float) lines[c][pos[c]];
        ReverbEngine::householder8 (l);
        for (int j = 0; j < 8; ++j)
            u[(j + 3) & 7] = l[j];
        for (size_t c = 0; c < 8; ++c)
        {
            lines[c][pos[c]] = u[c];
            pos[c] = (pos[c] + 1) % lines[c].size();
        }
    }

    EXPECT_NEAR (energy() / before, 1.0, 1e-3);
}

TEST (ReverbEngine, EachDrawnDelayLiesInItsOwnEighthAndTheDrawIsRepeatable)
{
    for (const std::uint32_t seed : { 1842388709u, 2271695781u, 1500831556u, 2363226086u, 199090545u })
        for (const double span : { 9600.0, 1200.0, 44.1, 8.0 })
        {
            const auto d = ReverbEngine::drawDelays (seed, span);
            EXPECT_EQ (d, ReverbEngine::drawDelays (seed, span));

            auto sorted = d;
            std::sort (sorted.begin(), sorted.end());

            for (int k = 0; k < 8; ++k)
            {
                EXPECT_GE (sorted[(size_t) k], (int) std::floor (span * k / 8.0)) << seed << " " << span << " " << k;
                EXPECT_LT ((double) sorted[(size_t) k], span * (k + 1) / 8.0) << seed << " " << span << " " << k;
            }
        }

    // The shuffle moves channels out of their eighths' order for at least one of the seeds.
    bool shuffled = false;
    for (const std::uint32_t seed : { 1842388709u, 2271695781u, 1500831556u })
    {
        const auto d = ReverbEngine::drawDelays (seed, 9600.0);
        shuffled = shuffled || ! std::is_sorted (d.begin(), d.end());
    }
    EXPECT_TRUE (shuffled);
}

TEST (ReverbEngine, TheEngineUsesTheDrawsAndTheFixedLoopRatios)
{
    ReverbEngine e;
    e.configure (48000.0, 64);
    setPlain (e, 150.0, 1.0);
    e.reset();
    render (e, silence (64), 64);
    const double room = 150.0 * 0.001 * 48000.0;
    const double lengthFactors[6] { 0.125, 1, 0.5, 0.25, 1, 0.25 };
    const std::uint32_t seeds[6] { 1842388709u, 2271695781u, 1500831556u, 2363226086u, 0u, 199090545u };

    for (int which : { 0, 1, 2, 3, 5 })
    {
        auto drawn = ReverbEngine::drawDelays (seeds[which], room * lengthFactors[which]);
        const int shortest = which == 0 ? 0 : *std::min_element (drawn.begin(), drawn.end());
        auto used = e.getDelays (which);

        for (size_t c = 0; c < 8; ++c)
        {
            EXPECT_EQ (used[c], drawn[c] - shortest) << which << " " << c;
            EXPECT_LT (used[c], e.getStride (which));
        }
    }

    const double ratios[8] { 1.0443, 0.9576, 1.1388, 0.8781, 1.2419, 0.8052, 1.3543, 0.7384 };
    const auto loop = e.getDelays (4);

    for (size_t c = 0; c < 8; ++c)
        EXPECT_NEAR (loop[c], room * ratios[c], 1.0 + room * 1e-4) << c;
}

TEST (ReverbEngine, TwoEnginesGiveTheSameOutputSampleForSample)
{
    ReverbEngine a, b;
    for (auto* e : { &a, &b })
    {
        e->configure (44100.0, 64);
        e->reset();
    }

    const auto in = noise (4410, 4, 0.5f);
    const auto outA = render (a, in, 22050);
    const auto outB = render (b, in, 22050);
    EXPECT_EQ (outA, outB);
    EXPECT_GT (rms (outA, 4410), 1e-4);
}

TEST (ReverbEngine, AFollowerTakingItsLeadersDetuneGivesItsOwnSamplesToTheBit)
{
    // A follower (the leader processes each block first) beside a lone engine with the follower's
    // settings and input: the follower's samples must be the lone engine's bits whether it takes
    // the leader's offsets (the same detune from the same phase) or has to make its own.
    struct Case
    {
        const char* name;
        double leaderDetune;
        int leaderSilentBlocks; // a cleared, silent leader passes its blocks over
        int leaderResetAt;      // a block after which the leader starts again from phase 0 (-1: never)
        int leaderSkips;        // a block the leader does not process (-1: none)
        int followerSilentBlocks = 0; // a silent follower moves its phase alone (or to its leader's)
    };

    const Case cases[] {
        { "the same detune throughout", 2, 0, -1, -1 },
        { "another detune", 3, 0, -1, -1 },
        { "a silent leader, then sounding", 2, 40, -1, -1 },
        { "the leader reset halfway", 2, 0, 100, -1 },
        { "a block the leader skips", 2, 0, -1, 60 },
        { "a silent follower, then sounding", 2, 0, -1, -1, 50 },
        { "a silent follower beside another detune", 3, 0, -1, -1, 50 },
        { "a silent follower while the leader skips a block", 2, 0, -1, 60, 100 },
        { "a silent follower while the leader is reset", 2, 0, 100, -1, 150 },
    };

    const auto leaderIn = noise (9600, 3, 0.5f);
    const auto followerIn = sine (9600, 220.0, 48000.0, 0.4f);
    const int blocks = 220, block = 64;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ReverbEngine leader, follower, lone;

        for (auto* e : { &leader, &follower, &lone })
        {
            e->configure (48000.0, block);
            e->detune.value = 2;
            e->reset();
        }

        leader.detune.value = c.leaderDetune;
        follower.followDetuneOf (&leader);
        bool same = true;

        for (int b = 0; b < blocks && same; ++b)
        {
            float ll[block] {}, lr[block] {}, fl[block] {}, fr[block] {}, sl[block] {}, sr[block] {};

            for (int i = 0; i < block; ++i)
            {
                const size_t at = (size_t) (b * block + i);
                const float x = b >= c.leaderSilentBlocks && at < leaderIn.size() ? leaderIn[at] : 0.0f;
                const float y = b >= c.followerSilentBlocks && at < followerIn.size() ? followerIn[at] : 0.0f;
                ll[i] = x;
                lr[i] = -0.5f * x + 0.0f;
                fl[i] = sl[i] = y;
                fr[i] = sr[i] = 0.75f * y;
            }

            if (b != c.leaderSkips)
                leader.process (ll, lr, block);
            if (b == c.leaderResetAt)
                leader.reset();

            follower.process (fl, fr, block);
            lone.process (sl, sr, block);
            same = std::memcmp (fl, sl, sizeof (fl)) == 0 && std::memcmp (fr, sr, sizeof (fr)) == 0;
            EXPECT_TRUE (same) << "block " << b;
        }

        EXPECT_EQ (follower.getLfoPhase(), lone.getLfoPhase());
    }
}

TEST (ReverbEngine, TheDecayTimeFollowsDecayWithDampingOff)
{
    // -20 dB per `decay` seconds of loop time; the loop's mean delay is 1.02 rooms, so the
    // measured energy decay runs about 2 % slower than the nominal.
    for (const double decaySeconds : { 0.4, 1.0, 2.5 })
        for (const double roomMs : { 60.0, 180.0 })
        {
            ReverbEngine e;
            e.configure (48000.0, 64);
            setPlain (e, roomMs, decaySeconds);
            e.reset();
            const int length = (int) (48000.0 * (decaySeconds * 3.0 + 0.3));
            const auto out = render (e, impulse (64), length);
            const double t5 = decayTime (out, 48000.0, 5.0);
            const double t35 = decayTime (out, 48000.0, 35.0);
            ASSERT_GT (t5, 0.0);
            ASSERT_GT (t35, t5);
            const double measured = (t35 - t5) * 20.0 / 30.0;
            EXPECT_NEAR (measured / decaySeconds, 1.02, 0.08) << "decay " << decaySeconds << " room " << roomMs;
        }
}

TEST (ReverbEngine, DampingShortensTheHighsAndTheLowsOfTheTail)
{
    // The tail's mean power in a band, 0.6 to 0.94 s after a burst of noise.
    const auto tailPower = [] (double lowDamp, double highDamp, double lowHz, double highHz)
    {
        ReverbEngine e;
        e.configure (48000.0, 64);
        setPlain (e, 100.0, 2.0);
        e.lowCutHz.value = 200;
        e.highCutHz.value = 4000;
        e.lowDamp.value = lowDamp;
        e.highDamp.value = highDamp;
        e.reset();
        const auto out = render (e, noise (4800, 3), 48000);
        const auto bins = spectrum (out, 14, 28800);
        double sum = 0;
        int count = 0;
        for (size_t k = 0; k < bins.size(); ++k)
            if (const double hz = (double) k * 48000.0 / 16384.0; hz >= lowHz && hz <= highHz)
            {
                sum += bins[k] * bins[k];
                ++count;
            }
        return sum / count;
    };

    EXPECT_LT (tailPower (0, 4, 6000, 12000), 0.05 * tailPower (0, 0, 6000, 12000));
    EXPECT_LT (tailPower (4, 0, 30, 120), 0.05 * tailPower (0, 0, 30, 120));
    EXPECT_NEAR (tailPower (4, 0, 6000, 12000) / tailPower (0, 0, 6000, 12000), 1.0, 0.5);
}

TEST (ReverbEngine, PitchShiftersShiftASineByTheirRate)
{
    const double fs = 48000.0, f = 500.0;

    for (const float rate : { 2.0f, std::pow (2.0f, 7.0f / 12.0f), 0.5f, 1.0f, -2.0f, -0.5f })
    {
        ReverbEngine::PitchShifter shifter;
        shifter.configure ((float) fs / 2.0f);
        ReverbEngine::designBiquad (shifter.preFilter, ReverbEngine::FilterType::lowPass, 0.45, 0.70710678);
        shifter.setShape (rate, 24000.0f, 0.0f);
        shifter.reset (0.0f);

        const auto in = sine (65536 + 16384, f, fs, 0.5f);
        Signal out (in.size());
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = shifter.process (in[i]);

        const auto bins = spectrum (out, 16, 16384);
        const auto peakBin = (size_t) std::distance (bins.begin(), std::max_element (bins.begin() + 1, bins.end()));
        const double peakHz = (double) peakBin * fs / 65536.0;
        // A backwards shifter starts every grain at the input's current phase, so its spectrum is
        // a comb of lines around the shifted tone, spaced by the grain rate (12 Hz or less here).
        EXPECT_NEAR (peakHz, f * std::abs (rate), rate > 0.0f ? 2.0 : 8.0) << "rate " << rate;
    }
}

TEST (ReverbEngine, ShifterTapsStayInsideTheRingForGrainsLongerThanIt)
{
    // A 20 s grain is held to the shifter's half second: the taps never pass its maximum delay.
    for (const float rate : { 2.0f, 0.5f, -2.0f })
    {
        ReverbEngine::PitchShifter shifter;
        shifter.configure (24000.0f);
        shifter.setShape (rate, 20.0f * 48000.0f, 0.9f);
        shifter.reset (0.25f);
        const auto in = noise (200000, 8);
        float highest = 0.0f;

        for (float x : in)
        {
            shifter.process (x);
            highest = std::max ({ highest, shifter.getTapA(), shifter.getTapB() });
        }

        EXPECT_LE (highest, shifter.getMaxDelay() + 4.0f) << rate;
        EXPECT_LT (shifter.getMaxDelay() + 4.0f, (float) shifter.getRingSize());
    }
}

TEST (ReverbEngine, EdgeCases)
{
    struct Case
    {
        const char* name;
        void (*setup) (ReverbEngine&);
    };

    // Every case renders noise, then silence, and must stay finite and bounded.
    const Case cases[] {
        { "defaults", [] (ReverbEngine&) {} },
        { "very short decay in the largest room", [] (ReverbEngine& e) { e.decay.value = 0.02; e.roomMs.value = 200; } },
        { "held room above the rings", [] (ReverbEngine& e) { e.roomMs.value = 500; } },
        { "twenty-second grains", [] (ReverbEngine& e) { e.grainMs.value = 20000; } },
        { "tiny room", [] (ReverbEngine& e) { e.roomMs.value = 1; } },
        { "longest decay, most shimmer", [] (ReverbEngine& e) { e.decay.value = 30; e.shimmerFeedback.value = 2; e.shimmerInput.value = 1; } },
        { "not-a-number settings", [] (ReverbEngine& e) { e.decay.value = std::nan (""); e.roomMs.value = std::nan (""); e.detune.value = INFINITY; } },
        { "reversed octave down", [] (ReverbEngine& e) { e.shimmerReverse.value = 1; e.shimmerSemitones.value = -12; } },
    };

    for (const auto& c : cases)
    {
        ReverbEngine e;
        e.configure (48000.0, 64);
        c.setup (e);
        e.reset();
        const auto out = render (e, noise (48000, 2, 0.5f), 48000 * 4);
        const double top = peak (out);
        EXPECT_TRUE (std::isfinite (top)) << c.name;
        EXPECT_LT (top, 4.0) << c.name;
    }

    // A held room above the rings sounds as the largest room does.
    ReverbEngine held, largest;
    for (auto* e : { &held, &largest })
        e->configure (48000.0, 64);
    held.roomMs.value = 500;
    largest.roomMs.value = 200;
    held.reset();
    largest.reset();
    EXPECT_EQ (render (held, noise (4800, 5), 24000), render (largest, noise (4800, 5), 24000));
}

TEST (ReverbEngine, SilenceGivesExactSilenceAndTheLfoRunsOnlyWithDetune)
{
    for (const double detune : { 0.0, 2.0 })
    {
        ReverbEngine e;
        e.configure (48000.0, 64);
        e.detune.value = detune;
        e.reset();
        const auto out = render (e, silence (1), 48000);
        EXPECT_EQ (peak (out), 0.0);

        if (detune == 0.0)
            EXPECT_EQ (e.getLfoPhase(), 0.0);
        else
            EXPECT_GT (e.getLfoPhase(), 0.0);
    }
}

TEST (ReverbEngine, PassingSilenceOverGivesExactlyWhatTheWholeLoopGives)
{
    // Silence, a burst, silence again, a room change heard in silence, then a second burst:
    // the engine that passes silent blocks over must match the one that runs every sample, to
    // the bit and in its clocks (the shifters' taps read the bits of their input).
    struct Case
    {
        const char* name;
        int block;
        double detune, shimmerInput, shimmerFeedback;
        int semitones, reverse;
    };

    const Case cases[] { { "defaults", 64, 2.0, 0.1, 1.0, 12, 0 },   { "one-sample blocks", 1, 2.0, 0.1, 1.0, 12, 0 },
                         { "odd blocks", 37, 2.0, 0.1, 1.0, 12, 0 },  { "no detune", 64, 0.0, 0.1, 1.0, 12, 0 },
                         { "full shimmer reversed", 64, 5.0, 1.0, 10.0, -12, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ReverbEngine quick, whole;
        whole.setSilenceShortcut (false);

        for (auto* e : { &quick, &whole })
        {
            e->configure (48000.0, 64);
            e->detune.value = c.detune;
            e->shimmerInput.value = c.shimmerInput;
            e->shimmerFeedback.value = c.shimmerFeedback;
            e->shimmerSemitones.value = c.semitones;
            e->shimmerReverse.value = c.reverse;
            e->reset();
        }

        const auto play = [&c] (ReverbEngine& e)
        {
            Signal out = render (e, silence (1), 9000, c.block);
            const auto burst = render (e, noise (2000, 7, 0.5f), 2000, c.block);
            out.insert (out.end(), burst.begin(), burst.end());
            const auto after = render (e, silence (1), 4000, c.block);
            out.insert (out.end(), after.begin(), after.end());
            return out;
        };

        const auto heard = play (quick);
        EXPECT_EQ (heard, play (whole));
        EXPECT_GT (peak (heard), 1e-3);
        EXPECT_EQ (quick.getLfoPhase(), whole.getLfoPhase());

        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (quick.getShifter (i).getTapA(), whole.getShifter (i).getTapA());
            EXPECT_EQ (quick.getShifter (i).getTapB(), whole.getShifter (i).getTapB());
        }

        // Cleared again, silence through a crossfade of the room, then sound.
        for (auto* e : { &quick, &whole })
        {
            e->reset();
            render (*e, silence (1), 3000, c.block);
            e->roomMs.value = 150.0;
        }

        EXPECT_EQ (play (quick), play (whole));
    }
}

TEST (ReverbEngine, CrossfadesRunTwentyMillisecondsAndEndAtBlockBoundaries)
{
    const auto blocksToSettle = [] (ReverbEngine& e, int block)
    {
        Signal l ((size_t) block), r ((size_t) block);
        int blocks = 0;
        do
        {
            e.process (l.data(), r.data(), block);
            ++blocks;
        } while (e.isCrossfading() && blocks < 1000);
        return blocks;
    };

    ReverbEngine e;
    e.configure (48000.0, 2048);
    e.reset();
    Signal l (64), r (64);
    e.process (l.data(), r.data(), 64);
    EXPECT_FALSE (e.isCrossfading()); // nothing changed since the reset

    // 960 samples at 48 kHz: 15 blocks of 64; one block of 1024 completes it.
    e.detune.value = 5;
    const auto delaysBefore = e.getDelays (1);
    EXPECT_EQ (blocksToSettle (e, 64), 15);
    EXPECT_EQ (e.getDelays (1), delaysBefore); // same room, same draws

    e.detune.value = 6;
    EXPECT_EQ (blocksToSettle (e, 1024), 1);

    // A change made while a crossfade runs waits for it to end.
    e.roomMs.value = 120;
    e.process (l.data(), r.data(), 64);
    const auto firstRoom = e.getDelays (1);
    EXPECT_NE (firstRoom, delaysBefore);
    e.roomMs.value = 40;
    for (int b = 0; b < 14; ++b)
        e.process (l.data(), r.data(), 64);
    EXPECT_EQ (e.getDelays (1), firstRoom);
    EXPECT_FALSE (e.isCrossfading());
    e.process (l.data(), r.data(), 64);
    EXPECT_TRUE (e.isCrossfading());
    EXPECT_NE (e.getDelays (1), firstRoom);
}

TEST (ReverbEngine, BlocksAllocateNothingWhateverTheirLengthOrCrossfade)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        ReverbEngine e;
        e.configure (rate, 64);
        e.reset();
        const auto in = noise (64, 1);
        Signal l (in), r (in);
        const orvelle::test::ScopedAllocationCount count;

        for (int b = 0; b < 400; ++b)
        {
            if (b % 37 == 0)
                e.roomMs.value = 20.0 + (double) (b % 180);
            e.process (l.data(), r.data(), 1 + (b * 13) % 64);
        }

        EXPECT_EQ (count.count(), 0) << rate;
    }
}
} // namespace
