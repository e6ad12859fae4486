// Cost of the master limiter, the EQ, the multiband compressor and one band compressor per
// 64-sample block at 48 and 96 kHz: the mean from the benchmark, and the 99th percentile and
// the maximum of the single blocks as counters (p99_ns, max_ns), and the heap allocations made by
// the processing of the three modules (allocations, expected 0).

#include "dsp/effects/BandCompressor.h"
#include "dsp/effects/Eq.h"
#include "dsp/effects/Limiter.h"
#include "dsp/effects/OTTCompressor.h"
#include "support/ModuleBenchRig.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
using orvelle::bench::runTimedBlocks;

/** A master module with its own parameters, its inputs filled with noise. */
template <typename ModuleClass>
struct MasterRig : orvelle::bench::ModuleRig<ModuleClass>
{
    MasterRig (const juce::String& moduleId, double rate, const std::map<juce::String, float>& settings)
        : orvelle::bench::ModuleRig<ModuleClass> (moduleId, rate, settings, -1.0f, 1.0f)
    {
    }
};

void LimiterBlock (benchmark::State& state)
{
    MasterRig<brc::Limiter> rig ("MasterFx-MasterFx0-Limiter1", (double) state.range (0),
                                 { { "threshold", -12.0f }, { "width", state.range (1) != 0 ? 0.8f : 0.0f } });
    runTimedBlocks (state, rig);
}

void EqBlock (benchmark::State& state)
{
    MasterRig<brc::Eq> rig ("MasterFx-MasterFx0-Eq1", (double) state.range (0),
                            { { "on", 1.0f }, { "on_2", 1.0f }, { "type_2", 1.0f }, { "gain_2", 6.0f }, { "drywetA", 1.0f } });

    // range 1: the mid gain keeps moving, so every block designs the bands again.
    if (state.range (1) != 0)
        runTimedBlocks (state, rig, [&rig] (int block) { rig.set ("gain_2", block % 2 == 0 ? 12.0f : -12.0f); });
    else
        runTimedBlocks (state, rig);
}

void OTTBlock (benchmark::State& state)
{
    MasterRig<brc::OTTCompressor> rig ("MasterFx-MasterFx0-OTTCompressor1", (double) state.range (0), { { "on", 1.0f }, { "drywetA", 1.0f } });
    runTimedBlocks (state, rig);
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
