// Cost of the master limiter, the EQ, the multiband compressor and one band compressor per
// 64-sample block at 48 and 96 kHz: the mean from the benchmark, and the 99th percentile and
// the maximum of the single blocks as counters (p99_ns, max_ns).

#include "core/EventBuffer.h"
#include "dsp/effects/BandCompressor.h"
#include "dsp/effects/Eq.h"
#include "dsp/effects/Limiter.h"
#include "dsp/effects/OTTCompressor.h"
#include "graph/ModuleCatalogue.h"
#include "params/ModuleParameterCreators.h"
#include "params/ParameterIds.h"

#include <benchmark/benchmark.h>

#include <functional>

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

/** A master module with its own parameters, its four inputs filled with noise. */
template <typename ModuleClass>
struct MasterRig
{
    MasterRig (const juce::String& moduleId, double rate, std::map<juce::String, float> settings) : record (recordFor (moduleId))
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

        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 64; ++i)
                module->getInput ("in" + juce::String (k))->buffer.setSample (0, i, (float) generator() / 4294967295.0f * 2.0f - 1.0f);
    }

    void set (const juce::String& key, float plain)
    {
        auto* p = byId[brc::buildModuleParamId (record, key)];
        p->setValue (p->convertTo0to1 (plain));
    }

    brc::ModuleInfo record;
    juce::ValueTree tree { "PARAMS" };
    brc::ParameterList list;
    std::map<juce::String, brc::AudioParam*> byId;
    std::unique_ptr<ModuleClass> module;
    EventBuffer events;
    juce::AudioBuffer<float> work { 4, 64 };
};

/** Runs the module block by block, timing each block for the percentile counters. */
template <typename ModuleClass>
void runBlocks (benchmark::State& state, MasterRig<ModuleClass>& rig, const std::function<void (int)>& perBlock = {})
{
    std::vector<double> times;
    times.reserve (1 << 16);
    int block = 0;

    for (auto _ : state)
    {
        if (perBlock)
            perBlock (block++);

        const auto start = std::chrono::steady_clock::now();
        rig.module->processBlock (rig.events, rig.work, 64);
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
}

void LimiterBlock (benchmark::State& state)
{
    MasterRig<brc::Limiter> rig ("MasterFx-MasterFx0-Limiter1", (double) state.range (0),
                                 { { "threshold", -12.0f }, { "width", state.range (1) != 0 ? 0.8f : 0.0f } });
    runBlocks (state, rig);
}

void EqBlock (benchmark::State& state)
{
    MasterRig<brc::Eq> rig ("MasterFx-MasterFx0-Eq1", (double) state.range (0),
                            { { "on", 1.0f }, { "on_2", 1.0f }, { "type_2", 1.0f }, { "gain_2", 6.0f }, { "drywetA", 1.0f } });

    // range 1: the mid gain keeps moving, so every block designs the bands again.
    if (state.range (1) != 0)
        runBlocks (state, rig, [&rig] (int block) { rig.set ("gain_2", block % 2 == 0 ? 12.0f : -12.0f); });
    else
        runBlocks (state, rig);
}

void OTTBlock (benchmark::State& state)
{
    MasterRig<brc::OTTCompressor> rig ("MasterFx-MasterFx0-OTTCompressor1", (double) state.range (0), { { "on", 1.0f }, { "drywetA", 1.0f } });
    runBlocks (state, rig);
}

void BandCompressorBlock (benchmark::State& state)
{
    brcdsp::BandCompressor band;
    band.prepare ((double) state.range (0));
    band.setThreshold (-20.0f);
    band.setOffsets (-10.0f, 10.0f);
    band.updateKnee();
    std::mt19937 generator (5);
    std::vector<float> input (64), gains (64);

    for (auto& x : input)
        x = (float) generator() / 4294967295.0f - 0.5f;

    for (auto _ : state)
    {
        band.process (input.data(), gains.data(), 64);
        benchmark::DoNotOptimize (gains.data());
    }
}
} // namespace

BENCHMARK (LimiterBlock)->Args ({ 48000, 0 })->Args ({ 48000, 1 })->Args ({ 96000, 0 })->Args ({ 96000, 1 });
BENCHMARK (EqBlock)->Args ({ 48000, 0 })->Args ({ 48000, 1 })->Args ({ 96000, 0 })->Args ({ 96000, 1 });
BENCHMARK (OTTBlock)->Arg (48000)->Arg (96000);
BENCHMARK (BandCompressorBlock)->Arg (48000)->Arg (96000);
