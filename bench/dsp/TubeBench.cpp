// Cost of the tube distortion at 48 kHz: each stage per 64-sample block (the Fizz stage also
// with its drive moving every block, which makes it take new element values every 16 samples),
// the tone stack steady and gliding, the whole module per type with "amount" steady and
// modulated, one rebuild of the ten-port matrix, and a whole prepare (warm-ups included). Every
// block benchmark reports the heap allocations of its timed calls (allocations, expected 0).

#include "dsp/tube/DiodeClipperWDF.h"
#include "dsp/tube/DirtyTubeWDF.h"
#include "dsp/tube/FizzStage.h"
#include "dsp/tube/OpAmpScatteringMatrix.h"
#include "dsp/tube/ScreamerStage.h"
#include "dsp/tube/ToneStack.h"
#include "dsp/tube/TubeDistortion.h"
#include "support/AllocationCounting.h"
#include "support/ModuleBenchRig.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr double rate = 48000.0;

void fillNoise (juce::AudioBuffer<float>& buffer, std::mt19937& generator)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, (float) generator() / 4294967295.0f - 0.5f);
}

template <typename Process>
void runStageBlocks (benchmark::State& state, Process&& process)
{
    juce::AudioBuffer<float> noise (2, 64 * 16), buffer (2, 64);
    std::mt19937 generator (5);
    fillNoise (noise, generator);
    int allocations = 0, block = 0;

    // Each block copies fresh noise in (128 floats, a few tens of nanoseconds of the figure).
    for (auto _ : state)
    {
        const int offset = 64 * (block++ % 16);

        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, noise, ch, offset, 64);

        {
            orvelle::test::ScopedAllocationCount count;
            process (buffer);
            allocations += count.count();
        }
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["allocations"] = allocations;
}

void ScreamerBlock (benchmark::State& state)
{
    brcdsp::tube::ScreamerStage stage;
    stage.setDrive (4.0f);
    stage.prepare (rate, 64);
    runStageBlocks (state, [&] (auto& b) { stage.process (b, 64); });
}

void FizzBlock (benchmark::State& state)
{
    brcdsp::tube::FizzStage stage;
    stage.prepare (rate, 64);
    const bool moving = state.range (0) != 0;
    int block = 0;
    runStageBlocks (state, [&] (auto& b)
    {
        if (moving)
            stage.setDriveTarget ((++block % 2) == 0 ? 0.2f : 0.8f);
        stage.process (b, 64);
    });
}

void DirtyTubeBlock (benchmark::State& state)
{
    brcdsp::tube::DirtyTubeStage stage;
    stage.setDrive (8.0f);
    stage.prepare (rate, 64);
    runStageBlocks (state, [&] (auto& b) { stage.process (b, 64); });
}

void DiodeBlock (benchmark::State& state)
{
    brcdsp::tube::DiodeStage stage;
    stage.setDrive (4.0f);
    stage.prepare (rate, 64);
    runStageBlocks (state, [&] (auto& b) { stage.process (b, 64); });
}

void ToneStackBlock (benchmark::State& state)
{
    brcdsp::tube::ToneStack tone;
    tone.prepare (rate);
    const bool gliding = state.range (0) != 0;
    int block = 0;
    runStageBlocks (state, [&] (auto& b)
    {
        if (gliding)
            tone.setValues ((++block % 2) == 0 ? 0.2f : 0.8f, 0.5f);
        tone.process (b, 64);
    });
}

void MatrixRebuild (benchmark::State& state)
{
    float r[10] { 11040.583f, 221.04167f, 100000.0f, 10000.0f, 10000.0f, 473.48483f, 23500.0f, 23500.0f, 1127.0325f, 47221.633f };
    float s[10][10];

    for (auto _ : state)
    {
        r[1] += 0.001f;
        brcdsp::tube::computeOpAmpScatteringMatrix (r, 5.0e8f, 0.1f, 100000.0f, s);
        benchmark::DoNotOptimize (s);
    }
}

//==============================================================================
/** The module of the given type, prepared at 48 kHz; its inputs take fresh noise every block. */
struct ModuleRig : orvelle::bench::ModuleRig<brc::TubeDistortion>
{
    explicit ModuleRig (int type)
        : orvelle::bench::ModuleRig<brc::TubeDistortion> ("InsertFx-InsertFx0-TubeDistortion1", rate, { { "on", 1.0f }, { "type", (float) type } })
    {
    }
};

void ModuleBlock (benchmark::State& state)
{
    ModuleRig rig ((int) state.range (0));
    const bool modulated = state.range (1) != 0;
    std::mt19937 generator (9);
    auto* amountModIn = rig.module->getInput ("amountModIn");
    int allocations = 0, block = 0;
    juce::AudioBuffer<float> noise (2, 64 * 16);
    fillNoise (noise, generator);

    // Each block copies fresh noise into the two inputs (a few tens of nanoseconds of the figure).
    for (auto _ : state)
    {
        const int offset = 64 * (block % 16);
        rig.module->getInput ("in0")->buffer.copyFrom (0, 0, noise, 0, offset, 64);
        rig.module->getInput ("in1")->buffer.copyFrom (0, 0, noise, 1, offset, 64);

        if (modulated)
            amountModIn->buffer.setSample (0, 0, (block % 2) == 0 ? -0.3f : 0.3f);

        ++block;
        {
            orvelle::test::ScopedAllocationCount count;
            rig.module->processBlock (rig.events, rig.work, 64);
            allocations += count.count();
        }
        benchmark::DoNotOptimize (rig.module->getOutput ("out0")->buffer.getReadPointer (0));
    }

    state.counters["allocations"] = allocations;
}

void ModulePrepare (benchmark::State& state)
{
    ModuleRig rig (2);

    for (auto _ : state)
        rig.module->prepare (rate, 64);
}
} // namespace

BENCHMARK (ScreamerBlock);
BENCHMARK (FizzBlock)->Arg (0)->Arg (1);
BENCHMARK (DirtyTubeBlock);
BENCHMARK (DiodeBlock);
BENCHMARK (ToneStackBlock)->Arg (0)->Arg (1);
BENCHMARK (MatrixRebuild);
BENCHMARK (ModuleBlock)->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 1, 1 })->Args ({ 2, 0 })->Args ({ 3, 0 })->Args ({ 0, 1 });
BENCHMARK (ModulePrepare)->Unit (benchmark::kMillisecond);
