#pragma once

#include "graph/AudioGraph.h"
#include "graph/AudioModule.h"
#include "graph/ParamLookup.h"

#include <functional>

namespace brc
{
/** Ties the voice modules to engine-level controls and services, once, right after the graph
    is built and wired. The engine owns the voices: polyphonic voice k renders the group
    "Voice<k>" (k = 0 .. 31) and the mono voice "Voice32"; these functions reach the modules of a
    voice through its group, in group order, by catalogue instance name.

    Thread: the one that builds the engine, before any audio. Both steps are made once and never
    undone.
*/
namespace bindings
{
    /** Number of polyphonic voices; their groups are "Voice0" to "Voice31". */
    inline constexpr int numPolyVoices = 32;

    /** The groups of the polyphonic voices, "Voice0" first (missing groups are left out). */
    juce::Array<AudioGraph::Group*> getPolyVoiceGroups (const AudioGraph& graph);

    /** The group of the mono voice ("Voice32"), or null. */
    AudioGraph::Group* getMonoVoiceGroup (const AudioGraph& graph);

    /** Makes "Synth-Engines1-On" the enable parameter of Sampler1, MultiSampler1,
        AnalogOscillator1, AnalogFilter1 and VCA1, and "Synth-Engines2-On" that of their layer-2
        twins, in every polyphonic voice; the mono voice keeps what its modules were built with.
        Each switch is looked up once; a switch that is not found leaves those modules without
        an enable parameter. */
    void bindLayerEnableParams (const AudioGraph& graph, const ParamLookup& lookupParam);

    /** Where registerVoiceSamplers hands the sample players: one appender per manager. */
    struct SamplerRegistry
    {
        std::function<void (AudioModule&)> simplerA;       ///< "SIMPLERA": every Sampler1
        std::function<void (AudioModule&)> simplerB;       ///< "SIMPLERB": every Sampler2
        std::function<void (AudioModule&)> instrumentA;    ///< "INSTRUMENTA": every MultiSampler1
        std::function<void (AudioModule&)> instrumentB;    ///< "INSTRUMENTB": every MultiSampler2
    };

    /** Hands the voices' sample players to the managers that feed them: for each polyphonic
        voice in order its Sampler1, Sampler2, MultiSampler1 and MultiSampler2, then the mono
        voice's four, so that a loaded sample or instrument reaches every voice (33 modules per
        manager). Empty appenders are skipped. */
    void registerVoiceSamplers (const AudioGraph& graph, const SamplerRegistry& registry);
} // namespace bindings
} // namespace brc
