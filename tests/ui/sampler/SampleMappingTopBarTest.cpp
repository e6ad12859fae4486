// The mapping editor's top bar against the real instrument manager: the load menu, the loading
// display, the numbered state text, tag edits that move the folder, and deleting.

#include "SamplerUiFixtures.h"
#include "library/FileManager.h"
#include "ui/sampler/SampleMappingTopBar.h"

#include <gtest/gtest.h>

namespace
{
using orvelle::samplerui::InstrumentSuite;
using orvelle::samplerui::startLoading;
using orvelle::samplerui::writeSfz;

class TopBarSuite : public InstrumentSuite
{
protected:
    void TearDown() override
    {
        // The bar was built on the engine and the manager, so it has to go before the base class
        // takes those down.
        bar.reset();
        InstrumentSuite::TearDown();
    }

    // Not part of the set-up, so a test can choose whether the bar exists before instruments are
    // imported or is built around one already loaded.
    void makeBar()
    {
        bar = std::make_unique<brc::SampleMappingTopBar> (engine(), manager());
        bar->setSize (1152, 60);
    }

    // Writes the preset into a source folder of its own and imports it under the given primary
    // tag; the secondary tag is "Bright" throughout.
    void import (const juce::String& name, const juce::String& tag)
    {
        ASSERT_TRUE (manager().importSfzPreset (writeSfz (sources.getChildFile (name), name + ".sfz"), name, tag, "Bright"));
    }

    // Loading runs in the background: the wait lets it finish, and settle then lets the interface
    // catch up before the caller checks it.
    void load (const juce::String& name)
    {
        startLoading (manager(), name);
        ASSERT_TRUE (manager().waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
        settle();
    }

    /** "tag/name*" per item of the load menu (* when ticked; a ticked tag gets a *). */
    juce::StringArray menuItems()
    {
        juce::StringArray items;
        const auto menu = bar->buildLoadMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& top = it.getItem();
            // An item without a submenu is not a tag but a plain line, such as the placeholder
            // shown for an empty library.
            if (top.subMenu == nullptr)
            {
                items.add (top.text + (top.isEnabled ? "" : " (disabled)"));
                continue;
            }
            for (juce::PopupMenu::MenuItemIterator sub (*top.subMenu); sub.next();)
                items.add (top.text + (top.isTicked ? "*" : "") + "/" + sub.getItem().text + (sub.getItem().isTicked ? "*" : "") + "#"
                           + juce::String (sub.getItem().itemID));
        }
        return items;
    }

    std::unique_ptr<brc::SampleMappingTopBar> bar;
};

TEST_F (TopBarSuite, TheLoadMenuListsInstrumentsByTagAndTicksTheCurrentOne)
{
    makeBar();
    // Asked before the first import, so the menu holds nothing but its disabled placeholder.
    EXPECT_EQ (menuItems(), juce::StringArray ({ "(No instruments available)" " (disabled)" }));
    EXPECT_EQ (bar->loadButton.getButtonText(), "Load Instrument");

    import ("Harp", "Strings");
    import ("Cello", "Strings");
    import ("Bongo", "Drums");
    load ("Harp");
    EXPECT_EQ (bar->loadButton.getButtonText(), "Harp");

    const auto items = menuItems();
    ASSERT_EQ (items.size(), 3);
    // Ids run on from one tag to the next. Bongo is alone under Drums, so it is 1 if that tag
    // comes first and 3 if it follows the two Strings instruments; 2 would mean that a tag had
    // been split.
    EXPECT_TRUE (items.contains ("Drums/Bongo#1") || items.contains ("Drums/Bongo#3")) << items.joinIntoString (" ");
    int harpId = 0;
    for (auto& i : items)
        if (i.contains ("/Harp"))
        {
            EXPECT_TRUE (i.startsWith ("Strings*/Harp*")) << i;
            harpId = i.fromLastOccurrenceOf ("#", false, false).getIntValue();
        }
    ASSERT_GT (harpId, 0);

    // A result loads the instrument at that place of the list; 0 and past the end do nothing.
    const int bongoId = items[0].startsWith ("Drums") ? 1 : 3;
    // With three instruments the ids are 1 to 3, so 4 is the first one past the end. 0 is what a
    // JUCE popup menu returns when it is dismissed.
    for (int nothing : { 0, -1, 4 })
    {
        bar->handleLoadMenuResult (nothing);
        // Gives a wrongly started load the time to finish, so that it would show in the name
        // below.
        ASSERT_TRUE (manager().waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
        EXPECT_EQ (manager().getCurrentInstrument()->getName(), "Harp") << nothing;
    }
    bar->handleLoadMenuResult (bongoId);
    ASSERT_TRUE (manager().waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
    settle();
    EXPECT_EQ (manager().getCurrentInstrument()->getName(), "Bongo");
    EXPECT_EQ (bar->loadButton.getButtonText(), "Bongo");
}

TEST_F (TopBarSuite, LoadingShowsItsProgressOnlyWhileUnderWay)
{
    makeBar();
    struct Case
    {
        const char* message;
        bool shown;
        const char* label;
    };
    // The rows run in order on one bar. Progress is shown strictly between 0 and 1, so 0.42 gives
    // "42%" while 0 and 1 both hide it. A load start shows it at 0% nevertheless, and a failure
    // hides it and sets the label back from 50% to 0%.
    const Case cases[] = {
        { "InstrumentManager::mappingLoadStart", true, "Loading: 0%" },
        { "InstrumentManager::progressUpdated: 0.42", true, "Loading: 42%" },
        { "InstrumentManager::progressUpdated: 1", false, "Loading: 100%" },
        { "InstrumentManager::progressUpdated: 0", false, "Loading: 0%" },
        { "InstrumentManager::mappingLoadStart", true, "Loading: 0%" },
        { "InstrumentManager::mappingLoadFinished", false, "Loading: 100%" },
        { "InstrumentManager::progressUpdated: 0.5", true, "Loading: 50%" },
        { "InstrumentManager::instrumentLoadFailed", false, "Loading: 0%" },
    };
    for (const auto& c : cases)
    {
        bar->actionListenerCallback (c.message);
        EXPECT_EQ (bar->progressBar.isVisible(), c.shown) << c.message;
        EXPECT_EQ (bar->loadingLabel.isVisible(), c.shown) << c.message;
        EXPECT_EQ (bar->loadingLabel.getText(), c.label) << c.message;
    }
    // The display changes within the callback, but the failure message is checked after settle.
    settle();
    EXPECT_EQ (shownMessage(), "Load Failed: Failed to load the instrument.");
}

TEST (TopBarText, StateLinesAreNumberedWhateverEndsThem)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // A carriage return with line feed counts as one ending and a lone carriage return as another.
    // A final line break adds no extra line, an empty line in the middle keeps its number, and the
    // output ends with a line break even for "one".
    const Case cases[] = {
        { "a\nb\nc", "1: a\n2: b\n3: c\n" },
        { "a\r\nb\rc\n", "1: a\n2: b\n3: c\n" },
        { "one", "1: one\n" },
        { "a\n\nb", "1: a\n2: \n3: b\n" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (brc::SampleMappingTopBar::numberedLines (c.text), c.expected) << c.text;
}

TEST_F (TopBarSuite, EditingTheTagMovesTheFolderUnderTheNewTag)
{
    import ("Harp", "Strings");
    import ("Bongo", "Drums");
    load ("Harp");
    makeBar();
    auto harp = manager().getCurrentInstrument();
    // Taken before the edit, since the instrument's mapping file lies elsewhere afterwards.
    const auto oldFolder = harp->getMappingFile().getParentDirectory();
    ASSERT_TRUE (oldFolder.isDirectory());
    const auto library = brc::FileManager::getInstance()->getInstrumentsFolder();

    // The fields are name, primary tag, secondary tag and description. The name stays the same, so
    // just the tag part of the folder changes, to "Plucked/Harp".
    bar->applyEditedTags ({ "Harp", "Plucked", "Soft", "A small harp" });
    ASSERT_TRUE (manager().waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
    settle();
    const auto moved = library.getChildFile ("Plucked/Harp");
    EXPECT_FALSE (oldFolder.exists());
    EXPECT_TRUE (moved.getChildFile ("mapping.xml").existsAsFile());
    // Parsed from the file at its new place, so the tags must have been saved and not just changed
    // in memory. The result is null for a missing or malformed file.
    const auto saved = juce::parseXML (moved.getChildFile ("mapping.xml"));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("primaryTag"), "Plucked");
    EXPECT_EQ (saved->getStringAttribute ("secondaryTag"), "Soft");
    EXPECT_EQ (saved->getStringAttribute ("description"), "A small harp");

    // A name that would land on another instrument's folder moves nothing and renames nothing.
    load ("Harp");
    auto current = manager().getCurrentInstrument();
    ASSERT_NE (current, nullptr);
    // "Drums/Bongo" is already taken, so going ahead would put Harp's mapping over that of another
    // instrument.
    bar->applyEditedTags ({ "Bongo", "Drums", "Soft", "" });
    ASSERT_TRUE (manager().waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
    EXPECT_TRUE (library.getChildFile ("Drums/Bongo/mapping.xml").existsAsFile());
    EXPECT_TRUE (moved.getChildFile ("mapping.xml").existsAsFile());
    const auto bongo = juce::parseXML (library.getChildFile ("Drums/Bongo/mapping.xml"));
    ASSERT_NE (bongo, nullptr);
    // The file existing is not enough: its name shows that the content is still Bongo's own.
    EXPECT_EQ (bongo->getStringAttribute ("name"), "Bongo") << "the other instrument keeps its own file";
}

TEST_F (TopBarSuite, DeletingRemovesTheFolderOrSaysItFailed)
{
    import ("Harp", "Strings");
    load ("Harp");
    makeBar();
    // Remembered now, because the path is needed after the instrument may be gone.
    const auto folder = manager().getCurrentInstrument()->getMappingFile().getParentDirectory();

    bar->showDeleteInstrumentDialog();
    ASSERT_NE (bar->messageDialog, nullptr);
    EXPECT_EQ (bar->messageDialog->messageLabel.getText(),
               "Are you sure you want to delete \"Harp\"?\n\nThis will permanently delete the instrument folder and all its samples.");
    bar->messageDialog->onCancel();
    EXPECT_TRUE (folder.isDirectory());

    // Already gone: a failure, and no new instrument is loaded.
    const auto uuid = manager().getCurrentInstrument()->getUuid();
    // Removing the folder by hand is what makes the confirmed deletion fail, so the test stops if
    // this step does not work.
    ASSERT_TRUE (folder.deleteRecursively());
    bar->showDeleteInstrumentDialog();
    bar->messageDialog->onConfirm();
    settle();
    EXPECT_EQ (shownMessage(), "Delete Failed: Failed to delete the instrument folder.");
    // The same uuid shows that the failed deletion left the current instrument in place.
    EXPECT_EQ (manager().getCurrentInstrument()->getUuid(), uuid);

    import ("Lute", "Strings");
    // A fresh instrument whose folder does exist, for the deletion that succeeds.
    load ("Lute");
    const auto lute = manager().getCurrentInstrument()->getMappingFile().getParentDirectory();
    ASSERT_TRUE (lute.isDirectory());
    bar->showDeleteInstrumentDialog();
    bar->messageDialog->onConfirm();
    // Waits for any load the deletion has started, so that the folder, the message and the list
    // are checked in their final state.
    ASSERT_TRUE (manager().waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
    settle();
    EXPECT_FALSE (lute.exists());
    EXPECT_EQ (shownMessage(), "Deleted: Instrument deleted successfully.");
    // The library's list must forget the instrument too, or the load menu would still offer it.
    EXPECT_FALSE (instrumentNames().contains ("Lute"));
}

TEST_F (TopBarSuite, WithoutInstrumentOrTagsTheBarSaysSo)
{
    makeBar();
    bar->showInstrumentXml();
    settle();
    EXPECT_EQ (shownMessage(), "No Instrument Loaded: Please load an instrument to view its JSON.");
    // The bar stops at the message, so no window is created for an instrument that is not there.
    EXPECT_EQ (bar->xmlWindow, nullptr);
}
} // namespace
