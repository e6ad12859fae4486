// The playlist transformer's palette picker over libraries of palette files written by the
// chord manager: ticks, the " (ORIGINAL)" mark, separators, and rebuilding on a path change.

#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "chords/TransformerConfigList.h"
#include "core/Engine.h"
#include "ui/palette/GroovePaletteComboBox.h"

#include <gtest/gtest.h>

using namespace brc;
using namespace orvelle::enginetest;

namespace
{
const juce::Identifier pathId ("tc_selected_palette_relative_path");

struct GrooveFixture : ::testing::Test
{
    EngineRig rig;
    ChordManager& manager = rig.engine().getChordManager();
    juce::TemporaryFile folder;
    TransformerConfig* playlist = nullptr;

    void SetUp() override
    {
        folder.getFile().createDirectory();
        manager.setChordsFolderForTesting (folder.getFile());
        playlist = manager.getTransformerConfigs().findByType (2);
        ASSERT_NE (playlist, nullptr);
    }

    void TearDown() override { folder.getFile().deleteRecursively(); }

    void save (const juce::String& name, const juce::String& group)
    {
        manager.getPalette().clear();
        Chord chord;
        chord.notes = { 60, 64, 67 };
        ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);
        ASSERT_TRUE (manager.saveCurrentPaletteWithName (name, group));
        manager.refreshPaletteList();
    }
};
} // namespace

TEST_F (GrooveFixture, TicksTheTransformersPaletteAndMarksTheLoadedOne)
{
    save ("Beta", "Alpha");
    save ("Fac A", "Factory");
    save ("Mine", "My Chords"); // loaded last: the current palette
    playlist->state.setProperty (pathId, "", nullptr);

    GroovePaletteComboBox box (rig.engine(), playlist);
    juce::Array<bool> ticked;
    EXPECT_EQ (box.getFolderItems ("My Chords", &ticked), juce::StringArray ("Mine (ORIGINAL)"));
    EXPECT_EQ (ticked, juce::Array<bool> { true }) << "no path: the current palette";
    EXPECT_EQ (box.getSelectedId(), 1);

    // The box itself shows the name alone, also after a new look (which makes a new label): the
    // playlist card's box cut "Mine (ORIGINAL)" to "Mine (ORIGI...".
    EXPECT_EQ (box.getShownText(), "Mine");
    juce::LookAndFeel_V4 cardLook;
    box.setLookAndFeel (&cardLook);
    EXPECT_EQ (box.getShownText(), "Mine");
    box.setLookAndFeel (nullptr);

    // Another palette's path: it is ticked, the loaded one keeps its mark only.
    playlist->state.setProperty (pathId, "Factory/fac-a.palette", nullptr);
    ticked.clear();
    EXPECT_EQ (box.getFolderItems ("Factory", &ticked), juce::StringArray ("Fac A"));
    EXPECT_EQ (ticked, juce::Array<bool> { true });
    ticked.clear();
    box.getFolderItems ("My Chords", &ticked);
    EXPECT_EQ (ticked, juce::Array<bool> { false });
    EXPECT_EQ (box.getText(), "Fac A");

    playlist->state.setProperty (pathId, "Nowhere/none.palette", nullptr);
    EXPECT_EQ (box.getSelectedId(), 0) << "a path of no entry ticks nothing";
}

TEST_F (GrooveFixture, SeparatorsStandBetweenMyChordsFactoryAndTheOtherFolders)
{
    struct Case { std::vector<std::pair<const char*, const char*>> palettes; juce::StringArray root; };

    const Case cases[] = {
        { { { "A1", "Alpha" }, { "F1", "Factory" }, { "M1", "My Chords" } }, { "My Chords", "-", "Factory", "-", "Alpha" } },
        { { { "A1", "Alpha" }, { "F1", "Factory" } }, { "Factory", "-", "Alpha" } },
        { { { "Z1", "Zeta" }, { "A1", "Alpha" } }, { "Alpha", "Zeta" } },
        { {}, {} },
    };

    for (const auto& c : cases)
    {
        folder.getFile().deleteRecursively();
        folder.getFile().createDirectory();

        for (const auto& [name, group] : c.palettes)
            save (name, group);

        manager.refreshPaletteList();
        GroovePaletteComboBox box (rig.engine(), playlist);
        EXPECT_EQ (box.getRootEntries(), c.root) << c.root.joinIntoString (",");
        EXPECT_EQ (box.getItemCount(), static_cast<int> (c.palettes.size()));
    }
}
