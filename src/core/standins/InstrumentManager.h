// The least form of the instrument manager until the content library is built: it knows its
// state id and the sample players of every voice that it will feed, and loads nothing.

#pragma once

#include "core/standins/SamplerFeed.h"

namespace brc
{
/**
    Feeds the multi-sample instruments of one layer ("INSTRUMENTA" or "INSTRUMENTB"): every
    voice's MultiSampler module of that layer is registered here once at start-up, so that a
    loaded sample reaches all of them. In this form nothing is loaded and the preset's child of
    that id is neither read nor written.

    Thread: message thread.
*/
class InstrumentManager : public SamplerFeed
{
public:
    InstrumentManager (Engine& engine, const juce::Identifier& stateId, juce::ValueTree& presetTree);
    ~InstrumentManager() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentManager)
};
} // namespace brc
