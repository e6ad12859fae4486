// The grains engine against its tables and closed forms: the shared numeric routines, the
// memory plan, the 16-bit histories and their freeze crossfade, the grain cloud's start rules
// and lengths, the stretch player (keeps pitch while stretching, measured), the loop player's
// delay and trigger lock, the spectral engine's frame store, warp and pitch, and the post
// stages.

#include "dsp/grains/GrainEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using namespace brcdsp;
using namespace brcdsp::grains;

/** An engine with its own zero-filled blocks and generator. */
struct EngineRig
{
    EngineRig()
    {
        engine.init (large.data(), (int) large.size(), small.data(), (int) small.size(), random);
    }

    /** Runs `frames` stereo frames of (left, right) through the engine in chunks of 32 after
        one prepare per chunk; returns the output as floats, interleaved. */
    std::vector<float> run (const std::vector<float>& left, const std::vector<float>& right, int chunk = 32,
                            const std::function<void (int)>& beforeChunk = {})
    {
        std::vector<float> out (left.size() * 2);
        for (size_t start = 0; start < left.size(); start += (size_t) chunk)
        {
            const int n = (int) std::min ((size_t) chunk, left.size() - start);
            if (beforeChunk)
                beforeChunk ((int) start);
            engine.prepare();
            std::int16_t in[64], o[64];
            for (int i = 0; i < n; ++i)
            {
                in[2 * i] = (std::int16_t) std::lround (left[start + (size_t) i] * 32767.0f);
                in[2 * i + 1] = (std::int16_t) std::lround (right[start + (size_t) i] * 32767.0f);
            }
            engine.process (in, o, n);
            engine.settings().trigger = false;
            for (int i = 0; i < 2 * n; ++i)
                out[2 * start + (size_t) i] = (float) o[i] / 32768.0f;
        }
        return out;
    }

    std::vector<std::uint8_t> large = std::vector<std::uint8_t> (GrainEngine::largeBlockBytes, 0);
    std::vector<std::uint8_t> small = std::vector<std::uint8_t> (GrainEngine::smallBlockBytes, 0);
    EngineRandom random;
    GrainEngine engine;
};

std::vector<float> sine (int length, double cyclesPerSample, float amplitude = 0.5f)
{
    std::vector<float> x ((size_t) length);
    for (int i = 0; i < length; ++i)
        x[(size_t) i] = amplitude * (float) std::sin (2.0 * M_PI * cyclesPerSample * i);
    return x;
}

/** Frequency (cycles per sample) from the zero crossings of channel `ch` over [start, end). */
double crossingFrequency (const std::vector<float>& interleaved, int ch, int start, int end)
{
    int first = -1, last = -1, count = 0;
    for (int i = start + 1; i < end; ++i)
    {
        const float a = interleaved[(size_t) (2 * (i - 1) + ch)], b = interleaved[(size_t) (2 * i + ch)];
        if (a <= 0.0f && b > 0.0f)
        {
            if (first < 0)
                first = i;
            last = i;
            ++count;
        }
    }
    return count > 1 ? (double) (count - 1) / (double) (last - first) : 0.0;
}

//==============================================================================
TEST (GrainNumerics, PitchRatioFollowsTheTables)
{
    struct Case
    {
        float semitones;
        double expected;
    };
    const Case cases[] { { 0, 1 }, { 12, 2 }, { -12, 0.5 }, { 24, 4 }, { -24, 0.25 }, { 7, std::pow (2.0, 7 / 12.0) },
                         { 0.5f, std::pow (2.0, 0.5 / 12.0) }, { -48, 1.0 / 16 }, { 48, 16 } };

    for (const auto& c : cases)
        EXPECT_NEAR (pitchRatio (c.semitones), c.expected, c.expected * 2.3e-4) << c.semitones; // a 256th of a semitone

    // The fine table steps in 256ths of a semitone: just below a step the ratio is that step's.
    EXPECT_FLOAT_EQ (pitchRatio (0.5f / 256.0f), 1.0f);
    EXPECT_GT (pitchRatio (1.5f / 256.0f), 1.0f);
}

TEST (GrainNumerics, SoftClipAndGeneratorClosedForms)
{
    EXPECT_FLOAT_EQ (softClip (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (softClip (3.0f), 1.0f);  // 3 (27 + 9) / (27 + 81)
    EXPECT_FLOAT_EQ (softClip (-1.0f), -28.0f / 36.0f);

    EngineRandom r;
    EXPECT_EQ (r.next(), 1013904223u);
    EXPECT_EQ (r.next(), 1013904223u * 1664525u + 1013904223u);
    EngineRandom a, b;
    for (int i = 0; i < 100; ++i)
        a.next();
    EXPECT_NE (a.state, b.state) << "each owner keeps its own state";
}

TEST (GrainEngineMemory, PlanByteCounts)
{
    const auto layout = GrainEngine::getLayout();
    EXPECT_EQ (layout.history0, 0);
    EXPECT_EQ (layout.diffuser, 65408);
    EXPECT_EQ (layout.reverb, 65408 + 8192);
    EXPECT_EQ (layout.shared, 65408 + 8192 + 32768);
    EXPECT_LE (layout.end, GrainEngine::largeBlockBytes);
    EXPECT_EQ (GrainEngine::largeBlockBytes - 65408, 53376);
    EXPECT_EQ (GrainEngine::historySize, 32696);
    EXPECT_EQ (GrainEngine::correlatorSourceBytes / 4, 130);

    // Spectral: 16384 + 24576 bytes, then as many 8128-byte slots as fit (three): two frames.
    EngineRig rig;
    rig.engine.setMode (GrainEngine::spectral);
    rig.engine.prepare();
    EXPECT_EQ (rig.engine.spectralEngineState().getFrameCount(), 2);
    EXPECT_EQ (SpectralEngine::slotBytes, 8128);
}

TEST (GrainEngineMemory, TooSmallBlocksLeaveTheEngineSilent)
{
    std::vector<std::uint8_t> large (1000), small (1000);
    EngineRandom random;
    GrainEngine engine;
    engine.init (large.data(), 1000, small.data(), 1000, random);
    engine.prepare();
    std::int16_t in[64], out[64];
    std::fill (std::begin (in), std::end (in), (std::int16_t) 12000);
    std::fill (std::begin (out), std::end (out), (std::int16_t) 1);
    engine.process (in, out, 32);
    for (auto v : out)
        EXPECT_EQ (v, 0);
}

//==============================================================================
TEST (GrainHistory, FourPointReadIsCatmullRomAndLinearReadIsLinear)
{
    std::vector<std::int16_t> storage (40, 0), tail (256, 0);
    HistoryBuffer h;
    h.attach (storage.data(), 32, tail.data());
    for (int i = 0; i < 40; ++i)
        storage[(size_t) i] = (std::int16_t) (3 * i * i - 20 * i + 7); // a quadratic

    for (int phase : { 0, 16384, 32768, 50000 })
    {
        const double t = phase / 65536.0;
        const double x = 5 + 1 + t; // between storage[6] and storage[7]
        EXPECT_NEAR (h.read (5, phase) * 32768.0, 3 * x * x - 20 * x + 7, 1e-2) << "quadratics are exact";
        const double y0 = storage[5], y1 = storage[6];
        EXPECT_NEAR (h.readLinear (5, phase) * 32768.0, y0 + (y1 - y0) * t, 1e-3);
    }

    EXPECT_EQ (h.wrap (-1), 31);
    EXPECT_EQ (h.wrap (33), 1);
}

TEST (GrainHistory, RecordingKeepsTheGuardCopyAndUnfreezingCrossfadesFromTheTail)
{
    std::vector<std::int16_t> storage (1000 + 8, 0), tail (256, 0);
    HistoryBuffer h;
    h.attach (storage.data(), 1000, tail.data());

    std::vector<float> ramp (1000);
    for (int i = 0; i < 1000; ++i)
        ramp[(size_t) i] = (float) (i % 100) / 200.0f;
    h.record (ramp.data(), 1, 1000, false);
    EXPECT_EQ (h.writePosition, 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (storage[(size_t) (1000 + i)], storage[(size_t) i]) << "guard " << i;

    // Freeze for 300 samples of a constant 0.25: nothing written, the tail fills with 256 of them.
    const auto before = storage;
    std::vector<float> held (300, 0.25f);
    h.record (held.data(), 1, 300, true);
    EXPECT_EQ (storage, before);
    EXPECT_EQ (h.resumeCount, 256);
    EXPECT_EQ (tail[0], (std::int16_t) (0.25f * 32767.0f));

    // Resume with silence: the first 255 samples blend from the tail with falling weight.
    std::vector<float> quiet (300, 0.0f);
    h.record (quiet.data(), 1, 300, false);
    const float tailValue = (float) tail[1] / 32768.0f;
    for (int i = 0; i < 255; ++i)
    {
        const float expected = tailValue * (float) (255 - i) / 256.0f;
        EXPECT_NEAR ((float) storage[(size_t) i] / 32768.0f, expected, 1.0f / 16384.0f) << i;
    }
    EXPECT_EQ (storage[255], 0);
    EXPECT_EQ (h.resumeCount, 0);
}

//==============================================================================
TEST (GrainCloud, DensityDecidesHowGrainsStart)
{
    struct Case
    {
        float density;
        bool trigger;
        int minStarts, maxStarts;
        const char* what;
    };
    // 48 chunks of 32 frames (1536 frames).
    const Case cases[] { { 0.5f, false, 0, 0, "no overlap: no grain" },
                         { 0.47f, false, 0, 0, "the dead band's edge" },
                         { 0.53f, false, 0, 0, "the other edge" },
                         { 0.5f, true, 1, 1, "a trigger starts one grain" },
                         { 0.2f, false, 3, 40, "evenly spaced grains" },
                         { 0.9f, false, 3, 40, "random grains" } };

    for (const auto& c : cases)
    {
        EngineRig rig;
        auto& s = rig.engine.settings();
        s.density = c.density;
        s.size = 0.0f; // 1024-sample grains
        s.texture = 0.5f;
        int starts = 0, previousActive = 0;
        rig.run (sine (1536, 0.01), sine (1536, 0.01), 32, [&] (int start) {
            rig.engine.settings().trigger = c.trigger && start == 0;
            const int active = rig.engine.cloud().countActive();
            starts += std::max (0, active - previousActive);
            previousActive = active;
        });
        starts += std::max (0, rig.engine.cloud().countActive() - previousActive);
        EXPECT_GE (starts, c.minStarts) << c.what;
        EXPECT_LE (starts, c.maxStarts) << c.what;
    }
}

TEST (GrainCloud, EvenSpacingAtLowDensity)
{
    // density 0.2: deterministic, target = (0.27 * 2.12)^3 * 32 grains over 1024-sample grains,
    // one start every meanGrainLength / target frames.
    GrainCloud cloud;
    std::vector<std::int16_t> storage (GrainEngine::historySize + 8, 1000), tail (256, 0);
    HistoryBuffer left, right;
    left.attach (storage.data(), GrainEngine::historySize, tail.data());
    right.attach (storage.data(), GrainEngine::historySize, tail.data());
    GrainEngineSettings s;
    s.density = 0.2f;
    s.size = 0.0f;
    EngineRandom random;
    std::vector<int> startFrames;
    float out[64];

    for (int block = 0; block < 200; ++block)
    {
        const float before = cloud.sinceLastStart;
        cloud.play (s, left, right, random, out, 32);
        if (cloud.sinceLastStart < before + 32.0f - 0.5f)
            startFrames.push_back (block * 32 + 32 - (int) cloud.sinceLastStart);
    }

    ASSERT_GE (startFrames.size(), 4u);
    const float target = std::pow (0.27f * 2.12f, 3.0f) * 32.0f;
    const int expectedSpacing = (int) std::ceil (1024.0f / target);
    for (size_t i = 2; i < startFrames.size(); ++i)
        EXPECT_NEAR (startFrames[i] - startFrames[i - 1], expectedSpacing, 1) << i;
}

TEST (GrainCloud, GrainLengthsFollowTheSizeTableAndThePitchCap)
{
    GrainCloud cloud;
    GrainEngineSettings s;
    EngineRandom random;
    GrainVoice v;

    struct Case
    {
        float size, pitch;
        bool reverse;
        int length;
    };
    const Case cases[] { { 0.0f, 0.0f, false, 1024 },  { 1.0f, 0.0f, false, 16384 }, { 0.5f, 0.0f, false, 4096 },
                         { 1.0f, 24.0f, false, 2042 }, // 32696 / 4 / 4 = 2043.5, truncated and made even
                         { 1.0f, 24.0f, true, 16384 },  // a reversed grain is not capped
                         { 1.0f, -24.0f, false, 16384 } };

    for (const auto& c : cases)
    {
        s.size = c.size;
        s.pitch = c.pitch;
        s.reverse = c.reverse;
        cloud.startGrain (v, s, 0, GrainEngine::historySize, 20000, 2, random);
        EXPECT_EQ (v.length, c.length) << c.size << " " << c.pitch << " " << c.reverse;
    }

    // Reverse at pitch 0: the start is position x bufferSize - 2 L behind the head.
    s.size = 0.0f;
    s.pitch = 0.0f;
    s.reverse = true;
    s.position = 0.5f;
    cloud.startGrain (v, s, 0, GrainEngine::historySize, 20000, 2, random);
    EXPECT_EQ (v.firstSample, 20000 - (int) (0.5f * GrainEngine::historySize - 2048));
    EXPECT_LT (v.phaseIncrement, 0);
}

//==============================================================================
TEST (GrainStretch, KeepsPitchWhileStretchingAndShiftsItWhenAsked)
{
    struct Case
    {
        float pitch;
        double ratio;
    };
    for (const auto& c : { Case { 0.0f, 1.0 }, Case { 12.0f, 2.0 }, Case { -12.0f, 0.5 } })
    {
        EngineRig rig;
        rig.engine.setMode (GrainEngine::stretch);
        auto& s = rig.engine.settings();
        s.pitch = c.pitch;
        s.position = 0.6f;
        s.size = 0.7f;
        s.density = 0.0f;
        s.texture = 0.5f;
        s.reverb = 0.0f;
        const double f = 0.01; // 320 Hz at 32 kHz
        const auto out = rig.run (sine (48000, f), sine (48000, f));
        EXPECT_NEAR (crossingFrequency (out, 0, 24000, 48000), f * c.ratio, f * c.ratio * 0.02) << c.pitch;
    }
}

TEST (GrainStretch, WindowSizeGlidesInThirtySecondsInStepsOfFour)
{
    EngineRig rig;
    rig.engine.setMode (GrainEngine::stretch);
    rig.engine.settings().size = 1.0f;
    std::vector<int> sizes;
    rig.run (sine (40000, 0.01), sine (40000, 0.01), 32, [&] (int) {
        const int w = rig.engine.stretchPlayer().windowSize;
        if (sizes.empty() || sizes.back() != w)
            sizes.push_back (w);
    });

    ASSERT_GE (sizes.size(), 3u);
    EXPECT_EQ (sizes[0], 2048);
    EXPECT_EQ (sizes[1], 2048 + ((4096 - 2048) >> 5) / 4 * 4);
    for (size_t i = 1; i < sizes.size(); ++i)
    {
        EXPECT_EQ (sizes[i] % 4, 0);
        EXPECT_GT (sizes[i], sizes[i - 1]);
        EXPECT_LE (sizes[i], 4096);
    }
    EXPECT_GE (4096 - sizes.back(), 0);
}

TEST (GrainStretch, APitchJumpReachesItsRatioOverTwoWindows)
{
    EngineRig rig;
    rig.engine.setMode (GrainEngine::stretch);
    rig.engine.settings().size = 0.0f; // short windows
    std::vector<float> ratios;
    rig.run (sine (3000, 0.01), sine (3000, 0.01), 32, [&] (int start) {
        if (start == 32 * 4)
            rig.engine.settings().pitch = 24.0f;
        const float r = rig.engine.stretchPlayer().ratio;
        if (ratios.empty() || ratios.back() != r)
            ratios.push_back (r);
    });

    ASSERT_GE (ratios.size(), 3u);
    EXPECT_FLOAT_EQ (ratios[0], 1.0f);
    EXPECT_FLOAT_EQ (ratios[1], pitchRatio (12.0f)) << "12 semitones per window";
    EXPECT_FLOAT_EQ (ratios[2], pitchRatio (24.0f));
}

//==============================================================================
TEST (GrainLoop, NotFrozenAtPositionZeroIsTheInputDelayedAFewSamples)
{
    EngineRig rig;
    rig.engine.setMode (GrainEngine::looping);
    auto& s = rig.engine.settings();
    s.position = 0.0f;
    s.density = 0.0f;
    s.texture = 0.5f;
    s.pitch = 0.0f;

    // Check the player on its own: the history head sits after this block's input.
    std::vector<std::int16_t> storage (GrainEngine::historySize + 8, 0), tail (256, 0);
    HistoryBuffer h;
    h.attach (storage.data(), GrainEngine::historySize, tail.data());
    LoopPlayer player;
    std::vector<float> input (64);
    for (int i = 0; i < 64; ++i)
        input[(size_t) i] = (float) (i * i) / 8192.0f;
    h.record (input.data(), 1, 64, false);
    float out[64];
    player.play (s, h, h, out, 32);

    // out[i] is the sample written at i - 2 (the read sits three samples back, and the four-point
    // read interpolates between its second and third points).
    for (int i = 4; i < 32; ++i)
        EXPECT_NEAR (out[2 * i], input[(size_t) (32 + i - 2)], 2e-4) << i;
}

TEST (GrainLoop, TriggersLockTheLoopLengthOnlyWhenFarEnoughApart)
{
    struct Case
    {
        int interval;
        bool locked;
    };
    for (const auto& c : { Case { 10000, true }, Case { 100, false } })
    {
        std::vector<std::int16_t> storage (GrainEngine::historySize + 8, 0), tail (256, 0);
        HistoryBuffer h;
        h.attach (storage.data(), GrainEngine::historySize, tail.data());
        LoopPlayer player;
        GrainEngineSettings s;
        s.freeze = true;
        s.pitch = 7.0f;
        float out[64];
        int since = 0;

        for (int block = 0; block < 4000; ++block)
        {
            since += 20;
            s.trigger = since >= c.interval;
            if (s.trigger)
                since = 0;
            player.play (s, h, h, out, 20);
        }

        EXPECT_EQ (player.locked, c.locked) << c.interval;
        if (c.locked)
        {
            EXPECT_EQ (player.syncLength, c.interval);
        }
    }
}

TEST (GrainLoop, FreezingAtSizeZeroLoopsAHundredthOfTheHistory)
{
    std::vector<std::int16_t> storage (GrainEngine::historySize + 8, 0), tail (256, 0);
    HistoryBuffer h;
    h.attach (storage.data(), GrainEngine::historySize, tail.data());
    LoopPlayer player;
    GrainEngineSettings s;
    s.freeze = true;
    s.size = 0.0f;
    float out[64];
    for (int block = 0; block < 100; ++block)
        player.play (s, h, h, out, 32);
    EXPECT_FLOAT_EQ (player.duration, 0.01f * (float) (GrainEngine::historySize - 64));
    EXPECT_FALSE (player.locked);
}

//==============================================================================
TEST (GrainPostStages, FilterCoefficientsAndResponses)
{
    // The fast tangent: close to tan (pi f) at the low cutoffs the engine sets (its feedback
    // high-pass runs at 20 .. 120 Hz of 32 kHz; it bends away above a tenth of the rate).
    GrainSvf f;
    for (float cutoff : { 0.001f, 0.01f, 0.1f })
    {
        f.setCutoff (cutoff, 1.0f);
        EXPECT_NEAR (f.g, std::tan (M_PI * cutoff), 1e-5 + 2e-3 * std::tan (M_PI * cutoff)) << cutoff;
    }
    f.setCutoff (0.01f, 0.01f);
    EXPECT_NEAR (f.g, 0.0314260f, 1e-7f);
    EXPECT_NEAR (f.h, 1.0f / (1.0f + 0.01f * f.g + f.g * f.g), 1e-7f);

    // DC through the low-pass is 1, through the high-pass 0.
    GrainSvf lp, hp;
    lp.setCutoff (0.05f, 1.0f);
    hp.setCutoff (0.05f, 1.0f);
    std::vector<float> a (4000, 0.5f), b (4000, 0.5f);
    lp.processLowPass (a.data(), 4000, 1);
    hp.processHighPass (b.data(), 4000, 1);
    EXPECT_NEAR (a.back(), 0.5f, 1e-5f);
    EXPECT_NEAR (b.back(), 0.0f, 1e-5f);
}

TEST (GrainPostStages, DiffuserPitchShifterAndReverbAtTheirNeutralSettings)
{
    std::vector<float> line (2048, 0.0f);
    std::vector<std::int16_t> shifterLine (4096, 0), reverbLine (16384, 0);
    const auto x = sine (640, 0.013);
    std::vector<float> frames (1280);
    for (int i = 0; i < 640; ++i)
        frames[(size_t) (2 * i)] = frames[(size_t) (2 * i + 1)] = x[(size_t) i];

    // Diffuser amount 0: unchanged, while its line fills.
    GrainDiffuser diffuser;
    diffuser.attach (line.data());
    auto d = frames;
    for (int i = 0; i < 640; i += 32)
        diffuser.process (d.data() + 2 * i, 32);
    EXPECT_EQ (d, frames);
    EXPECT_NE (std::count (line.begin(), line.end(), 0.0f), 2048);

    // Pitch shifter at ratio 1: the phase stays and the output is the input delayed.
    GrainPitchShifter shifter;
    shifter.attach (shifterLine.data());
    shifter.ratio = 1.0f;
    shifter.size = 200.0f;
    shifter.phase = 0.25f;
    auto p = frames;
    shifter.process (p.data(), 640);
    EXPECT_FLOAT_EQ (shifter.phase, 0.25f);
    // Taps 50 and 150 with fades 0.5: a fixed blend of two delays.
    for (int i = 200; i < 640; ++i)
    {
        const float expected = 0.5f * x[(size_t) (i - 50)] + 0.5f * x[(size_t) (i - 150)];
        EXPECT_NEAR (p[(size_t) (2 * i)], expected, 2e-4f) << i;
    }

    // Reverb amount 0 passes the signal while the tank runs.
    GrainReverb reverb;
    reverb.attach (reverbLine.data());
    reverb.setModulatorRates();
    reverb.amount = 0.0f;
    auto r = frames;
    reverb.process (r.data(), 640);
    EXPECT_EQ (r, frames);
    EXPECT_NE (std::count (reverbLine.begin(), reverbLine.end(), (std::int16_t) 0), 16384);

    // A signal far above 8 saturates the 16-bit tank, and with amount 0 still passes unchanged.
    std::vector<float> loud (64, 40.0f);
    const auto loudCopy = loud;
    reverb.process (loud.data(), 32);
    EXPECT_EQ (loud, loudCopy);
    EXPECT_NE (std::count (reverbLine.begin(), reverbLine.end(), (std::int16_t) 32767), 0);
}

TEST (GrainPostStages, SlowSineOscillatorRunsAtItsRateWithItsAmplitude)
{
    // 0.5 / 32000 cycles per sample, stepped every 32 samples. The recurrence y' = c y - y'' turns
    // by acos (c / 2) a step, with c = 16 q (1 - 2 q) for q = 0.25 - 32 f, the parabola that
    // stands for 2 cos (2 pi 32 f): a period of about 2223 steps (2000 for an exact cosine). The
    // upward zero crossings (interpolated between steps) over five periods give the period to a
    // fraction of a step.
    SlowSineOscillator osc;
    const float rate = 0.5f / 32000.0f;
    // In single precision, as the oscillator works: the period hangs on 1 - c / 2, a few
    // millionths, so the coefficient's own rounding counts.
    const float q = 0.25f - 32.0f * rate;
    const float c = 16.0f * q * (1.0f - 2.0f * q);
    const double period = 2.0 * 3.14159265358979323846 / std::acos ((double) c / 2.0);
    ASSERT_NEAR (period, 2223.2, 0.5);
    osc.setRate (rate);
    float lo = 1, hi = -1;
    std::vector<double> crossings;
    float previous = osc.value();

    for (int i = 1; i <= (int) (5.5 * period); ++i)
    {
        osc.step();
        const float now = osc.value();
        lo = std::min (lo, now);
        hi = std::max (hi, now);

        if (previous <= 0.0f && now > 0.0f)
            crossings.push_back ((double) (i - 1) + (double) previous / (double) (previous - now));

        previous = now;
    }

    ASSERT_GE (crossings.size(), 5u);
    EXPECT_NEAR ((crossings.back() - crossings.front()) / (double) (crossings.size() - 1), period, 1.0);
    EXPECT_NEAR (hi, 0.5f, 0.01f);
    EXPECT_NEAR (lo, -0.5f, 0.01f);
}

//==============================================================================
struct SpectralRig
{
    SpectralRig()
    {
        spectral.init (area0.data(), area1.data(), random);
    }
    std::vector<std::uint8_t> area0 = std::vector<std::uint8_t> (GrainEngine::historyBytes);
    std::vector<std::uint8_t> area1 = std::vector<std::uint8_t> (GrainEngine::historyBytes);
    EngineRandom random;
    SpectralEngine spectral;
};

TEST (GrainSpectral, WindowIsSymmetricPowerComplementaryThroughItsTellingValues)
{
    const float* w = SpectralEngine::window();
    EXPECT_EQ (w[0], 0.0f);
    struct Case
    {
        int i;
        float value;
    };
    for (const auto& c : { Case { 1, 0.000173f }, Case { 256, 0.16406f }, Case { 512, 0.35987f }, Case { 1024, 0.70711f },
                           Case { 1536, 0.93300f }, Case { 2047, 1.0f }, Case { 2048, 1.0f } })
        EXPECT_NEAR (w[c.i], c.value, 2e-5f) << c.i;

    for (int i = 1; i < 2048; ++i)
    {
        EXPECT_EQ (w[4096 - i], w[i]) << i;
        EXPECT_NEAR (w[i] * w[i] + w[i + 2048] * w[i + 2048], 1.0f, 2e-6f) << i;
        EXPECT_GE (w[i], w[i - 1]) << i;
    }
}

/** A packed spectrum with one bin k of magnitude m. */
std::vector<float> oneBin (int k, float m)
{
    std::vector<float> s (4096, 0.0f);
    s[(size_t) k] = m;
    return s;
}

int peakBin (const std::vector<float>& packed)
{
    int best = 1;
    for (int k = 1; k < 2032; ++k)
        if (std::hypot (packed[(size_t) k], packed[(size_t) (2048 + k)])
            > std::hypot (packed[(size_t) best], packed[(size_t) (2048 + best)]))
            best = k;
    return best;
}

TEST (GrainSpectral, PitchAndWarpMoveBins)
{
    struct Case
    {
        float pitch, size;
        int bin, expectedPeak;
        const char* what;
    };
    const Case cases[] { { 0, 0.5f, 300, 300, "no warp, no shift" },
                         { 12, 0.5f, 300, 599, "an octave up: read at half the index" },
                         { -12, 0.5f, 300, 150, "an octave down: spread onto half the index" },
                         { 0, 0.0f, 300, -1, "size 0 bends the axis" } };

    for (const auto& c : cases)
    {
        SpectralRig rig;
        GrainEngineSettings s;
        s.pitch = c.pitch;
        s.binWarp = 4.0f * (c.size - 0.5f) * (c.size - 0.5f) * (c.size - 0.5f) + 0.5f;
        s.captureRate = 1.0f;
        s.spectralTexture = 0.5f;
        s.position = 0.0f;
        // Let the store swell toward the input for a few frames.
        std::vector<float> result (4096);
        for (int frame = 0; frame < 30; ++frame)
        {
            auto spectrum = oneBin (c.bin, 1000.0f);
            rig.spectral.processSpectrum (0, s, spectrum.data(), result.data());
        }

        const int peak = peakBin (result);
        if (c.expectedPeak >= 0)
            EXPECT_NEAR (peak, c.expectedPeak, 1) << c.what;
        else
            EXPECT_GT (std::abs (peak - c.bin), 10) << c.what;
        EXPECT_EQ (result[0], 0.0f);
        EXPECT_EQ (result[2048], 0.0f);
        for (int k = 2032; k < 2048; ++k)
            EXPECT_EQ (result[(size_t) k], 0.0f);
    }
}

TEST (GrainSpectral, CaptureRateAndFreezeDecideWhatTheStoreHolds)
{
    struct Case
    {
        float captureRate;
        bool freeze;
        float low, high;
        const char* what;
    };
    // After one frame of magnitude 1000 into an empty store at position 0 (frame A, weight 1).
    const Case cases[] { { 0.505f, false, 980.0f, 1000.0f, "0.5 .. 0.75: follows by 1 - c'" },
                         { 0.75f, false, 499.0f, 501.0f, "0.75: toward a multiple of the input (s = 0.5)" },
                         { 0.01f, false, 0.0f, 0.0f, "almost nothing captured" },
                         { 0.9f, true, 0.0f, 0.0f, "frozen: the store holds" } };

    for (const auto& c : cases)
    {
        SpectralRig rig;
        GrainEngineSettings s;
        s.captureRate = c.captureRate;
        s.freeze = c.freeze;
        s.spectralTexture = 0.5f;
        s.binWarp = 0.5f;
        std::vector<float> result (4096);
        auto spectrum = oneBin (500, 1000.0f);
        rig.spectral.processSpectrum (0, s, spectrum.data(), result.data());
        const float stored = rig.spectral.storedFrame (0, 0)[500];
        EXPECT_GE (stored, c.low) << c.what;
        EXPECT_LE (stored, c.high) << c.what;
    }
}

TEST (GrainSpectral, TextureQuantisesBelowAndShapesAbove)
{
    for (float tx : { 0.0f, 0.5f, 1.0f })
    {
        SpectralRig rig;
        GrainEngineSettings s;
        s.captureRate = 0.6f;
        s.spectralTexture = tx;
        s.binWarp = 0.5f;
        std::vector<float> result (4096);
        std::vector<float> spectrum (4096, 0.0f);
        for (int k = 1; k < 2032; ++k)
            spectrum[(size_t) k] = 10.0f + (float) k;
        const auto input = spectrum;
        rig.spectral.processSpectrum (0, s, spectrum.data(), result.data());

        // The stored magnitudes are 0.8 of the input after one frame at c' = 0.2.
        const double mag = std::hypot (result[1000], result[3048]);
        const double stored = 0.8 * input[1000];
        if (tx == 0.5f)
            EXPECT_NEAR (mag, stored, stored * 2e-3) << "texture 0.5 leaves magnitudes (the fast root is within 0.175 %)";
        else if (tx == 0.0f)
        {
            const double q = 0.5 * pitchRatio (-108.0f) / 4096.0;
            const double grid = 1.0 / q;
            EXPECT_NEAR (std::fmod (mag + grid * 1e-3, grid), 0.0, grid * 2e-3) << "on the grid";
            EXPECT_NEAR (mag, std::trunc (q * stored) / q, grid) << "quantised onto a coarse grid";
        }
        else
        {
            const double largest = 0.8 * input[2031];
            const double t = stored / (largest + 0.0001);
            const double shaped = (t + 2.0 * 0.48 * (4.0 * t * std::pow (1.0 - t, 3.0) - t)) * largest;
            EXPECT_NEAR (mag, shaped, stored * 4e-3) << "shaped by 4 t (1 - t)^3";
        }
    }
}

TEST (GrainSpectral, FramesWaitForTheirBudgetWithoutChangingTheOutput)
{
    // Two spectral engines fed the same tone: one runs every due frame at once, the other one
    // frame per 64-sample block. Their outputs are the same.
    SpectralRig eager, budgeted;
    GrainEngineSettings s;
    s.captureRate = 0.6f;
    s.spectralTexture = 0.5f;
    s.binWarp = 0.5f;
    const auto x = sine (16384, 0.02, 0.3f);
    std::vector<float> in (128), outA (128), outB (128);
    int worstPending = 0;

    for (int start = 0; start + 64 <= 16384; start += 64)
    {
        for (int i = 0; i < 64; ++i)
            in[(size_t) (2 * i)] = in[(size_t) (2 * i + 1)] = x[(size_t) (start + i)];

        eager.spectral.processFrames (s, 2);
        budgeted.spectral.processFrames (s, 1);
        worstPending = std::max (worstPending, budgeted.spectral.framesPending());
        eager.spectral.exchangeSamples (in.data(), outA.data(), 64);
        budgeted.spectral.exchangeSamples (in.data(), outB.data(), 64);
        ASSERT_EQ (outA, outB) << "at " << start;
    }

    EXPECT_LE (worstPending, 2);
}

TEST (GrainSpectral, ToneComesThroughAfterTheRingDelay)
{
    EngineRig rig;
    rig.engine.setMode (GrainEngine::spectral);
    auto& s = rig.engine.settings();
    s.density = 0.5f;
    s.size = 0.5f;
    s.texture = 0.5f;
    s.reverb = 0.0f;
    const auto out = rig.run (sine (40000, 0.02, 0.2f), sine (40000, 0.02, 0.2f));
    EXPECT_NEAR (crossingFrequency (out, 0, 20000, 40000), 0.02, 0.0005);
    // The first frame writes the synthesis ring from its 2048th sample on (the first call of
    // 32 frames still fades the engine's own dry signal out).
    for (int i = 32; i < 2000; ++i)
        ASSERT_EQ (out[(size_t) (2 * i)], 0.0f) << i;
}

TEST (GrainSpectral, FreezeKeepsTheCapturedSpectrumSounding)
{
    // A tone, then silence with freeze on: the store and the phase steps of the moment of
    // freezing keep resynthesising the tone; without freeze the silence empties it.
    for (bool frozen : { true, false })
    {
        EngineRig rig;
        rig.engine.setMode (GrainEngine::spectral);
        auto& s = rig.engine.settings();
        s.density = 0.5f;
        s.size = 0.5f;
        s.texture = 0.5f;
        auto left = sine (60000, 0.02, 0.2f);
        for (size_t i = 20000; i < left.size(); ++i)
            left[i] = 0.0f;
        const auto out = rig.run (left, left, 32, [&] (int start) { rig.engine.settings().freeze = frozen && start >= 20000; });

        double late = 0.0;
        for (int i = 50000; i < 60000; ++i)
            late += (double) out[(size_t) (2 * i)] * out[(size_t) (2 * i)];
        late = std::sqrt (late / 10000.0);

        if (frozen)
        {
            EXPECT_GT (late, 0.02) << "the frozen spectrum still sounds";
            EXPECT_NEAR (crossingFrequency (out, 0, 50000, 60000), 0.02, 0.001);
        }
        else
        {
            EXPECT_LT (late, 1e-3) << "unfrozen, silence empties the store";
        }
    }
}

//==============================================================================
TEST (GrainEngineModes, GranularToLoopingKeepsTheRecordingAndSpectralWipesIt)
{
    EngineRig rig;
    rig.run (sine (4000, 0.01), sine (4000, 0.01));
    const int head = rig.engine.history (0).writePosition;
    ASSERT_GT (head, 0);

    rig.engine.setMode (GrainEngine::looping);
    rig.engine.prepare();
    EXPECT_EQ (rig.engine.history (0).writePosition, head) << "benign change keeps the history";
    EXPECT_FALSE (rig.engine.isLayoutDue());

    rig.engine.setMode (GrainEngine::spectral);
    rig.engine.prepare();
    EXPECT_EQ (rig.engine.spectralEngineState().framesPending(), 0);
    EXPECT_EQ (rig.engine.spectralEngineState().storedFrame (0, 0)[100], 0.0f) << "the store starts empty";

    rig.engine.setMode (GrainEngine::granular);
    rig.engine.prepare();
    EXPECT_EQ (rig.engine.history (0).writePosition, 0) << "out of spectral: the histories start again";
}

TEST (GrainEngineModes, ProcessBeforeALayoutIsSilent)
{
    EngineRig rig;
    std::int16_t in[64], out[64];
    std::fill (std::begin (in), std::end (in), (std::int16_t) 10000);
    rig.engine.process (in, out, 32); // no prepare since init
    for (auto v : out)
        EXPECT_EQ (v, 0);
}

TEST (GrainEngineModes, FeedbackFadesWhileFrozenAndTheReverbRises)
{
    EngineRig rig;
    auto& s = rig.engine.settings();
    s.feedback = 1.0f;
    // A layout clears the engine's freeze, so it is set again before every chunk.
    rig.run (sine (64000, 0.01), sine (64000, 0.01), 32, [&] (int) { rig.engine.settings().freeze = true; });
    // freezeLevel follows at 0.0005 per call: after 2000 calls it is 1 - 0.9995^2000.
    EXPECT_NEAR (rig.engine.getFreezeLevel(), 1.0 - std::pow (0.9995, 2000.0), 1e-3);
}
} // namespace
