#include "core/SettingsManager.h"

#include "core/Identifiers.h"
#include "library/PresetManager.h"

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

    if (! settingsTree.hasProperty (ids::numVoice))
        settingsTree.setProperty (ids::numVoice, defaultNumVoices, nullptr);

    numVoice.referTo (settingsTree, ids::numVoice, undo, defaultNumVoices);

    if (! settingsTree.hasProperty (ids::voiceMode))
        settingsTree.setProperty (ids::voiceMode, defaultVoiceMode, nullptr);

    voiceMode.referTo (settingsTree, ids::voiceMode, undo, defaultVoiceMode);

    if (! settingsTree.hasProperty (ids::glideStolen))
        settingsTree.setProperty (ids::glideStolen, defaultGlideStolen, nullptr);

    glideStolen.referTo (settingsTree, ids::glideStolen, undo, defaultGlideStolen);
}
} // namespace brc
