/*
 * Lays the fixed cables by composing port id patterns and passing them to CableRouter::connect
 * with an empty uuid. Voice cables come from one table, walked once as written and once translated
 * to layer 2; effect chains come from a slot loop; the remaining ends are spelled out. Patterns
 * are resolved at the moment of each call, so the graph's modules must exist before any of this
 * runs. The noise envelopes and the channel offsets are separate steps that
 * createDefaultConnections does not call.
 */
#include "graph/DefaultWiring.h"

#include "core/Identifiers.h"

#include <array>
#include <cstring>

namespace brc::wiring
{
namespace
{
// One cable of a voice, named without its voice group; connectVoiceRow adds the "Synth-Voice*-"
// part. The plain pointers are sound because the rows hold string literals, which live as long as
// the program.
struct VoiceRow
{
    const char* sourceInstance;
    const char* sourcePort;
    const char* destinationInstance;
    const char* destinationPort;
};

// The cables of sound layer 1 inside one voice group, in the order they are laid. Layer 2
// repeats them with its own envelopes, sources, filter and amplifier; the key follower is shared.
constexpr std::array<VoiceRow, 25> layerOneRows { {
    { "KeyFollow1", "trigger", "ADSR1", "trigger_in" },
    { "KeyFollow1", "trigger", "ADSR2", "trigger_in" },
    { "KeyFollow1", "trigger", "ADSR3", "trigger_in" },
    { "ADSR1", "adsr_out", "VCA1", "adsr_in" },
    { "KeyFollow1", "velocity", "VCA1", "vel_in" },
    { "ADSR2", "adsr_out", "Sampler1", "pitch_mod_in" },
    { "ADSR2", "adsr_out", "MultiSampler1", "pitch_mod_in" },
    { "ADSR2", "adsr_out", "AnalogOscillator1", "pitch_mod_in" },
    { "ADSR3", "adsr_out", "AnalogFilter1", "cutoffModIn" },
    { "KeyFollow1", "follow", "Sampler1", "keyfollow_in" },
    { "KeyFollow1", "trigger", "Sampler1", "trigger_in" },
    { "KeyFollow1", "follow", "AnalogOscillator1", "keyfollow_in" },
    { "KeyFollow1", "trigger", "AnalogOscillator1", "trigger_in" },
    { "KeyFollow1", "follow", "MultiSampler1", "keyfollow_in" },
    { "KeyFollow1", "trigger", "MultiSampler1", "trigger_in" },
    { "KeyFollow1", "velocity", "MultiSampler1", "velocity_in" },
    { "KeyFollow1", "midinote", "MultiSampler1", "midinote_in" },
    { "Sampler1", "out0", "AnalogFilter1", "in0" },
    { "Sampler1", "out1", "AnalogFilter1", "in1" },
    { "MultiSampler1", "out0", "AnalogFilter1", "in0" },
    { "MultiSampler1", "out1", "AnalogFilter1", "in1" },
    { "AnalogOscillator1", "out0", "AnalogFilter1", "in0" },
    { "AnalogOscillator1", "out1", "AnalogFilter1", "in1" },
    { "AnalogFilter1", "out0", "VCA1", "in0" },
    { "AnalogFilter1", "out1", "VCA1", "in1" },
} };

// Translates a layer 1 instance name to its layer 2 twin. A table is needed because the numbers do
// not shift evenly: ADSR1 becomes ADSR4, while VCA1 becomes VCA2. A name without an entry comes
// back unchanged, which is how KeyFollow1 ends up shared. A new layer 1 instance in layerOneRows
// therefore needs an entry here too, or the second pass would cable layer 2 to the layer 1 module.
juce::String toLayerTwo (const char* instance)
{
    static const std::array<std::pair<const char*, const char*>, 8> layerTwo { {
        { "ADSR1", "ADSR4" }, { "ADSR2", "ADSR5" }, { "ADSR3", "ADSR6" }, { "Sampler1", "Sampler2" },
        { "MultiSampler1", "MultiSampler2" }, { "AnalogOscillator1", "AnalogOscillator2" },
        { "AnalogFilter1", "AnalogFilter2" }, { "VCA1", "VCA2" } } };

    // The text is compared, not the pointers, since equal literals need not share an address.
    for (const auto& [one, two] : layerTwo)
        if (std::strcmp (one, instance) == 0)
            return two;

    return instance;
}

// Lays one row in every voice group with a single call. The "*" in the destination makes the
// router join ports of the same group only, so with 33 voice groups a row gives 33 cables, not 33
// x 33 = 1089.
void connectVoiceRow (CableRouter& router, const juce::String& sourceInstance, const char* sourcePort,
                      const juce::String& destinationInstance, const char* destinationPort)
{
    router.connect ({}, "Synth-Voice*-" + sourceInstance + "-" + sourcePort,
                    "Synth-Voice*-" + destinationInstance + "-" + destinationPort);
}

// Builds a new list with "Bypass" in front; the list passed in stays unchanged.
juce::StringArray withBypass (const juce::StringArray& effectTypes)
{
    juce::StringArray types { "Bypass" };
    types.addArray (effectTypes);
    return types;
}
} // namespace

void connectStereo (CableRouter& router, const juce::String& sourceModuleId, const juce::String& destinationModuleId)
{
    router.connect ({}, sourceModuleId + "-out0", destinationModuleId + "-in0");
    router.connect ({}, sourceModuleId + "-out1", destinationModuleId + "-in1");
}

void connectChannels (CableRouter& router, const juce::String& sourceModuleId,
                      const juce::String& destinationModuleId, int channelCount)
{
    for (int c = 0; c < channelCount; ++c)
        router.connect ({}, sourceModuleId + "-out" + juce::String (c), destinationModuleId + "-in" + juce::String (c));
}

// The modules of a slot lie in parallel between two nodes. For group "InsertFx-InsertFx0", slot 1
// runs from InNode1 through Bypass1 and its siblings to SlotNode1, and slot 2 starts at SlotNode1.
// With T types, S slots and C channels this asks for 2 x T x S x C + C cables. A slotCount of 0
// joins the first node straight to the last, but an empty type list with slots present leaves each
// slot node without a feed.
void wireSlotChain (CableRouter& router, const juce::String& groupId, const juce::String& firstNodeId,
                    const juce::String& lastNodeId, const juce::StringArray& moduleTypes, int slotCount,
                    int channelCount)
{
    auto previous = firstNodeId;

    for (int n = 1; n <= slotCount; ++n)
    {
        const auto slotNode = groupId + "-SlotNode" + juce::String (n);

        for (const auto& type : moduleTypes)
            connectChannels (router, previous, groupId + "-" + type + juce::String (n), channelCount);

        for (const auto& type : moduleTypes)
            connectChannels (router, groupId + "-" + type + juce::String (n), slotNode, channelCount);

        // The next slot, or the closing connection after the loop, reads from this node; without
        // the step every slot would hang off the first node.
        previous = slotNode;
    }

    connectChannels (router, previous, lastNodeId, channelCount);
}

void createInsertFx0Connections (CableRouter& router)
{
    wireSlotChain (router, "InsertFx-InsertFx0", "InsertFx-InsertFx0-InNode1", "InsertFx-InsertFx0-OutNode1",
                   withBypass (InsertEffectTypes), 3, 2);
    router.connect ({}, "InsertFx-InsertFx0-OutNode1-out0", "MasterFx-MasterFx0-Crossfader1-in0");
    router.connect ({}, "InsertFx-InsertFx0-OutNode1-out1", "MasterFx-MasterFx0-Crossfader1-in1");
}

void createInsertFx1Connections (CableRouter& router)
{
    wireSlotChain (router, "InsertFx-InsertFx1", "InsertFx-InsertFx1-InNode1", "InsertFx-InsertFx1-OutNode1",
                   withBypass (InsertEffectTypes), 3, 2);
    // Written out because connectChannels keeps the channel number, while this chain must land two
    // inputs higher, beside the first chain's in0 and in1.
    router.connect ({}, "InsertFx-InsertFx1-OutNode1-out0", "MasterFx-MasterFx0-Crossfader1-in2");
    router.connect ({}, "InsertFx-InsertFx1-OutNode1-out1", "MasterFx-MasterFx0-Crossfader1-in3");
}

void createMasterFxConnections (CableRouter& router)
{
    wireSlotChain (router, "MasterFx-MasterFx0", "MasterFx-MasterFx0-Crossfader1", "MasterFx-MasterFx0-Limiter1",
                   withBypass (MasterEffectTypes), 3, 4);
}

void createDefaultConnections (CableRouter& router)
{
    for (const auto& row : layerOneRows)
        connectVoiceRow (router, row.sourceInstance, row.sourcePort, row.destinationInstance, row.destinationPort);

    // Only instance names are translated; port names are the same in both layers. The row from
    // ADSR1 to VCA1 becomes ADSR4 to VCA2.
    for (const auto& row : layerOneRows)
        connectVoiceRow (router, toLayerTwo (row.sourceInstance), row.sourcePort, toLayerTwo (row.destinationInstance),
                         row.destinationPort);

    createInsertFx0Connections (router);
    createInsertFx1Connections (router);
    createMasterFxConnections (router);

    router.connect ({}, "Modulation-Modulation0-Trigger1-trigger", "Modulation-Modulation0-Lfo1-trigIn");
    router.connect ({}, "Modulation-Modulation0-Trigger1-trigger", "Modulation-Modulation0-Lfo2-trigIn");
    router.connect ({}, "Modulation-Modulation0-Trigger1-trigger", "Modulation-Modulation0-PerformMod1-trigIn");
    router.connect ({}, "Modulation-Modulation0-Trigger1-velocity", "Modulation-Modulation0-PerformMod1-velIn");

    // The master chain brings four channels to the limiter, but only out0 and out1 are cabled
    // onward.
    connectStereo (router, "MasterFx-MasterFx0-Limiter1", "MasterFx-MasterFx0-OutModule1");
}

void wireNoiseEnvelopes (CableRouter& router)
{
    // The destination has no "*" and lies outside the voices, so the same-group rule does not
    // apply and each call joins all matched envelopes to one Noise input.
    for (int n = 1; n <= 3; ++n)
        router.connect ({}, "Synth-Voice*-ADSR1-adsr_out", "InsertFx-InsertFx0-Noise" + juce::String (n) + "-noiseADSRIn");

    // ADSR4 is what toLayerTwo gives for ADSR1, so the second chain follows the layer 2 envelope.
    for (int n = 1; n <= 3; ++n)
        router.connect ({}, "Synth-Voice*-ADSR4-adsr_out", "InsertFx-InsertFx1-Noise" + juce::String (n) + "-noiseADSRIn");
}

// These offsets are the link between voices and insert chains, as no cable laid here joins a VCA
// to an InNode1. The pairs must agree: VCA1 and the first chain share offset 0, VCA2 and the
// second share offset 2. Changing one side alone would make a chain read other channels than its
// layer writes. Absent modules are skipped.
void setDefaultChannelOffsets (AudioGraph& graph)
{
    if (auto* synth = graph.getSynthLevel())
        for (auto* group : synth->getGroups())
        {
            if (auto* vca = group->getModule ("VCA1"))
                vca->setChannelOffset (0);

            if (auto* vca = group->getModule ("VCA2"))
                vca->setChannelOffset (2);
        }

    if (auto* node = graph.findModule ("InsertFx-InsertFx0-InNode1"))
        node->setChannelOffset (0);

    if (auto* node = graph.findModule ("InsertFx-InsertFx1-InNode1"))
        node->setChannelOffset (2);
}
} // namespace brc::wiring
