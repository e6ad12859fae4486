/*
 * Checks the cables a CatalogueGraph holds once it is built with its default arguments: where each
 * tested input gets its signal, in what order, and how many cables there are in total. The
 * DefaultWiring tests share one graph and only read it, looking up inputs by id or walking all of
 * them. Exact source lists are paired with totals, so a cable landing on an unlisted input shows
 * up as well as a missing one. The last test adds cables through the channel helpers, so it builds
 * a graph of its own.
 */
#include "graph/GraphTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace orvelle::graphtest;

// GoogleTest calls SetUpTestSuite once before the first test of this fixture and TearDownTestSuite
// after the last, so the graph is built a single time. Tests must leave it unchanged: a cable
// added or removed in one would alter the totals seen by those that run later.
class DefaultWiring : public testing::Test
{
protected:
    static void SetUpTestSuite() { wired = std::make_unique<CatalogueGraph>(); }
    static void TearDownTestSuite() { wired.reset(); }
    static std::unique_ptr<CatalogueGraph> wired;

    // The returned ids are compared as whole StringArrays, so order and duplicates matter, and an
    // input without cables is expected to give an empty array.
    static juce::StringArray sources (const juce::String& inputId) { return wired->sourcesOf (inputId); }
};

// Null until SetUpTestSuite runs, so the graph can't be used from static initialisers or outside
// the fixture's tests.
std::unique_ptr<CatalogueGraph> DefaultWiring::wired;

// The sum is 1650 + 396 + 198 + 6 = 2250. The 4 are the Trigger1 cables into Lfo1, Lfo2 and the
// two PerformMod1 inputs; the 2 run from the limiter to OutModule1, which ChainCableCounts leaves
// out of its 172.
TEST_F (DefaultWiring, FixedCableTotals)
{
    // 50 per voice group, 112 + 112 + 172 in the chains, 6 x 33 noise envelopes, 4 + 2.
    EXPECT_EQ (wired->countAllCables(), 33 * 50 + 396 + 198 + 4 + 2);
    EXPECT_EQ (wired->router->getNumConnectionCables(), 0);

    // Default cables carry an empty uuid and unity gain, and each must point back to the input
    // whose list holds it.
    for (auto* in : wired->graph.getAllInputs())
        for (auto* cable : in->cables)
        {
            EXPECT_TRUE (cable->uuid.isEmpty());
            EXPECT_EQ (cable->getGain(), 1.0f);
            EXPECT_EQ (cable->destination, in);
        }
}

// The per-voice rows, by destination input: the sources in the order their cables are laid.
struct VoiceInputCase
{
    // Module and port without the voice prefix, so one row serves all 33 voices. The test
    // prepends, for example, "Synth-Voice7-" to the input and to each source.
    const char* input;
    std::vector<const char*> sources;
};

// There are 21 rows per layer: 19 with one source and the two filter inputs with three, which
// makes 25 cables, or 50 for both layers. Layer 2 repeats layer 1 with ADSR4 to ADSR6 in place of
// ADSR1 to ADSR3 and module number 2 in place of 1, while both layers read the same KeyFollow1.
// Adding or removing a row's source means changing the 50 here and in FixedCableTotals.
const VoiceInputCase voiceInputs[] = {
    { "ADSR1-trigger_in", { "KeyFollow1-trigger" } },
    { "ADSR2-trigger_in", { "KeyFollow1-trigger" } },
    { "ADSR3-trigger_in", { "KeyFollow1-trigger" } },
    { "VCA1-adsr_in", { "ADSR1-adsr_out" } },
    { "VCA1-vel_in", { "KeyFollow1-velocity" } },
    { "Sampler1-pitch_mod_in", { "ADSR2-adsr_out" } },
    { "MultiSampler1-pitch_mod_in", { "ADSR2-adsr_out" } },
    { "AnalogOscillator1-pitch_mod_in", { "ADSR2-adsr_out" } },
    { "AnalogFilter1-cutoffModIn", { "ADSR3-adsr_out" } },
    { "Sampler1-keyfollow_in", { "KeyFollow1-follow" } },
    { "Sampler1-trigger_in", { "KeyFollow1-trigger" } },
    { "AnalogOscillator1-keyfollow_in", { "KeyFollow1-follow" } },
    { "AnalogOscillator1-trigger_in", { "KeyFollow1-trigger" } },
    { "MultiSampler1-keyfollow_in", { "KeyFollow1-follow" } },
    { "MultiSampler1-trigger_in", { "KeyFollow1-trigger" } },
    { "MultiSampler1-velocity_in", { "KeyFollow1-velocity" } },
    { "MultiSampler1-midinote_in", { "KeyFollow1-midinote" } },
    { "AnalogFilter1-in0", { "Sampler1-out0", "MultiSampler1-out0", "AnalogOscillator1-out0" } },
    { "AnalogFilter1-in1", { "Sampler1-out1", "MultiSampler1-out1", "AnalogOscillator1-out1" } },
    { "VCA1-in0", { "AnalogFilter1-out0" } },
    { "VCA1-in1", { "AnalogFilter1-out1" } },
    { "ADSR4-trigger_in", { "KeyFollow1-trigger" } },
    { "ADSR5-trigger_in", { "KeyFollow1-trigger" } },
    { "ADSR6-trigger_in", { "KeyFollow1-trigger" } },
    { "VCA2-adsr_in", { "ADSR4-adsr_out" } },
    { "VCA2-vel_in", { "KeyFollow1-velocity" } },
    { "Sampler2-pitch_mod_in", { "ADSR5-adsr_out" } },
    { "MultiSampler2-pitch_mod_in", { "ADSR5-adsr_out" } },
    { "AnalogOscillator2-pitch_mod_in", { "ADSR5-adsr_out" } },
    { "AnalogFilter2-cutoffModIn", { "ADSR6-adsr_out" } },
    { "Sampler2-keyfollow_in", { "KeyFollow1-follow" } },
    { "Sampler2-trigger_in", { "KeyFollow1-trigger" } },
    { "AnalogOscillator2-keyfollow_in", { "KeyFollow1-follow" } },
    { "AnalogOscillator2-trigger_in", { "KeyFollow1-trigger" } },
    { "MultiSampler2-keyfollow_in", { "KeyFollow1-follow" } },
    { "MultiSampler2-trigger_in", { "KeyFollow1-trigger" } },
    { "MultiSampler2-velocity_in", { "KeyFollow1-velocity" } },
    { "MultiSampler2-midinote_in", { "KeyFollow1-midinote" } },
    { "AnalogFilter2-in0", { "Sampler2-out0", "MultiSampler2-out0", "AnalogOscillator2-out0" } },
    { "AnalogFilter2-in1", { "Sampler2-out1", "MultiSampler2-out1", "AnalogOscillator2-out1" } },
    { "VCA2-in0", { "AnalogFilter2-out0" } },
    { "VCA2-in1", { "AnalogFilter2-out1" } },
};

TEST_F (DefaultWiring, EveryVoiceGroupHoldsTheFiftyCablesOfItsTwoLayers)
{
    for (int v = 0; v < 33; ++v)
    {
        // The trailing dash matters for the startsWith check below: without it "Synth-Voice1"
        // would also match the ids of voices 10 to 19.
        const auto prefix = "Synth-Voice" + juce::String (v) + "-";
        int cablesInGroup = 0;

        for (const auto& c : voiceInputs)
        {
            juce::StringArray expected;
            for (const auto* s : c.sources)
                expected.add (prefix + s);
            EXPECT_EQ (sources (prefix + c.input), expected) << prefix << c.input;
        }

        // The table only proves the inputs it lists. Counting the cables on all inputs of the
        // group shows that none sits on an unlisted port. Cables are counted where they arrive, so
        // the envelope cables that leave a voice for the noise inputs are not part of the 50.
        for (auto* module : wired->graph.getGroup ("Voice" + juce::String (v))->getModules())
            for (auto* in : module->getInputs())
                for (auto* cable : in->cables)
                {
                    EXPECT_TRUE (cable->source->id.startsWith (prefix)) << "no cable crosses voice groups: " << cable->source->id
                                                                       << " -> " << in->id;
                    ++cablesInGroup;
                }

        EXPECT_EQ (cablesInGroup, 50) << v;
    }
}

TEST_F (DefaultWiring, UnwiredPortsOfTheVoices)
{
    for (int v = 0; v < 33; ++v)
    {
        auto* group = wired->graph.getGroup ("Voice" + juce::String (v));

        for (const auto* name : { "Atmosphere1", "Atmosphere2", "GroupOut1", "Engines1", "Engines2" })
            for (auto* in : group->getModule (name)->getInputs())
                EXPECT_TRUE (in->cables.isEmpty()) << in->id;

        // Velocity reaches the voice through the VCA and MultiSampler inputs instead, as the table
        // shows; the envelopes get only a trigger.
        for (int e = 1; e <= 6; ++e)
            EXPECT_TRUE (group->getModule ("ADSR" + juce::String (e))->getInput ("velocity_in")->cables.isEmpty());
    }

    // Nothing reads the atmosphere players, the group outputs or the amplifiers' outputs.
    for (auto* in : wired->graph.getAllInputs())
        for (auto* cable : in->cables)
        {
            const auto& type = cable->source->owner->getInfo().type;
            EXPECT_TRUE (type != "Atmosphere" && type != "GroupOut" && type != "VCA") << cable->source->id;
        }
}

TEST_F (DefaultWiring, InsertSlotNodesCollectTheirSlotInTypeOrder)
{
    for (const auto* chain : { "InsertFx-InsertFx0", "InsertFx-InsertFx1" })
        for (int slot = 1; slot <= 3; ++slot)
            for (int channel = 0; channel < 4; ++channel)
            {
                const auto id = juce::String (chain) + "-SlotNode" + juce::String (slot) + "-in" + juce::String (channel);
                juce::StringArray expected;

                // Insert effects feed just the first two channels of a slot node. For channels 2
                // and 3 the list stays empty, so the comparison below demands that those inputs
                // have no cable.
                if (channel < 2)
                    for (const auto* type : { "Bypass", "Crusher", "Waveshaper", "Noise", "TapeDrive", "TubeDistortion",
                                              "Chorus", "Lazer", "Vintage" })
                        expected.add (juce::String (chain) + "-" + type + juce::String (slot) + "-out" + juce::String (channel));

                EXPECT_EQ (sources (id), expected) << id;
            }
}

// Unlike the insert chains, all four channels are wired here: 7 types x 4 channels gives 28 cables
// into each slot node.
TEST_F (DefaultWiring, MasterSlotNodesCarryFourChannels)
{
    for (int slot = 1; slot <= 3; ++slot)
        for (int channel = 0; channel < 4; ++channel)
        {
            const auto id = "MasterFx-MasterFx0-SlotNode" + juce::String (slot) + "-in" + juce::String (channel);
            juce::StringArray expected;
            // The type has to become a juce::String first, since two plain character pointers
            // can't be joined with +.
            for (const auto* type : { "Bypass", "Reverb", "Shimmer", "Grains", "Delay", "Eq", "OTTCompressor" })
                expected.add ("MasterFx-MasterFx0-" + juce::String (type) + juce::String (slot) + "-out" + juce::String (channel));
            EXPECT_EQ (sources (id), expected) << id;
        }
}

struct SingleCableCase
{
    const char* input;
    const char* source; // nullptr: no cable
};

TEST_F (DefaultWiring, ChainEndsAndSingleCables)
{
    // A sample of each kind of link. Slot 1 is fed by InNode1 in an insert chain and by
    // Crossfader1 in the master chain; later slots are fed by the slot node before them. The
    // crossfader takes the first insert chain on inputs 0 and 1 and the second on inputs 2 and 3.
    const SingleCableCase cases[] = {
        { "InsertFx-InsertFx0-Bypass1-in0", "InsertFx-InsertFx0-InNode1-out0" },
        { "InsertFx-InsertFx0-Vintage1-in1", "InsertFx-InsertFx0-InNode1-out1" },
        { "InsertFx-InsertFx0-Bypass1-in2", nullptr },
        { "InsertFx-InsertFx1-Chorus3-in0", "InsertFx-InsertFx1-SlotNode2-out0" },
        { "InsertFx-InsertFx1-Chorus3-amountModIn", nullptr },
        { "InsertFx-InsertFx0-OutNode1-in0", "InsertFx-InsertFx0-SlotNode3-out0" },
        { "InsertFx-InsertFx1-OutNode1-in1", "InsertFx-InsertFx1-SlotNode3-out1" },
        { "MasterFx-MasterFx0-Crossfader1-in0", "InsertFx-InsertFx0-OutNode1-out0" },
        { "MasterFx-MasterFx0-Crossfader1-in1", "InsertFx-InsertFx0-OutNode1-out1" },
        { "MasterFx-MasterFx0-Crossfader1-in2", "InsertFx-InsertFx1-OutNode1-out0" },
        { "MasterFx-MasterFx0-Crossfader1-in3", "InsertFx-InsertFx1-OutNode1-out1" },
        { "MasterFx-MasterFx0-Crossfader1-levelModIn", nullptr },
        { "MasterFx-MasterFx0-Reverb1-in3", "MasterFx-MasterFx0-Crossfader1-out3" },
        { "MasterFx-MasterFx0-Bypass2-in1", "MasterFx-MasterFx0-SlotNode1-out1" },
        { "MasterFx-MasterFx0-Limiter1-in0", "MasterFx-MasterFx0-SlotNode3-out0" },
        { "MasterFx-MasterFx0-Limiter1-in3", "MasterFx-MasterFx0-SlotNode3-out3" },
        { "MasterFx-MasterFx0-Limiter1-sidechainIn0", nullptr },
        { "MasterFx-MasterFx0-OutModule1-in0", "MasterFx-MasterFx0-Limiter1-out0" },
        { "MasterFx-MasterFx0-OutModule1-in1", "MasterFx-MasterFx0-Limiter1-out1" },
        { "MasterFx-MasterFx0-OutModule1-levelModIn", nullptr },
        { "MasterFx-MasterFx0-InNode1-in0", nullptr },
        { "InsertFx-InsertFx0-ADSR1-trigger_in", nullptr },
        { "InsertFx-InsertFx1-ADSR1-trigger_in", nullptr },
        { "Modulation-Modulation0-Lfo1-trigIn", "Modulation-Modulation0-Trigger1-trigger" },
        { "Modulation-Modulation0-Lfo2-trigIn", "Modulation-Modulation0-Trigger1-trigger" },
        { "Modulation-Modulation0-PerformMod1-trigIn", "Modulation-Modulation0-Trigger1-trigger" },
        { "Modulation-Modulation0-PerformMod1-velIn", "Modulation-Modulation0-Trigger1-velocity" },
        { "Modulation-Modulation0-PerformMod1-amountModIn", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto found = sources (c.input);
        // An unwired input must give an empty list, which differs from a list holding one empty
        // string, so the null case needs its own check.
        if (c.source == nullptr)
            EXPECT_TRUE (found.isEmpty()) << c.input;
        else
            EXPECT_EQ (found, juce::StringArray (c.source)) << c.input;
    }

    // Nothing reads the insert groups' key followers and envelopes, the master in node, or
    // the limiter's last two channels.
    for (auto* in : wired->graph.getAllInputs())
        for (auto* cable : in->cables)
        {
            const auto& from = cable->source->id;
            EXPECT_FALSE (from.startsWith ("InsertFx-InsertFx0-KeyFollow1") || from.startsWith ("InsertFx-InsertFx1-ADSR1")
                          || from.startsWith ("MasterFx-MasterFx0-InNode1") || from == "MasterFx-MasterFx0-Limiter1-out2"
                          || from == "MasterFx-MasterFx0-Limiter1-out3")
                << from;
        }
}

// An insert chain has 9 types x 2 channels going into and out of the effects, 36 per slot and 108
// for three slots, plus 2 cables to OutNode1 and 2 from there to the crossfader: 112. The master
// chain has 7 x 4 x 2 = 56 per slot, 168 for three, plus 4 into the limiter: 172.
TEST_F (DefaultWiring, ChainCableCounts)
{
    int insert0 = 0, insert1 = 0, master = 0;

    for (auto* in : wired->graph.getAllInputs())
    {
        // The envelope cables start in the voice groups and have their own test, so the noise
        // inputs they land on are left out of the chain totals.
        if (in->id.endsWith ("-noiseADSRIn"))
            continue;

        for (auto* cable : in->cables)
        {
            // Cables are assigned by source, so the two from an insert chain's OutNode1 into the
            // master crossfader count for the insert chain. The master branch also checks the
            // destination and excludes OutModule1.
            const auto& from = cable->source->id;
            if (from.startsWith ("InsertFx-InsertFx0-"))
                ++insert0;
            else if (from.startsWith ("InsertFx-InsertFx1-"))
                ++insert1;
            else if (from.startsWith ("MasterFx-MasterFx0-") && in->id.startsWith ("MasterFx-MasterFx0-")
                     && ! in->id.startsWith ("MasterFx-MasterFx0-OutModule1"))
                ++master;
        }
    }

    EXPECT_EQ (insert0, 112);
    EXPECT_EQ (insert1, 112);
    EXPECT_EQ (master, 172);
}

TEST_F (DefaultWiring, NoiseInputsSumTheEnvelopeOfEveryVoice)
{
    for (int chain = 0; chain < 2; ++chain)
        for (int n = 1; n <= 3; ++n)
        {
            const auto id = "InsertFx-InsertFx" + juce::String (chain) + "-Noise" + juce::String (n) + "-noiseADSRIn";
            juce::StringArray expected;
            // The first insert chain takes ADSR1, the envelope that drives VCA1, and the second
            // takes ADSR4, which drives VCA2. Each noise input therefore has 33 sources in voice
            // order, and 2 chains x 3 modules x 33 gives the 198 in FixedCableTotals.
            for (int v = 0; v < 33; ++v)
                expected.add ("Synth-Voice" + juce::String (v) + (chain == 0 ? "-ADSR1-adsr_out" : "-ADSR4-adsr_out"));
            EXPECT_EQ (sources (id), expected) << id;
        }
}

// Layer 1's amplifier and the first insert chain's in node share offset 0, while layer 2's
// amplifier and the second chain's share offset 2. No cable leaves the VCAs, so a mismatch here
// would not show in the cable tests.
TEST_F (DefaultWiring, ChannelOffsets)
{
    for (int v = 0; v < 33; ++v)
    {
        auto* group = wired->graph.getGroup ("Voice" + juce::String (v));
        EXPECT_EQ (group->getModule ("VCA1")->getChannelOffset(), 0);
        EXPECT_EQ (group->getModule ("VCA2")->getChannelOffset(), 2);
    }
    EXPECT_EQ (wired->graph.findModule ("InsertFx-InsertFx0-InNode1")->getChannelOffset(), 0);
    EXPECT_EQ (wired->graph.findModule ("InsertFx-InsertFx1-InNode1")->getChannelOffset(), 2);
}

TEST (Wiring, ChannelHelpersMakeOnlyTheCablesWhosePortsExist)
{
    // Built with false as its second argument, this graph starts with no cables, so the counts
    // below are exactly what the helpers add.
    CatalogueGraph g ({}, false);

    // Four channels between two-channel modules: two cables, and no complaint.
    brc::wiring::connectChannels (*g.router, "InsertFx-InsertFx0-Chorus1", "InsertFx-InsertFx0-Lazer1", 4);
    EXPECT_EQ (g.countAllCables(), 2);
    EXPECT_EQ (g.sourcesOf ("InsertFx-InsertFx0-Lazer1-in1"), juce::StringArray ("InsertFx-InsertFx0-Chorus1-out1"));

    // A channel count of zero or less adds nothing. This pair of modules is still unconnected, so
    // a cable made by mistake would raise the count.
    brc::wiring::connectChannels (*g.router, "InsertFx-InsertFx0-Chorus2", "InsertFx-InsertFx0-Lazer2", 0);
    brc::wiring::connectChannels (*g.router, "InsertFx-InsertFx0-Chorus2", "InsertFx-InsertFx0-Lazer2", -3);
    EXPECT_EQ (g.countAllCables(), 2);

    // Only the first two channels are joined, which takes the total from 2 to 4 although the
    // limiter has four outputs.
    brc::wiring::connectStereo (*g.router, "MasterFx-MasterFx0-Limiter1", "MasterFx-MasterFx0-OutModule1");
    EXPECT_EQ (g.countAllCables(), 4);
    EXPECT_EQ (g.sourcesOf ("MasterFx-MasterFx0-OutModule1-in1"), juce::StringArray ("MasterFx-MasterFx0-Limiter1-out1"));
}
} // namespace
