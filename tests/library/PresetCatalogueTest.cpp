// The catalogue: scanning packs and presets, the three filters, tags, favourites, deletion and the
// pack year.

#include "LibraryFixtures.h"

#include "core/Identifiers.h"
#include "library/PresetManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace orvelle::librarytest;

// Joins pack title and preset name and keeps the order of the list, so one comparison checks the
// contents, the order and the pack of each preset.
juce::StringArray namesOf (const std::vector<brc::Preset::Ptr>& list)
{
    juce::StringArray names;

    for (const auto& p : list)
        names.add (p->getPack() + "/" + p->getName());

    return names;
}

class Catalogue : public testing::Test
{
protected:
    void SetUp() override
    {
        // Written before Pack 9, so the order the tests expect must come from sorting and not from
        // the order of creation.
        auto keys = writePack (data.presets(), "Pack 10", "Pack 10");
        writePreset (keys, presetTree ("Piano 2", "Keys"));
        // The last argument marks a favourite; this preset and "Airy" are the two favourites in
        // the fixture.
        writePreset (keys, presetTree ("Piano 10", "Keys", juce::Uuid().toString(), true));
        writePreset (keys.getChildFile ("Sub"), presetTree ("organ", "Organ"));

        auto pads = writePack (data.presets(), "Pack 9", "Pack 9");
        writePreset (pads, presetTree ("Warm", "Pads"));
        writePreset (pads, presetTree ("Airy", "Pads", juce::Uuid().toString(), true));

        // A second pack with an existing title, a folder that is no pack and packs whose titles
        // name no folder of their own.
        auto morePads = writePack (data.presets(), "zz more", "Pack 9");
        writePreset (morePads, presetTree ("Wide", "Pads"));
        auto loose = data.presets().getChildFile ("Loose");
        loose.createDirectory();
        writePreset (loose, presetTree ("Stray"));
        writePreset (writePack (data.presets(), "Hostile", "../Chords"), presetTree ("Bad"));
        writePreset (writePack (data.presets(), "Blank", ""), presetTree ("Bad too"));

        // Created after all files are written, because the tests use the catalogue without
        // refreshing it first.
        presets = std::make_unique<brc::PresetManager>();
        actions = std::make_unique<ActionLog> (*presets);
    }

    // Declared first and therefore destroyed last: the folder outlives the manager, and the
    // manager outlives the log that refers to it.
    ScopedDataFolder data;
    std::unique_ptr<brc::PresetManager> presets;
    std::unique_ptr<ActionLog> actions;
};

TEST_F (Catalogue, ScansPacksInNaturalFolderOrderAndTheirPresetsByFileName)
{
    // Numbers in folder names compare by value, so 9 comes before 10. The folder "zz more" comes
    // last although its title is also "Pack 9": the folder decides, not the title. "Loose",
    // "Hostile" and "Blank" yield no pack.
    EXPECT_EQ (presets->getPackNames(), juce::StringArray ({ "Pack 9", "Pack 10", "Pack 9" }));
    // Within a pack the file name counts, without its subfolder and regardless of case: "organ" in
    // Sub precedes "Piano 2", which precedes "Piano 10".
    EXPECT_EQ (namesOf (presets->getAllPresets()),
               juce::StringArray ({ "Pack 9/Airy", "Pack 9/Warm", "Pack 10/organ", "Pack 10/Piano 2", "Pack 10/Piano 10", "Pack 9/Wide" }));
    EXPECT_EQ (namesOf (presets->getFilteredPresets()), namesOf (presets->getAllPresets()));

    // Two packs of one title: the first in folder order answers to it.
    EXPECT_EQ (presets->getPackWithName ("Pack 9"), presets->getPacks()[0]);
    EXPECT_EQ (presets->getAllTags(), (std::unordered_set<juce::String> { "Keys", "Organ", "Pads" }));
}

TEST_F (Catalogue, PackAndTagFiltersAndTheirClearing)
{
    // Selection goes by title, so both folders titled "Pack 9" are shown.
    presets->selectPack ("Pack 9");
    EXPECT_EQ (namesOf (presets->getFilteredPresets()), juce::StringArray ({ "Pack 9/Airy", "Pack 9/Warm", "Pack 9/Wide" }));
    EXPECT_EQ (presets->getAvailableTags(), (std::unordered_set<juce::String> { "Pads" }));

    // Both packs selected, one tag: then the only pack with that tag goes away.
    presets->selectPack ("Pack 10");
    presets->selectOnlyTag ("Organ");
    EXPECT_EQ (namesOf (presets->getFilteredPresets()), juce::StringArray ({ "Pack 10/organ" }));
    // The remaining packs hold no "Organ" preset. The tag filter is dropped rather than leaving an
    // empty list.
    presets->unselectPack ("Pack 10");
    EXPECT_TRUE (presets->getSelectedTags().empty());
    EXPECT_EQ (namesOf (presets->getFilteredPresets()), juce::StringArray ({ "Pack 9/Airy", "Pack 9/Warm", "Pack 9/Wide" }));

    // Favourites only, then a pack without favourites as the only pack: the filter goes.
    presets->unselectPack ("Pack 9");
    // With no pack selected the pack filter lets everything through, so favourites from both packs
    // appear.
    presets->showFavoritesOnly();
    EXPECT_EQ (namesOf (presets->getFilteredPresets()), juce::StringArray ({ "Pack 9/Airy", "Pack 10/Piano 10" }));

    auto onlyWide = data.presets().getChildFile ("zz more");
    // Gives the third folder a title of its own. Its single preset, "Wide", is no favourite, which
    // sets up the conflict with the favourites filter; the new title counts only after the
    // refresh.
    onlyWide.getChildFile ("pack.xml").replaceWithText ("<PACK title=\"Wide only\"/>");
    presets->refreshPacks();
    presets->selectPack ("Wide only");
    EXPECT_FALSE (presets->isFavoritesOnly());
    EXPECT_EQ (namesOf (presets->getFilteredPresets()), juce::StringArray ({ "Wide only/Wide" }));

    orvelle::test::runTimersFor (20);
    // Pumping first lets pending notifications reach the log. One such action is recorded for the
    // whole test.
    EXPECT_EQ (actions->count ("PresetManager::filtersCleared"), 1);
}

TEST_F (Catalogue, FavouriteAndTagChangesAreSavedAndFollowedByTheLoadedPreset)
{
    presets->loadPresetFromFilteredList (1, false); // Pack 9/Warm
    ASSERT_EQ (presets->getCurrentPreset()->getName(), "Warm");
    // Holds a counted reference of its own, so the entry stays valid even if the list is rebuilt
    // by the changes below.
    auto listed = presets->getFilteredPresets()[1];

    presets->setPresetFavorite (listed, true);
    presets->setPresetTag (listed, "Soft");
    // The changes went through the listed entry, yet the loaded preset shows them too.
    EXPECT_TRUE (presets->getCurrentPreset()->isFavorite());
    EXPECT_EQ (presets->getCurrentPreset()->getTag(), "Soft");

    // Reads the file afresh, so the check does not depend on anything held in memory.
    const auto onDisk = brc::readPresetTree (data.presets().getChildFile ("Pack 9/Warm.preset"));
    EXPECT_TRUE ((bool) onDisk.getProperty (brc::ids::favorite));
    EXPECT_EQ (onDisk.getProperty (brc::ids::tag).toString(), "Soft");
}

// The catalogue keeps each preset's root attributes only (every instance lists every preset):
// a favourite flag or a new name written through a listed entry keeps the parts in the file.
TEST_F (Catalogue, ListedEntriesHoldNoPartsAndSavingThemKeepsTheFileWhole)
{
    // Two child parts plus an extra root attribute: the parts must be left out of the listed
    // entry, the attribute kept.
    auto withParts = presetTree ("Layered", "Keys");
    juce::ValueTree part ("SYNTH");
    part.setProperty ("cutoff", 0.25, nullptr);
    part.appendChild (juce::ValueTree ("LFO"), nullptr);
    withParts.appendChild (part, nullptr);
    withParts.appendChild (juce::ValueTree ("CHORD_MANAGER"), nullptr);
    withParts.setProperty ("primaryTag", "Bright", nullptr);
    writePreset (data.presets().getChildFile ("Pack 10"), withParts);
    // The file was added after the manager's first scan, so the entry appears only after this.
    presets->refreshPacks();

    brc::Preset::Ptr listed;

    for (const auto& p : presets->getAllPresets())
        if (p->getName() == "Layered")
            listed = p;

    ASSERT_NE (listed, nullptr);
    EXPECT_TRUE (listed->isSummary());
    EXPECT_EQ (listed->getTree().getNumChildren(), 0);
    EXPECT_EQ (listed->getTree().getProperty ("primaryTag").toString(), "Bright");
    // getTree gives the root alone, whereas getFullTree also delivers the parts, which the entry
    // itself does not hold.
    EXPECT_TRUE (listed->getFullTree().isEquivalentTo (withParts));

    presets->setPresetFavorite (listed, true);
    auto onDisk = brc::readPresetTree (data.presets().getChildFile ("Pack 10/Layered.preset"));
    EXPECT_TRUE ((bool) onDisk.getProperty (brc::ids::favorite));
    // Taking the flag out again leaves a tree that must equal the original, which proves that the
    // flag was the only change to the file.
    onDisk.removeProperty (brc::ids::favorite, nullptr);
    EXPECT_TRUE (onDisk.isEquivalentTo (withParts));

    // Renaming moves the file as well as changing the attribute, so the old file must be gone and
    // the parts must be in the new one.
    ASSERT_TRUE (presets->editPresetName (listed, "Layered 2"));
    EXPECT_FALSE (data.presets().getChildFile ("Pack 10/Layered.preset").exists());
    const auto renamed = brc::readPresetTree (data.presets().getChildFile ("Pack 10/Layered 2.preset"));
    EXPECT_EQ (renamed.getProperty (brc::ids::name).toString(), "Layered 2");
    EXPECT_TRUE (renamed.getChildWithName ("SYNTH").isEquivalentTo (part));
    EXPECT_TRUE (renamed.getChildWithName ("CHORD_MANAGER").isValid());

    // The whole preset loads from the entry's file.
    presets->refreshPacks();
    const auto& filtered = presets->getFilteredPresets();
    const auto at = std::find_if (filtered.begin(), filtered.end(), [] (const auto& p) { return p->getName() == "Layered 2"; });
    ASSERT_NE (at, filtered.end());
    // The call takes a position in the filtered list, which is the distance from its beginning;
    // the check above makes sure that the entry was found.
    presets->loadPresetFromFilteredList ((int) (at - filtered.begin()), false);
    ASSERT_EQ (presets->getCurrentPreset()->getName(), "Layered 2");
    EXPECT_FALSE (presets->getCurrentPreset()->isSummary());
    EXPECT_TRUE (presets->getCurrentPreset()->getTree().getChildWithName ("SYNTH").isEquivalentTo (part));

    // An entry whose file went damaged is not written over with its root alone.
    auto entry = *std::find_if (presets->getAllPresets().begin(), presets->getAllPresets().end(),
                                [] (const auto& p) { return p->getName() == "Layered 2"; });
    const auto file = data.presets().getChildFile ("Pack 10/Layered 2.preset");
    ASSERT_TRUE (file.replaceWithText ("not xml"));
    // Saving the flag needs the parts from the file, and those can no longer be read, so the file
    // has to stay as it is.
    presets->setPresetFavorite (entry, false);
    EXPECT_EQ (file.loadFileAsString(), "not xml");
}

TEST_F (Catalogue, DeletingTheLoadedPresetLoadsTheFirstOrKeepsItWhenNothingShows)
{
    // The filtered list begins with Airy, Warm, organ and Piano 2, so index 3 is the last of
    // these.
    presets->loadPresetFromFilteredList (3, false); // Pack 10/Piano 2
    ASSERT_EQ (presets->getCurrentPreset()->getName(), "Piano 2");
    presets->deletePreset (presets->getFilteredPresets()[3]);
    EXPECT_EQ (presets->getAllPresets().size(), 5u);
    EXPECT_EQ (presets->getCurrentPreset()->getName(), "Airy");

    // No preset has this tag, so the list is empty and there is no first entry to fall back on.
    presets->selectOnlyTag ("No such tag");
    ASSERT_TRUE (presets->getFilteredPresets().empty());
    const auto airy = presets->getCurrentPreset();
    presets->deletePreset (airy);
    // Only the file is deleted; the same preset object remains loaded.
    EXPECT_EQ (presets->getCurrentPreset(), airy);
    EXPECT_FALSE (data.presets().getChildFile ("Pack 9/Airy.preset").exists());
}

struct YearCase
{
    const char* date;
    const char* year;
};

TEST_F (Catalogue, PackYearFromTheStoredDate)
{
    // The year is the four digits at the start of the text, whatever follows them: "2021 vintage"
    // gives 2021, "someday" gives nothing.
    const YearCase cases[] {
        { "2021-05-04", "2021" },
        { "2019-12-31T23:00:00.000+02:00", "2019" },
        { "2021 vintage", "2021" },
        { "someday", "" },
        { "", "" },
    };

    for (const auto& c : cases)
    {
        // Each round writes to the same "Dated" folder, so the refresh must replace the date of
        // the round before.
        writePack (data.presets(), "Dated", "Dated", c.date);
        presets->refreshPacks();

        if (juce::String (c.date).isEmpty())
        {
            // A pack without a date gets one when the record is made but the file keeps none.
            EXPECT_EQ (presets->getPackYear ("Dated"), "") << c.date;
            continue;
        }

        EXPECT_EQ (presets->getPackYear ("Dated"), juce::String (c.year)) << c.date;
    }

    // A date written as a child element.
    data.presets().getChildFile ("Dated/pack.xml").replaceWithText ("<PACK title=\"Dated\"><date>2018-01-02</date></PACK>");
    presets->refreshPacks();
    EXPECT_EQ (presets->getPackDate ("Dated"), "2018-01-02");
    EXPECT_EQ (presets->getPackYear ("Dated"), "2018");
    // An unknown title gives an empty text, the same answer as a pack without a usable date.
    EXPECT_EQ (presets->getPackYear ("No such pack"), "");
}
} // namespace
