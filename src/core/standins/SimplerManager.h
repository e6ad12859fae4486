// The least form of the simple-sampler manager until the content library is built: it knows its
// state id and the sample players of every voice that it will feed, and loads nothing.

#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace brc
{
class AudioModule;
class Engine;

/**
    Feeds the single-sample samplers of one layer ("SIMPLERA" or "SIMPLERB"): every voice's Sampler module of that layer is registered here once at
    start-up, so that a loaded sample reaches all of them. In this form nothing is loaded and
    the preset's child of that id is neither read nor written.

    Thread: message thread.
*/
class SimplerManager
{
public:
    SimplerManager (Engine& engine, const juce::Identifier& stateId, juce::ValueTree& presetTree);
    ~SimplerManager();

    /** Adds one voice's player (not owned; it lives as long as the engine's graph). */
    void addSampler (AudioModule& player);

    const juce::Array<AudioModule*>& getSamplers() const noexcept { return samplers; }
    const juce::Identifier& getStateId() const noexcept { return stateId; }

private:
    Engine& engine;
    const juce::Identifier stateId;
    juce::ValueTree& presetTree; // the preset manager's live tree
    juce::Array<AudioModule*> samplers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimplerManager)
};
} // namespace brc
