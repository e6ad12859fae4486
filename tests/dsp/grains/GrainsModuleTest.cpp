// The grains module through the offline effect harness: the dry/wet law per pair, the output
// gain on the processed signal only, the tempo-locked trigger, the freeze hysteresis, the
// spectral frame budget per block, no allocation, and two instances rendering at once on two
// threads (also run under ThreadSanitizer: they share no state).

#include "dsp/grains/Grains.h"
#include "dsp/effects/EffectMixCurve.h"

#include "EffectHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

namespace
{
using namespace orvelle::fxtest;
using brc::Grains;

const juce::String grainsId ("MasterFx-MasterFx0-Grains1");
constexpr double rate = 48000.0;

std::map<juce::String, Signal> fourInputs (int length)
{
    return { { "in0", sine (length, 330.0, rate, 0.4f) }, { "in1", sine (length, 440.0, rate, 0.4f) },
             { "in2", sine (length, 550.0, rate, 0.4f) }, { "in3", sine (length, 660.0, rate, 0.4f) } };
}

std::map<juce::String, Signal> render (const std::map<juce::String, float>& settings, int length,
                                       EffectRig::RunStats* stats = nullptr, int subBlock = 64)
{
    EffectRig rig (grainsId);
    rig.set ("on", 1.0f);
    for (const auto& [key, value] : settings)
        rig.set (key, value);
    rig.prepare (rate);
    return rig.run (fourInputs (length), length, subBlock, stats);
}

TEST (GrainsModule, IsTheRealEffectOfItsCatalogueType)
{
    EffectRig rig (grainsId);
    EXPECT_NE (dynamic_cast<Grains*> (&rig.module()), nullptr);
}

TEST (GrainsModule, DryWetPerPairAndTheOutputGainOnTheProcessedSignalOnly)
{
    const int length = 24000;
    const auto inputs = fourInputs (length);
    const auto loud = render ({ { "drywetA", 0.0f }, { "drywetB", 1.0f }, { "outGain", 0.0f } }, length);
    const auto quiet = render ({ { "drywetA", 0.0f }, { "drywetB", 1.0f }, { "outGain", -40.0f } }, length);

    // Pair A fully dry: exactly the input, whatever the gain.
    EXPECT_EQ (loud.at ("out0"), inputs.at ("in0"));
    EXPECT_EQ (quiet.at ("out1"), inputs.at ("in1"));

    // Pair B fully processed: -40 dB is 0.01 of the 0 dB render (each rig has its own generator,
    // so both runs draw the same numbers).
    ASSERT_GT (rms (loud.at ("out2"), 12000), 1e-3);
    for (int i = 0; i < length; i += 97)
        EXPECT_NEAR (quiet.at ("out2")[(size_t) i], 0.01f * loud.at ("out2")[(size_t) i], 1e-6f) << i;
}

TEST (GrainsModule, HalfMixGivesBothGainsOfTheCurve)
{
    EXPECT_FLOAT_EQ (brc::effectMixCurve (0.5f), 0.999f);

    // With the output gain at its floor ("-inf dB") the processed signal is silent: out = 0.999 in.
    const auto out = render ({ { "drywetA", 0.5f }, { "outGain", -60.0f } }, 4800);
    const auto inputs = fourInputs (4800);
    for (int i = 0; i < 4800; i += 31)
        EXPECT_NEAR (out.at ("out0")[(size_t) i], 0.999f * inputs.at ("in0")[(size_t) i], 1e-6f) << i;
}

TEST (GrainsModule, AnOutputGainChangeTakesHalfASecondOfBlocks)
{
    // floor (0.5 x 48000 / 64) = 375 steps in decibels, one per block. A twin at 0 dB renders
    // the same processed signal (each has its own generator), so their ratio is the gain.
    EffectRig rig (grainsId), twin (grainsId);
    for (auto* r : { &rig, &twin })
    {
        r->set ("on", 1.0f);
        r->set ("drywetA", 1.0f);
        r->set ("density", 0.9f);
        r->prepare (rate);
        r->run (fourInputs (6400), 6400);
    }
    rig.set ("outGain", -48.0f);

    for (int block = 0; block < 380; ++block)
    {
        const auto inputs = fourInputs (64);
        const auto out = rig.run (inputs, 64), reference = twin.run (inputs, 64);
        double cross = 0.0, energy = 0.0;
        for (int i = 0; i < 64; ++i)
        {
            cross += (double) out.at ("out0")[(size_t) i] * reference.at ("out0")[(size_t) i];
            energy += (double) reference.at ("out0")[(size_t) i] * reference.at ("out0")[(size_t) i];
        }
        if (energy < 1e-8)
            continue;

        const double ratio = cross / energy;
        const auto gainAt = [] (int step) { return std::pow (10.0, -48.0 * std::min (step, 375) / 375.0 / 20.0); };
        const double expected = 0.5 * (gainAt (block) + gainAt (block + 1)); // a linear ramp across the block
        ASSERT_NEAR (ratio, expected, expected * 0.01) << "block " << block;
    }
}

TEST (GrainsModule, TempoDivisionTriggersEveryBarFraction)
{
    // "1/4" at 120 bpm and 48 kHz: a bar of 96000 samples, a trigger every 24000; the phase
    // restarts when the division changes.
    EffectRig rig (grainsId);
    rig.set ("on", 1.0f);
    rig.set ("freezeMod", 5.0f);
    rig.prepare (rate);
    auto& grains = rig.as<Grains>();

    rig.run ({}, 12000);
    EXPECT_NEAR (grains.getDivisionPhase(), 0.5f, 1e-4f);
    rig.run ({}, 12032);
    EXPECT_NEAR (grains.getDivisionPhase(), 32.0f / 24000.0f, 1e-4f) << "wrapped after 24000 samples";

    rig.set ("freezeMod", 6.0f);
    rig.run ({}, 64);
    EXPECT_NEAR (grains.getDivisionPhase(), 64.0f / 48000.0f, 1e-5f) << "a new division starts at 0";

    rig.set ("freezeMod", 0.0f);
    rig.run ({}, 64);
    EXPECT_FLOAT_EQ (grains.getDivisionPhase(), 0.0f) << "Off: no period";
}

TEST (GrainsModule, GranularGrainsStartOnlyOnTriggersWhileADivisionRuns)
{
    // Density is held at 0.5 (no overlap) so only the triggers start grains: one per 24000.
    EffectRig rig (grainsId);
    rig.set ("on", 1.0f);
    rig.set ("freezeMod", 5.0f);
    rig.set ("density", 0.9f);
    rig.set ("size", 0.0f);
    rig.prepare (rate);
    auto& grains = rig.as<Grains>();

    int starts = 0, previous = 0;
    for (int block = 0; block < 1510; ++block) // a little over 96000 samples
    {
        rig.run (fourInputs (64), 64);
        const int active = grains.getEngine (0).cloud().countActive();
        starts += std::max (0, active - previous);
        previous = active;
    }
    EXPECT_EQ (starts, 4);
}

TEST (GrainsModule, FreezeModulationHasHysteresis)
{
    EffectRig rig (grainsId);
    rig.set ("on", 1.0f);
    rig.set ("freeze", 1.0f);
    rig.prepare (rate);
    auto& grains = rig.as<Grains>();

    struct Step
    {
        float mod;
        bool expected;
    };
    // m = (mod + 1) / 2: on above 0.55, off below 0.45, kept in between.
    const Step steps[] { { 0.0f, false }, { 0.2f, true }, { 0.0f, true }, { -0.05f, true }, { -0.2f, false }, { 0.05f, false } };

    for (const auto& step : steps)
    {
        rig.run ({ { "freezeModIn", Signal (64, step.mod) } }, 64);
        EXPECT_EQ (grains.isFreezeTriggerOn(), step.expected) << step.mod;
    }
}

TEST (GrainsModule, SpectralModeRunsAtMostOneFramePerBlockAndKeepsUp)
{
    EffectRig rig (grainsId);
    rig.set ("on", 1.0f);
    rig.set ("spectralMode", 3.0f);
    rig.set ("drywetA", 1.0f);
    rig.set ("drywetB", 1.0f);
    rig.prepare (rate);
    auto& grains = rig.as<Grains>();

    // Four frames fall due together every 1024 samples (two per engine); one runs per block, so
    // the backlog never grows beyond those four and falls by at most one a block.
    int worst = 0, previous = 0;
    for (int block = 0; block < 400; ++block)
    {
        rig.run (fourInputs (64), 64);
        const int pending = grains.getEngine (0).spectralFramesPending() + grains.getEngine (1).spectralFramesPending();
        worst = std::max (worst, pending);
        if (pending < previous)
        {
            EXPECT_EQ (previous - pending, 1) << block;
        }
        previous = pending;
    }
    EXPECT_EQ (worst, 4);
    const auto out = rig.run (fourInputs (9600), 9600);
    EXPECT_GT (rms (out.at ("out2")), 1e-3) << "the spectral path sounds";
}

TEST (GrainsModule, NoAllocationInAnyModeOrBlockSize)
{
    for (float mode : { 0.0f, 1.0f, 2.0f, 3.0f })
    {
        for (int subBlock : { 64, 37, 1 })
        {
            EffectRig::RunStats stats;
            render ({ { "spectralMode", mode }, { "freeze", 1.0f }, { "freezeMod", 2.0f } }, 4096, &stats, subBlock);
            EXPECT_EQ (stats.allocations, 0) << "mode " << mode << " block " << subBlock;
            EXPECT_GT (stats.activeBlocks, 0);
        }
    }
}

TEST (GrainsModule, InactiveClearsTheOutputs)
{
    EffectRig rig (grainsId);
    rig.set ("on", 1.0f);
    rig.prepare (rate);
    rig.run (fourInputs (4800), 4800);
    rig.set ("on", 0.0f);
    const auto out = rig.run (fourInputs (128), 128);
    for (const char* port : { "out0", "out1", "out2", "out3" })
        EXPECT_EQ (peak (out.at (port)), 0.0) << port;
}

TEST (GrainsConcurrent, TwoInstancesRenderAtOnceOnTwoThreads)
{
    // Each module owns its freeze trigger and its random generator: two instances rendering at
    // the same time on two threads give what each gives alone. One holds its freeze modulation
    // up (frozen), the other down (not frozen); random grains draw on every frame.
    const int length = 9600;
    const std::map<juce::String, float> settings { { "density", 0.9f }, { "freeze", 1.0f }, { "size", 0.1f } };
    auto inputsUp = fourInputs (length), inputsDown = fourInputs (length);
    inputsUp["freezeModIn"] = Signal ((size_t) length, 1.0f);
    inputsDown["freezeModIn"] = Signal ((size_t) length, -1.0f);

    const auto make = [&] {
        auto rig = std::make_unique<EffectRig> (grainsId);
        rig->set ("on", 1.0f);
        for (const auto& [key, value] : settings)
            rig->set (key, value);
        rig->prepare (rate);
        return rig;
    };

    auto aloneUp = make(), aloneDown = make();
    const auto expectedUp = aloneUp->run (inputsUp, length);
    const auto expectedDown = aloneDown->run (inputsDown, length);
    ASSERT_NE (expectedUp.at ("out2"), expectedDown.at ("out2"));

    auto up = make(), down = make();
    std::map<juce::String, Signal> outUp, outDown;
    std::thread first ([&] { outUp = up->run (inputsUp, length); });
    std::thread second ([&] { outDown = down->run (inputsDown, length); });
    first.join();
    second.join();

    EXPECT_EQ (outUp.at ("out2"), expectedUp.at ("out2"));
    EXPECT_EQ (outDown.at ("out2"), expectedDown.at ("out2"));
    EXPECT_TRUE (up->as<Grains>().isFreezeTriggerOn());
    EXPECT_FALSE (down->as<Grains>().isFreezeTriggerOn());
}
} // namespace
