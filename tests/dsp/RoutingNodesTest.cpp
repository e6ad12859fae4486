// The chain and voice nodes: where the input node takes its channels from, pass-through and
// silence of slot and bypass nodes, the group output's accumulation into the voice buffer, and
// the output node's RMS meters.

#include "dsp/sources/Atmosphere.h"
#include "dsp/sources/RoutingNodes.h"
#include "ModulatorTestSupport.h"

#include <cmath>

namespace
{
using namespace orvelle::dsptest;

/** A level buffer whose channel c holds c + 1 + i / 100 at sample i. */
juce::AudioBuffer<float> numberedLevelBuffer (int numChannels)
{
    juce::AudioBuffer<float> buffer (numChannels, brc::Node::maxBlockSize);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, (float) (c + 1) + (float) i / 100.0f);

    return buffer;
}

struct InNodeCase
{
    const char* label;
    int channelCount;
    int channelOffset;
    int levelChannels;
    std::array<int, 4> expectedSourceChannel; // -1: silence; -2: left as it was
};

void PrintTo (const InNodeCase& c, std::ostream* os) { *os << c.label; }

class InNodeChannels : public testing::TestWithParam<InNodeCase>
{
};

TEST_P (InNodeChannels, TakesTheLevelChannelsItIsSetTo)
{
    const auto& c = GetParam();
    ParamSet params;
    auto node = makeModule<brc::InNode> ("InsertFx-InsertFx1-InNode1", params.context());
    node->setNumChannels (c.channelCount);
    node->setChannelOffset (c.channelOffset);

    for (int k = 0; k < 4; ++k)
        fillPort (outputOf (*node, "out" + juce::String (k)), 99.0f);

    auto level = numberedLevelBuffer (c.levelChannels);
    EventBuffer events;
    node->processBlock (events, level, 40);

    for (int k = 0; k < 4; ++k)
    {
        const auto& out = outputOf (*node, "out" + juce::String (k)).buffer;
        const int source = c.expectedSourceChannel[(size_t) k];

        for (int i : { 0, 17, 39 })
        {
            const float expected = source == -2 ? 99.0f : source == -1 ? 0.0f : level.getSample (source, i);
            EXPECT_EQ (out.getSample (0, i), expected) << "out" << k << " sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    RoutingNodes, InNodeChannels,
    testing::Values (InNodeCase { "StereoAtOffset0", 2, 0, 4, { 0, 1, -2, -2 } },
                     InNodeCase { "StereoAtOffset2", 2, 2, 4, { 2, 3, -2, -2 } },
                     InNodeCase { "FourChannelsIgnoreTheOffset", 4, 2, 4, { 0, 1, 2, 3 } },
                     InNodeCase { "MissingLevelChannelsAreSilent", 2, 2, 3, { 2, -1, -2, -2 } },
                     InNodeCase { "FourFromAStereoLevel", 4, 0, 2, { 0, 1, -1, -1 } }),
    [] (const testing::TestParamInfo<InNodeCase>& row) { return std::string (row.param.label); });

//==============================================================================
/** A four-channel node fed by a source that plays a different ramp on each channel. */
class FourChannelFixture : public testing::Test
{
protected:
    template <typename NodeClass>
    std::unique_ptr<NodeClass> makeFed (const juce::String& moduleId)
    {
        auto node = makeModule<NodeClass> (moduleId, params.context());

        for (int k = 0; k < 4; ++k)
        {
            auto& signal = source.signals[(size_t) k];
            for (int i = 0; i < 256; ++i)
                signal.push_back ((float) (k + 1) * 0.1f + (float) i * 0.001f);

            connect (source, "out" + juce::String (k), *node, "in" + juce::String (k));
        }

        renderer.modules = { &source, node.get() };
        return node;
    }

    void expectPassThrough (brc::AudioModule& node, int numSamples)
    {
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < numSamples; ++i)
                ASSERT_EQ (outputOf (node, "out" + juce::String (k)).buffer.getSample (0, i),
                           inputOf (node, "in" + juce::String (k)).samples().getSample (0, i))
                    << "channel " << k << " sample " << i;
    }

    static void expectSilent (brc::AudioModule& node)
    {
        for (int k = 0; k < 4; ++k)
        {
            const auto& out = outputOf (node, "out" + juce::String (k)).buffer;
            EXPECT_EQ (out.getMagnitude (0, 0, out.getNumSamples()), 0.0f) << "channel " << k;
        }
    }

    ParamSet params;
    SignalSource source { 4 };
    BlockRenderer renderer;
};

TEST_F (FourChannelFixture, BypassPassesThroughWhileOnAndIsSilentWhileOff)
{
    auto bypass = makeFed<brc::Bypass> ("InsertFx-InsertFx0-Bypass2");

    params.set ("InsertFx-InsertFx0-Bypass2-On", 1.0f);
    renderer.renderBlock (64);
    expectPassThrough (*bypass, 64);
    EXPECT_NE (outputOf (*bypass, "out3").buffer.getSample (0, 10), 0.0f);

    params.set ("InsertFx-InsertFx0-Bypass2-On", 0.0f);
    renderer.renderBlock (64);
    expectSilent (*bypass);

    params.set ("InsertFx-InsertFx0-Bypass2-On", 1.0f);
    renderer.renderBlock (32);
    expectPassThrough (*bypass, 32);
}

TEST_F (FourChannelFixture, SlotNodePassesThroughUntilTheEngineDisablesIt)
{
    auto slot = makeFed<brc::SlotNode> ("MasterFx-MasterFx0-SlotNode3");

    renderer.renderBlock (64);
    expectPassThrough (*slot, 64);

    slot->setDisabled (true);
    renderer.renderBlock (64);
    expectSilent (*slot);
}

//==============================================================================
TEST (RoutingNodes, GroupOutAddsOnTopOfWhatTheVoiceBufferHolds)
{
    ParamSet params;
    auto groupOut = makeModule<brc::GroupOut> ("Synth-Voice5-GroupOut1", params.context());
    fillPort (inputOf (*groupOut, "in0"), 0.25f);
    fillPort (inputOf (*groupOut, "in1"), -0.5f);

    juce::AudioBuffer<float> voice (4, 64);
    voice.clear();
    voice.setSample (0, 3, 1.0f);  // another voice's contribution
    voice.setSample (3, 3, 7.0f);  // a channel GroupOut never touches

    EventBuffer events;
    groupOut->processBlock (events, voice, 64);
    groupOut->processBlock (events, voice, 64); // a second voice with the same signal

    EXPECT_FLOAT_EQ (voice.getSample (0, 0), 0.5f);
    EXPECT_FLOAT_EQ (voice.getSample (0, 3), 1.5f);
    EXPECT_FLOAT_EQ (voice.getSample (1, 63), -1.0f);
    EXPECT_EQ (voice.getSample (2, 3), 0.0f);
    EXPECT_EQ (voice.getSample (3, 3), 7.0f);

    // Its outputs are never written.
    EXPECT_EQ (outputOf (*groupOut, "out0").buffer.getMagnitude (0, 0, 64), 0.0f);
}

TEST (RoutingNodes, GroupOutMarksTheVoiceBufferAsHoldingSound)
{
    ParamSet params;
    auto groupOut = makeModule<brc::GroupOut> ("Synth-Voice0-GroupOut1", params.context());

    juce::AudioBuffer<float> voice (2, 64);
    voice.clear();
    ASSERT_TRUE (voice.hasBeenCleared());

    EventBuffer events;
    groupOut->processBlock (events, voice, 64);
    EXPECT_FALSE (voice.hasBeenCleared());
}

//==============================================================================
class OutNodeMeters : public testing::Test
{
protected:
    void SetUp() override
    {
        node = makeModule<brc::OutNode> ("InsertFx-InsertFx0-OutNode1", params.context());
        connect (source, "out0", *node, "in0");
        connect (source, "out1", *node, "in1");
        renderer.modules = { &source, node.get() };
        renderer.prepare (44100.0, 64);
        meter0 = node->valuePointer ("rmsOut0");
        meter1 = node->valuePointer ("rmsOut1");
        ASSERT_NE (meter0, nullptr);
        ASSERT_NE (meter1, nullptr);
    }

    /** A sine of whole cycles over each 64-sample block on "in0", a constant on "in1". */
    void play (float amplitude, float constant, int numBlocks)
    {
        source.signals[0].clear();
        source.signals[1].clear();
        source.position = 0;

        for (int i = 0; i < 64 * numBlocks; ++i)
        {
            source.signals[0].push_back (amplitude * std::sin (juce::MathConstants<float>::twoPi * (float) i / 32.0f));
            source.signals[1].push_back (constant);
        }

        for (int b = 0; b < numBlocks; ++b)
            renderer.renderBlock (64);
    }

    ParamSet params;
    SignalSource source { 2 };
    BlockRenderer renderer;
    std::unique_ptr<brc::OutNode> node;
    float* meter0 = nullptr;
    float* meter1 = nullptr;
};

TEST_F (OutNodeMeters, MeasureTheRmsOfEachOutputAndRiseAtOnce)
{
    play (0.8f, -0.3f, 1);
    EXPECT_NEAR (*meter0, 0.8f / std::sqrt (2.0f), 1.0e-5f);
    EXPECT_NEAR (*meter1, 0.3f, 1.0e-6f);
    EXPECT_EQ (outputOf (*node, "out0").buffer.getSample (0, 8), inputOf (*node, "in0").buffer.getSample (0, 8));
}

TEST_F (OutNodeMeters, FallLinearlyOverOneAndAHalfSecondsOfBlocks)
{
    play (0.0f, 0.6f, 1);
    ASSERT_NEAR (*meter1, 0.6f, 1.0e-6f);

    const int steps = (int) std::floor (44100.0 * 0.0234375);
    ASSERT_EQ (steps, 1033);

    play (0.0f, 0.0f, 1);
    EXPECT_NEAR (*meter1, 0.6f * (1.0f - 1.0f / (float) steps), 1.0e-5f);

    play (0.0f, 0.0f, 499);
    EXPECT_NEAR (*meter1, 0.6f * (1.0f - 500.0f / (float) steps), 1.0e-4f);

    play (0.0f, 0.0f, steps - 500);
    EXPECT_EQ (*meter1, 0.0f);
}

TEST_F (OutNodeMeters, SettleAtAThousandthWhileInactiveAndSilenceTheOutputs)
{
    play (0.0f, 0.6f, 1);
    node->setDisabled (true);

    play (0.0f, 0.6f, 1);
    EXPECT_NEAR (*meter1, 0.6f - (0.6f - 0.001f) / 1033.0f, 1.0e-5f);
    EXPECT_EQ (outputOf (*node, "out1").buffer.getMagnitude (0, 0, 64), 0.0f);

    play (0.0f, 0.6f, 1100);
    EXPECT_FLOAT_EQ (*meter1, 0.001f);
    EXPECT_FLOAT_EQ (*meter0, 0.001f);
}

TEST_F (OutNodeMeters, OnlyTheTwoMeterNamesHaveAddresses)
{
    EXPECT_NE (meter0, meter1);
    EXPECT_EQ (node->valuePointer ("rmsOut2"), nullptr);
    EXPECT_EQ (node->valuePointer ("rmsout0"), nullptr);
    EXPECT_EQ (node->valuePointer (""), nullptr);
}

//==============================================================================
TEST (RoutingNodes, EnginesHoldTheLayerSwitchesAndRenderNothing)
{
    ParamSet params;
    auto engines = makeModule<brc::Engines> ("Synth-Voice0-Engines2", params.context());

    EXPECT_TRUE (engines->getInputs().isEmpty());
    EXPECT_TRUE (engines->getOutputs().isEmpty());
    EXPECT_EQ (engines->getOnParam(), &params.get ("Synth-Engines2-On"));
    EXPECT_EQ (engines->getSelectedParam(), &params.get ("Synth-Engines2-Selected"));
    EXPECT_EQ (engines->getMonopolyParam(), &params.get ("Synth-Engines2-Monopoly"));

    juce::AudioBuffer<float> voice (4, 64);
    voice.clear();
    EventBuffer events;
    engines->processBlock (events, voice, 64);
    EXPECT_TRUE (voice.hasBeenCleared());
}

TEST (RoutingNodes, AtmosphereKeepsItsOutputsSilentWhateverItIsFed)
{
    ParamSet params;
    auto atmosphere = makeModule<brc::Atmosphere> ("Synth-Voice6-Atmosphere1", params.context());
    SignalSource source { 4 };
    const char* inputs[] = { "keyfollow_in", "trigger_in", "vol_mod_in", "tuneModIn" };

    for (int k = 0; k < 4; ++k)
    {
        source.signals[(size_t) k] = { 0.3f, 3.0f, 2.0f, -0.7f };
        connect (source, "out" + juce::String (k), *atmosphere, inputs[k]);
    }

    EXPECT_EQ (atmosphere->getEnableParam(), &params.get ("Synth-Atmosphere1-On"));

    BlockRenderer renderer;
    renderer.modules = { &source, atmosphere.get() };
    renderer.prepare (48000.0, 64);

    for (float on : { 1.0f, 0.0f, 1.0f })
    {
        params.set ("Synth-Atmosphere1-On", on);
        EXPECT_EQ (atmosphere->isActive(), on != 0.0f);
        params.set ("Synth-Atmosphere1-Vol", 6.0f);
        renderer.renderBlock (64);

        for (const auto* port : { "out0", "out1" })
        {
            EXPECT_TRUE (outputOf (*atmosphere, port).buffer.hasBeenCleared()) << port;
            EXPECT_EQ (outputOf (*atmosphere, port).buffer.getMagnitude (0, 0, 64), 0.0f) << port;
        }

        EXPECT_EQ (renderer.levelBuffer.getMagnitude (0, 64), 0.0f);
    }

    // Active, it still takes its inputs from their cables (the source holds its last value).
    EXPECT_EQ (inputOf (*atmosphere, "trigger_in").buffer.getSample (0, 0), -0.7f);
}
} // namespace
