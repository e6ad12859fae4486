/*
 * Binds three cached voice settings to the SETTINGS child of the live preset tree and binds them
 * again whenever the preset manager puts another tree in its place. The constructor binds once
 * itself, because the listener only reports later replacements. Separate static helpers build the
 * per-instance settings tree and keep its tempo finite and in range.
 */
#include "core/SettingsManager.h"

#include "core/Identifiers.h"
#include "library/PresetManager.h"

#include <cmath>

namespace brc
{
namespace
{
const juce::Identifier uiStateType ("settings");
} // namespace

SettingsManager::SettingsManager (PresetManager& presetManagerToUse) :
    presetManager (presetManagerToUse),
    uiState (uiStateType)
{
    rebind (presetManager.getPresetState());
    presetManager.addPresetStateListener (this);
}

SettingsManager::~SettingsManager()
{
    presetManager.removePresetStateListener (this);
}

juce::ValueTree SettingsManager::createInstanceSettings()
{
    juce::ValueTree tree (ids::INSTANCESETTINGS);
    tree.setProperty (ids::chord_mode, true, nullptr);
    return tree;
}

namespace
{
bool isFiniteNumber (const juce::var& value)
{
    // A bool counts as a number here, so a stored true reads as 1 and standaloneBpmOf raises it to
    // 20.
    if (value.isBool() || value.isInt() || value.isInt64())
        return true;

    if (value.isDouble())
        return std::isfinite ((double) value);

    // A number read back from XML arrives as text.
    if (value.isString())
    {
        const auto text = value.toString().trim();
        // The character filter turns away words such as "nan" and "inf" as well as text with a
        // unit, like "120 bpm".
        return text.isNotEmpty() && text.containsOnly ("0123456789+-.eE") && std::isfinite (text.getDoubleValue());
    }

    return false;
}
} // namespace

double SettingsManager::standaloneBpmOf (const juce::ValueTree& instanceSettings)
{
    const auto value = instanceSettings.getProperty (ids::standaloneBpm);

    if (value.isVoid() || ! isFiniteNumber (value))
        return defaultStandaloneBpm;

    return juce::jlimit (minStandaloneBpm, maxStandaloneBpm, (double) value);
}

void SettingsManager::sanitiseInstanceSettings (juce::ValueTree& instanceSettings)
{
    if (instanceSettings.hasProperty (ids::standaloneBpm))
    {
        // Writing the result back also turns text into a number: "300" becomes the double 250.
        if (isFiniteNumber (instanceSettings[ids::standaloneBpm]))
            instanceSettings.setProperty (ids::standaloneBpm, standaloneBpmOf (instanceSettings), nullptr);
        else
            instanceSettings.removeProperty (ids::standaloneBpm, nullptr);
    }

}

// Nothing to do for edits inside the tree, since each CachedValue listens to its own property.
void SettingsManager::presetStateChanged (juce::ValueTree&)
{
}

void SettingsManager::presetStateReplaced (juce::ValueTree& newState)
{
    rebind (newState);
}

void SettingsManager::rebind (juce::ValueTree& presetTree)
{
    settingsTree = presetTree.getOrCreateChildWithName (ids::SETTINGS, nullptr);
    auto* undo = &presetManager.getUndoManager();

    // A missing property is written without undo (it describes the loaded preset, not an
    // edit); the cached value then binds with undo for the user's own changes.
    const auto bind = [this, undo] (auto& cached, const juce::Identifier& property, auto fallback)
    {
        if (! settingsTree.hasProperty (property))
            settingsTree.setProperty (property, fallback, nullptr);

        // referTo leaves the previous tree and reads the new value at once, so the getters are up
        // to date when rebind returns.
        cached.referTo (settingsTree, property, undo, fallback);
    };

    bind (numVoice, ids::numVoice, defaultNumVoices);
    bind (voiceMode, ids::voiceMode, defaultVoiceMode);
    bind (glideStolen, ids::glideStolen, defaultGlideStolen);
}
} // namespace brc
