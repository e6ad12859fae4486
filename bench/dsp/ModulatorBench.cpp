// Costs of the modulators on the audio thread: one 64-sample block of each module type in its
// busiest state, and the modulator share of a voice (key follow, six envelopes, two amplifiers,
// the group output and the layer holders) with a note held, as a fraction of the sub-block
// budget at 48 kHz. The graph is the product's, but the voices' sound sources and filters are
// disabled (they take their inactive step, clearing their outputs), so the numbers are the
// modulators' own.

#include "core/EventBuffer.h"
#include "dsp/ModuleFactory.h"
#include "dsp/sources/KeyFollow.h"
#include "dsp/sources/Trigger.h"
#include "graph/AudioGraph.h"
#include "graph/CableRouter.h"
#include "graph/DefaultWiring.h"
#include "graph/ModuleCatalogue.h"
#include "params/ModuleParameterCreators.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace
{
constexpr double subBlockBudgetSeconds = 64.0 / 48000.0;

/** Every module parameter, found by id, without a processor. */
struct Params
{
    Params()
    {
        list = brc::createAllParameters (tree, nullptr);
        for (auto& p : list)
            byId[p->getParameterID()] = p.get();
    }

    brc::ModuleContext context() const
    {
        brc::ModuleContext c;
        c.lookupParam = [this] (const juce::String& id)
        {
            const auto it = byId.find (id);
            return it != byId.end() ? it->second : nullptr;
        };
        return c;
    }

    juce::ValueTree tree { "PRESET" };
    brc::ParameterList list;
    std::map<juce::String, brc::AudioParam*> byId;
};

/** The whole graph, wired, with the voices' sound sources and filters disabled. */
struct Rig
{
    Rig()
    {
        const auto context = params.context();
        graph.buildAudioGraph ([context] (const brc::ModuleInfo& info) { return brc::createModule (info, context); });

        for (auto* voice : graph.getSynthLevel()->getGroups())
            for (auto* module : voice->getModules())
                if (juce::StringArray { "Sampler", "MultiSampler", "AnalogOscillator", "AnalogFilter" }.contains (module->getInfo().type))
                    module->setDisabled (true);

        router = std::make_unique<brc::CableRouter> (graph, lock);
        brc::wiring::createDefaultConnections (*router);
        brc::wiring::wireNoiseEnvelopes (*router);
        brc::wiring::setDefaultChannelOffsets (graph);
        graph.prepare (48000.0, 64);

        // Every voice holds a note; long envelope times keep them in their curves.
        for (auto* voice : graph.getSynthLevel()->getGroups())
            if (auto* keyFollow = dynamic_cast<brc::KeyFollow*> (voice->getModule ("KeyFollow1")))
                keyFollow->startNote (60, 0.8f, 0);

        if (auto* trigger = dynamic_cast<brc::Trigger*> (graph.findModule ("Modulation-Modulation0-Trigger1")))
            trigger->noteOn (60, 0.8f, 0);
    }

    Params params;
    brc::AudioGraph graph;
    juce::CriticalSection lock;
    std::unique_ptr<brc::CableRouter> router;
};

Rig& rig()
{
    static Rig instance;
    return instance;
}

void voicesWithModulators (benchmark::State& state)
{
    auto& r = rig();
    const int numVoices = (int) state.range (0);
    juce::AudioBuffer<float> voiceBuffer (4, 64);
    EventBuffer events;
    auto& voices = r.graph.getSynthLevel()->getGroups();

    const auto start = juce::Time::getHighResolutionTicks();

    for (auto _ : state)
        for (int v = 0; v < numVoices; ++v)
        {
            events.clear();
            voiceBuffer.clear();
            voices[v]->process (events, voiceBuffer, 64);
            benchmark::DoNotOptimize (voiceBuffer.getReadPointer (0));
        }

    const auto elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    state.counters["budgetPercent"] = 100.0 * elapsed / ((double) state.iterations() * subBlockBudgetSeconds);
    state.counters["usPerVoice"] = 1.0e6 * elapsed / ((double) state.iterations() * numVoices);
}
BENCHMARK (voicesWithModulators)->Arg (1)->Arg (8)->Arg (33)->Unit (benchmark::kMicrosecond);

/** One module of the rig, rendered alone (its inputs keep what the rig last gave them). */
void singleModule (benchmark::State& state, const char* moduleId)
{
    auto* module = rig().graph.findModule (moduleId);
    juce::AudioBuffer<float> buffer (4, 64);
    EventBuffer events;

    for (auto _ : state)
    {
        events.clear();
        module->processBlock (events, buffer, 64);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed (state.iterations() * 64);
}
BENCHMARK_CAPTURE (singleModule, adsr, "Synth-Voice0-ADSR1")->Unit (benchmark::kNanosecond);
BENCHMARK_CAPTURE (singleModule, keyFollow, "Synth-Voice0-KeyFollow1")->Unit (benchmark::kNanosecond);
BENCHMARK_CAPTURE (singleModule, vca, "Synth-Voice0-VCA1")->Unit (benchmark::kNanosecond);
BENCHMARK_CAPTURE (singleModule, lfo, "Modulation-Modulation0-Lfo1")->Unit (benchmark::kNanosecond);
BENCHMARK_CAPTURE (singleModule, performMod, "Modulation-Modulation0-PerformMod1")->Unit (benchmark::kNanosecond);
BENCHMARK_CAPTURE (singleModule, crossfader, "MasterFx-MasterFx0-Crossfader1")->Unit (benchmark::kNanosecond);
BENCHMARK_CAPTURE (singleModule, outModule, "MasterFx-MasterFx0-OutModule1")->Unit (benchmark::kNanosecond);
BENCHMARK_CAPTURE (singleModule, outNode, "InsertFx-InsertFx0-OutNode1")->Unit (benchmark::kNanosecond);
} // namespace
