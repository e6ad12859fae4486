// The modulation sources: the standard graph gives the outputs of the two LFOs and the key
// ramp with their names; small hand-made graphs show the naming fall-back, the category and
// level filters and the one-record-per-port rule.

#include "params/ModManager.h"

#include "dsp/ModuleFactory.h"
#include "graph/AudioGraph.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** A module with the given record and output port names; it renders nothing. */
class PortsOnlyModule : public brc::AudioModule
{
public:
    PortsOnlyModule (const brc::ModuleInfo& record, std::vector<juce::String> outputNames)
        : brc::AudioModule (record), names (std::move (outputNames))
    {
        // The qualified name spells out that a virtual call in a constructor runs this class's
        // version. The names are already in place, as members are initialised before the body
        // runs.
        PortsOnlyModule::createPorts();
    }

    void createPorts() override
    {
        for (const auto& n : names)
            addOutput (n);
    }

    void processBlock (EventBuffer&, juce::AudioBuffer<float>&, int) override {}
    void processInactive (int, juce::AudioBuffer<float>&) override {}

private:
    std::vector<juce::String> names;
};

// Fills in the fields these tests depend on: the id, from which port ids and display names follow,
// and the category and level, by which the manager filters.
brc::ModuleInfo makeRecord (const juce::String& id, const juce::String& category)
{
    brc::ModuleInfo info;
    info.id = id;
    info.category = category;
    // The level is the text before the first dash, so "Synth-Voice0-ADSR1" belongs to level
    // "Synth".
    info.level = id.upToFirstOccurrenceOf ("-", false, false);
    info.perVoice = false;
    return info;
}

// Puts all the modules into a single group named after the level, such as "Modulation0". Ownership
// passes from the vector to the group, then to the level, and with addLevel to the graph.
std::unique_ptr<brc::AudioGraph::Level> makeLevel (const juce::String& levelName,
                                                   std::vector<std::unique_ptr<brc::AudioModule>> modules)
{
    auto level = std::make_unique<brc::AudioGraph::Level> (levelName);
    auto group = std::make_unique<brc::AudioGraph::Group> (levelName + "0");

    for (auto& m : modules)
        group->addModule (std::move (m));

    level->addGroup (std::move (group));
    return level;
}

//==============================================================================
TEST (ModManagerTest, TheStandardGraphOffersBothLfosAndTheKeyRampInOrder)
{
    brc::AudioGraph graph;
    graph.buildAudioGraph ([] (const brc::ModuleInfo& info) { return brc::createModule (info, {}); });

    // The manager collects its sources while it is constructed, so the graph has to be complete
    // before this line.
    brc::ModManager manager (graph);
    const auto& sources = manager.getSources();

    struct Expected
    {
        const char* moduleId;
        const char* name;
    };

    const Expected expected[] { { "Modulation-Modulation0-Lfo1", "LFO 1" },
                                { "Modulation-Modulation0-Lfo2", "LFO 2" },
                                { "Modulation-Modulation0-PerformMod1", "Key Ramp" } };

    // Every output of the three modules, each once, in port id order, and nothing else (the
    // trigger module of the same group is no modulator).
    size_t expectedCount = 0;
    // Takes the number of outputs from the graph itself, so the test still holds when a module
    // gains or loses a port.
    for (const auto& e : expected)
        expectedCount += (size_t) graph.findModule (e.moduleId)->getOutputs().size();

    ASSERT_EQ (sources.size(), expectedCount);
    // Without this, modules with no outputs and an empty source list would agree at zero and the
    // loop below would check nothing.
    ASSERT_GT (expectedCount, 0u);

    juce::StringArray moduleOrder;
    juce::String previousPort;

    for (const auto& [portId, source] : sources)
    {
        EXPECT_EQ (portId, source.portId);
        EXPECT_TRUE (portId.startsWith (source.moduleId + "-")) << portId;
        EXPECT_NE (graph.findOutput (portId), nullptr) << portId;
        EXPECT_FALSE (source.connected);
        EXPECT_TRUE (source.connectionId.isEmpty());
        // Strictly rising ids show both the order and that no port comes twice.
        EXPECT_LT (previousPort, portId);
        previousPort = portId;

        // Notes a module only when it differs from the one before. If the ports of one module were
        // split by those of another, it would be listed twice and the count of three would fail.
        if (moduleOrder.isEmpty() || moduleOrder[moduleOrder.size() - 1] != source.moduleId)
            moduleOrder.add (source.moduleId);

        for (const auto& e : expected)
        {
            if (source.moduleId == e.moduleId)
            {
                EXPECT_EQ (source.name, e.name) << portId;
            }
        }
    }

    // Stops the test here if the count is wrong, since the loop below indexes up to the third
    // entry.
    ASSERT_EQ (moduleOrder.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (moduleOrder[i], expected[i].moduleId);
}

TEST (ModManagerTest, DisplayNamesByInstance)
{
    // The lookup takes the instance name exactly as written: "LFO1" and "Lfo1" have different
    // names, while "lfo1" and "Lfo1 " with a trailing space are not found.
    const std::pair<const char*, const char*> table[] {
        { "ADSR1", "Vol ADSR" },     { "ADSR2", "Pitch ADSR" },      { "ADSR3", "Filter ADSR" },
        { "LFO1", "LFO" },           { "KeyFollow1", "Keyboard" },   { "Lfo1", "LFO 1" },
        { "Lfo2", "LFO 2" },         { "PerformMod1", "Key Ramp" },  { "PerformMod2", "THIS SHOULD NOT EXIST" },
        { "lfo1", "not found" },     { "Lfo3", "not found" },        { "ADSR4", "not found" },
        { "", "not found" },         { "Lfo1 ", "not found" },
    };

    for (const auto& [instance, name] : table)
        EXPECT_EQ (brc::ModManager::getSourceName (instance), name) << "'" << instance << "'";
}

TEST (ModManagerTest, NamesFallBackToTheFourthPartOfTheModuleId)
{
    std::vector<std::unique_ptr<brc::AudioModule>> modules;
    // Mystery1 is not in the name table, and its id has only three parts, so there is no fourth
    // part to fall back on.
    modules.push_back (std::make_unique<PortsOnlyModule> (makeRecord ("Modulation-Modulation0-Mystery1", "mod"),
                                                          std::vector<juce::String> { "out" }));
    // Odd1 is not in the table either, but here the id has a fourth part, "Extra", which becomes
    // the name.
    modules.push_back (std::make_unique<PortsOnlyModule> (makeRecord ("Modulation-Modulation0-Odd1-Extra", "mod"),
                                                          std::vector<juce::String> { "out" }));
    // ADSR2 is in the table, so the table's name is used and the fall-back does not come into
    // play.
    modules.push_back (std::make_unique<PortsOnlyModule> (makeRecord ("Modulation-Modulation0-ADSR2", "mod"),
                                                          std::vector<juce::String> { "adsr_out" }));

    brc::AudioGraph graph;
    graph.addLevel (makeLevel ("Modulation", std::move (modules)));

    brc::ModManager manager (graph);
    const auto& sources = manager.getSources();

    ASSERT_EQ (sources.size(), 3u);
    EXPECT_EQ (sources.at ("Modulation-Modulation0-Mystery1-out").name, "");
    // A port id is the module id, a dash and the output name, so this id has five parts. The
    // fall-back reads the fourth part of the module id and leaves the port name out.
    EXPECT_EQ (sources.at ("Modulation-Modulation0-Odd1-Extra-out").name, "Extra");
    EXPECT_EQ (sources.at ("Modulation-Modulation0-ADSR2-adsr_out").name, "Pitch ADSR");
    EXPECT_EQ (sources.at ("Modulation-Modulation0-Odd1-Extra-out").moduleId, "Modulation-Modulation0-Odd1-Extra");
}

TEST (ModManagerTest, OnlyModulatorsOfTheModulationLevelAreSources)
{
    std::vector<std::unique_ptr<brc::AudioModule>> modulation;
    // Right level but wrong category: a generic module is not a modulator, though it has an
    // output.
    modulation.push_back (std::make_unique<PortsOnlyModule> (makeRecord ("Modulation-Modulation0-Trigger1", "generic"),
                                                             std::vector<juce::String> { "trigger" }));
    // The category is compared with case, so "Mod" does not count as "mod". The instance name
    // Lfo1, which the name table knows, does not help.
    modulation.push_back (std::make_unique<PortsOnlyModule> (makeRecord ("Modulation-Modulation0-Lfo1", "Mod"),
                                                             std::vector<juce::String> { "out" }));
    modulation.push_back (std::make_unique<PortsOnlyModule> (makeRecord ("Modulation-Modulation0-Lfo2", "mod"),
                                                             std::vector<juce::String> { "out" }));

    std::vector<std::unique_ptr<brc::AudioModule>> synth;
    // Right category but wrong level. Together with the two modules above, this leaves only Lfo2
    // as a source.
    synth.push_back (std::make_unique<PortsOnlyModule> (makeRecord ("Synth-Voice0-ADSR1", "mod"),
                                                        std::vector<juce::String> { "adsr_out" }));

    brc::AudioGraph graph;
    graph.addLevel (makeLevel ("Synth", std::move (synth)));
    graph.addLevel (makeLevel ("Modulation", std::move (modulation)));

    brc::ModManager manager (graph);

    ASSERT_EQ (manager.getSources().size(), 1u);
    EXPECT_EQ (manager.getSources().begin()->first, "Modulation-Modulation0-Lfo2-out");
}

TEST (ModManagerTest, APortIdGivesOneSource)
{
    std::vector<std::unique_ptr<brc::AudioModule>> modules;
    // One module names the same output twice, and a second module below repeats the whole module
    // id. That makes four ports but only two different port ids, ending in "out" and "sync".
    modules.push_back (std::make_unique<PortsOnlyModule> (makeRecord ("Modulation-Modulation0-Lfo1", "mod"),
                                                          std::vector<juce::String> { "out", "out", "sync" }));
    modules.push_back (std::make_unique<PortsOnlyModule> (makeRecord ("Modulation-Modulation0-Lfo1", "mod"),
                                                          std::vector<juce::String> { "out" }));

    brc::AudioGraph graph;
    graph.addLevel (makeLevel ("Modulation", std::move (modules)));

    brc::ModManager manager (graph);
    const auto& sources = manager.getSources();

    ASSERT_EQ (sources.size(), 2u);
    EXPECT_EQ (sources.begin()->first, "Modulation-Modulation0-Lfo1-out");
    EXPECT_EQ (std::next (sources.begin())->first, "Modulation-Modulation0-Lfo1-sync");

    // Collects a second time from the unchanged graph, which must give the same two sources.
    manager.collectSources();
    EXPECT_EQ (manager.getSources().size(), 2u) << "collecting again starts afresh";
}

TEST (ModManagerTest, AGraphWithoutAModulationLevelHasNoSources)
{
    brc::AudioGraph graph;
    // The manager is constructed over a graph with no levels at all, so collecting has to cope
    // with finding no modulation level.
    brc::ModManager manager (graph);
    EXPECT_TRUE (manager.getSources().empty());
}
} // namespace
