/*
 * Reaches into the voice groups by name to set enable parameters and hand out sample players. The
 * layer switches go to the polyphonic voices only, the sample players of the mono voice are
 * included, and a group or module that is not found is passed over silently.
 */
#include "graph/GraphBindings.h"

namespace brc::bindings
{
// Positions match voice numbers only while no group is missing: without "Voice3", element 3 is
// "Voice4".
juce::Array<AudioGraph::Group*> getPolyVoiceGroups (const AudioGraph& graph)
{
    juce::Array<AudioGraph::Group*> groups;

    for (int k = 0; k < numPolyVoices; ++k)
        if (auto* group = graph.getGroup ("Voice" + juce::String (k)))
            groups.add (group);

    return groups;
}

AudioGraph::Group* getMonoVoiceGroup (const AudioGraph& graph)
{
    // Voice numbers start at 0, so the count itself, 32, is the first number after the polyphonic
    // voices.
    return graph.getGroup ("Voice" + juce::String (numPolyVoices));
}

void bindLayerEnableParams (const AudioGraph& graph, const ParamLookup& lookupParam)
{
    // An empty lookup counts as a switch not found. The null is still passed to setEnableParam
    // below, replacing whatever the module had.
    auto* layerOne = lookupParam != nullptr ? lookupParam ("Synth-Engines1-On") : nullptr;
    auto* layerTwo = lookupParam != nullptr ? lookupParam ("Synth-Engines2-On") : nullptr;

    for (auto* voice : getPolyVoiceGroups (graph))
    {
        for (const auto* name : { "Sampler1", "MultiSampler1", "AnalogOscillator1", "AnalogFilter1", "VCA1" })
            if (auto* module = voice->getModule (name))
                module->setEnableParam (layerOne);

        for (const auto* name : { "Sampler2", "MultiSampler2", "AnalogOscillator2", "AnalogFilter2", "VCA2" })
            if (auto* module = voice->getModule (name))
                module->setEnableParam (layerTwo);
    }
}

void registerVoiceSamplers (const AudioGraph& graph, const SamplerRegistry& registry)
{
    // The appender is tested before it is called, because calling an empty std::function throws.
    auto hand = [] (AudioGraph::Group& voice, const char* name, const std::function<void (AudioModule&)>& append)
    {
        if (append == nullptr)
            return;

        if (auto* module = voice.getModule (name))
            append (*module);
    };

    auto registerVoice = [&] (AudioGraph::Group& voice)
    {
        hand (voice, "Sampler1", registry.simplerA);
        hand (voice, "Sampler2", registry.simplerB);
        hand (voice, "MultiSampler1", registry.instrumentA);
        hand (voice, "MultiSampler2", registry.instrumentB);
    };

    for (auto* voice : getPolyVoiceGroups (graph))
        registerVoice (*voice);

    // The mono voice plays both kinds of sample player too, so its multi-samplers are handed to
    // the instrument managers like its samplers are to the simpler managers.
    if (auto* mono = getMonoVoiceGroup (graph))
        registerVoice (*mono);
}
} // namespace brc::bindings
