#pragma once

// One module of the catalogue on its own, for the per-block benchmarks of the effects: its
// parameters in a list of their own, the module built and prepared for 64-sample blocks, its
// audio inputs filled with noise, and a runner that times single blocks and counts what they
// allocate.

#include "core/EventBuffer.h"
#include "graph/ModuleCatalogue.h"
#include "params/ModuleParameterCreators.h"
#include "params/ParameterIds.h"
#include "support/AllocationCounting.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace orvelle::bench
{
/** The catalogue's record of a module id (an empty record when there is none). */
inline brc::ModuleInfo catalogueRecord (const juce::String& moduleId)
{
    for (int i = 0; i < brc::numCatalogueModules; ++i)
        if (auto info = brc::getModuleInfo (i); info.id == moduleId)
            return info;
    return {};
}

/** The module with the given settings (plain values by parameter key), prepared at rate for
    64-sample blocks, every input whose name starts with "in" holding 64 samples of uniform noise
    in noiseLow .. noiseHigh. */
template <typename ModuleClass>
struct ModuleRig
{
    ModuleRig (const juce::String& moduleId, double rate, const std::map<juce::String, float>& settings,
               float noiseLow = -0.5f, float noiseHigh = 0.5f)
        : record (catalogueRecord (moduleId))
    {
        brc::createModuleParameters (tree, nullptr, list, record);

        for (auto& p : list)
            byId[p->getParameterID()] = p.get();

        brc::ModuleContext context;
        context.lookupParam = [this] (const juce::String& id) { return byId.count (id) ? byId[id] : nullptr; };
        module = std::make_unique<ModuleClass> (record, context);

        for (const auto& [key, value] : settings)
            set (key, value);

        module->prepare (rate, 64);
        std::mt19937 generator (3);

        for (auto* input : module->getInputs())
            if (input->getPortName().startsWith ("in"))
                for (int i = 0; i < 64; ++i)
                    input->buffer.setSample (0, i, noiseLow + (noiseHigh - noiseLow) * ((float) generator() / 4294967295.0f));
    }

    /** Sets a parameter by key to a plain value; notify sends it as a host change, so that the
        module's parameter listeners hear it. */
    void set (const juce::String& key, float value, bool notify = false)
    {
        auto* p = byId[brc::buildModuleParamId (record, key)];

        if (notify)
            p->setValueWithSource (p->convertTo0to1 (value), brc::ParamChangeSource::host);
        else
            p->setValue (p->convertTo0to1 (value));
    }

    brc::ModuleInfo record;
    juce::ValueTree tree { "PARAMS" };
    brc::ParameterList list;
    std::map<juce::String, brc::AudioParam*> byId;
    std::unique_ptr<ModuleClass> module;
    EventBuffer events;
    juce::AudioBuffer<float> work { 4, 64 };
};

/** Runs the rig's module block by block. perBlock (given the block's index) runs before each
    block, outside the timing and the count. Reports the 99th percentile and the maximum of the
    single blocks (p99_ns, max_ns) and the heap allocations the blocks made (allocations; counted
    only where tests/support/AllocationCounting.cpp is linked). */
template <typename ModuleClass>
void runTimedBlocks (benchmark::State& state, ModuleRig<ModuleClass>& rig, const std::function<void (int)>& perBlock = {})
{
    std::vector<double> times;
    times.reserve (1 << 16);
    int allocations = 0, block = 0;

    for (auto _ : state)
    {
        if (perBlock)
            perBlock (block++);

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
}
} // namespace orvelle::bench
