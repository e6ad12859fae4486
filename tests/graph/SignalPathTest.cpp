#include "core/Identifiers.h"
#include "graph/GraphTestSupport.h"
#include "graph/ModuleCatalogue.h"

#include <gtest/gtest.h>

namespace
{
using namespace orvelle::graphtest;

/** The wired stand-in graph with exactly one module of each slot rendering, as the effect chain
    keeps it: the bypass, or the effect chosen for the slot. The others take the inactive step. */
struct SignalPath : public testing::Test
{
    SignalPath()
    {
        for (int slot = 1; slot <= 3; ++slot)
        {
            chooseEffect ("InsertFx-InsertFx0", brc::InsertEffectTypes, slot, {});
            chooseEffect ("InsertFx-InsertFx1", brc::InsertEffectTypes, slot, {});
            chooseEffect ("MasterFx-MasterFx0", brc::MasterEffectTypes, slot, {});
        }
    }

    /** Enables `effect` in the slot (the bypass when empty) and disables the rest of the slot. */
    void chooseEffect (const juce::String& chain, const juce::StringArray& effects, int slot, const juce::String& effect)
    {
        g.graph.findModule (chain + "-Bypass" + juce::String (slot))->setDisabled (effect.isNotEmpty());
        for (const auto& type : effects)
            g.graph.findModule (chain + "-" + type + juce::String (slot))->setDisabled (type != effect);
    }

    /** The four layer channels as the amplifiers would leave them, then the effect levels. */
    void render (bool anyVoiceSounded, int numSamples = 64)
    {
        work.clear();
        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < numSamples; ++i)
                work.setSample (ch, i, input (ch, i));

        g.graph.renderEffectLevels (events, work, numSamples, anyVoiceSounded);
    }

    static float input (int channel, int i)
    {
        // Distinct, exactly representable values per channel and sample.
        return (float) (channel + 1) * 0.125f + (float) i / 256.0f * (channel % 2 == 0 ? 1.0f : -1.0f);
    }

    const float* out (const juce::String& portId) { return g.output (portId).buffer.getReadPointer (0); }

    StandInGraph g;
    juce::AudioBuffer<float> work { 4, 64 };
    EventBuffer events;
};

TEST_F (SignalPath, BothInsertChainsReachTheOutputFoldedByTheLimiterInTheSameSubBlock)
{
    render (true);

    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (out ("MasterFx-MasterFx0-OutModule1-out0")[i], input (0, i) + input (2, i)) << i;
        EXPECT_EQ (out ("MasterFx-MasterFx0-OutModule1-out1")[i], input (1, i) + input (3, i)) << i;

        // The crossfader keeps the two pairs apart.
        EXPECT_EQ (out ("MasterFx-MasterFx0-Crossfader1-out0")[i], input (0, i));
        EXPECT_EQ (out ("MasterFx-MasterFx0-Crossfader1-out3")[i], input (3, i));
    }
}

TEST_F (SignalPath, EmptySlotsAreBitExact)
{
    render (true);

    for (int chain = 0; chain < 2; ++chain)
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto prefix = "InsertFx-InsertFx" + juce::String (chain);
            EXPECT_EQ (std::memcmp (out (prefix + "-OutNode1-out" + juce::String (ch)),
                                    out (prefix + "-InNode1-out" + juce::String (ch)), 64 * sizeof (float)),
                       0);
            for (int i = 0; i < 64; ++i)
                EXPECT_EQ (out (prefix + "-InNode1-out" + juce::String (ch))[i], input (chain * 2 + ch, i));
        }

    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ (std::memcmp (out ("MasterFx-MasterFx0-SlotNode3-out" + juce::String (ch)),
                                out ("MasterFx-MasterFx0-Crossfader1-out" + juce::String (ch)), 64 * sizeof (float)),
                   0);
}

TEST_F (SignalPath, AnImpulseAppearsAtTheSameSampleOfTheSameSubBlock)
{
    for (int position : { 0, 17, 63 })
    {
        work.clear();
        work.setSample (2, position, 1.0f);
        g.graph.renderEffectLevels (events, work, 64, true);

        const auto* left = out ("MasterFx-MasterFx0-OutModule1-out0");
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ (left[i], i == position ? 1.0f : 0.0f) << position << " " << i;
    }
}

TEST_F (SignalPath, OnlyTheChosenModuleOfASlotSounds)
{
    chooseEffect ("InsertFx-InsertFx0", brc::InsertEffectTypes, 2, "Chorus");
    chooseEffect ("MasterFx-MasterFx0", brc::MasterEffectTypes, 1, "Delay");
    render (true);

    EXPECT_TRUE (g.output ("InsertFx-InsertFx0-Bypass2-out0").buffer.hasBeenCleared());
    EXPECT_TRUE (g.output ("InsertFx-InsertFx0-Lazer2-out0").buffer.hasBeenCleared());
    EXPECT_FALSE (g.output ("InsertFx-InsertFx0-Chorus2-out0").buffer.hasBeenCleared());
    EXPECT_TRUE (g.output ("MasterFx-MasterFx0-Reverb1-out2").buffer.hasBeenCleared());

    // The stand-in effects pass their input on, so the whole road still carries the signal.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (out ("MasterFx-MasterFx0-OutModule1-out0")[i], input (0, i) + input (2, i));
}

TEST_F (SignalPath, WithoutASoundingVoiceTheInsertChainsAreSilent)
{
    render (true);
    render (false);

    EXPECT_TRUE (g.output ("InsertFx-InsertFx0-OutNode1-out0").buffer.hasBeenCleared());
    EXPECT_TRUE (g.output ("InsertFx-InsertFx1-InNode1-out1").buffer.hasBeenCleared());
    EXPECT_EQ (g.output ("MasterFx-MasterFx0-OutModule1-out0").buffer.getMagnitude (0, 0, 64), 0.0f);
    EXPECT_EQ (g.output ("MasterFx-MasterFx0-OutModule1-out1").buffer.getMagnitude (0, 0, 64), 0.0f);
}

TEST_F (SignalPath, ShortSubBlocksOnlyTouchTheirSamples)
{
    render (true, 64);
    render (true, 20);

    // The short render leaves the work buffer's samples 20 to 63 at zero, so a chain that
    // processed the whole port buffer would write zeros where the 64-sample render's values stay.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (out ("MasterFx-MasterFx0-OutModule1-out0")[i], input (0, i) + input (2, i)) << i;
}

TEST (StandIns, VoiceAmplifiersAddTheirLayerIntoTheirOwnChannels)
{
    juce::AudioBuffer<float> work (4, 64);
    work.clear();
    EventBuffer events;

    // Two voices' amplifiers of both layers, each added on top of what is there.
    for (int index : { 4 + 13, 4 + 20, 4 + 22 * 31 + 13, 4 + 22 * 31 + 20 })
    {
        auto vca = brc::standins::createStandInModule (brc::getModuleInfo (index), {});
        ASSERT_EQ (vca->getInfo().type, "VCA");
        vca->setChannelOffset (vca->getInfo().number == 1 ? 0 : 2);
        fillRamp (vca->getInput ("in0")->buffer, 0, 1.0f, 0.0f, 64);
        fillRamp (vca->getInput ("in1")->buffer, 0, 2.0f, 0.0f, 64);
        vca->processBlock (events, work, 64);
    }

    for (int i : { 0, 5, 63 })
    {
        EXPECT_EQ (work.getSample (0, i), 2.0f);
        EXPECT_EQ (work.getSample (1, i), 4.0f);
        EXPECT_EQ (work.getSample (2, i), 2.0f);
        EXPECT_EQ (work.getSample (3, i), 4.0f);
    }
}

} // namespace
