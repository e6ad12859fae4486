// Cost of the grains effect per 64-sample block at 48 and 96 kHz in each of its four modes: the
// mean from the benchmark, the 99th percentile and the maximum of single blocks (p99_ns,
// max_ns; in spectral mode the maximum is a block that runs its one frame), the heap
// allocations made by the processing (allocations, expected 0) and the bytes the instance
// holds (memory_bytes). The budget of a 64-sample block is 1333 us at 48 kHz, 667 us at 96 kHz.

#include "core/EventBuffer.h"
#include "dsp/grains/Grains.h"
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

struct Rig
{
    Rig (double rate, std::map<juce::String, float> settings) : record (recordFor ("MasterFx-MasterFx0-Grains1"))
    {
        brc::createModuleParameters (tree, nullptr, list, record);

        for (auto& p : list)
            byId[p->getParameterID()] = p.get();

        brc::ModuleContext context;
        context.lookupParam = [this] (const juce::String& id) { return byId.count (id) ? byId[id] : nullptr; };
        module = std::make_unique<brc::Grains> (record, context);

        for (const auto& [key, value] : settings)
        {
            auto* p = byId[brc::buildModuleParamId (record, key)];
            p->setValue (p->convertTo0to1 (value));
        }

        module->prepare (rate, 64);
    }

    /** Fresh noise on the four audio inputs (the ports keep it: they have no cables). */
    void feed()
    {
        for (auto* input : module->getInputs())
            if (input->getPortName().startsWith ("in"))
                for (int i = 0; i < 64; ++i)
                    input->buffer.setSample (0, i, (float) generator() / 4294967295.0f - 0.5f);
    }

    brc::ModuleInfo record;
    juce::ValueTree tree { "PARAMS" };
    brc::ParameterList list;
    std::map<juce::String, brc::AudioParam*> byId;
    std::unique_ptr<brc::Grains> module;
    EventBuffer events;
    juce::AudioBuffer<float> work { 4, 64 };
    std::mt19937 generator { 3 };
};

void GrainsBlock (benchmark::State& state)
{
    Rig rig ((double) state.range (0), { { "on", 1.0f }, { "spectralMode", (float) state.range (1) }, { "density", 0.8f },
                                         { "feedback", 0.5f }, { "reverb", 0.5f } });

    // Fill the history and let the grain cloud reach its steady count first.
    for (int i = 0; i < 2000; ++i)
    {
        rig.feed();
        rig.module->processBlock (rig.events, rig.work, 64);
    }

    std::vector<double> times;
    times.reserve (1 << 16);
    int allocations = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        rig.feed();
        state.ResumeTiming();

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
    state.SetLabel (juce::StringArray { "granular", "stretch", "looping", "spectral" }[(int) state.range (1)].toStdString());
}
} // namespace

BENCHMARK (GrainsBlock)
    ->ArgsProduct ({ { 48000, 96000 }, { 0, 1, 2, 3 } })
    ->Unit (benchmark::kMicrosecond);
