/*
 * Checks that a settings manager keeps a SETTINGS child in the preset tree its preset manager
 * holds. Most tests build a SettingsManager on the fixture's PresetManager, swap the tree through
 * updatePresetState and compare the tree with the manager's getters. The manager has to exist
 * before the swap, since it completes the new tree as it arrives. The last two tests cover state
 * held apart from the preset.
 */
#include "core/Identifiers.h"
#include "core/SettingsManager.h"
#include "library/PresetManager.h"

#include <gtest/gtest.h>

namespace
{
using brc::SettingsManager;
namespace ids = brc::ids;

class SettingsManagerTest : public testing::Test
{
protected:
    // A property that is not passed stays absent, which is how a test poses a preset with missing
    // settings.
    static juce::ValueTree presetWithSettings (const std::initializer_list<std::pair<juce::Identifier, juce::var>>& properties)
    {
        juce::ValueTree preset (ids::PRESET);
        juce::ValueTree settings (ids::SETTINGS);

        for (const auto& [name, value] : properties)
            settings.setProperty (name, value, nullptr);

        preset.appendChild (settings, nullptr);
        return preset;
    }

    // GoogleTest makes a new fixture for each test, so no tree carries over; the managers are
    // locals of the test bodies and go first.
    brc::PresetManager presets;
};

TEST_F (SettingsManagerTest, TheLiveTreeGetsSettingsWithTheDefaults)
{
    SettingsManager manager (presets);
    const auto settings = presets.getPresetState().getChildWithName (ids::SETTINGS);
    ASSERT_TRUE (settings.isValid());
    EXPECT_EQ (static_cast<int> (settings[ids::numVoice]), 32);
    EXPECT_EQ (static_cast<int> (settings[ids::voiceMode]), 1);
    EXPECT_FALSE (static_cast<bool> (settings[ids::glideStolen]));
    EXPECT_EQ (manager.getNumVoices(), 32);
    EXPECT_FALSE (presets.getUndoManager().canUndo()) << "filling in defaults is not an edit";
}

TEST_F (SettingsManagerTest, APresetWithoutSettingsGetsThemWhenLoaded)
{
    SettingsManager manager (presets);
    presets.updatePresetState (juce::ValueTree (ids::PRESET));

    const auto settings = presets.getPresetState().getChildWithName (ids::SETTINGS);
    ASSERT_TRUE (settings.isValid());
    EXPECT_TRUE (settings.hasProperty (ids::numVoice));
    EXPECT_TRUE (settings.hasProperty (ids::voiceMode));
    EXPECT_TRUE (settings.hasProperty (ids::glideStolen));
    // ValueTree equality means the same shared node, not equal contents, so a manager holding a
    // copy would fail here.
    EXPECT_EQ (manager.getSettingsTree(), settings);
}

TEST_F (SettingsManagerTest, StoredValuesWinAndOnlyMissingOnesAreAdded)
{
    SettingsManager manager (presets);
    // voiceMode is left out: 8 and true must survive, and voiceMode must become 1 in the tree as
    // well as in the getter.
    presets.updatePresetState (presetWithSettings ({ { ids::numVoice, 8 }, { ids::glideStolen, true } }));

    EXPECT_EQ (manager.getNumVoices(), 8);
    EXPECT_TRUE (manager.getGlideStolen());
    EXPECT_EQ (manager.getVoiceMode(), 1);
    EXPECT_EQ (static_cast<int> (presets.getPresetState().getChildWithName (ids::SETTINGS)[ids::voiceMode]), 1);
}

TEST_F (SettingsManagerTest, FollowsTheNewTreeAndForgetsTheOldOne)
{
    SettingsManager manager (presets);
    auto first = presetWithSettings ({ { ids::numVoice, 4 }, { ids::voiceMode, 2 } });
    presets.updatePresetState (first);
    EXPECT_EQ (manager.getVoiceMode(), 2);

    auto second = presetWithSettings ({ { ids::numVoice, 12 } });
    presets.updatePresetState (second);
    EXPECT_EQ (manager.getNumVoices(), 12);

    // Edits of the live settings are seen; edits of the previous preset's tree are not.
    second.getChildWithName (ids::SETTINGS).setProperty (ids::numVoice, 16, nullptr);
    // Comes after the edit to 16, so a manager still following the old tree would end at 2.
    first.getChildWithName (ids::SETTINGS).setProperty (ids::numVoice, 2, nullptr);
    EXPECT_EQ (manager.getNumVoices(), 16);
}

TEST_F (SettingsManagerTest, UnregistersWhenDeleted)
{
    {
        SettingsManager manager (presets);
    }

    // A replacement after the manager has gone must not reach it.
    presets.updatePresetState (juce::ValueTree (ids::PRESET));
    // With a manager alive the same swap would have added the child.
    EXPECT_FALSE (presets.getPresetState().getChildWithName (ids::SETTINGS).isValid());
}

TEST_F (SettingsManagerTest, KeyboardScrollStateStaysOutOfThePreset)
{
    SettingsManager manager (presets);
    manager.getUiState().setProperty (ids::keyboardViewportFirstOctave, 3, nullptr);

    EXPECT_EQ (manager.getUiState().getType().toString(), "settings");
    // Searching the whole XML text catches the property at whatever depth it might have landed.
    EXPECT_FALSE (presets.getPresetState().toXmlString().contains ("keyboardViewportFirstOctave"));
}

TEST_F (SettingsManagerTest, InstanceSettingsStartInChordMode)
{
    const auto instance = SettingsManager::createInstanceSettings();
    EXPECT_EQ (instance.getType(), ids::INSTANCESETTINGS);
    EXPECT_TRUE (static_cast<bool> (instance[ids::chord_mode]));
    EXPECT_FALSE (static_cast<bool> (instance.getProperty (ids::transformerMomentaryMode, false)));
}
} // namespace
