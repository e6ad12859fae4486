// Cost of the delay, the chorus (Clean and a bucket-brigade mode) and the lazer per 64-sample
// block at 48 and 96 kHz: the mean from the benchmark, the 99th percentile and the maximum of
// single blocks (p99_ns, max_ns), the heap allocations made by the processing (allocations,
// expected 0) and the bytes the instance holds for its lines and buffers (memory_bytes).

#include "dsp/effects/Chorus.h"
#include "dsp/effects/Delay.h"
#include "dsp/effects/Lazer.h"
#include "support/ModuleBenchRig.h"

#include <benchmark/benchmark.h>

namespace
{
using orvelle::bench::ModuleRig;

template <typename ModuleClass>
void runBlocks (benchmark::State& state, ModuleRig<ModuleClass>& rig)
{
    orvelle::bench::runTimedBlocks (state, rig);
    state.counters["memory_bytes"] = (double) rig.module->getMemoryInBytes();
}

void DelayBlock (benchmark::State& state)
{
    ModuleRig<brc::Delay> rig ("MasterFx-MasterFx0-Delay1", (double) state.range (0),
                         { { "on", 1.0f }, { "feedback", 0.8f }, { "pingpong", (float) state.range (1) } });
    runBlocks (state, rig);
}

void ChorusBlock (benchmark::State& state)
{
    ModuleRig<brc::Chorus> rig ("InsertFx-InsertFx0-Chorus1", (double) state.range (0), { { "on", 1.0f }, { "mode", (float) state.range (1) } });
    runBlocks (state, rig);
}

void LazerBlock (benchmark::State& state)
{
    ModuleRig<brc::Lazer> rig ("InsertFx-InsertFx0-Lazer1", (double) state.range (0), { { "on", 1.0f } });
    runBlocks (state, rig);
}
} // namespace

BENCHMARK (DelayBlock)->Args ({ 48000, 0 })->Args ({ 48000, 1 })->Args ({ 96000, 0 })->Args ({ 96000, 1 });
BENCHMARK (ChorusBlock)->Args ({ 48000, 0 })->Args ({ 48000, 1 })->Args ({ 96000, 0 })->Args ({ 96000, 3 });
BENCHMARK (LazerBlock)->Arg (48000)->Arg (96000);
