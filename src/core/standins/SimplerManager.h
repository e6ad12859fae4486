// The least form of the simple-sampler manager until the content library is built: it knows its
// state id and the sample players of every voice that it will feed, and loads nothing.

#pragma once

#include "core/standins/SamplerFeed.h"

namespace brc
{
/**
    Feeds the single-sample samplers of one layer ("SIMPLERA" or "SIMPLERB"): every voice's
    Sampler module of that layer is registered here once at start-up, so that a loaded sample
    reaches all of them. In this form nothing is loaded and the preset's child of that id is
    neither read nor written.

    Thread: message thread.
*/
class SimplerManager : public SamplerFeed
{
public:
    SimplerManager (Engine& engine, const juce::Identifier& stateId, juce::ValueTree& presetTree);
    ~SimplerManager() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimplerManager)
};
} // namespace brc
