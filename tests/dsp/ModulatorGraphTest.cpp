// The modulator modules inside the whole graph: the central factory makes the real module of
// every one of their types, they keep the port names the default wiring was laid with, and a
// graph rendering notes through them never touches the heap or the log on the audio thread.
// This executable counts every allocation made on a thread while that thread is marked.

#include "dsp/sources/Adsr.h"
#include "dsp/sources/Atmosphere.h"
#include "dsp/sources/Crossfader.h"
#include "dsp/sources/KeyFollow.h"
#include "dsp/sources/Lfo.h"
#include "dsp/sources/OutModule.h"
#include "dsp/sources/PerformMod.h"
#include "dsp/sources/RoutingNodes.h"
#include "dsp/sources/Trigger.h"
#include "dsp/sources/Vca.h"
#include "ModulatorTestSupport.h"

#include "graph/AudioGraph.h"
#include "graph/CableRouter.h"
#include "graph/DefaultWiring.h"

#include "support/AllocationCounting.h"
#include "support/CataloguePorts.h"

#include <atomic>
#include <functional>

using orvelle::test::ScopedAllocationCount;

namespace
{
using namespace orvelle::dsptest;

/** The modulator types and a test that a module is of the type's class. */
const std::vector<std::pair<const char*, std::function<bool (brc::AudioModule*)>>>& modulatorTypes()
{
    // Built once, on the first call, and handed out by reference afterwards. Each name is compared
    // with a catalogue record's type, and the dynamic_cast beside it answers false for null as
    // well as for an object of an unrelated class, so one check covers both.
    static const std::vector<std::pair<const char*, std::function<bool (brc::AudioModule*)>>> types {
        { "InNode", [] (brc::AudioModule* m) { return dynamic_cast<brc::InNode*> (m) != nullptr; } },
        { "SlotNode", [] (brc::AudioModule* m) { return dynamic_cast<brc::SlotNode*> (m) != nullptr; } },
        { "Bypass", [] (brc::AudioModule* m) { return dynamic_cast<brc::Bypass*> (m) != nullptr; } },
        { "GroupOut", [] (brc::AudioModule* m) { return dynamic_cast<brc::GroupOut*> (m) != nullptr; } },
        { "OutNode", [] (brc::AudioModule* m) { return dynamic_cast<brc::OutNode*> (m) != nullptr; } },
        { "Engines", [] (brc::AudioModule* m) { return dynamic_cast<brc::Engines*> (m) != nullptr; } },
        { "VCA", [] (brc::AudioModule* m) { return dynamic_cast<brc::VCA*> (m) != nullptr; } },
        { "OutModule", [] (brc::AudioModule* m) { return dynamic_cast<brc::OutModule*> (m) != nullptr; } },
        { "Crossfader", [] (brc::AudioModule* m) { return dynamic_cast<brc::Crossfader*> (m) != nullptr; } },
        { "ADSR", [] (brc::AudioModule* m) { return dynamic_cast<brc::ADSR*> (m) != nullptr; } },
        { "Lfo", [] (brc::AudioModule* m) { return dynamic_cast<brc::Lfo*> (m) != nullptr; } },
        { "KeyFollow", [] (brc::AudioModule* m) { return dynamic_cast<brc::KeyFollow*> (m) != nullptr; } },
        { "Trigger", [] (brc::AudioModule* m) { return dynamic_cast<brc::Trigger*> (m) != nullptr; } },
        { "PerformMod", [] (brc::AudioModule* m) { return dynamic_cast<brc::PerformMod*> (m) != nullptr; } },
        { "Atmosphere", [] (brc::AudioModule* m) { return dynamic_cast<brc::Atmosphere*> (m) != nullptr; } },
    };
    return types;
}

TEST (ModulatorGraph, TheFactoryMakesTheRealModuleForEveryCatalogueEntryOfTheseTypes)
{
    ParamSet params;
    int made = 0;

    for (int index = 0; index < brc::numCatalogueModules; ++index)
    {
        const auto record = brc::getModuleInfo (index);

        for (const auto& [type, isReal] : modulatorTypes())
        {
            // The names in the table are all different, so a record passes this test for at most
            // one row, and records of other types pass for none.
            if (record.type != type)
                continue;

            // The same record goes through the modulator factory directly and through the central
            // one. Checking both shows that the central factory hands these types on and doesn't
            // substitute another class.
            auto direct = brc::createModulatorModule (record, params.context());
            auto central = brc::createModule (record, params.context());
            ASSERT_TRUE (isReal (direct.get())) << record.id;
            ASSERT_TRUE (isReal (central.get())) << record.id;
            EXPECT_EQ (central->getId(), record.id);
            ++made;
        }
    }

    // Without a lower bound the test would pass even if no record matched, because the assertions
    // above would never run. The bound is strict: 33 * 12 is 396, so at least 397 modules must
    // have been made.
    EXPECT_GT (made, 33 * 12);

    // Other types are left to the other factories.
    EXPECT_EQ (brc::createModulatorModule (brc::getModuleInfo (brc::catalogue::firstVoiceIndex + 8), params.context()), nullptr);
    // A default-constructed record must give null too, not some fallback module.
    EXPECT_EQ (brc::createModulatorModule (brc::ModuleInfo(), params.context()), nullptr);
}

//==============================================================================
/** A whole graph, default-wired, built from the given factory. */
struct WiredGraph
{
    // The order matters: the modules and their ports have to exist before the router can lay
    // cables between them, so the graph is built first and the wiring calls come after the router.
    explicit WiredGraph (const brc::AudioGraph::ModuleFactory& factory)
    {
        graph.buildAudioGraph (factory);
        router = std::make_unique<brc::CableRouter> (graph, lock);
        brc::wiring::createDefaultConnections (*router);
        brc::wiring::wireNoiseEnvelopes (*router);
        brc::wiring::setDefaultChannelOffsets (graph);
    }

    brc::AudioGraph graph;
    juce::CriticalSection lock;
    // Declared last so that it is destroyed first, while the graph and the lock it was constructed
    // with are still alive.
    std::unique_ptr<brc::CableRouter> router;
};

brc::AudioGraph::ModuleFactory realModules (const ParamSet& params)
{
    // The lambda keeps a reference to the ParamSet, and so does the lookup inside each context.
    // The set must therefore outlive the factory and the graph, which is why the tests declare it
    // before the WiredGraph.
    return [&params] (const brc::ModuleInfo& info) { return brc::createModule (info, params.context()); };
}

TEST (ModulatorGraph, RealModulesKeepThePortsTheDefaultWiringUses)
{
    ParamSet params;
    WiredGraph real (realModules (params));

    const auto& modules = real.graph.getAllModules();
    ASSERT_EQ ((int) modules.size(), brc::numCatalogueModules);

    for (auto* module : modules)
    {
        const auto* expected = orvelle::test::findTypePorts (module->getInfo().type);
        ASSERT_NE (expected, nullptr) << module->getId();

        // Inputs are listed first, then outputs, each with its direction in front, as in "in in0".
        // Comparing whole lists catches a renamed, missing, extra or reordered port, and a port
        // that changed direction.
        juce::StringArray ports;
        for (auto* in : module->getInputs()) ports.add ("in " + in->getPortName());
        for (auto* out : module->getOutputs()) ports.add ("out " + out->getPortName());
        EXPECT_EQ (ports, orvelle::test::describeTypePorts (*expected)) << module->getId();
    }

    // The wiring found its ports: every voice's chain and the effect chains are cabled.
    int cables = 0;
    // Cables are held in the list of the input they end at, so adding up the inputs counts each
    // one once.
    for (auto* input : real.graph.getAllInputs())
        cables += input->cables.size();

    EXPECT_GT (cables, 33 * 50);
}

//==============================================================================
struct CountingLogger : public juce::Logger
{
    // Only counts, and leaves the text alone. The counter is atomic, so a line logged from another
    // thread is counted correctly too.
    void logMessage (const juce::String&) override { lines.fetch_add (1); }
    std::atomic<int> lines { 0 };
};

TEST (ModulatorGraph, RenderingNotesAllocatesNothingAndLogsNothing)
{
    ParamSet params;
    WiredGraph g (realModules (params));
    auto& graph = g.graph;
    graph.prepare (48000.0, 64);

    params.set ("Modulation-Modulation0-Lfo1-Shape", 4.0f); // the noise wave draws from its generator
    params.set ("Modulation-Modulation0-Lfo2-Hostsync", 1.0f);
    params.set ("MasterFx-MasterFx0-Crossfader1-ChAGain", -3.0f);

    auto* trigger = dynamic_cast<brc::Trigger*> (graph.findModule ("Modulation-Modulation0-Trigger1"));
    ASSERT_NE (trigger, nullptr);

    // Both lists follow the order of the voice groups, so one index means the same voice in each.
    // The graph owns the modules; these are plain pointers.
    std::vector<brc::KeyFollow*> keyFollows;
    std::vector<brc::ADSR*> envelopes;
    for (auto* voice : graph.getSynthLevel()->getGroups())
    {
        keyFollows.push_back (dynamic_cast<brc::KeyFollow*> (voice->getModule ("KeyFollow1")));
        envelopes.push_back (dynamic_cast<brc::ADSR*> (voice->getModule ("ADSR1")));
        ASSERT_NE (keyFollows.back(), nullptr);
    }

    // The buffers are sized before counting starts and hold 64 samples, the longest sub-block
    // rendered below.
    juce::AudioBuffer<float> levelBuffer (4, 64);
    juce::AudioBuffer<float> voiceBuffer (4, 64);
    EventBuffer events;

    float loudestEnvelope = 0.0f;

    auto renderSubBlock = [&] (int block, int numSamples)
    {
        // The notes a voice allocator would hand out between sub-blocks.
        const auto voice = (size_t) (block % 8);
        if (block % 16 == 0)
        {
            // The offset is a remainder of numSamples, so it lies inside the sub-block. Block 48
            // has 17 samples, for example, and starts note 48 at sample 14.
            keyFollows[voice]->startNote (48 + block % 24, 0.8f, block % numSamples);
            trigger->noteOn (48 + block % 24, 0.8f, 3);
        }
        else if (block % 16 == 8)
        {
            // Undoes the start made 8 blocks earlier: block 16 starts note 64 and block 24
            // computes 48 + 16 % 24, again 64. The voice index agrees as well, since it repeats
            // every 8 blocks.
            keyFollows[voice]->releaseNote (48 + (block - 8) % 24, 5);
            // True at blocks 8, 40 and 72, false at 24 and 56, so fast and normal releases
            // alternate.
            envelopes[voice]->setFastRelease (block % 32 == 8);
            trigger->noteOff (48 + (block - 8) % 24, 5);
        }
        keyFollows[9]->setPitchWheel ((float) (block % 7) / 7.0f);

        levelBuffer.clear();
        events.clear();
        graph.setTempo (100.0f + (float) (block % 5));
        // Modulation runs before the voices, and the effects last, so that each stage can read
        // what the earlier ones produced in this sub-block.
        graph.getModulationLevel()->process (events, levelBuffer, numSamples);

        for (auto* voiceGroup : graph.getSynthLevel()->getGroups())
        {
            events.clear();
            // The voices share this buffer, so it is cleared for each one; otherwise the sum below
            // would add earlier voices again.
            voiceBuffer.clear();
            voiceGroup->process (events, voiceBuffer, numSamples);

            for (int c = 0; c < 4; ++c)
                levelBuffer.addFrom (c, 0, voiceBuffer, c, 0, numSamples);
        }

        // The last argument is false at blocks 49, 99 and so on, which puts both of its values
        // under the allocation count.
        graph.renderEffectLevels (events, levelBuffer, numSamples, block % 50 != 49);

        for (auto* envelope : envelopes)
            loudestEnvelope = juce::jmax (loudestEnvelope, envelope->getEnvelopeValue());
    };

    CountingLogger logger;
    juce::Logger::setCurrentLogger (&logger);

    // Block 0 is rendered before counting begins, so allocations made only on the first render
    // aren't held against the graph. Its log lines do count, as the logger is already installed.
    renderSubBlock (0, 64);

    {
        ScopedAllocationCount counter;
        // Every third block has 17 samples, which leaves one over after groups of 4, 8 or 16, so
        // odd lengths are exercised along with full blocks.
        for (int block = 1; block < 3000; ++block)
            renderSubBlock (block, block % 3 == 0 ? 17 : 64);
        EXPECT_EQ (counter.count(), 0);
    }

    // JUCE doesn't own the current logger, and this one lives on the stack, so it has to be
    // uninstalled before the test returns. The check inside the counted scope is an EXPECT, which
    // doesn't return early and skip this.
    juce::Logger::setCurrentLogger (nullptr);
    EXPECT_EQ (logger.lines.load(), 0);

    // The notes were played: the key follows opened the voices' envelopes through the wiring.
    EXPECT_GT (loudestEnvelope, 0.5f);
}
} // namespace
