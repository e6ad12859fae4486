// Cost of the reverb and the shimmer per 64-sample block at 48 and 96 kHz, with and without
// crossfades (range 1: the room moves every block, so a crossfade between delay sets runs in
// almost every block): the mean from the benchmark, the 99th percentile and the maximum of the
// single blocks (p99_ns, max_ns), the heap allocations of the timed blocks (allocations) and the
// memory the module's two engines hold after prepare (engine_bytes).

#include "dsp/effects/Reverb.h"
#include "dsp/effects/Shimmer.h"
#include "support/ModuleBenchRig.h"

#include <benchmark/benchmark.h>

namespace
{
template <typename ModuleClass>
void runReverbBlocks (benchmark::State& state, const juce::String& moduleId)
{
    orvelle::bench::ModuleRig<ModuleClass> rig (moduleId, (double) state.range (0),
                                                { { "on", 1.0f }, { "drywetA", 0.5f }, { "drywetB", 0.5f } });

    if (state.range (1) != 0)
        orvelle::bench::runTimedBlocks (state, rig, [&rig] (int block) { rig.set ("room", block % 2 == 0 ? 0.12f : 0.08f); });
    else
        orvelle::bench::runTimedBlocks (state, rig);

    state.counters["engine_bytes"] = (double) (rig.module->getEngine (0).getMemoryBytes() + rig.module->getEngine (1).getMemoryBytes());
}

void ReverbBlock (benchmark::State& state) { runReverbBlocks<brc::Reverb> (state, "MasterFx-MasterFx0-Reverb1"); }
void ShimmerBlock (benchmark::State& state) { runReverbBlocks<brc::Shimmer> (state, "MasterFx-MasterFx0-Shimmer1"); }
} // namespace

BENCHMARK (ReverbBlock)->ArgsProduct ({ { 48000, 96000 }, { 0, 1 } })->ArgNames ({ "rate", "crossfade" });
BENCHMARK (ShimmerBlock)->ArgsProduct ({ { 48000, 96000 }, { 0, 1 } })->ArgNames ({ "rate", "crossfade" });
