// Re-binding every host parameter when a preset replaces the state tree, the cost the message
// thread pays on every preset load, and creating the whole parameter set at engine start.

#include "core/Identifiers.h"
#include "library/PresetManager.h"
#include "params/ParameterManager.h"
#include "support/BareProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace
{
using BenchProcessor = orvelle::test::BareProcessor;

struct Instance
{
    Instance() : manager (processor, presets) {}

    /** A saved preset: every parameter's entry, values moved off their defaults, children in
        host order or reversed (the worst order for a search from the front). */
    juce::ValueTree makePreset (bool reversed)
    {
        auto preset = presets.getPresetState().createCopy();
        auto params = preset.getChildWithName (brc::ids::PARAMS);

        for (int i = 0; i < params.getNumChildren(); ++i)
        {
            auto child = params.getChild (i);
            child.setProperty (brc::ids::value, (double) child.getProperty (brc::ids::value) * 0.5 + 0.1, nullptr);
        }

        if (reversed)
            for (int i = 0; i < params.getNumChildren(); ++i)
                params.moveChild (params.getNumChildren() - 1, i, nullptr);

        return preset;
    }

    BenchProcessor processor;
    brc::PresetManager presets;
    brc::ParameterManager manager;
};

void presetReplacement (benchmark::State& state, bool reversed)
{
    Instance instance;
    const auto preset = instance.makePreset (reversed);

    for (auto _ : state)
    {
        state.PauseTiming();
        auto copy = preset.createCopy();
        state.ResumeTiming();

        instance.presets.updatePresetState (copy);
    }

    state.counters["parameters"] = (double) instance.manager.getAllParams().size();
}

/** The same binding done by a search of the tree from the front for every parameter. */
void searchPerParameter (benchmark::State& state, bool reversed)
{
    Instance instance;
    const auto preset = instance.makePreset (reversed);

    for (auto _ : state)
    {
        state.PauseTiming();
        auto params = preset.createCopy().getChildWithName (brc::ids::PARAMS);
        state.ResumeTiming();

        for (auto* param : instance.manager.getAllParams())
            param->bindToParamsTree (params, &instance.presets.getUndoManager());
    }
}

void createAllParameters (benchmark::State& state)
{
    for (auto _ : state)
    {
        BenchProcessor processor;
        brc::PresetManager presets;
        brc::ParameterManager manager (processor, presets);
        benchmark::DoNotOptimize (manager.getAllParams().data());
    }
}
} // namespace

BENCHMARK_CAPTURE (presetReplacement, hostOrder, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (presetReplacement, reversedOrder, true)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (searchPerParameter, hostOrder, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (searchPerParameter, reversedOrder, true)->Unit (benchmark::kMillisecond);
BENCHMARK (createAllParameters)->Unit (benchmark::kMillisecond);
