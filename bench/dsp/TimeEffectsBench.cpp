// Cost of the delay, the chorus (Clean and a bucket-brigade mode) and the lazer per 64-sample
// block at 48 and 96 kHz: the mean from the benchmark, the 99th percentile and the maximum of
// single blocks (p99_ns, max_ns), the heap allocations made by the processing (allocations,
// expected 0) and the bytes the instance holds for its lines and buffers (memory_bytes).

#include "core/EventBuffer.h"
#include "dsp/effects/Chorus.h"
#include "dsp/effects/Delay.h"
#include "dsp/effects/Lazer.h"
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
struct Rig
{
    Rig (const juce::String& moduleId, double rate, std::map<juce::String, float> settings) : record (recordFor (moduleId))
    {
        brc::createModuleParameters (tree, nullptr, list, record);

        for (auto& p : list)
            byId[p->getParameterID()] = p.get();

        brc::ModuleContext context;
        context.lookupParam = [this] (const juce::String& id) { return byId.count (id) ? byId[id] : nullptr; };
        module = std::make_unique<ModuleClass> (record, context);

        for (const auto& [key, value] : settings)
        {
            auto* p = byId[brc::buildModuleParamId (record, key)];
            p->setValue (p->convertTo0to1 (value));
        }

        module->prepare (rate, 64);
        std::mt19937 generator (3);

        for (auto* input : module->getInputs())
            if (input->getPortName().startsWith ("in"))
                for (int i = 0; i < 64; ++i)
                    input->buffer.setSample (0, i, (float) generator() / 4294967295.0f - 0.5f);
    }

    brc::ModuleInfo record;
    juce::ValueTree tree { "PARAMS" };
    brc::ParameterList list;
    std::map<juce::String, brc::AudioParam*> byId;
    std::unique_ptr<ModuleClass> module;
    EventBuffer events;
    juce::AudioBuffer<float> work { 4, 64 };
};

template <typename ModuleClass>
void runBlocks (benchmark::State& state, Rig<ModuleClass>& rig)
{
    std::vector<double> times;
    times.reserve (1 << 16);
    int allocations = 0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        {
            orvelle::test::ScopedAllocationCount count;
            rig.module->processBlock (rig.events, rig.work, 64);
            allocations += count.count();
        }
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize (rig.module->getOutput ("out0")->buffer.getReadPointer (0));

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
    state.counters["memory_bytes"] = (double) rig.module->getMemoryInBytes();
}

void DelayBlock (benchmark::State& state)
{
    Rig<brc::Delay> rig ("MasterFx-MasterFx0-Delay1", (double) state.range (0),
                         { { "on", 1.0f }, { "feedback", 0.8f }, { "pingpong", (float) state.range (1) } });
    runBlocks (state, rig);
}

void ChorusBlock (benchmark::State& state)
{
    Rig<brc::Chorus> rig ("InsertFx-InsertFx0-Chorus1", (double) state.range (0), { { "on", 1.0f }, { "mode", (float) state.range (1) } });
    runBlocks (state, rig);
}

void LazerBlock (benchmark::State& state)
{
    Rig<brc::Lazer> rig ("InsertFx-InsertFx0-Lazer1", (double) state.range (0), { { "on", 1.0f } });
    runBlocks (state, rig);
}
} // namespace

BENCHMARK (DelayBlock)->Args ({ 48000, 0 })->Args ({ 48000, 1 })->Args ({ 96000, 0 })->Args ({ 96000, 1 });
BENCHMARK (ChorusBlock)->Args ({ 48000, 0 })->Args ({ 48000, 1 })->Args ({ 96000, 0 })->Args ({ 96000, 3 });
BENCHMARK (LazerBlock)->Arg (48000)->Arg (96000);
