// What the least forms of the simple-sampler and instrument managers share until the content
// library is built: a state id and the sample players of every voice that a loaded sample will
// reach. Nothing is loaded and the preset's child of that id is neither read nor written.

#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace brc
{
class AudioModule;
class Engine;

/** The players one layer's manager feeds, registered once at start-up. Thread: message thread. */
class SamplerFeed
{
public:
    SamplerFeed (Engine& ownerEngine, const juce::Identifier& id, juce::ValueTree& tree)
        : engine (ownerEngine),
          stateId (id),
          presetTree (tree)
    {
        juce::ignoreUnused (engine, presetTree);
    }

    virtual ~SamplerFeed() = default;

    /** Adds one voice's player once (not owned; it lives as long as the engine's graph). */
    void addSampler (AudioModule& player) { samplers.addIfNotAlreadyThere (&player); }

    const juce::Array<AudioModule*>& getSamplers() const noexcept { return samplers; }
    const juce::Identifier& getStateId() const noexcept { return stateId; }

private:
    Engine& engine;
    const juce::Identifier stateId;
    juce::ValueTree& presetTree; // the preset manager's live tree
    juce::Array<AudioModule*> samplers;

    JUCE_DECLARE_NON_COPYABLE (SamplerFeed)
};
} // namespace brc
