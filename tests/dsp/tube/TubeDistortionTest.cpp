// The tube distortion module through the effect harness: made by the central factory, the
// effective drive and mix from parameters and modulation, the sine/cosine mix law, the tone
// stack's glide after prepare, stability of every type at every drive and rate for sines and
// noise, recovery from non-finite input, silence when off, and no allocation while processing.

#include "dsp/tube/TubeDistortion.h"

#include "../effects/EffectHarness.h"
#include "support/AllocationCounting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace orvelle::fxtest;
using brc::TubeDistortion;

const juce::String tubeId ("InsertFx-InsertFx1-TubeDistortion2");

// Builds a switched-on rig with its parameters set before prepare, so that prepare already sees
// them. The settings are applied after "on" and could override it. Each call returns a fresh
// module, so no circuit state passes from one case to the next.
std::unique_ptr<EffectRig> makeRig (const std::map<juce::String, float>& settings, double rate = 48000.0)
{
    auto rig = std::make_unique<EffectRig> (tubeId);
    rig->set ("on", 1.0f);

    for (const auto& [key, value] : settings)
        rig->set (key, value);

    rig->prepare (rate);
    return rig;
}

// The cast shows that the id yields this class and not some other module. The port names are the
// ones the other tests feed by string, so a renamed port shows up here first.
TEST (TubeDistortion, TheFactoryMakesTheRealModule)
{
    EffectRig rig (tubeId);
    EXPECT_NE (dynamic_cast<TubeDistortion*> (&rig.module()), nullptr);

    for (const auto* port : { "in0", "in1", "amountModIn", "driveModIn", "blendModIn", "midsModIn", "drywetModIn" })
        EXPECT_NE (rig.module().getInput (port), nullptr) << port;

    EXPECT_NE (rig.module().getOutput ("out0"), nullptr);
    EXPECT_NE (rig.module().getOutput ("out1"), nullptr);
}

TEST (TubeDistortion, EffectiveDriveAndMixTakeTheFirstModulationSample)
{
    // h is the expected effective drive, (amount + amountMod) times drive, kept within 0 to 10.
    // The third case gives (0.5 + 0.25) * 8 = 6 and the mix 0.5 + 0.2 = 0.7. In the last, 2.5 * 10
    // is held at 10.
    struct Case
    {
        float amount, drive, amountMod, drywet, drywetMod;
        float h, mix;
    };

    const Case cases[] {
        { 0.5f, 8.0f, 0.0f, 1.0f, 0.0f, 4.0f, 1.0f },   // the defaults
        { 0.0f, 8.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f },   // no amount, no drive
        { 0.5f, 8.0f, 0.25f, 0.5f, 0.2f, 6.0f, 0.7f },  // modulation shifts both
        { 0.5f, 8.0f, -2.0f, 0.5f, -3.0f, 0.0f, 0.0f }, // and clamps below
        { 0.5f, 10.0f, 2.0f, 0.5f, 3.0f, 10.0f, 1.0f }, // and above
    };

    for (const auto& c : cases)
    {
        auto rig = makeRig ({ { "amount", c.amount }, { "drive", c.drive }, { "drywet", c.drywet } });
        // Only the first sample of the block counts.
        Signal amountMod (64, 0.9f), mixMod (64, -0.9f);
        // The remaining 63 samples hold values that would clearly change the result. Using 0.9 in
        // the first case would ask for 1.4 * 8 = 11.2 instead of 4, so averaging the block or
        // reading its last sample fails.
        amountMod[0] = c.amountMod;
        mixMod[0] = c.drywetMod;
        rig->run ({ { "amountModIn", amountMod }, { "drywetModIn", mixMod } }, 64);
        auto& module = rig->as<TubeDistortion>();
        EXPECT_NEAR (module.getEffectiveDrive(), c.h, 1.0e-5f) << c.amount << " " << c.amountMod;
        EXPECT_NEAR (module.getEffectiveMix(), c.mix, 1.0e-6f) << c.drywet << " " << c.drywetMod;
    }
}

TEST (TubeDistortion, MixFollowsTheSineCosineLaw)
{
    const int length = 9600;
    const auto input = sine (length, 220.0, 48000.0, 0.5f);

    for (int type = 0; type < 4; ++type)
    {
        // Each mix runs on its own new rig with the same input. The wet signal from the run at mix
        // 1 can then stand for the wet part inside the run at mix 0.5, provided the processing is
        // repeatable.
        const auto runMix = [&] (float mix)
        {
            auto rig = makeRig ({ { "type", (float) type }, { "drywet", mix } });
            return rig->run ({ { "in0", input }, { "in1", input } }, length);
        };

        const auto wet = runMix (1.0f)["out0"];
        const auto dry = runMix (0.0f)["out0"];
        const auto half = runMix (0.5f)["out0"];
        // At half mix the sine and cosine of 45 degrees are equal, so the one factor 0.7071 serves
        // both dry and wet. A linear law would give 0.5 and fail.
        const float g = std::sin (juce::MathConstants<float>::halfPi * 0.5f);

        // The first 4800 samples, 100 ms, are left out so that the start-up does not count.
        // Comparing sample by sample also requires the dry path to have no delay.
        for (int i = 4800; i < length; ++i)
        {
            ASSERT_NEAR (dry[(size_t) i], input[(size_t) i], 1.0e-5f) << "type " << type << " sample " << i;
            ASSERT_NEAR (half[(size_t) i], g * input[(size_t) i] + g * wet[(size_t) i], 1.0e-4f) << "type " << type << " sample " << i;
        }
    }
}

TEST (TubeDistortion, BlendAndMidsGlideFromTheMiddleAfterPrepare)
{
    // Both targets differ from the middle value 0.5 and lie on opposite sides of it, so the glide
    // is seen going down for blend and up for mids.
    auto rig = makeRig ({ { "blend", 0.25f }, { "mids", 1.0f } });
    auto& tone = rig->as<TubeDistortion>().getToneStack();
    EXPECT_EQ (tone.getCurrentBlend(), 0.5f);

    rig->run ({}, 192); // 4 ms of the 10 ms glide
    EXPECT_LT (tone.getCurrentBlend(), 0.5f);
    EXPECT_GT (tone.getCurrentBlend(), 0.25f);
    EXPECT_GT (tone.getCurrentMids(), 0.5f);
    EXPECT_LT (tone.getCurrentMids(), 1.0f);

    // The glide continues across run calls: 192 + 320 = 512 samples, just past the 480 that make
    // 10 ms at 48 kHz. The values must then equal their targets exactly, not just approach them.
    rig->run ({}, 320);
    EXPECT_EQ (tone.getCurrentBlend(), 0.25f);
    EXPECT_EQ (tone.getCurrentMids(), 1.0f);
}

TEST (TubeDistortion, EveryTypeStaysFiniteAtEveryDriveAndRate)
{
    // Four rates, four types, five drives and two signals make 160 fresh rigs. With amount at 1
    // the effective drive is the drive parameter itself, so the whole range up to 10 is reached.
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (int type = 0; type < 4; ++type)
            for (const float drive : { 0.0f, 2.5f, 5.0f, 7.5f, 10.0f })
                for (int signal = 0; signal < 2; ++signal)
                {
                    auto rig = makeRig ({ { "type", (float) type }, { "drive", drive }, { "amount", 1.0f } }, rate);
                    const int length = (int) (rate * 0.25);
                    const auto input = signal == 0 ? sine (length, 110.0, rate, 1.0f) : noise (length, 11, 1.0f);
                    auto out = rig->run ({ { "in0", input }, { "in1", input } }, length);

                    for (const auto* name : { "out0", "out1" })
                    {
                        const auto& y = out[name];
                        // The flag gathers the whole channel so that a failure is reported once.
                        // It is asserted before the peak, which says nothing useful about a
                        // channel with NaN in it.
                        bool finite = true;

                        for (float v : y)
                            finite = finite && std::isfinite (v);

                        ASSERT_TRUE (finite) << rate << " Hz, type " << type << ", drive " << drive << ", signal " << signal;
                        EXPECT_LT (peak (y), 40.0) << rate << " Hz, type " << type << ", drive " << drive << ", signal " << signal;
                    }
                }
}

TEST (TubeDistortion, ASilentInputPortGivesASilentChannel)
{
    // Only "in0" is fed; "in1" carries the cleared mark, and the warmed-up circuits rest.
    for (int type = 0; type < 4; ++type)
    {
        auto rig = makeRig ({ { "type", (float) type }, { "drive", 10.0f } });
        auto out = rig->run ({ { "in0", noise (4800, 21, 0.8f) } }, 4800);
        // The fed channel must be clearly audible; otherwise a module that outputs nothing would
        // pass the silence check on the other one.
        EXPECT_GT (rms (out["out0"]), 1.0e-2) << "type " << type;
        EXPECT_LT (peak (out["out1"]), 1.0e-3) << "type " << type;
    }
}

TEST (TubeDistortion, NonFiniteInputIsTakenAsSilence)
{
    for (int type = 0; type < 4; ++type)
    {
        auto rig = makeRig ({ { "type", (float) type } });
        auto input = sine (4800, 220.0, 48000.0, 0.5f);
        // One NaN, then both infinities on neighbouring samples. In a circuit with memory a single
        // such value could persist in the state and spoil everything after it, which is why the
        // whole output is checked.
        input[100] = std::numeric_limits<float>::quiet_NaN();
        input[1000] = std::numeric_limits<float>::infinity();
        input[1001] = -std::numeric_limits<float>::infinity();
        auto out = rig->run ({ { "in0", input }, { "in1", input } }, 4800);

        for (float v : out["out0"])
            ASSERT_TRUE (std::isfinite (v)) << "type " << type;

        EXPECT_GT (rms (out["out0"], 2400), 1.0e-3) << "type " << type; // still sounding
    }
}

TEST (TubeDistortion, PrepareAllocatesNothingAfterConstruction)
{
    EffectRig rig (tubeId);

    // The rate rises to 192 kHz and then falls, and the block size shrinks, so both growing and
    // shrinking are tried. The very first prepare counts too: construction must already have
    // reserved enough for the highest rate.
    for (const double rate : { 48000.0, 192000.0, 44100.0 })
        for (const int block : { 64, 32 })
        {
            // A new counter for each pass, opened after the rig exists, so construction is not
            // counted.
            orvelle::test::ScopedAllocationCount count;
            rig.module().prepare (rate, block);
            EXPECT_EQ (count.count(), 0) << rate << " Hz, block " << block;
        }
}

TEST (TubeDistortion, SilentWhenOffAndAllocationFreeWhileModulated)
{
    {
        // "on" is never set here, unlike in makeRig. The noise input must leave no active block
        // and an output of exactly zero.
        EffectRig rig (tubeId);
        rig.prepare (48000.0);
        EffectRig::RunStats stats;
        auto out = rig.run ({ { "in0", noise (640, 3) } }, 640, 64, &stats);
        EXPECT_EQ (stats.activeBlocks, 0);
        EXPECT_EQ (peak (out["out0"]), 0.0);
    }

    // The amount moves every block, so the Fizz controls ramp and the tone stack glides.
    Signal amountMod (64 * 40);

    // With the default amount of 0.5 and drive of 8, the effective drive jumps between 0.8 and 7.2
    // at every 64-sample step.
    for (size_t i = 0; i < amountMod.size(); ++i)
        amountMod[i] = ((i / 64) % 2) == 0 ? -0.4f : 0.4f;

    for (int type = 0; type < 4; ++type)
        for (const int subBlock : { 64, 17, 1 })
        {
            auto rig = makeRig ({ { "type", (float) type }, { "blend", 0.9f } });
            EffectRig::RunStats stats;
            const auto input = noise ((int) amountMod.size(), 5, 0.5f);
            rig->run ({ { "in0", input }, { "in1", input }, { "amountModIn", amountMod } }, (int) amountMod.size(), subBlock, &stats);
            EXPECT_EQ (stats.allocations, 0) << "type " << type << ", sub-block " << subBlock;
            // Guards the count above: a module that stayed inactive would also allocate nothing.
            EXPECT_GT (stats.activeBlocks, 0);
        }
}
} // namespace
