// Cost of the reverb and the shimmer per 64-sample block at 48 and 96 kHz, with and without
// crossfades (range 1: the room moves every block, so a crossfade between delay sets runs in
// almost every block): the mean from the benchmark, the 99th percentile and the maximum of the
// single blocks (p99_ns, max_ns), the heap allocations of the timed blocks (allocations) and the
// memory the module's two engines hold after prepare (engine_bytes).

#include "core/EventBuffer.h"
#include "dsp/effects/Reverb.h"
#include "dsp/effects/Shimmer.h"
#include "graph/ModuleCatalogue.h"
#include "params/ModuleParameterCreators.h"
#include "params/ParameterIds.h"
#include "support/AllocationCounting.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>

namespace
{
brc::ModuleInfo recordFor (const juce::String& moduleId)
{
    for (int i = 0; i < brc::numCatalogueModules; ++i)
        if (auto info = brc::getModuleInfo (i); info.id == moduleId)
            return info;
    return {};
}

template <typename ModuleClass>
void runReverbBlocks (benchmark::State& state, const juce::String& moduleId)
{
    const auto record = recordFor (moduleId);
    juce::ValueTree tree { "PARAMS" };
    brc::ParameterList list;
    brc::createModuleParameters (tree, nullptr, list, record);
    std::map<juce::String, brc::AudioParam*> byId;

    for (auto& p : list)
        byId[p->getParameterID()] = p.get();

    brc::ModuleContext context;
    context.lookupParam = [&byId] (const juce::String& id) { return byId.count (id) ? byId[id] : nullptr; };
    ModuleClass module (record, context);

    const auto set = [&] (const char* key, float plain)
    {
        auto* p = byId[brc::buildModuleParamId (record, key)];
        p->setValue (p->convertTo0to1 (plain));
    };

    set ("on", 1.0f);
    set ("drywetA", 0.5f);
    set ("drywetB", 0.5f);
    module.prepare ((double) state.range (0), 64);

    std::mt19937 generator (3);

    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 64; ++i)
            module.getInput ("in" + juce::String (k))->buffer.setSample (0, i, (float) generator() / 4294967295.0f - 0.5f);

    EventBuffer events;
    juce::AudioBuffer<float> work (4, 64);
    std::vector<double> times;
    times.reserve (1 << 16);
    const bool crossfades = state.range (1) != 0;
    int block = 0, allocations = 0;

    for (auto _ : state)
    {
        if (crossfades)
            set ("room", block++ % 2 == 0 ? 0.12f : 0.08f);

        const orvelle::test::ScopedAllocationCount count;
        const auto start = std::chrono::steady_clock::now();
        module.processBlock (events, work, 64);
        const auto end = std::chrono::steady_clock::now();
        allocations += count.count();
        benchmark::DoNotOptimize (module.getOutput ("out0")->buffer.getReadPointer (0));

        if (times.size() < times.capacity())
            times.push_back (std::chrono::duration<double, std::nano> (end - start).count());
    }

    if (! times.empty())
    {
        std::sort (times.begin(), times.end());
        state.counters["p99_ns"] = times[(size_t) ((double) (times.size() - 1) * 0.99)];
        state.counters["max_ns"] = times.back();
    }

    state.counters["allocations"] = allocations;
    state.counters["engine_bytes"] = (double) (module.getEngine (0).getMemoryBytes() + module.getEngine (1).getMemoryBytes());
}

void ReverbBlock (benchmark::State& state) { runReverbBlocks<brc::Reverb> (state, "MasterFx-MasterFx0-Reverb1"); }
void ShimmerBlock (benchmark::State& state) { runReverbBlocks<brc::Shimmer> (state, "MasterFx-MasterFx0-Shimmer1"); }
} // namespace

BENCHMARK (ReverbBlock)->ArgsProduct ({ { 48000, 96000 }, { 0, 1 } })->ArgNames ({ "rate", "crossfade" });
BENCHMARK (ShimmerBlock)->ArgsProduct ({ { 48000, 96000 }, { 0, 1 } })->ArgNames ({ "rate", "crossfade" });
