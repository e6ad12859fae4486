/*
 * Joins the fields of a ModuleInfo with a key or label into text; ids capitalise the key, while
 * host names keep the label unchanged.
 */
#include "params/ParameterIds.h"

namespace brc
{
juce::String capitaliseParamKey (const juce::String& key)
{
    if (key.isEmpty())
        return key;

    return juce::String::charToString (juce::CharacterFunctions::toUpperCase (key[0])) + key.substring (1);
}

juce::String buildModuleParamId (const ModuleInfo& record, const juce::String& key)
{
    juce::String id;
    id.preallocateBytes (64);
    id << record.level << "-";

    // With perVoice set, level Synth, type ADSR, number 1 and key attack give Synth-ADSR1-Attack.
    if (! record.perVoice)
        id << record.group << "-";

    id << record.type << juce::String (record.number) << "-" << capitaliseParamKey (key);
    return id;
}

juce::String buildModuleParamName (const ModuleInfo& record, const juce::String& label)
{
    return record.level + ": " + record.displayName + "-" + juce::String (record.number) + " | " + label;
}
} // namespace brc
