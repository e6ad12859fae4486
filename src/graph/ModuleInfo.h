#pragma once

#include <juce_core/juce_core.h>

namespace brc
{
/** The catalogue record of one module instance of the audio graph.

    A plain value: copied, moved and assigned freely, each copy independent. A default-made
    record (one that stands for no catalogue index) has every text empty, both numbers 0 and
    `perVoice` true; some parameters that belong to no module and effect slots that hold no
    module carry such a record.

    Thread: any (no shared state).
*/
struct ModuleInfo
{
    /** "mod" for a module whose outputs are modulation sources (LFO, ramp, envelopes),
        "generic" for every other module. */
    juce::String category;

    /** The module id: level, full group name and instance joined by "-"
        ("Synth-Voice8-VCA2", "MasterFx-MasterFx0-Limiter1"). Unique over the catalogue. */
    juce::String id;

    /** Carried and copied with the record; no entry sets it. */
    juce::String spare;

    /** The type's name as the user sees it ("Synth" for an AnalogOscillator, "OTT"). */
    juce::String displayName;

    /** The instance within its group: type followed by number ("ADSR3", "Chorus2"). */
    juce::String instance;

    /** "Modulation", "Synth", "InsertFx" or "MasterFx". */
    juce::String level;

    /** The group: "Modulation0", "InsertFx0", "InsertFx1", "MasterFx0", or the bare word
        "Voice" in the "Synth" level (the voice number is in `groupIndex` and in the id). */
    juce::String group;

    /** The module class name without namespace ("Chorus" is a brc::Chorus). */
    juce::String type;

    /** Ordinal of the instance among the modules of its type in its group, from 1. In an effect
        group it is the slot; in a voice group 1 and 2 are the two sound layers. */
    int number = 0;

    /** The group's index in its level: voice 0 to 32, insert chain 0 or 1, otherwise 0. */
    int groupIndex = 0;

    /** True exactly for the modules of the "Synth" level, which exist once per voice group and
        share one set of host parameters. */
    bool perVoice = true;

    /** The group's full name: "Voice" + `groupIndex` in the "Synth" level, else `group`. */
    juce::String getFullGroupName() const;

    bool operator== (const ModuleInfo& other) const noexcept;
    bool operator!= (const ModuleInfo& other) const noexcept { return ! operator== (other); }
};
} // namespace brc
