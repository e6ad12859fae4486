#pragma once

#include "core/StateListeners.h"

#include <juce_data_structures/juce_data_structures.h>

namespace brc
{
class PresetManager;

/**
    Keeps the preset's voice settings present and cached: the "SETTINGS" child of the live
    preset tree with "numVoice" (1 to 32), "voiceMode" (1 "Normal", 2 "Protect Highest Lowest")
    and "glideStolen". When a preset without that child, or without one of the three
    properties, is loaded, the missing parts are added with the defaults 32, 1 and false (not
    undoable: they describe the loaded preset, not an edit).

    It also owns a tree of type "settings" that lives only in memory, in which the keyboard views
    of the instance share their scroll position ("keyboardViewportFirstOctave").

    The engine makes it right after the preset manager and deletes it before the preset manager.
    Thread: the message thread (the thread that replaces or edits the preset tree).
*/
class SettingsManager : public PresetStateListener
{
public:
    static constexpr int defaultNumVoices = 32;
    static constexpr int defaultVoiceMode = 1;
    static constexpr bool defaultGlideStolen = false;

    /** Binds to the preset manager's live tree at once and follows its replacements. */
    explicit SettingsManager (PresetManager& presetManagerToUse);

    /** Stops following the live tree. */
    ~SettingsManager() override;

    /** Number of voices of the loaded preset. */
    int getNumVoices() const { return numVoice.get(); }

    /** "Note Stealing" item id of the loaded preset. */
    int getVoiceMode() const { return voiceMode.get(); }

    /** The "Glide Stolen" switch of the loaded preset. */
    bool getGlideStolen() const { return glideStolen.get(); }

    /** The live preset tree's "SETTINGS" child. */
    juce::ValueTree getSettingsTree() const { return settingsTree; }

    /** The in-memory tree of type "settings" shared by the keyboard views. */
    juce::ValueTree& getUiState() noexcept { return uiState; }

    /** A fresh per-instance settings tree ("INSTANCESETTINGS") as the engine makes it when it
        initialises: "chord_mode" true; "transformerMomentaryMode" absent, which reads as false. */
    static juce::ValueTree createInstanceSettings();

    /** The tempo range of "standaloneBpm" (the clock slider's) and the tempo when it is absent. */
    static constexpr double minStandaloneBpm = 20.0;
    static constexpr double maxStandaloneBpm = 250.0;
    static constexpr double defaultStandaloneBpm = 120.0;

    /** "standaloneBpm" of an instance settings tree as the program plays it: 120 when it is
        absent or no finite number, else held to minStandaloneBpm..maxStandaloneBpm. A state
        from a host may hold anything (an infinite tempo would silence the instrument). */
    static double standaloneBpmOf (const juce::ValueTree& instanceSettings);

    /** Makes the instance settings restored from a host usable in place: "standaloneBpm"
        becomes standaloneBpmOf, or is removed when it was no finite number (so it reads as the
        default). The other settings are switches, which read any value as on or off. */
    static void sanitiseInstanceSettings (juce::ValueTree& instanceSettings);

    void presetStateChanged (juce::ValueTree& changedTree) override;
    void presetStateReplaced (juce::ValueTree& newState) override;

private:
    void rebind (juce::ValueTree& presetTree);

    juce::CachedValue<int> numVoice;
    juce::CachedValue<int> voiceMode;
    juce::CachedValue<bool> glideStolen;
    PresetManager& presetManager;
    juce::ValueTree settingsTree;
    juce::ValueTree uiState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsManager)
};
} // namespace brc
