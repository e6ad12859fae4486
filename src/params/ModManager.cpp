/*
 * Builds the table of modulation sources by walking one graph level and naming each modulator
 * output from its module id. getSourceName supplies the names, and its "not found" result makes
 * collectSources fall back to another part of the id.
 */
#include "params/ModManager.h"

#include "graph/AudioGraph.h"

namespace brc
{
namespace
{
const juce::String notFound ("not found");
} // namespace

ModManager::ModManager (const AudioGraph& graphToUse)
    : graph (graphToUse)
{
    collectSources();
}

ModManager::~ModManager() = default;

juce::String ModManager::getSourceName (const juce::String& instance)
{
    struct Entry
    {
        const char* instance;
        const char* name;
    };

    // "LFO1" and "PerformMod2" name modules the graph no longer has; they stay so that the
    // names of any such id keep their meaning.
    static constexpr Entry table[] {
        { "ADSR1", "Vol ADSR" },
        { "ADSR2", "Pitch ADSR" },
        { "ADSR3", "Filter ADSR" },
        { "LFO1", "LFO" },
        { "KeyFollow1", "Keyboard" },
        { "Lfo1", "LFO 1" },
        { "Lfo2", "LFO 2" },
        { "PerformMod1", "Key Ramp" },
        { "PerformMod2", "THIS SHOULD NOT EXIST" },
    };

    // Case matters: "LFO1" gives "LFO", while "Lfo1" gives "LFO 1".
    for (const auto& entry : table)
        if (instance == entry.instance)
            return entry.name;

    return notFound;
}

void ModManager::collectSources()
{
    sources.clear();

    const auto* level = graph.getLevel ("Modulation");

    // Without that level the list stays empty, which is not treated as an error.
    if (level == nullptr)
        return;

    for (const auto* group : level->getGroups())
    {
        for (const auto* module : group->getModules())
        {
            if (module->getInfo().category != "mod")
                continue;

            const auto& moduleId = module->getId();
            const auto parts = juce::StringArray::fromTokens (moduleId, "-", "");

            // StringArray returns an empty string for an index past its end, so a short id is
            // harmless: both lookups can come back empty, and the source then has an empty name.
            auto name = getSourceName (parts[2]);

            if (name == notFound)
                name = parts[3];

            for (const auto* output : module->getOutputs())
                sources.emplace (output->id, ModSource { name, output->id, moduleId, false, {} });
        }
    }
}
} // namespace brc
