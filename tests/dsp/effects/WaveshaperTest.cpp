// The waveshaper: the elliptic prototype against its published constants, the Jacobi functions
// against independent values and identities, the anti-aliasing filters' measured response at
// 48 kHz, the downsampler's long-block path, the drive and compensation laws (bounded for the
// sine), the Fuzz table's documented mapping, the curves, and the module's road: a quiet sine
// passes at unity, a hard-driven one leaves no alias, the cut ports move the cuts, a busy block
// is silent, no allocation.

#include "dsp/effects/Waveshaper.h"

#include "EffectHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>

namespace
{
using namespace orvelle::fxtest;
using brc::Waveshaper;

const juce::String shaperId ("InsertFx-InsertFx0-Waveshaper1");
constexpr double pi = juce::MathConstants<double>::pi;

double magnitudeAt (const brcdsp::EllipticLowpass& filter, double hz, double fs)
{
    const std::complex<double> z = std::polar (1.0, 2.0 * pi * hz / fs);
    std::complex<double> h (1.0, 0.0);

    for (const auto& s : filter.getSections())
        h *= ((double) s.b0 + (double) s.b1 / z + (double) s.b2 / (z * z))
             / (1.0 + (double) s.a1 / z + (double) s.a2 / (z * z));

    return std::abs (h);
}

TEST (Waveshaper, EllipticPrototypeHasItsPublishedConstants)
{
    const auto& p = brcdsp::EllipticPrototype::get();
    const double expected[4][3] {
        { 0.5215271, 0.6121853, 76.94095 },
        { 0.7865227, 1.513372, 4.973878 },
        { 0.9535489, 4.179114, 1.886175 },
        { 1.018097, 16.78557, 1.369511 },
    };

    EXPECT_NEAR (1.0 / p.selectivity, 1.179674, 1.0e-6);

    for (size_t j = 0; j < 4; ++j)
    {
        EXPECT_NEAR (p.sections[j].poleFrequency, expected[j][0], 2.0e-6 * expected[j][0]) << j;
        EXPECT_NEAR (p.sections[j].q, expected[j][1], 2.0e-6 * expected[j][1]) << j;
        EXPECT_NEAR (p.sections[j].numeratorMix, expected[j][2], 2.0e-6 * expected[j][2]) << j;
    }
}

TEST (Waveshaper, JacobiFunctionsMatchIndependentValuesAndIdentities)
{
    // sn, cn, dn (0.7 | k = 0.8) from an arbitrary-precision library.
    const auto v = brcdsp::jacobi (0.7, 0.8);
    EXPECT_NEAR (v.sn, 0.618755648952545, 1.0e-12);
    EXPECT_NEAR (v.cn, 0.785583507266614, 1.0e-12);
    EXPECT_NEAR (v.dn, 0.868890399307738, 1.0e-12);

    struct Case
    {
        double u, k;
    };

    for (const auto c : { Case { 0.0, 0.5 }, Case { 1.3, 0.0 }, Case { 0.4, 1.0 }, Case { 2.0, 1.0e-5 }, Case { 1.1, 0.99 },
                          Case { -0.9, 0.3 } })
    {
        const auto j = brcdsp::jacobi (c.u, c.k);
        EXPECT_NEAR (j.sn * j.sn + j.cn * j.cn, 1.0, 1.0e-12) << c.u << " " << c.k;
        EXPECT_NEAR (j.dn * j.dn + c.k * c.k * j.sn * j.sn, 1.0, 1.0e-12) << c.u << " " << c.k;

        if (c.k == 0.0)
        {
            EXPECT_DOUBLE_EQ (j.sn, std::sin (c.u));
        }

        if (c.k == 1.0)
        {
            EXPECT_DOUBLE_EQ (j.sn, std::tanh (c.u));
        }
    }

    // sn reaches 1 at the quarter period K.
    EXPECT_NEAR (brcdsp::jacobi (brcdsp::completeEllipticIntegral (0.6), 0.6).sn, 1.0, 1.0e-12);
}

TEST (Waveshaper, AntiAliasingFiltersMeetTheirBandEdgesAt48k)
{
    brcdsp::Upsampler up;
    brcdsp::Downsampler down;
    up.prepare (48000.0, 64);
    down.prepare (48000.0);

    for (auto* filter : { &up.getFilter(), &down.getFilter() })
    {
        const double dc = magnitudeAt (*filter, 0.0, 96000.0);
        EXPECT_NEAR (dc, 0.98855, 1.0e-4);

        double worstPass = 0.0, leastStop = 1.0e9;

        for (double f = 10.0; f <= 23880.0; f += 10.0)
            worstPass = std::max (worstPass, std::abs (toDb (magnitudeAt (*filter, f, 96000.0) / dc)));

        // Below unity (the DC gain itself is -0.1 dB).
        for (double f = 26395.0; f <= 48000.0; f += 5.0)
            leastStop = std::min (leastStop, -toDb (magnitudeAt (*filter, f, 96000.0)));

        // The equiripple passband touches its 0.1 dB bound; single-precision sections add a
        // few millionths of a dB.
        EXPECT_LE (worstPass, 0.1 + 1.0e-4);
        EXPECT_GE (leastStop, 60.0 - 1.0e-3);
        EXPECT_NEAR (toDb (magnitudeAt (*filter, 24000.0, 96000.0)), -0.46, 0.01);
    }
}

TEST (Waveshaper, LongBlocksDownsampleAsTwoHalves)
{
    const auto x = noise (10000, 7);
    brcdsp::Downsampler whole, halves;
    whole.prepare (48000.0);
    halves.prepare (48000.0);

    std::vector<float> a (5000), b (5000);
    whole.process (x.data(), a.data(), 0, 10000);
    halves.process (x.data(), b.data(), 0, 5000);
    halves.process (x.data() + 5000, b.data() + 2500, 0, 5000);

    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ (a[i], b[i]) << i;
}

TEST (Waveshaper, DriveAndCompensationLaws)
{
    EffectRig rig (shaperId);
    auto& shaper = rig.as<Waveshaper>();

    EXPECT_NEAR (shaper.driveGainFor (0.0f), 5.6234f, 1.0e-3f); // 15 dB: 0.75 of 20 dB
    EXPECT_NEAR (Waveshaper::compensationGain (Waveshaper::soft, 5.6234f), 0.19619f, 2.0e-5f);
    EXPECT_NEAR (shaper.driveGainFor (0.5f), 10.0f, 1.0e-3f); // amount clamps at 1: 20 dB
    rig.set ("amount", 0.0f);
    EXPECT_NEAR (shaper.driveGainFor (0.0f), 1.0f, 1.0e-6f);

    // The sine's make-up follows its peak: sin (pi E) / E below E = 0.5, 1 / E above, so it
    // never runs toward the 10^6 floor as E nears 1.
    struct Case
    {
        float driveDb, expected;
    };

    for (const auto c : { Case { 0.0f, 0.1f / std::sin (0.1f * juce::MathConstants<float>::pi) }, Case { 14.0f, 0.1f },
                          Case { 19.99f, 0.1f }, Case { 20.0f, 0.1f }, Case { 30.0f, 0.1f } })
    {
        const float g1 = std::pow (10.0f, c.driveDb / 20.0f);
        EXPECT_NEAR (Waveshaper::compensationGain (Waveshaper::sine, g1), c.expected, 1.0e-4f) << c.driveDb;
    }

    for (float db = 0.0f; db <= 30.0f; db += 0.25f)
        EXPECT_LT (Waveshaper::compensationGain (Waveshaper::sine, std::pow (10.0f, db / 20.0f)), 0.33f) << db;

    EXPECT_NEAR (Waveshaper::compensationGain (Waveshaper::fuzz, 1.0f), 1.0f / (std::tanh (0.12f) / 0.12f), 1.0e-5f);
}

TEST (Waveshaper, FuzzTableFollowsItsDocumentedMapping)
{
    const brcdsp::FuzzTable a, b;
    std::minstd_rand generator (2112); // the standard fixes this engine's sequence exactly

    for (int i = 0; i <= brcdsp::FuzzTable::size; ++i)
    {
        const auto x = (std::uint32_t) generator();
        const double input = i * 2.0 / 1024.0 - 1.0;
        const double expected = 0.9 * input - 0.1 + 0.2 * (x - 1.0) / 2147483646.0;
        ASSERT_NEAR (a.getEntry (i), expected, 1.0e-15) << i;
        ASSERT_EQ (a.getEntry (i), b.getEntry (i));
        ASSERT_GE (a.getEntry (i) - 0.9 * input, -0.1);
        ASSERT_LT (a.getEntry (i) - 0.9 * input, 0.1);
    }

    EXPECT_DOUBLE_EQ (brcdsp::FuzzTable::mapDraw (1), -0.1);
    EXPECT_LT (brcdsp::FuzzTable::mapDraw (2147483646u), 0.1);

    // Silence settles to 0: the blocker removes the table's offset at x = 0.
    brcdsp::FuzzTable table;
    std::vector<double> zeros (200000, 0.0);
    table.process (0, zeros.data(), (int) zeros.size());
    EXPECT_NE (zeros.front(), 0.0);
    EXPECT_LT (std::abs (zeros.back()), 1.0e-9);
}

TEST (Waveshaper, TransferCurves)
{
    struct Case
    {
        int shape;
        double x, y;
    };

    const Case cases[] {
        { Waveshaper::soft, 0.5, std::tanh (0.5) },
        { Waveshaper::sine, 0.25, std::sin (pi * 0.25) },
        { Waveshaper::sine, 3.0, 0.0 },  // clamped to 1 first
        { Waveshaper::crazy, 1.0, 1.0 },
        { Waveshaper::crazy, -1.0, -1.0 },
        { Waveshaper::crazy, 4.0, 1.0 },
        { Waveshaper::crazy, 0.5, 0.5 + 0.5 * std::sin (7.0 * pi * 0.5) },
        { 7, 0.3, 0.3 },                 // no such curve: unchanged
    };

    for (const auto& c : cases)
        EXPECT_NEAR (Waveshaper::shapeSample (c.shape, c.x), c.y, 1.0e-12) << c.shape << " " << c.x;
}

std::map<juce::String, Signal> runShaper (EffectRig& rig, const Signal& x, EffectRig::RunStats* stats = nullptr)
{
    return rig.run ({ { "in0", x }, { "in1", x } }, (int) x.size(), 64, stats);
}

TEST (Waveshaper, QuietSinePassesAtUnityWhenUndriven)
{
    EffectRig rig (shaperId);
    rig.set ("on", 1.0f);
    rig.set ("amount", 0.0f);
    rig.set ("drywet", 1.0f);
    rig.prepare (48000.0);

    const auto x = sine (48000, 1000.0, 48000.0, 0.01f);
    const auto out = runShaper (rig, x);

    // Two cascades at -0.1 dB, the soft curve's make-up of 1 / (tanh (0.1) / 0.1).
    const double expected = 0.01 * 0.98855 * 0.98855 / (std::tanh (0.1) / 0.1);
    EXPECT_NEAR (amplitudeAt (out.at ("out0"), 1000.0, 48000.0, 24000), expected, expected * 0.012);
    EXPECT_NEAR (amplitudeAt (out.at ("out1"), 1000.0, 48000.0, 24000), expected, expected * 0.012);
}

TEST (Waveshaper, HardDriveLeavesNoAliasBelowTheFundamental)
{
    // A 7 kHz sine driven 20 dB into tanh: its fifth harmonic (35 kHz) would fold to 13 kHz and
    // its seventh (49 kHz) to 1 kHz without the twice-rate stage and its filters.
    EffectRig rig (shaperId);
    rig.set ("on", 1.0f);
    rig.set ("amount", 1.0f);
    rig.set ("drywet", 1.0f);
    rig.prepare (48000.0);

    const auto out = runShaper (rig, sine (48000, 7000.0, 48000.0, 0.8f)).at ("out0");
    const double fundamental = amplitudeAt (out, 7000.0, 48000.0, 24000);
    EXPECT_GT (fundamental, 0.05);
    EXPECT_GT (amplitudeAt (out, 21000.0, 48000.0, 24000), fundamental * 0.01); // the third stays
    EXPECT_LT (amplitudeAt (out, 13000.0, 48000.0, 24000), fundamental * 1.0e-3);
    EXPECT_LT (amplitudeAt (out, 1000.0, 48000.0, 24000), fundamental * 1.0e-3);
}

TEST (Waveshaper, TheCutPortsMoveTheLowAndHighCutThroughTheirRanges)
{
    // A port's first sample is added to its control's normalised value; the render with the
    // port equals the one with the control set where the sum lands, once the 10 ms glide of the
    // cut-off and the filters' own memory have passed.
    struct Case
    {
        const char* key;
        float value;
        const char* port;
        float modulation, landsAt;
    };

    const Case cases[] {
        { "low", 500.0f, "lowModIn", -1.0f, 6.0f },     // to the bottom of the range
        { "low", 6.0f, "lowModIn", 1.0f, 20000.0f },    // to the top
        { "high", 20000.0f, "highModIn", -0.5f, -1.0f }, // half way down the skewed range (below)
    };

    const auto x = noise (48000, 11, 0.3f);

    for (const auto& c : cases)
    {
        EffectRig modulated (shaperId), plain (shaperId);
        float target = c.landsAt;

        if (target < 0.0f)
            target = plain.param (c.key)->convertFrom0to1 (0.5f); // 20000 Hz is the top

        for (auto* rig : { &modulated, &plain })
        {
            rig->set ("on", 1.0f);
            rig->set ("drywet", 1.0f);
            rig->set (c.key, c.value);
        }

        plain.set (c.key, target);
        modulated.prepare (48000.0);
        plain.prepare (48000.0);

        Signal port (x.size());
        for (size_t n = 0; n < port.size(); ++n)
            port[n] = n % 64 == 0 ? c.modulation : 0.6f; // only the first sample of a block counts

        const auto a = modulated.run ({ { "in0", x }, { "in1", x }, { c.port, port } }, (int) x.size()).at ("out0");
        const auto b = runShaper (plain, x).at ("out0");
        const double level = std::max (rms (b, 24000), 1.0e-6);

        for (size_t n = 24000; n < a.size(); ++n)
            ASSERT_NEAR (a[n], b[n], 1.0e-3 * level + 1.0e-7) << c.port << " " << c.modulation << " at " << n;

        // And the port does move the sound: without it the render is another.
        EffectRig unmodulated (shaperId);
        unmodulated.set ("on", 1.0f);
        unmodulated.set ("drywet", 1.0f);
        unmodulated.set (c.key, c.value);
        unmodulated.prepare (48000.0);
        auto difference = runShaper (unmodulated, x).at ("out0");
        for (size_t n = 0; n < difference.size(); ++n)
            difference[n] -= b[n];
        EXPECT_GT (rms (difference, 24000), 0.1 * level) << c.port;
    }
}

TEST (Waveshaper, BusyResamplersGiveASilentBlockNotARepeat)
{
    EffectRig rig (shaperId);
    rig.set ("on", 1.0f);
    rig.prepare (48000.0);

    const auto x = sine (640, 500.0, 48000.0, 0.5f);
    EXPECT_GT (peak (runShaper (rig, x).at ("out0")), 0.1);

    const juce::SpinLock::ScopedLockType hold (rig.as<Waveshaper>().getResamplerLock());
    const auto busy = runShaper (rig, slice (x, 0, 64));
    EXPECT_EQ (peak (busy.at ("out0")), 0.0);
    EXPECT_EQ (peak (busy.at ("out1")), 0.0);
}

TEST (Waveshaper, EveryShapeRunsWithoutAllocationAndOffIsSilent)
{
    const auto x = noise (4096, 3, 0.7f);

    for (int shape = 0; shape < 4; ++shape)
    {
        EffectRig rig (shaperId);
        rig.set ("on", 1.0f);
        rig.set ("shape", (float) shape);
        rig.prepare (48000.0);
        EffectRig::RunStats stats;
        const auto out = runShaper (rig, x, &stats);
        EXPECT_EQ (stats.allocations, 0) << shape;
        EXPECT_EQ (stats.activeBlocks, 64) << shape;

        for (float v : out.at ("out0"))
            ASSERT_TRUE (std::isfinite (v)) << shape;
    }

    EffectRig off (shaperId);
    off.prepare (48000.0);
    EXPECT_EQ (peak (runShaper (off, x).at ("out0")), 0.0);
}
} // namespace
