// The packs side and the browser overlay: selecting packs with clicks, "All" and its memory,
// renaming (through the same name check as a new pack), deleting after a confirmation, new pack
// images, the pack-folder drop, the naming dialogs, and the overlay's outside-click closing.

#include "BrowserFixture.h"

#include "library/FileManager.h"
#include "support/TestSupport.h"
#include "ui/browser/BrowserCommon.h"
#include "ui/browser/PresetBrowserDialog.h"
#include "ui/browser/PresetButton.h"

using namespace orvelle::browsertest;
using namespace brc;

namespace
{
// Each test drives the browser dialog against the fixture's library. Clicks, menu results and
// messages go in through the same methods the interface uses, and the checks read the rows, the
// selection and the files on disk. JUCE delivers triggerClick() and action messages
// asynchronously, so an action is followed by settle() or pumpUntil() before its outcome is
// checked.
struct Packs : public BrowserFixture
{
    Packs()
    {
        dialog = std::make_unique<PresetBrowserDialog> (engine);
        dialog->setBounds (0, 0, 1520, 1024);
        settle();
    }

    // The dialog was built on the fixture's engine, so it has to go first. This destructor runs
    // before the base class's, while the engine still exists.
    ~Packs() override { dialog = nullptr; }

    PackList& list() { return dialog->packsPanel.packList; }

    void clickPack (const juce::String& title, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        // The row is looked up by title for every click because a rescan rebuilds the rows, and a
        // pointer kept from before one would dangle.
        auto* row = list().findRow (title);
        // ASSERT_NE returns from this helper, not from the test that called it. A missing row is
        // reported with its title and the test then carries on without the click.
        ASSERT_NE (row, nullptr) << title;
        // The list hears its rows' presses (it is their mouse listener); a press on the name label
        // reaches it the same way.
        list().mouseDown (mouseEvent (row->nameLabel, { 5.0f, 5.0f }, mods));
        settle();
    }

    // The selected titles are sorted so that a comparison doesn't depend on the order in which the
    // library hands them out. An empty result means no pack is selected, which the browser treats
    // as showing every pack.
    juce::StringArray selected()
    {
        juce::StringArray s;

        for (auto& t : presets.getSelectedPackNames())
            s.add (t);

        s.sort (false);
        return s;
    }

    std::unique_ptr<PresetBrowserDialog> dialog;
};

TEST_F (Packs, RowsShowTheirPacksWithYearAndCounts)
{
    auto* keys = list().findRow ("Keys");
    auto* pads = list().findRow ("Pads");
    ASSERT_NE (keys, nullptr);
    ASSERT_NE (pads, nullptr);
    EXPECT_EQ (keys->yearLabel.getText(), juce::String (juce::CharPointer_UTF8 ("\xc2\xa9 2019"))); // a year that says it is one
    EXPECT_EQ (keys->soundsLabel.getText(), "3 Sounds");
    EXPECT_EQ (keys->chordsLabel.getText(), "0 Chords");
    EXPECT_TRUE (keys->dots[0].isVisible());

    // Without a year neither the year nor the dot before the counts shows.
    EXPECT_TRUE (pads->yearLabel.getText().isEmpty());
    EXPECT_FALSE (pads->dots[0].isVisible());
    EXPECT_EQ (list().getHeight(), 2 * 70 + 4);
    writeShot (*dialog, "browser-everything");
}

TEST_F (Packs, OpeningTheBrowserCountsAgainAndMarksThePackOfTheLoadedPreset)
{
    // A palette saved into a pack after the rows were made: the rows said "0 Chords" until the
    // next rescan; opening the browser counts again.
    auto chords = brc::FileManager::getInstance()->getChordsFolder().getChildFile ("Pads");
    chords.createDirectory();
    chords.getChildFile ("dusk.palette").replaceWithText ("<CHORD_PALETTE_LIST/>");
    // The palette is on disk but the row still holds its old count. Without this check, a row that
    // had updated earlier would let the next expectation pass without the message having done
    // anything.
    ASSERT_EQ (list().findRow ("Pads")->chordsLabel.getText(), "0 Chords");
    presets.sendActionMessage ("show preset browser");
    settle();
    EXPECT_EQ (list().findRow ("Pads")->chordsLabel.getText(), "1 Chords");

    // Browsing "Keys" while a preset of "Pads" is loaded (reached some other way, here straight
    // from the filtered list of every pack): the browser opens on "Pads", its check mark on the
    // pack whose sound is loaded.
    clickPack ("Pads");
    clickPack ("Pads"); // none: every pack
    // The index counts within the filtered list, so the pack filter has to be cleared first. With
    // "Keys" alone the list holds 3 presets, indices 0 to 2, and index 3 would lie past its end.
    presets.loadPresetFromFilteredList (3, false); // "Delta", of "Pads"
    settle();
    ASSERT_NE (presets.getCurrentPreset(), nullptr);
    ASSERT_EQ (presets.getCurrentPreset()->getPack(), "Pads");
    clickPack ("Keys");
    ASSERT_EQ (selected(), juce::StringArray ({ "Keys" }));
    // At this point the selection ("Keys") and the loaded preset's pack ("Pads") disagree, which
    // is the one situation where opening has to move the selection.
    presets.sendActionMessage ("show preset browser");
    settle();
    EXPECT_EQ (selected(), juce::StringArray ({ "Pads" }));
    EXPECT_TRUE (list().findRow ("Pads")->isSelected());
    EXPECT_FALSE (list().findRow ("Keys")->isSelected());
    EXPECT_EQ (dialog->contentBrowser.title.getText(), "Pads");

    // With every pack shown nothing changes.
    clickPack ("Pads");
    // Opening left "Pads" selected, so a single plain click on it was enough to empty the
    // selection. Opening again must not narrow that to the loaded preset's pack.
    ASSERT_TRUE (selected().isEmpty());
    presets.sendActionMessage ("show preset browser");
    settle();
    EXPECT_TRUE (selected().isEmpty());
    // The chords folder is reached through the FileManager singleton, so the test removes what it
    // put there. A leftover palette would upset tests that expect "0 Chords".
    chords.deleteRecursively();
}

TEST_F (Packs, APlainClickSelectsOnlyThatPackAndAgainSelectsNone)
{
    clickPack ("Keys");
    EXPECT_EQ (selected(), juce::StringArray ({ "Keys" }));
    // "Keys" holds three presets, and the other two of the five counted further down belong to
    // "Pads".
    EXPECT_EQ (presets.getNumFilteredPresets(), 3);
    EXPECT_EQ (dialog->contentBrowser.getHeaderMode(), 0);
    EXPECT_EQ (dialog->contentBrowser.title.getText(), "Keys");
    writeShot (*dialog, "browser-one-pack");

    clickPack ("Pads");
    EXPECT_EQ (selected(), juce::StringArray ({ "Pads" }));

    clickPack ("Pads");
    EXPECT_TRUE (selected().isEmpty());
    // An empty selection switches the pack filter off instead of filtering everything out: 3
    // presets of "Keys" and 2 of "Pads" give 5.
    EXPECT_EQ (presets.getNumFilteredPresets(), 5);

    // ctrl + middle adds or removes one pack, leaving the others.
    const juce::ModifierKeys ctrlMiddle (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::middleButtonModifier);
    // Starting from no selection, the three ctrl + middle clicks give "Keys", then "Keys" and
    // "Pads", then "Pads" alone. A plain click in their place would have replaced the selection
    // each time.
    clickPack ("Keys", ctrlMiddle);
    clickPack ("Pads", ctrlMiddle);
    EXPECT_EQ (selected(), juce::StringArray ({ "Keys", "Pads" }));
    clickPack ("Keys", ctrlMiddle);
    EXPECT_EQ (selected(), juce::StringArray ({ "Pads" }));
}

TEST_F (Packs, AllSelectsEveryPackAndGivesTheEarlierSelectionBack)
{
    // A selection smaller than the whole list is needed first, or there would be no difference
    // between restoring the earlier selection and keeping every pack.
    clickPack ("Pads");
    auto& all = dialog->packsPanel.allButton;
    all.triggerClick();
    settle();
    EXPECT_EQ (selected(), juce::StringArray ({ "Keys", "Pads" }));
    EXPECT_EQ (dialog->contentBrowser.title.getText(), "Everything");

    // A rescan rebuilds the rows; the memory is by title and still works.
    presets.refreshPacks();
    settle();
    // Switching "All" off goes back to the selection it replaced instead of clearing it: "Pads"
    // became "Keys" and "Pads", and now becomes "Pads" again.
    all.triggerClick();
    settle();
    EXPECT_EQ (selected(), juce::StringArray ({ "Pads" }));
    EXPECT_FALSE (all.getToggleState());

    // Selecting every pack by hand switches "All" on by itself.
    clickPack ("Keys", juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::middleButtonModifier));
    EXPECT_TRUE (all.getToggleState());
}

TEST_F (Packs, PackNamesPassOneCheckForNewAndRenamedPacks)
{
    // This folder has no pack.xml, so it isn't a pack and its name clashes with no pack title. The
    // name is still taken on disk, which is why it gets a message of its own.
    presetsFolder().getChildFile ("Loose folder").createDirectory();

    struct Case { const char* name; const char* problem; };
    const Case cases[] = {
        { "", "You need to name the pack!" },
        { "A.B", "You can't use that name!" },
        { "Back\\slash", "You can't use that name!" },
        { "..", "You can't use that name!" },
        { "Keys", "A pack with this name already exists!" },
        { "Loose folder", "A pack folder with this name already exists!" },
        { "Strings", "" },
    };

    // An empty problem text means the name is accepted. "Keys" is both a pack title and a folder,
    // and the expected message shows that the title is checked before the folder.
    for (const auto& c : cases)
        EXPECT_EQ (findPackNameProblem (engine, c.name), juce::String (c.problem)) << c.name;
}

TEST_F (Packs, RenamingAPackMovesItsFolderAndARefusedNameChangesNothing)
{
    auto rename = [this] (const juce::String& from, const juce::String& to)
    {
        // Result 20 opens the editor inside the row's name label. The text is set without a change
        // message, and hideEditor (false) keeps the typed text instead of discarding it, so
        // closing the editor is what commits the rename.
        list().handleMenuResult (20, from);
        auto* row = list().findRow (from);
        ASSERT_NE (row, nullptr);
        ASSERT_NE (row->nameLabel.getCurrentTextEditor(), nullptr);
        row->nameLabel.getCurrentTextEditor()->setText (to, false);
        row->nameLabel.hideEditor (false);
        settle (60);
    };

    rename ("Pads", "Keys");
    EXPECT_TRUE (presetsFolder().getChildFile ("Pads/pack.xml").existsAsFile());
    EXPECT_EQ (notices, juce::StringArray ({ "Rename Pack: A pack with this name already exists!" }));
    // After a refusal the label has to return to the real title. Otherwise the row would show a
    // name that its folder doesn't have.
    EXPECT_EQ (list().findRow ("Pads")->nameLabel.getText(), "Pads");

    rename ("Pads", "Bad:Name");
    EXPECT_TRUE (presetsFolder().getChildFile ("Pads").isDirectory());

    rename ("Pads", "Pads"); // unchanged: nothing to do, nothing reported
    // Two notices, one for each refused name. "Pads" is itself an existing title, so an unchanged
    // name has to be recognised before the duplicate check, or this would have made a third.
    EXPECT_EQ (notices.size(), 2);

    rename ("Pads", "Evening Pads");
    EXPECT_FALSE (presetsFolder().getChildFile ("Pads").exists());
    EXPECT_TRUE (presetsFolder().getChildFile ("Evening Pads/Delta.preset").existsAsFile());
    EXPECT_NE (list().findRow ("Evening Pads"), nullptr);
    // The presets move with the folder, and their pack name has to follow too, since filtering and
    // the loaded preset's pack both go by it.
    EXPECT_EQ (preset ("Delta")->getPack(), "Evening Pads");
}

TEST_F (Packs, DeletingAPackAsksFirstAndAResultForAVanishedPackDoesNothing)
{
    // The fixture answers the confirmation with this value and records each question. A "no" must
    // still have asked once and left the folder in place.
    confirmAnswer = false;
    list().handleMenuResult (40, "Keys");
    settle();
    EXPECT_EQ (questions.size(), 1);
    EXPECT_TRUE (presetsFolder().getChildFile ("Keys").isDirectory());

    // The pack of the loaded preset goes; the browser keeps working without a current pack.
    presets.loadPresetFromFilteredList (0, false);
    ASSERT_EQ (loadedName(), "Alpha");
    confirmAnswer = true;
    list().handleMenuResult (40, "Keys");
    settle (60);
    EXPECT_FALSE (presetsFolder().getChildFile ("Keys").exists());
    EXPECT_EQ (list().findRow ("Keys"), nullptr);
    EXPECT_EQ (list().getRows().size(), 1u);
    // "Alpha" stays loaded in the engine's view of things, but its pack is gone, so code that asks
    // for the current pack has to cope with null.
    EXPECT_EQ (presets.getCurrentPack(), nullptr);
    writeShot (*dialog, "browser-after-pack-delete");

    // A menu result that arrives for the deleted pack is dropped.
    list().handleMenuResult (40, "Keys");
    list().handleMenuResult (20, "Keys");
    // One question for the declined deletion and one for the confirmed one. The two late results
    // added none, so the pack is looked up before anything is asked.
    EXPECT_EQ (questions.size(), 2);
}

TEST_F (Packs, UpdatePackImageWritesBothPicturesAndRefusesANonImage)
{
    // The picture is deliberately not square, so that the crop made for the small picture can be
    // told from a plain copy.
    juce::Image picture (juce::Image::RGB, 40, 20, true);
    picture.clear (picture.getBounds(), juce::Colours::red);
    const auto png = orvelle::test::makeFreshFolder ("browser-image").getChildFile ("red.png");
    {
        // The stream lives in its own block because its destructor flushes and closes the file.
        // Without that, the import could read an incomplete PNG.
        juce::FileOutputStream out (png);
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }
    const auto notAnImage = png.getSiblingFile ("notes.png");
    // The name ends in .png but the content is text, so a check on the extension alone would let
    // it through. The refusal has to come from decoding the file.
    notAnImage.replaceWithText ("not a picture");

    auto keys = presets.getPackWithName ("Keys");
    EXPECT_FALSE (list().updatePackImage (keys, notAnImage));
    EXPECT_EQ (notices, juce::StringArray ({ "Failed: Failed to load image" }));
    EXPECT_FALSE (presetsFolder().getChildFile ("Keys/pack_square.png").exists());

    // The hook supplies the file in place of a chooser, so menu result 30 runs its whole path
    // without anyone having to pick one.
    list().chooseImageFile = [png] { return png; };
    list().handleMenuResult (30, "Keys");
    settle();

    for (const char* name : { "Keys/pack_square.png", "Keys/pack_rectangle.png" })
    {
        const auto stored = juce::ImageFileFormat::loadFrom (presetsFolder().getChildFile (name));
        ASSERT_TRUE (stored.isValid()) << name;
        // Both larger pictures keep the source's width of 40, so they are stored without being
        // scaled.
        EXPECT_EQ (stored.getWidth(), 40);
        EXPECT_EQ (stored.getPixelAt (3, 3).getRed(), 255);
    }

    // The rows' small square: the picture's centred square at 64 pixels, on disk and, after the
    // rescan, in the pack the rows draw.
    const auto small = juce::ImageFileFormat::loadFrom (presetsFolder().getChildFile ("Keys/pack_square_small.png"));
    ASSERT_TRUE (small.isValid());
    // From a 40 x 20 picture the centred square is 20 x 20, taken from x = 10 to 30, and is then
    // scaled up to 64 x 64.
    EXPECT_EQ (small.getBounds(), juce::Rectangle<int> (64, 64));
    EXPECT_EQ (small.getPixelAt (32, 32).getRed(), 255);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&]
    {
        // The pack is fetched again on every round, with a check for null, because the rescan may
        // replace the object or not have finished with it yet.
        auto pack = presets.getPackWithName ("Keys");
        return pack != nullptr && pack->smallSquareImage.getBounds() == juce::Rectangle<int> (64, 64)
               && pack->smallSquareImage.getPixelAt (32, 32).getRed() == 255;
    }));
}

TEST_F (Packs, OnlyFoldersHoldingAPackXmlAreTakenAsDropsAndOnlyTheFirstIsImported)
{
    const auto outside = orvelle::test::makeFreshFolder ("browser-drops");
    const auto first = outside.getChildFile ("Strings");
    const auto second = outside.getChildFile ("Brass");

    for (auto [folder, title] : { std::pair { first, "Strings" }, std::pair { second, "Brass" } })
    {
        folder.createDirectory();
        folder.getChildFile ("pack.xml").replaceWithText ("<PACK title=\"" + juce::String (title) + "\"/>");
    }

    const auto empty = outside.getChildFile ("Empty");
    empty.createDirectory();

    auto& panel = dialog->packsPanel;
    EXPECT_FALSE (panel.isInterestedInFileDrag ({ first.getChildFile ("pack.xml").getFullPathName() }));
    EXPECT_FALSE (panel.isInterestedInFileDrag ({ empty.getFullPathName() }));
    // One usable folder among the dragged items is enough to accept the drag. A pack.xml dragged
    // by itself is refused, since what gets imported is the folder around it.
    EXPECT_TRUE (panel.isInterestedInFileDrag ({ empty.getFullPathName(), first.getFullPathName() }));

    panel.fileDragEnter ({}, 0, 0);
    EXPECT_TRUE (panel.dropAnimation.rising);
    // "Empty" is skipped for lack of a pack.xml, "Strings" is the first real pack and is imported,
    // and "Brass" is left alone although it would qualify.
    panel.filesDropped ({ empty.getFullPathName(), first.getFullPathName(), second.getFullPathName() }, 10, 10);
    settle (60);
    EXPECT_FALSE (panel.dropAnimation.rising);
    EXPECT_TRUE (presetsFolder().getChildFile ("Strings/pack.xml").existsAsFile());
    EXPECT_FALSE (presetsFolder().getChildFile ("Brass").exists());
    EXPECT_NE (list().findRow ("Strings"), nullptr);

    // The import button takes the chosen folder the same way.
    panel.choosePackFolder = [second] { return second; };
    // "Brass" was shown above to be absent from the presets folder, so finding it there afterwards
    // proves that the button imported it.
    panel.importButton.triggerClick();
    settle (60);
    EXPECT_TRUE (presetsFolder().getChildFile ("Brass/pack.xml").existsAsFile());
    EXPECT_NE (list().findRow ("Brass"), nullptr);
}

TEST_F (Packs, TheNewPackDialogRefusesBadNamesAndCreatesThePackFolder)
{
    dialog->packsPanel.createButton.triggerClick();
    settle (150);
    auto& newPack = dialog->newPackDialog;
    EXPECT_TRUE (newPack.isVisible());

    newPack.editor.setText ("Keys", false);
    newPack.submit();
    EXPECT_EQ (newPack.errorLabel.getText(), "A pack with this name already exists!");

    newPack.editor.setText ("Strings", false);
    newPack.submit();
    settle (150);
    EXPECT_TRUE (presetsFolder().getChildFile ("Strings/pack.xml").existsAsFile());
    // Creating a pack makes a second folder of the same name under the chords folder. It has to be
    // removed separately at the end of the test.
    EXPECT_TRUE (FileManager::getInstance()->getChordsFolder().getChildFile ("Strings").isDirectory());
    EXPECT_NE (list().findRow ("Strings"), nullptr);
    FileManager::getInstance()->getChordsFolder().getChildFile ("Strings").deleteRecursively();
}

TEST_F (Packs, TheNewTagDialogTagsThePresetThatAskedForIt)
{
    // An action message is just a string and can't carry a preset, so the preset is set
    // beforehand. The dialog then tags that one, whichever preset is loaded.
    setPresetForNewTag (engine, preset ("Echo"));
    presets.sendActionMessage ("PresetListBoxComponent::showNewTagDialog");
    settle (150);
    auto& newTag = dialog->newTagDialog;
    ASSERT_TRUE (newTag.isVisible());

    struct Case { const char* text; const char* error; };
    const Case cases[] = {
        { "", "You'll need to name the tag first!" },
        { "Da|rk", "Ooops! You've got some funny letters in the tag name" },
        { "Dark", "This tag already exists" },
    };

    for (const auto& c : cases)
    {
        newTag.editor.setText (c.text, false);
        newTag.submit();
        EXPECT_EQ (newTag.errorLabel.getText(), c.error) << c.text;
    }

    newTag.editor.setText ("Glassy", false);
    newTag.submit();
    settle (150);
    EXPECT_EQ (storedTree ("Pads", "Echo")["tag"].toString(), "Glassy");
    EXPECT_EQ (presets.getAllTags().count ("Glassy"), 1u);
    EXPECT_NE (dialog->contentBrowser.tagCloud.findButton ("Glassy"), nullptr);
}

TEST_F (Packs, TheExportDialogProposesThePacksTitleAndChecksTheName)
{
    list().handleMenuResult (10, "Keys");
    settle (150);
    auto& exportDialog = dialog->exportPackDialog;
    ASSERT_TRUE (exportDialog.isVisible());
    EXPECT_EQ (exportDialog.editor.getText(), "Keys");
    // The proposed title is selected as a whole, so typing replaces it at once.
    EXPECT_EQ (exportDialog.editor.getHighlightedText(), "Keys");

    juce::Label error;
    // The check returns whether the name will do and writes the reason for a refusal into the
    // label it is given, so it can be tested without submitting the dialog.
    EXPECT_FALSE (dialog->validateExportName ("", error));
    EXPECT_EQ (error.getText(), "Please provide a name for the export.");
    EXPECT_FALSE (dialog->validateExportName ("Keys*", error));
    EXPECT_EQ (error.getText(), "Invalid characters in export name.");
    EXPECT_TRUE (dialog->validateExportName ("Keys 2", error));
}

TEST_F (Packs, APressOutsideTheBoxClosesTheBrowserButNotOneInsideOrOnThePresetButton)
{
    juce::Component window;
    window.setBounds (0, 0, 1520, 1024);
    PresetButton button (engine);
    button.setBounds (470, 31, 592, 76);
    window.addAndMakeVisible (button);
    window.addAndMakeVisible (*dialog);
    window.addToDesktop (0);
    window.setVisible (true);

    // Counts the requests to close the browser and ignores other messages, such as the "show" sent
    // just below.
    struct Hides : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& m) override { count += m == "hide preset browser" ? 1 : 0; }
        int count = 0;
    } hides;

    presets.addActionListener (&hides);
    presets.sendActionMessage ("show preset browser");
    settle();

    // The handler is called directly with events that started on other components, and it has to
    // judge them by where they happened. The second press is on the star, a child of the preset
    // button. That button toggles the browser itself, so closing here as well would work against
    // its click.
    dialog->mouseDown (mouseEvent (dialog->contentBrowser, { 40.0f, 40.0f }, juce::ModifierKeys::leftButtonModifier));
    dialog->mouseDown (mouseEvent (button.favouriteButton, { 4.0f, 4.0f }, juce::ModifierKeys::leftButtonModifier));
    settle();
    EXPECT_EQ (hides.count, 0);

    // The top bar's strip lies outside the box; the press there lands on the window itself.
    EXPECT_FALSE (dialog->hitTest (100, 60));
    dialog->mouseDown (mouseEvent (window, { 100.0f, 60.0f }, juce::ModifierKeys::leftButtonModifier));
    settle();
    EXPECT_EQ (hides.count, 1);
    // The button hears the same "hide" message and drops its toggle state, so the next click on it
    // opens the browser again.
    EXPECT_FALSE (button.getToggleState());

    // The listener is a local object and the broadcaster outlives it, so it must be unregistered
    // before the test ends.
    presets.removeActionListener (&hides);
    // The window doesn't own the dialog, which belongs to the fixture's unique_ptr. Removing it
    // detaches it without deleting it.
    window.removeChildComponent (dialog.get());
}
} // namespace

namespace
{
TEST_F (Packs, ThePacksBottomFadeShowsOnlyWhileMorePacksLieBelow)
{
    auto& panel = dialog->packsPanel;
    EXPECT_FALSE (panel.bottomFade.isVisible()); // two rows fit

    // Enough packs to overflow a short panel.
    for (int i = 0; i < 8; ++i)
        if (presets.createNewPack ("Extra " + juce::String (i)))
            FileManager::getInstance()->getChordsFolder().getChildFile ("Extra " + juce::String (i)).deleteRecursively();

    settle (60);
    panel.setSize (392, 500);
    // Ten rows of 70 pixels come to about 700, more than a panel 500 high can show. If the list
    // did fit, the fade checks that follow would mean nothing.
    ASSERT_GT (panel.packList.getHeight(), panel.viewport.getViewHeight());
    EXPECT_TRUE (panel.bottomFade.isVisible());

    // The position asked for lies beyond the end, and the viewport limits it to the last full
    // view. The fade is checked without settling, so it has to be updated as part of the scroll
    // itself.
    panel.viewport.setViewPosition (0, panel.packList.getHeight());
    EXPECT_FALSE (panel.bottomFade.isVisible());
    panel.viewport.setViewPosition (0, 0);
    EXPECT_TRUE (panel.bottomFade.isVisible());
}
} // namespace

namespace
{
TEST_F (Packs, ARowsHighlightRisesOnEnterFallsFromTheTopOnLeaveAndTurnsRoundOnReentry)
{
    auto* row = list().findRow ("Keys");
    ASSERT_NE (row, nullptr);
    const auto event = mouseEvent (*row, { 5.0f, 5.0f }, {});

    row->mouseEnter (event);
    EXPECT_TRUE (row->hoverAnimation.rising);
    // No messages have been handled since the enter, so the animation hasn't moved yet and the
    // starting value can be compared exactly.
    EXPECT_EQ (row->hoverAnimation.position, 0.0f);

    // Left part-way up: the fall starts from the full highlight.
    row->hoverAnimation.position = 0.4f;
    row->mouseExit (event);
    EXPECT_FALSE (row->hoverAnimation.rising);
    EXPECT_EQ (row->hoverAnimation.position, 1.0f);

    // Back over the row while it still falls: it rises again from where it is.
    row->hoverAnimation.position = 0.6f;
    row->mouseEnter (event);
    EXPECT_TRUE (row->hoverAnimation.rising);
    EXPECT_EQ (row->hoverAnimation.position, 0.6f);
    // The exact comparison works because the rise has to end on 1.0 itself. A value that overshot
    // or stopped just short would keep this waiting until it fails.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return row->hoverAnimation.position == 1.0f; }));
}
} // namespace

namespace
{
/** How many of a grid of points differ between the two pictures of one size. */
int differingPoints (const juce::Image& a, const juce::Image& b)
{
    int n = 0;

    // Every sixth pixel from 2 is sampled in both directions. A 64 x 64 picture gives 11 positions
    // each way, 2 to 62, so 121 points in all.
    for (int y = 2; y < a.getHeight(); y += 6)
        for (int x = 2; x < a.getWidth(); x += 6)
            n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return n;
}

TEST_F (Packs, PacksWithoutPicturesEachGetOneOfTheirOwnAndAPictureOnDiskWins)
{
    auto* keys = list().findRow ("Keys");
    auto* pads = list().findRow ("Pads");
    ASSERT_NE (keys, nullptr);
    ASSERT_NE (pads, nullptr);

    // The fixture's packs carry no pictures: the library gives both the same default.
    ASSERT_TRUE (isDefaultPackPicture (presets.getPackWithName ("Keys")->smallSquareImage));
    ASSERT_TRUE (isDefaultPackPicture (presets.getPackWithName ("Pads")->smallSquareImage));

    for (auto* row : { keys, pads })
    {
        EXPECT_EQ (row->picture.getBounds(), juce::Rectangle<int> (64, 64)) << row->getTitle();
        EXPECT_FALSE (isDefaultPackPicture (row->picture)) << row->getTitle();
    }

    // More than 20 of the 121 sampled points must differ, so a few stray pixels aren't enough to
    // count as two pictures.
    EXPECT_GT (differingPoints (keys->picture, pads->picture), 20); // not one square for all
    // Asking again for the same pack and kind has to give the identical picture, or a pack would
    // change its look whenever its row was rebuilt.
    EXPECT_EQ (differingPoints (keys->picture, getPackPicture (*presets.getPackWithName ("Keys"), PackPicture::small)), 0);

    for (auto kind : { PackPicture::square, PackPicture::rectangle })
    {
        const auto picture = getPackPicture (*presets.getPackWithName ("Keys"), kind);
        EXPECT_EQ (picture.getBounds(), kind == PackPicture::square ? juce::Rectangle<int> (256, 256) : juce::Rectangle<int> (576, 256));
    }

    // A picture of its own on disk is what the row shows after the rescan.
    juce::Image red (juce::Image::RGB, 30, 30, true);
    // At 30 x 30 this picture can't be mistaken for a drawn one of 64 x 64, and its size also
    // shows that the row takes the file as it is.
    red.clear (red.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (red, png);
    presetsFolder().getChildFile ("Pads/pack_square_small.png").replaceWithData (png.getData(), png.getDataSize());
    presets.refreshPacks();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&]
    {
        auto* row = list().findRow ("Pads");
        return row != nullptr && row->picture.getBounds() == red.getBounds() && row->picture.getPixelAt (15, 15).getRed() == 255;
    }));
}
} // namespace
