#pragma once

#include <juce_core/juce_core.h>

#include "graph/ModuleInfo.h"

/*  Parameter ids and host names.

    A module parameter's id joins the module's level, its group (left out for per-voice modules,
    whose one parameter set serves every voice), its type immediately followed by its instance
    number, and the parameter's key with the first character upper-cased:

        "Synth-Engines1-On", "MasterFx-MasterFx0-Crossfader1-ChAGain",
        "Modulation-Modulation0-Lfo1-Retrigg".

    The id is also the "id" of the parameter's "PARAM" child in the preset, so presets on disk
    depend on it. Modules find their parameters with the same builder the parameter creators use.

    Every function here is pure and may be called from any thread; each allocates its result.
*/
namespace brc
{
/** The key with its first character upper-cased (full character, not byte) and the rest
    unchanged: "chAGain" gives "ChAGain", "ad_on" "Ad_on"; an empty key stays empty. */
juce::String capitaliseParamKey (const juce::String& key);

/** The id of the parameter `key` of the module described by `record`. */
juce::String buildModuleParamId (const ModuleInfo& record, const juce::String& key);

/** The name a host shows for the parameter labelled `label` of the module described by `record`:
    level, ": ", display name, "-", instance number, " | ", label ("Synth: ADSR-1 | Attack"). The
    editor takes the part after " | " as a control's caption. */
juce::String buildModuleParamName (const ModuleInfo& record, const juce::String& label);

/** The two macro parameters, which belong to no module. */
namespace MacroParamIds
{
    inline const juce::String macroA ("macroA");
    inline const juce::String macroB ("macroB");
    inline const juce::String macroAName ("Macro A");
    inline const juce::String macroBName ("Macro B");
} // namespace MacroParamIds
} // namespace brc
