// The content library's message-thread costs: a preset replacing the whole instrument's state,
// writing the plug-in state of a full preset, and scanning a catalogue of 100 and 1,000 presets.

#include "core/Identifiers.h"
#include "core/PluginProcessor.h"
#include "library/PresetManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
/** A data folder of its own under the temporary folder, for as long as the object lives. */
struct ScratchDataFolder
{
    // Setting the variable here works only if this object is declared before the processor or
    // manager that is to use the folder. Reverse destruction then also removes the folder after
    // those objects are gone.
    ScratchDataFolder()
    {
        folder.createDirectory();
        setenv ("ORVELLE_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScratchDataFolder() { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvelle-bench-" + juce::Uuid().toString());
};

void presetReplacementOfTheWholeInstrument (benchmark::State& state)
{
    ScratchDataFolder data;
    PluginProcessor processor (false, brc::EngineOptions {});
    auto& presets = processor.getEngine().getPresetManager();
    // A deep copy, detached from the live state, so replacing that state in the loop leaves it
    // unchanged.
    const auto saved = presets.getPresetState().createCopy();

    for (auto _ : state)
    {
        state.PauseTiming();
        // A ValueTree is a handle to shared data, so every pass needs a deep copy of its own. The
        // copying and the new uuid stay outside the timing.
        auto copy = saved.createCopy();
        copy.setProperty (brc::ids::uuid, juce::Uuid().toString(), nullptr);
        state.ResumeTiming();

        presets.updatePresetState (copy);
    }
}

void stateOfAFullPreset (benchmark::State& state)
{
    ScratchDataFolder data;
    PluginProcessor processor (false, brc::EngineOptions {});
    juce::MemoryBlock block;

    for (auto _ : state)
    {
        processor.getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }

    // Read after the loop, so this is the size the last pass left in the reused block.
    state.counters["bytes"] = (double) block.getSize();
}

void catalogueScan (benchmark::State& state)
{
    ScratchDataFolder data;
    const int numPresets = (int) state.range (0);

    // Ten packs of presets the size of a full instrument state.
    PluginProcessor processor (false, brc::EngineOptions {});
    const auto full = processor.getEngine().getPresetManager().getPresetState().createCopy();

    for (int p = 0; p < 10; ++p)
    {
        const auto title = "Pack " + juce::String (p);
        auto folder = data.folder.getChildFile ("Presets").getChildFile (title);
        folder.createDirectory();
        folder.getChildFile ("pack.xml").replaceWithText ("<PACK title=\"" + title + "\"/>");

        // The count is split evenly over the ten packs: 100 gives 10 presets in each, 1000 gives
        // 100. An argument that is not a multiple of ten would lose its remainder.
        for (int i = 0; i < numPresets / 10; ++i)
        {
            auto tree = full.createCopy();
            tree.setProperty (brc::ids::name, "Preset " + juce::String (i), nullptr);
            // Names repeat from pack to pack ("Preset 0" is in all ten), so the uuid is what tells
            // two presets apart.
            tree.setProperty (brc::ids::uuid, juce::Uuid().toString(), nullptr);
            folder.getChildFile ("Preset " + juce::String (i) + ".preset").replaceWithText (tree.toXmlString());
        }
    }

    // Made once the files are on disk and before the loop, so its construction is not timed.
    brc::PresetManager presets;

    for (auto _ : state)
        presets.refreshPacks();

    state.counters["presets"] = (double) presets.getAllPresets().size();
}
} // namespace

BENCHMARK (presetReplacementOfTheWholeInstrument)->Unit (benchmark::kMillisecond);
BENCHMARK (stateOfAFullPreset)->Unit (benchmark::kMillisecond);
BENCHMARK (catalogueScan)->Arg (100)->Arg (1000)->Unit (benchmark::kMillisecond)->Iterations (3);
