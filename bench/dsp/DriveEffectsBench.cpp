// Cost of the drive inserts per 64-sample block at 48 and 96 kHz: the crusher (both
// characters), the waveshaper (every curve), the tape drive (expected to be the heaviest; with
// its tone at 0, where the tone stack stands aside, and at 1, where it filters) and the vintage
// effect (its longest and shortest responses, gate on). Each reports the mean from
// the benchmark, the 99th percentile and the maximum of single blocks (p99_ns, max_ns) and the
// heap allocations made by the processing (allocations, expected 0).
//
// VintageResponseSwap: the time from a "type" change to the new response running in the
// convolution (swap_ms), with blocks processed in real time meanwhile, and the allocations the
// blocks made (expected 0): the response is decoded and partitioned off the audio thread.

#include "dsp/effects/Crusher.h"
#include "dsp/effects/TapeDrive.h"
#include "dsp/effects/Vintage.h"
#include "dsp/effects/Waveshaper.h"
#include "support/ModuleBenchRig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
using orvelle::bench::ModuleRig;
using orvelle::bench::runTimedBlocks;

void CrusherBlock (benchmark::State& state)
{
    ModuleRig<brc::Crusher> rig ("InsertFx-InsertFx0-Crusher1", (double) state.range (0),
                           { { "on", 1.0f }, { "type", (float) state.range (1) }, { "bitmode", 3.0f } });
    runTimedBlocks (state, rig);
}

void WaveshaperBlock (benchmark::State& state)
{
    ModuleRig<brc::Waveshaper> rig ("InsertFx-InsertFx0-Waveshaper1", (double) state.range (0),
                              { { "on", 1.0f }, { "shape", (float) state.range (1) } });
    runTimedBlocks (state, rig);
}

void TapeDriveBlock (benchmark::State& state)
{
    ModuleRig<brc::TapeDrive> rig ("InsertFx-InsertFx0-TapeDrive1", (double) state.range (0),
                             { { "on", 1.0f }, { "amount", 1.0f }, { "noise", 1.0f }, { "drive", 1.0f },
                               { "tone", (float) state.range (1) } });
    runTimedBlocks (state, rig);
}

void VintageBlock (benchmark::State& state)
{
    ModuleRig<brc::Vintage> rig ("InsertFx-InsertFx0-Vintage1", (double) state.range (0),
                           { { "on", 1.0f }, { "type", (float) state.range (1) }, { "gateon", 1.0f } });
    runTimedBlocks (state, rig);
}

void VintageResponseSwap (benchmark::State& state)
{
    ModuleRig<brc::Vintage> rig ("InsertFx-InsertFx0-Vintage1", 48000.0, { { "on", 1.0f } });
    const auto blockTime = std::chrono::microseconds ((int) (64.0 / 48000.0 * 1.0e6));
    int next = 1, allocations = 0;
    double worst = 0.0;

    for (auto _ : state)
    {
        const int before = rig.module->getCurrentResponseSize();
        const auto start = std::chrono::steady_clock::now();
        rig.set ("type", (float) next, true);

        while (rig.module->getCurrentResponseSize() == before)
        {
            {
                orvelle::test::ScopedAllocationCount count;
                rig.module->processBlock (rig.events, rig.work, 64);
                allocations += count.count();
            }

            std::this_thread::sleep_for (blockTime);
        }

        const double ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        worst = std::max (worst, ms);
        state.SetIterationTime (ms / 1000.0);
        next = next == 9 ? 1 : next + 1;
    }

    state.counters["swap_ms_max"] = worst;
    state.counters["allocations"] = allocations;
}
} // namespace

BENCHMARK (CrusherBlock)->Args ({ 48000, 0 })->Args ({ 48000, 1 })->Args ({ 96000, 0 })->Args ({ 96000, 1 });
BENCHMARK (WaveshaperBlock)
    ->Args ({ 48000, 0 })
    ->Args ({ 48000, 1 })
    ->Args ({ 48000, 2 })
    ->Args ({ 48000, 3 })
    ->Args ({ 96000, 0 })
    ->Args ({ 96000, 1 });
BENCHMARK (TapeDriveBlock)->Args ({ 48000, 0 })->Args ({ 48000, 1 })->Args ({ 96000, 0 })->Args ({ 96000, 1 });
// Index 9 is the 13.6 s "Tunnel", index 8 the 0.3 s "Rainger".
BENCHMARK (VintageBlock)->Args ({ 48000, 9 })->Args ({ 48000, 8 })->Args ({ 96000, 9 })->Args ({ 96000, 8 });
BENCHMARK (VintageResponseSwap)->UseManualTime()->Iterations (9)->Unit (benchmark::kMillisecond);
