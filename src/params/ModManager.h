#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace brc
{
class AudioGraph;

/**
    The modulation sources the editor offers in a parameter's context menu and in the modulation
    panels: every output port of the modulator modules (catalogue category "mod") of the graph
    level "Modulation", each with a display name. With the standard catalogue these are the
    outputs of "Lfo1" ("LFO 1"), "Lfo2" ("LFO 2") and "PerformMod1" ("Key Ramp"); the trigger
    module is not a modulator.

    A source is connected to a parameter by a cable from its output port into the parameter's
    modulation input; the editor makes those cables and marks the sources already connected.

    The sources are collected once, at construction: the graph's modules and ports are fixed, so
    the list does not change with presets. Thread: message thread. The graph must outlive the
    manager.
*/
class ModManager
{
public:
    /** One modulation source. `connected` and `connectionId` are filled by the editor's lists of
        the sources of one parameter; here they are false and empty. */
    struct ModSource
    {
        juce::String name;
        juce::String portId;
        juce::String moduleId;
        bool connected = false;
        juce::String connectionId;
    };

    /** Collects the sources of the graph at once. Allocates. */
    explicit ModManager (const AudioGraph& graph);
    virtual ~ModManager();

    /** Walks the "Modulation" level's groups in order and, in each, the modules of category
        "mod": for each of their outputs, in port order, a record named by getSourceName of the
        module id's third part ("Lfo1"), or, when that is not a known instance, by the id's
        fourth part (empty for a three-part id). A port id already collected keeps its first
        record. Starts from an empty list. */
    void collectSources();

    /** The display name of a module instance ("Lfo1" gives "LFO 1"), compared exactly; "not
        found" for an instance the table does not have. Any thread. */
    static juce::String getSourceName (const juce::String& instance);

    /** The sources by port id, in port id order (character codes, case-sensitive). */
    const std::map<juce::String, ModSource>& getSources() const noexcept { return sources; }

private:
    const AudioGraph& graph;
    std::map<juce::String, ModSource> sources;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModManager)
};
} // namespace brc
