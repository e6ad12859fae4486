#include "core/Identifiers.h"
#include "graph/GraphTestSupport.h"
#include "graph/ModuleCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace orvelle::graphtest;

/** Enables `effect` in the slot of the chain (the bypass when empty) and disables the rest of
    the slot, as the effect chain does. */
void chooseEffect (CatalogueGraph& g, const juce::String& chain, const juce::StringArray& effects, int slot,
                   const juce::String& effect)
{
    g.graph.findModule (chain + "-Bypass" + juce::String (slot))->setDisabled (effect.isNotEmpty());
    for (const auto& type : effects)
        g.graph.findModule (chain + "-" + type + juce::String (slot))->setDisabled (type != effect);
}

/** The graph prepared at 48 kHz for 64-sample blocks, every slot empty (its bypass renders). */
void prepareWithEmptySlots (CatalogueGraph& g)
{
    g.graph.prepare (48000.0, 64);

    for (int slot = 1; slot <= 3; ++slot)
    {
        chooseEffect (g, "InsertFx-InsertFx0", brc::InsertEffectTypes, slot, {});
        chooseEffect (g, "InsertFx-InsertFx1", brc::InsertEffectTypes, slot, {});
        chooseEffect (g, "MasterFx-MasterFx0", brc::MasterEffectTypes, slot, {});
    }
}

/** The wired graph, prepared at 48 kHz for 64-sample blocks, with exactly one module of each
    slot rendering, as the effect chain keeps it: the bypass, or the effect chosen for the slot.
    The others take the inactive step. Every parameter reads its default. */
struct SignalPath : public testing::Test
{
    SignalPath() { prepareWithEmptySlots (g); }

    void chooseEffect (const juce::String& chain, const juce::StringArray& effects, int slot, const juce::String& effect)
    {
        ::chooseEffect (g, chain, effects, slot, effect);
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

    /** What a master input port reads (the crossfader and the limiter read a lone cable in place). */
    const float* in (const juce::String& portId) { return g.input (portId).samples().getReadPointer (0); }

    /** The crossfader's factor on either pair at its defaults, from its laws: crossfade 0.5 with
        equal-power weights sin (p * pi/2), gain -6 dB, balance centred (unity). */
    static float crossfaderFactor()
    {
        return (float) (std::sin (0.5 * juce::MathConstants<double>::halfPi) * std::pow (10.0, -6.0 / 20.0));
    }

    static constexpr float tolerance = 1.0e-6f;

    CatalogueGraph g;
    juce::AudioBuffer<float> work { 4, 64 };
    EventBuffer events;
};

TEST_F (SignalPath, BothInsertChainsReachTheMasterChainInTheSameSubBlock)
{
    render (true);
    const auto k = crossfaderFactor();

    for (int i = 0; i < 64; ++i)
    {
        for (int ch = 0; ch < 4; ++ch)
        {
            EXPECT_EQ (in ("MasterFx-MasterFx0-Crossfader1-in" + juce::String (ch))[i], input (ch, i)) << ch << " " << i;
            EXPECT_NEAR (in ("MasterFx-MasterFx0-Limiter1-in" + juce::String (ch))[i], k * input (ch, i), tolerance) << ch << " " << i;
        }

        // The crossfader keeps the two pairs apart.
        EXPECT_NEAR (out ("MasterFx-MasterFx0-Crossfader1-out0")[i], k * input (0, i), tolerance);
        EXPECT_NEAR (out ("MasterFx-MasterFx0-Crossfader1-out3")[i], k * input (3, i), tolerance);
    }
}

// The limiter folds the two pairs into the stereo output: an impulse on the first chain and the
// same impulse on the second (equally weighted by the centred crossfader) give the same output,
// after the limiter's look-ahead.
TEST (SignalPathFold, EitherInsertChainReachesTheSameOutputSample)
{
    constexpr int numBlocks = 16;
    std::vector<std::vector<float>> outputs;

    for (int channel : { 0, 2 })
    {
        CatalogueGraph g;
        prepareWithEmptySlots (g);

        juce::AudioBuffer<float> work (4, 64);
        EventBuffer events;
        std::vector<float> left;

        for (int block = 0; block < numBlocks; ++block)
        {
            work.clear();
            if (block == 0)
                work.setSample (channel, 5, 0.5f);
            g.graph.renderEffectLevels (events, work, 64, true);
            const auto* out = g.output ("MasterFx-MasterFx0-OutModule1-out0").buffer.getReadPointer (0);
            left.insert (left.end(), out, out + 64);
        }

        outputs.push_back (left);
    }

    float loudest = 0.0f;
    for (size_t i = 0; i < outputs[0].size(); ++i)
    {
        EXPECT_NEAR (outputs[0][i], outputs[1][i], 1.0e-7f) << i;
        loudest = juce::jmax (loudest, std::abs (outputs[0][i]));
    }
    EXPECT_GT (loudest, 0.01f) << "the impulse reached the output";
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

        // The last point before the limiter's look-ahead.
        const auto* left = in ("MasterFx-MasterFx0-Limiter1-in2");
        for (int i = 0; i < 64; ++i)
            EXPECT_NEAR (left[i], i == position ? crossfaderFactor() : 0.0f, tolerance) << position << " " << i;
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

    // The chosen effects pass a signal on, so the whole road to the limiter still carries it.
    EXPECT_GT (g.input ("MasterFx-MasterFx0-Limiter1-in0").samples().getMagnitude (0, 0, 64), 0.01f);
    EXPECT_GT (g.input ("MasterFx-MasterFx0-Limiter1-in2").samples().getMagnitude (0, 0, 64), 0.01f);
}

TEST_F (SignalPath, WithoutASoundingVoiceTheInsertChainsAreSilent)
{
    render (true);
    render (false);

    EXPECT_TRUE (g.output ("InsertFx-InsertFx0-OutNode1-out0").buffer.hasBeenCleared());
    EXPECT_TRUE (g.output ("InsertFx-InsertFx1-InNode1-out1").buffer.hasBeenCleared());
    // The master chain gets silence (what leaves it is the limiter's look-ahead running out).
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ (g.output ("MasterFx-MasterFx0-Crossfader1-out" + juce::String (ch)).buffer.getMagnitude (0, 0, 64), 0.0f) << ch;
}

TEST_F (SignalPath, ShortSubBlocksOnlyTouchTheirSamples)
{
    render (true, 64);
    render (true, 20);

    // The short render leaves the work buffer's samples 20 to 63 at zero, so a chain that
    // processed the whole port buffer would write zeros where the 64-sample render's values stay.
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (out ("InsertFx-InsertFx0-OutNode1-out0")[i], input (0, i)) << i;
        EXPECT_EQ (out ("InsertFx-InsertFx1-OutNode1-out0")[i], input (2, i)) << i;
        EXPECT_NEAR (out ("MasterFx-MasterFx0-Crossfader1-out0")[i], crossfaderFactor() * input (0, i), tolerance) << i;
        EXPECT_NEAR (out ("MasterFx-MasterFx0-Crossfader1-out2")[i], crossfaderFactor() * input (2, i), tolerance) << i;
    }
}

TEST (VoiceAmplifiers, AddTheirLayerIntoTheirOwnChannels)
{
    juce::AudioBuffer<float> work (4, 64);
    work.clear();
    EventBuffer events;

    // Two voices' amplifiers of both layers, each added on top of what is there.
    for (int index : { 4 + 13, 4 + 20, 4 + 22 * 31 + 13, 4 + 22 * 31 + 20 })
    {
        auto vca = brc::createModule (brc::getModuleInfo (index), {});
        ASSERT_EQ (vca->getInfo().type, "VCA");
        vca->prepare (48000.0, 64);
        vca->setChannelOffset (vca->getInfo().number == 1 ? 0 : 2);
        fillRamp (vca->getInput ("in0")->buffer, 0, 1.0f, 0.0f, 64);
        fillRamp (vca->getInput ("in1")->buffer, 0, 2.0f, 0.0f, 64);
        fillRamp (vca->getInput ("adsr_in")->buffer, 0, 1.0f, 0.0f, 64); // the envelope held fully open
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
