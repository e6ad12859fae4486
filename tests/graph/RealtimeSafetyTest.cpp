// The graph's audio-thread work must not touch the heap: this executable counts every
// allocation made on a thread while that thread is marked as rendering.
#include "graph/GraphTestSupport.h"
#include "graph/NodeManager.h"
#include "library/PresetManager.h"
#include "support/AllocationCounting.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using orvelle::test::ScopedAllocationCount;

namespace
{
using namespace orvelle::graphtest;

TEST (RealtimeSafety, RenderingTheGraphAllocatesNothing)
{
    brc::PresetManager presets;
    CatalogueGraph g ({}, false);
    brc::NodeManager nodes (g.graph, g.lock, presets);
    brc::wiring::createDefaultConnections (nodes);
    brc::wiring::wireNoiseEnvelopes (nodes);
    brc::wiring::setDefaultChannelOffsets (g.graph);
    nodes.addConnection ("Modulation-Modulation0-Lfo1-out", "Synth-AnalogFilter1-cutoffModIn", 0.5f);
    nodes.addConnection ("Modulation-Modulation0-Lfo2-out", "Synth-AnalogFilter2-driveModIn", 1.0f);
    orvelle::test::runTimersFor (20);
    ASSERT_EQ (nodes.getNumConnectionCables(), 66);

    g.graph.prepare (48000.0, 64);
    juce::AudioBuffer<float> work (4, 64);
    EventBuffer events;
    const juce::String masterName ("MasterFx");
    bool levelFound = true;

    auto renderSubBlock = [&] (int numSamples, float tempo)
    {
        work.clear();
        for (int ch = 0; ch < 4; ++ch)
            work.setSample (ch, 0, 0.25f);

        g.graph.setTempo (tempo);
        g.graph.getModulationLevel()->process (events, work, numSamples);
        for (auto* voice : g.graph.getSynthLevel()->getGroups())
            voice->process (events, work, numSamples);
        g.graph.renderEffectLevels (events, work, numSamples, true);
        g.graph.renderEffectLevels (events, work, numSamples, false);

        // Looking a level up by a name made beforehand is fine on the audio thread too.
        levelFound = levelFound && g.graph.getLevel (masterName) == g.graph.getMasterFxLevel();
    };

    renderSubBlock (64, 120.0f);

    ScopedAllocationCount counter;
    for (int block = 0; block < 50; ++block)
        renderSubBlock (block % 2 == 0 ? 64 : 17, 100.0f + (float) block);

    EXPECT_EQ (counter.count(), 0);
    EXPECT_TRUE (levelFound);
}
} // namespace
