// The master limiter: look-ahead counts, the summed streams, the ceiling at every threshold,
// the hysteresis and over-compensation, the look-ahead ramps, release, the dry fade from 2.1 dB,
// the width stage, the meters, and no allocation.

#include "dsp/effects/Limiter.h"
#include "dsp/effects/LimiterProcessor.h"
#include "dsp/SameBits.h"

#include "EffectHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace orvelle::fxtest;

const juce::String limiterId ("MasterFx-MasterFx0-Limiter1");

struct LimiterRig
{
    explicit LimiterRig (double rate, float thresholdDb = 0.0f)
    {
        rig.set ("threshold", thresholdDb);
        rig.prepare (rate);
    }

    /** Stream A only, the same signal on both sides. */
    std::map<juce::String, Signal> run (const Signal& signal, EffectRig::RunStats* stats = nullptr)
    {
        return rig.run ({ { "in0", signal }, { "in1", signal } }, (int) signal.size(), 64, stats);
    }

    EffectRig rig { limiterId };
};

TEST (Limiter, TheLookAheadIsFiveMillisecondsCountedInWholeSamples)
{
    struct Case
    {
        double rate;
        int samples;
    };

    for (const auto c : { Case { 44100.0, 220 }, Case { 48000.0, 239 }, Case { 88200.0, 440 }, Case { 96000.0, 479 } })
    {
        LimiterRig l (c.rate);
        const auto out = l.run (impulse (1024, 0.25f, 10));
        EXPECT_EQ (firstIndexAbove (out.at ("out0"), 0.1f), 10 + c.samples) << c.rate;
        EXPECT_FLOAT_EQ (out.at ("out0")[(size_t) (10 + c.samples)], 0.25f) << c.rate;
        EXPECT_EQ (l.rig.as<brc::Limiter>().getProcessor (0).getLookAheadSamples(), c.samples);
    }
}

TEST (Limiter, AddsTheTwoStreamsAndLeavesTheUnusedOutputsSilent)
{
    LimiterRig l (48000.0);
    const auto a = sine (2048, 440.0, 48000.0, 0.2f);
    const auto b = sine (2048, 660.0, 48000.0, 0.1f);
    const auto out = l.rig.run ({ { "in0", a }, { "in2", b }, { "in1", b }, { "in3", silence (2048) } }, 2048);

    for (int n = 239; n < 2048; ++n)
    {
        ASSERT_NEAR (out.at ("out0")[(size_t) n], a[(size_t) (n - 239)] + b[(size_t) (n - 239)], 1e-6f) << n;
        ASSERT_NEAR (out.at ("out1")[(size_t) n], b[(size_t) (n - 239)], 1e-6f) << n;
    }

    EXPECT_EQ (peak (out.at ("out2")), 0.0);
    EXPECT_EQ (peak (out.at ("out3")), 0.0);
}

TEST (Limiter, NoSampleLeavesAboveFullScaleAtAnyThreshold)
{
    // A full-scale sine from the start, and a burst after silence, at thresholds over the
    // whole range. With a make-up of |threshold| a +1 dB threshold would give about +1 dBFS.
    for (float t = -20.0f; t <= 3.0f; t += 1.0f)
    {
        for (const bool burst : { false, true })
        {
            LimiterRig l (48000.0, t);
            auto input = sine (24000, 997.0, 48000.0, 1.0f);

            if (burst)
                std::fill (input.begin(), input.begin() + 12000, 0.0f);

            const auto out = l.run (input);
            EXPECT_LE (peak (out.at ("out0"), 239), 1.0 + 1e-6) << "threshold " << t << (burst ? " burst" : " sine");
        }
    }

    // A single click after silence, the hardest case for the gain computer: half the reduction
    // (its per-sample attack) would let it out 10 dB over full scale at -20 dB.
    for (const float t : { -20.0f, -6.0f, 1.0f })
    {
        LimiterRig click (48000.0, t);
        const auto out = click.run (impulse (2048, 1.0f, 1000));
        EXPECT_LE (peak (out.at ("out0")), 1.0 + 1e-6) << t;
    }
}

TEST (Limiter, AFullScaleSineAtMinusSixComesOutTwoDecibelsBelowFullScale)
{
    // Once more than 0.5 dB of reduction is active the threshold is -8 dB; the peaks get
    // -1.01 x 8 = -8.08 dB and the +6 dB make-up leaves them at about -2.08 dBFS.
    LimiterRig l (48000.0, -6.0f);
    const auto out = l.run (sine (48000, 1000.0, 48000.0, 1.0f));
    EXPECT_NEAR (toDb (peak (out.at ("out0"), 24000)), -2.08, 0.15);
    EXPECT_LT (l.rig.module().meterValue (0), -7.0f);
    EXPECT_EQ (l.rig.module().meterValue (2), 0.0f);
}

TEST (Limiter, TheGainAlreadyDescendsBeforeAClickReachesTheOutput)
{
    LimiterRig l (48000.0, -12.0f);
    const auto out = l.run (impulse (2048, 1.0f, 1000));

    // No output before the click's own delayed sample, but its gain is already fully down there.
    EXPECT_EQ (peak (out.at ("out0"), 0, 1239), 0.0);
    EXPECT_LT (out.at ("out0")[1239], 1.0f);
    EXPECT_GT (out.at ("out0")[1239], 0.5f);
}

TEST (Limiter, SilenceAfterLimitingReleasesToExactlyUnity)
{
    LimiterRig l (48000.0, -6.0f);
    auto input = sine (48000 * 2, 500.0, 48000.0, 1.0f);
    std::fill (input.begin() + 24000, input.end(), 0.0f);
    // A quiet tone far below the threshold after a second of release.
    const auto quiet = sine (48000, 500.0, 48000.0, 0.01f);
    std::copy (quiet.begin(), quiet.begin() + 24000, input.begin() + 72000);

    const auto out = l.run (input);
    const float makeUp = std::pow (10.0f, 6.0f / 20.0f);

    for (int n = 72000 + 239; n < 96000; n += 97)
    {
        if (std::abs (input[(size_t) (n - 239)]) >= 0.00001f) // smaller samples come out as 0
        {
            ASSERT_FLOAT_EQ (out.at ("out0")[(size_t) n], makeUp * input[(size_t) (n - 239)]) << n;
        }
    }

    EXPECT_EQ (l.rig.as<brc::Limiter>().getProcessor (0).getGainState(), 0.0f);
}

TEST (Limiter, LevelsJustAboveTheThresholdAreReducedAndJustBelowPassAtUnity)
{
    // A steady level a fiftieth of a decibel over the threshold is reduced; one a tenth of a
    // decibel under it passes at exactly the make-up gain. Thresholds from near the level floor
    // (-80 dB) to 0; at -79 the floor itself lies under the threshold.
    for (const float threshold : { -79.0f, -60.0f, -20.0f, -6.0f, -0.5f })
        for (const float offsetDb : { 0.02f, -0.1f })
        {
            brcdsp::LimiterProcessor limiter;
            limiter.prepare (48000.0f);
            limiter.setThresholdImmediately (threshold);
            const float level = std::pow (10.0f, (threshold + offsetDb) / 20.0f);
            juce::AudioBuffer<float> in (1, 64), out (1, 64);

            for (int block = 0; block < 40; ++block)
            {
                in.clear();
                juce::FloatVectorOperations::fill (in.getWritePointer (0), level, 64);
                limiter.process (in, out, 64, threshold);
            }

            const float unity = std::pow (10.0f, -threshold / 20.0f) * level;
            const float last = out.getSample (0, 63);

            if (offsetDb > 0.0f)
            {
                EXPECT_LT (limiter.getGainState(), 0.0f) << threshold;
                EXPECT_LT (last, unity * 0.9999f) << threshold;
            }
            else
            {
                EXPECT_EQ (limiter.getGainState(), 0.0f) << threshold;
                EXPECT_EQ (last, unity) << threshold;
            }
        }
}

TEST (Limiter, TinyInputsComeOutAsExactZeros)
{
    LimiterRig l (44100.0);
    const auto out = l.run (Signal (2048, 0.000009f));
    EXPECT_EQ (peak (out.at ("out0")), 0.0);
}

TEST (Limiter, FromTwoPointOneDecibelsTheDelayedDrySumPasses)
{
    // 1.5 (+3.5 dBFS) is limited at 2.1 dB (compared below 2.1 as a double) and passes dry at 3.
    struct Case
    {
        float threshold;
        bool dry;
    };

    for (const auto c : { Case { 2.1f, false }, Case { 3.0f, true } })
    {
        LimiterRig l (48000.0, c.threshold);
        const auto input = sine (48000, 750.0, 48000.0, 1.5f);
        const auto out = l.run (input);

        if (c.dry)
        {
            for (int n = 12000; n < 48000; n += 31)
                ASSERT_NEAR (out.at ("out0")[(size_t) n], input[(size_t) (n - 239)], 1e-5f) << n;
        }
        else
        {
            EXPECT_LE (peak (out.at ("out0"), 12000), 1.0);
        }
    }
}

TEST (Limiter, TheFadeToTheDrySumMovesEverySample)
{
    // At 3 dB from the start the limited signal (a make-up of -3 dB) fades to the dry sum over
    // 75 blocks, a step each sample: a steady level below the threshold rises without a pause.
    LimiterRig l (48000.0, 3.0f);
    const auto out = l.run (Signal (6000, 0.5f)).at ("out0");
    const float makeUp = std::pow (10.0f, -3.0f / 20.0f);

    // The fade began with the first block; the delayed level arrives 239 samples later.
    EXPECT_NEAR (out[239], 0.5f * (239.0f / 4800.0f + (1.0f - 239.0f / 4800.0f) * makeUp), 1e-4f);
    EXPECT_FLOAT_EQ (out[5500], 0.5f);

    for (size_t n = 240; n < 75 * 64; ++n)
        ASSERT_GT (out[n], out[n - 1]) << n;
}

TEST (Limiter, WidthAboveAHundredthWidensAndBelowItPassesTheSidesUnchanged)
{
    for (const float width : { 0.0f, 0.011f, 1.0f })
    {
        LimiterRig l (48000.0, 0.0f);
        l.rig.set ("width", width);
        const auto mono = noise (24000, 3, 0.2f);
        const auto out = l.run (mono);
        double difference = 0.0;

        for (int n = 12000; n < 24000; ++n)
            difference += std::abs (out.at ("out0")[(size_t) n] - out.at ("out1")[(size_t) n]);

        if (width > 0.5f)
            EXPECT_GT (difference, 1.0) << width;
        else
            EXPECT_EQ (difference, 0.0) << width;
    }
}

TEST (Limiter, TheThresholdsMacroMinimumIsMinusTwentyAndProcessingDoesNotAllocate)
{
    LimiterRig l (48000.0, -10.0f);
    ASSERT_NE (l.rig.param ("threshold"), nullptr);
    ASSERT_TRUE (l.rig.param ("threshold")->getMacroMinimum().has_value());
    EXPECT_EQ (*l.rig.param ("threshold")->getMacroMinimum(), -20.0f);

    l.rig.set ("width", 0.8f);
    EffectRig::RunStats stats;
    l.run (sine (9600, 200.0, 48000.0, 1.0f), &stats);
    EXPECT_EQ (stats.allocations, 0);
    EXPECT_EQ (stats.inactiveBlocks, 0); // no enable parameter: always active
}

TEST (Limiter, TheEditorReadsTheGainReductionWhileTheAudioThreadLimits)
{
    // The audio thread limits a loud sine block after block while the editor's thread polls the
    // meter: every reading is a finished value (finite, 0 or below) and the reduction shows. On
    // a loaded machine the reading thread may not run at all during 400 blocks, so the audio
    // thread goes on until the reader has seen the reduction (within a ceiling of 30 s).
    brcdsp::LimiterProcessor limiter;
    limiter.prepare (48000.0f);
    std::atomic<bool> done { false }, seen { false };

    std::thread audio ([&] {
        juce::AudioBuffer<float> in (1, 512), out (1, 512);
        const auto ceiling = juce::Time::getMillisecondCounter() + 30000;
        for (int block = 0; block < 400 || (! seen.load() && juce::Time::getMillisecondCounter() < ceiling); ++block)
        {
            for (int i = 0; i < 512; ++i)
                in.setSample (0, i, std::sin ((float) (block * 512 + i) * 0.13f));
            limiter.process (in, out, 512, -12.0f);
        }
        done = true;
    });

    float lowest = 0.0f;
    bool allValid = true;
    while (! done.load())
    {
        const float v = limiter.getMeterValue();
        allValid = allValid && std::isfinite (v) && v <= 0.0f;
        lowest = std::min (lowest, v);
        if (lowest < -6.0f)
            seen = true;
    }
    audio.join();

    EXPECT_TRUE (allValid);
    EXPECT_LT (lowest, -6.0f);
}

// A quiet tone leaves the limiter at rest (no reduction, unity gain to the bit); a loud burst
// that starts anywhere inside a block, in blocks of any length, must end the rest at its first
// sample: the gain is down when that sample reaches the output and comes back slowly after the
// burst.
TEST (LimiterProcessor, TheRestEndsAtTheFirstLoudSampleWhereverItFallsInABlock)
{
    const double rate = 48000.0;
    const int delay = 239, burstLength = 4800, total = 48000;
    const float makeUp = std::pow (10.0f, 6.0f / 20.0f);

    for (int blockSize : { 64, 37, 1 })
        for (int offset : { 0, 1, 31, 63 })
        {
            const int burst = 24000 + offset; // 24000 starts a block of 64
            Signal input = sine (total, 440.0, rate, 0.01f);
            const auto loud = sine (burstLength, 440.0, rate, 1.0f, 1.0);
            std::copy (loud.begin(), loud.end(), input.begin() + burst);

            brcdsp::LimiterProcessor limiter;
            limiter.setLookAhead (0.005f);
            limiter.prepare ((float) rate);
            limiter.setThresholdImmediately (-6.0f);
            juce::AudioBuffer<float> in (1, 64), out (1, 64);
            Signal y;

            for (int done = 0; done < total; done += blockSize)
            {
                const int n = std::min (blockSize, total - done);
                in.copyFrom (0, 0, input.data() + done, n);
                limiter.process (in, out, n, -6.0f);
                y.insert (y.end(), out.getReadPointer (0), out.getReadPointer (0) + n);
            }

            const auto where = "blocks of " + std::to_string (blockSize) + ", burst at " + std::to_string (burst);

            // Until the burst begins, every sample leaves at exactly the make-up times its
            // delayed input.
            for (int i = delay; i < burst; ++i)
            {
                const float x = input[(size_t) (i - delay)];
                ASSERT_EQ (y[(size_t) i], makeUp * (std::abs (x) < 0.00001f ? 0.0f : x)) << i << ", " << where;
            }

            // The look-ahead's ramp lowers every sample between the burst's start (past its first
            // few, whose reduction rounds to none) and its arrival at the output; the burst's
            // first sample meets the lowered gain; no sample exceeds full scale.
            for (int i = burst + 16; i <= burst + delay; ++i)
            {
                const float x = input[(size_t) (i - delay)];

                if (std::abs (x) > 0.001f)
                {
                    ASSERT_LT (std::abs (y[(size_t) i]), makeUp * std::abs (x)) << i << ", " << where;
                }
            }

            EXPECT_LT (std::abs (y[(size_t) (burst + delay)]), 0.5f * makeUp * std::abs (input[(size_t) burst])) << where;
            EXPECT_LE (peak (y), 1.0 + 1e-6) << where;

            // 2 ms after the burst has left, the release (20 ms) still holds part of the reduction.
            const int after = burst + burstLength + delay + 96;
            double gain = 0.0;
            int counted = 0;

            for (int i = after; i < after + 32; ++i)
                if (std::abs (input[(size_t) (i - delay)]) > 0.005f)
                {
                    gain += y[(size_t) i] / (makeUp * input[(size_t) (i - delay)]);
                    ++counted;
                }

            ASSERT_GT (counted, 0) << where;
            EXPECT_LT (gain / counted, 0.9) << where;
        }
}

TEST (GainReductionDelay, RampsNeverRaiseAValueAndStopAtADeeperOne)
{
    brcdsp::GainReductionDelay delay;
    delay.setDelayTime (0.004f); // 4 samples at 1 kHz
    delay.prepare ({ 1000.0, 16, 1 });
    ASSERT_EQ (delay.getDelaySamples(), 4);

    // -8 dB at the last sample of a block of 8: the four samples before it ramp down to it.
    float curve[8] { 0, 0, 0, 0, 0, 0, 0, -8 };
    delay.process (curve, 8);
    float next[8] { -8, -8, -8, -8, -8, -8, -8, -8 };
    delay.process (next, 8);

    // Read back four samples late: index i of the second read is sample 4 + i of the first.
    const float expected[8] { -2, -4, -6, -8, -8, -8, -8, -8 };

    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (next[i], expected[i]) << i;
}
} // namespace

namespace
{
// The look-ahead's delay as its description reads, one sample at a time with the ring index
// taken modulo the ring's length at every step: the reference the delay line must match to the
// bit wherever the ring wraps.
struct PlainGainDelay
{
    PlainGainDelay (int delay, int maximumBlock) : d (delay), ring ((size_t) (delay + maximumBlock), 0.0f) {}

    void process (float* curve, int n)
    {
        const int length = (int) ring.size();

        for (int i = 0; i < n; ++i)
            ring[(size_t) ((writeIndex + i) % length)] = curve[i];

        writeIndex = (writeIndex + n) % length;
        float r = 0.0f, k = 0.0f;
        int at = writeIndex;

        for (int i = 0; i < n; ++i)
        {
            at = (at - 1 + length) % length;
            auto& v = ring[(size_t) at];

            if (v > r)
                v = r;
            else
            {
                k = -v / (float) d;
                r = v;
            }

            r += k;
        }

        for (int i = 0; i < d; ++i)
        {
            at = (at - 1 + length) % length;

            if (! (ring[(size_t) at] > r))
                break;

            ring[(size_t) at] = r;
            r += k;
        }

        for (int i = 0; i < n; ++i)
            curve[i] = ring[(size_t) (((writeIndex - d - n + i) % length + 2 * length) % length)];
    }

    int d, writeIndex = 0;
    std::vector<float> ring;
};
} // namespace

// Blocks of every length up to the maximum put the ring's wrap at every place of a block and
// of the walk over the older values; drops of every depth start ramps that reach across it.
TEST (GainReductionDelay, TheRampsAcrossTheRingsWrapMatchTheSampleBySampleWalk)
{
    struct Case
    {
        int delay, maximumBlock;
    };

    for (const auto c : { Case { 5, 16 }, Case { 1, 4 }, Case { 40, 8 }, Case { 239, 64 } })
    {
        brcdsp::GainReductionDelay delay;
        delay.setDelayTime (((float) c.delay + 0.5f) / 1000.0f);
        delay.prepare ({ 1000.0, (juce::uint32) c.maximumBlock, 1 });
        ASSERT_EQ (delay.getDelaySamples(), c.delay);
        PlainGainDelay plain (c.delay, c.maximumBlock);
        juce::Random random (c.delay * 977 + c.maximumBlock);
        float s = 0.0f;

        for (int block = 0; block < 600; ++block)
        {
            const int n = 1 + (block * 7 + block / 5) % c.maximumBlock;
            std::vector<float> curve ((size_t) n);

            // A gain walk like the limiter's: held at 0, sudden drops, slow releases, rests.
            for (auto& v : curve)
            {
                const float u = random.nextFloat();
                s = u < 0.04f ? -30.0f * random.nextFloat() : u < 0.1f ? 0.0f : s * 0.93f;
                v = s;
            }

            auto expected = curve;
            plain.process (expected.data(), n);
            delay.process (curve.data(), n);

            for (int i = 0; i < n; ++i)
                ASSERT_TRUE (brcdsp::sameBits (curve[(size_t) i], expected[(size_t) i]))
                    << "delay " << c.delay << ", block " << block << ", sample " << i << ": " << curve[(size_t) i]
                    << " against " << expected[(size_t) i];
        }
    }
}

// A lone peak inside a block: the meter takes the block's deepest reduction at once (the full
// reduction of the peak itself) though the gain has released again by the block's end.
TEST (LimiterProcessor, TheMeterShowsTheDeepestReductionOfABlockThatStartsAndStopsLimiting)
{
    struct Case
    {
        int blockSize, peakAt;
    };

    for (const auto c : { Case { 64, 0 }, Case { 64, 20 }, Case { 64, 62 }, Case { 37, 5 }, Case { 1, 0 } })
    {
        brcdsp::LimiterProcessor limiter;
        limiter.setLookAhead (0.005f);
        limiter.prepare (48000.0f);
        limiter.setThresholdImmediately (-6.0f);
        juce::AudioBuffer<float> in (1, 64), out (1, 64);
        in.clear();
        limiter.process (in, out, c.blockSize, -6.0f);
        EXPECT_EQ (limiter.getMeterValue(), 0.0f);

        in.clear();
        in.setSample (0, c.peakAt, 1.0f); // 6 dB over the threshold
        limiter.process (in, out, c.blockSize, -6.0f);

        // The curve at the peak is the full target, -1.01 x 6 dB; the meter never reads a
        // gain state, which is only halfway down there and rises afterwards.
        EXPECT_NEAR (limiter.getMeterValue(), -6.06f, 1e-4f) << c.blockSize << ", " << c.peakAt;

        if (c.peakAt < c.blockSize - 1)
        {
            EXPECT_GT (limiter.getGainState(), -3.1f) << c.blockSize << ", " << c.peakAt;
        }
    }
}
