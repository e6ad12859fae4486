// Cost of the master limiter and of one band compressor per 64-sample block at 48 and 96 kHz
// (the limiter with its width stage off and on).

#include "core/EventBuffer.h"
#include "dsp/effects/BandCompressor.h"
#include "dsp/effects/Limiter.h"
#include "graph/ModuleCatalogue.h"
#include "params/ModuleParameterCreators.h"
#include "params/ParameterIds.h"

#include <benchmark/benchmark.h>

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

struct LimiterRig
{
    explicit LimiterRig (double rate, float width) : record (recordFor ("MasterFx-MasterFx0-Limiter1"))
    {
        brc::createModuleParameters (tree, nullptr, list, record);

        for (auto& p : list)
            byId[p->getParameterID()] = p.get();

        brc::ModuleContext context;
        context.lookupParam = [this] (const juce::String& id) { return byId.count (id) ? byId[id] : nullptr; };
        limiter = std::make_unique<brc::Limiter> (record, context);

        set ("threshold", -12.0f);
        set ("width", width);
        limiter->prepare (rate, 64);

        std::mt19937 generator (3);

        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 64; ++i)
                limiter->getInput ("in" + juce::String (k))->buffer.setSample (0, i, (float) generator() / 4294967295.0f * 2.0f - 1.0f);
    }

    void set (const char* key, float plain)
    {
        auto* p = byId[brc::buildModuleParamId (record, key)];
        p->setValue (p->convertTo0to1 (plain));
    }

    brc::ModuleInfo record;
    juce::ValueTree tree { "PARAMS" };
    brc::ParameterList list;
    std::map<juce::String, brc::AudioParam*> byId;
    std::unique_ptr<brc::Limiter> limiter;
    EventBuffer events;
    juce::AudioBuffer<float> work { 4, 64 };
};

void LimiterBlock (benchmark::State& state)
{
    LimiterRig rig ((double) state.range (0), state.range (1) != 0 ? 0.8f : 0.0f);

    for (auto _ : state)
    {
        rig.limiter->processBlock (rig.events, rig.work, 64);
        benchmark::DoNotOptimize (rig.limiter->getOutput ("out0")->buffer.getReadPointer (0));
    }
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
BENCHMARK (BandCompressorBlock)->Arg (48000)->Arg (96000);
