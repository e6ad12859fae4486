// The keyboard header on a real engine: layout of a 1408-pixel header, the hover buttons, the
// palette menu, chord mode and its dimming, the lock and quantise buttons writing the preset
// extras, the palette picker over a library of palette files, stepping through it, the export
// drag, and a screenshot.

#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "chords/PaletteTriggerSequencer.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "core/PropertyStorage.h"
#include "library/PresetManager.h"
#include "support/TestSupport.h"
#include "ui/palette/ChordPaletteItemComponent.h"
#include "ui/palette/ChordPaletteKeyboard.h"
#include "ui/palette/KeyboardHeader.h"
#include "ui/toolkit/popups/MenuItems.h"

#include <gtest/gtest.h>

using namespace brc;
using namespace orvelle::enginetest;

namespace
{
// Builds the left-button event a component would get from a single click, with `c` as both target
// and originator. Both points are in the coordinates of `c`, and JUCE measures the drag distance
// between them, so a test sets that distance by its choice of `position` and `downAt`.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::Point<float> downAt)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // One timestamp serves as event time and press time, so the press has lasted no time at all
    // and tests using this helper vary distance alone.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, now, downAt, now, 1, false);
}

// Collects action messages in the order they arrive. JUCE delivers these through the message
// queue, so a test has to let messages run before it reads the list, and must unregister the log
// before it goes out of scope.
struct ActionLog : juce::ActionListener
{
    juce::StringArray messages;
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
};

// Lists the top-level item texts in menu order. Separators are left out, so tests pin the order
// and wording of the items but not their grouping.
juce::StringArray menuTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (!it.getItem().isSeparator)
            texts.add (it.getItem().text);

    return texts;
}

// Googletest builds a new fixture for each test, so tests share no engine, palette folder or
// header. `rig` has to stay the first member, because `manager` is a reference initialised from
// its engine. A test that needs palettes calls makeLibrary() before makeHeader(), so that the
// header starts with them.
struct HeaderFixture : ::testing::Test
{
    EngineRig rig;
    ChordManager& manager = rig.engine().getChordManager();
    // TemporaryFile only picks a unique path here; SetUp() turns it into a directory. Its
    // destructor can remove a file or an empty directory, which is why TearDown() deletes the
    // contents recursively first.
    juce::TemporaryFile chordsFolder;
    std::unique_ptr<ChordPaletteKeyboard> keyboard;
    std::unique_ptr<KeyboardHeader> header;
    // Far outside the 1408 by 84 header, so the hover buttons have no pointer to keep them shown
    // unless a test passes a position in itself.
    juce::Point<int> pointer { 2000, 2000 };

    void SetUp() override
    {
        orvelle::uitest::ignoreXErrors();
        chordsFolder.getFile().createDirectory();
        // Palettes are saved and listed below this folder from here on, so it must be set before
        // the first savePalette().
        manager.setChordsFolderForTesting (chordsFolder.getFile());
        // Tests start with chord mode on; the dimming test relies on this when its first click
        // turns the mode off.
        manager.setChordMode (true);
    }

    void TearDown() override
    {
        // The header was built on the keyboard, so it goes first. Both go before the folder they
        // may still refer to.
        header.reset();
        keyboard.reset();
        chordsFolder.getFile().deleteRecursively();
    }

    // Replaces the loaded palette with one major triad on `note` and saves it, so 52 gives 52, 56,
    // 59. The saved palette stays loaded afterwards. Distinct notes let a later test tell from the
    // sound data which file was read. The ASSERT leaves this helper only, not the calling test.
    void savePalette (const juce::String& name, const juce::String& group, int note)
    {
        manager.getPalette().clear();
        Chord chord;
        chord.notes = { note, note + 4, note + 7 };
        chord.root = note;
        ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);
        ASSERT_TRUE (manager.saveCurrentPaletteWithName (name, group));
    }

    // Library: "Alpha" (Beta), "Factory" (Fac A), "My Chords" (Mine), "Zeta" (Alpha One).
    void makeLibrary()
    {
        // The order matters: "Mine" is saved last and is therefore the current palette when the
        // header is made. The tick on "My Chords", the first step to "Fac A" and the export name
        // "mine.mid" all depend on it.
        savePalette ("Beta", "Alpha", 50);
        savePalette ("Fac A", "Factory", 52);
        savePalette ("Alpha One", "Zeta", 54);
        savePalette ("Mine", "My Chords", 48);
        manager.refreshPaletteList();
    }

    void makeHeader()
    {
        keyboard = std::make_unique<ChordPaletteKeyboard> (rig.engine());
        header = std::make_unique<KeyboardHeader> (rig.engine(), *keyboard);
        // Replaces the real mouse position, so results don't depend on where the cursor happens to
        // be. The lambda reads `pointer` at each call rather than keeping a copy of it.
        header->pointerPosition = [this] { return pointer; };
        header->setBounds (0, 0, 1408, 84);
        // Lets start-up timers and posted updates run, so tests begin from a settled header.
        orvelle::test::runTimersFor (20);
    }

    // Reads the name from the palette's state tree, not from the picker, so a test can compare
    // what is loaded with what is displayed.
    juce::String currentName() { return manager.getPalette().parent[ids::chord_palette_name].toString(); }
};
} // namespace

TEST_F (HeaderFixture, LayoutOfA1408PixelHeader)
{
    makeHeader();
    // The four 32-pixel buttons with 8-pixel gaps take 4 * 32 + 3 * 8 = 152 pixels, so the row
    // runs from x = 204 to 356.
    EXPECT_EQ (header->getHoverZoneRight(), 356);
    EXPECT_EQ (header->getMenuButton().getRight(), 356) << "the hover buttons end at the zone's edge";

    RoundedButton* row[] = { &header->getEditButton(), &header->getChordLockButton(), &header->getExportButton(), &header->getMenuButton() };

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (row[i]->getWidth(), 32);
        EXPECT_EQ (row[i]->getY(), row[0]->getY());

        if (i > 0)
        {
            EXPECT_EQ (row[i]->getX(), row[i - 1]->getRight() + 8);
        }
    }

    // The right-hand group is measured from a 12-pixel margin: 1408 - 12 = 1396. The key and scale
    // area then starts at 1396 - 132 = 1264, and the key lock ends 24 pixels before it, at 1240.
    EXPECT_EQ (header->getKeyScaleArea().getRight(), 1396);
    EXPECT_EQ (header->getKeyScaleArea().getWidth(), 132);
    EXPECT_EQ (header->getKeyLockButton().getRight(), 1396 - 132 - 24);
    EXPECT_EQ (header->getQuantizeButton().getBounds().getWidth(), 34);
    EXPECT_EQ (header->getQuantizeButton().getRight(), header->getKeyLockButton().getX() - 12);
    EXPECT_EQ (header->getLegendArea().getHeight(), 58);
    // The left block is 380 pixels wide after the 12-pixel margin and ends at 392. The picker
    // fills it up to that edge and the legend begins there, so a change to one must move the
    // other.
    EXPECT_EQ (header->getLegendArea().getX(), 12 + 380);
    EXPECT_EQ (header->getNextButton().getX(), header->getPreviousButton().getRight());
    EXPECT_EQ (header->getPalettePicker().getX(), header->getNextButton().getRight() + 4);
    EXPECT_EQ (header->getPalettePicker().getRight(), 12 + 380);
}

TEST_F (HeaderFixture, HoverButtonsShowInTheZoneAndWhileTheMenuIsOpen)
{
    makeHeader();
    auto& edit = header->getEditButton();
    EXPECT_FALSE (edit.isVisible());

    header->updateHoverButtonsFor ({ 100, 40 });
    EXPECT_TRUE (header->areHoverButtonsShown());
    EXPECT_TRUE (edit.isVisible());

    // The zone ends at 356, so this is just past its edge.
    header->updateHoverButtonsFor ({ 357, 40 });
    EXPECT_FALSE (header->areHoverButtonsShown());

    // Returns while the menu is still open, which lets the test move the pointer in the meantime.
    header->showAndHandlePopupMenu();
    EXPECT_TRUE (header->isMenuOpen());
    header->updateHoverButtonsFor ({ 900, 40 });
    EXPECT_TRUE (header->areHoverButtonsShown()) << "the open menu keeps them";

    // Dismissal reaches the header through the message loop, hence the wait below. Once the menu
    // is gone the header has no reason to keep the buttons, as the fixture's pointer lies at 2000,
    // 2000.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return !header->isMenuOpen(); }));
    EXPECT_FALSE (header->areHoverButtonsShown()) << "dismissed with the pointer outside";
}

TEST_F (HeaderFixture, TheMenuOffersMidiImportOnlyWithSoundDesignEnabled)
{
    makeHeader();
    auto& settings = rig.engine().getPropertyStorage();

    // The setting is read each time the menu is built, so the same header gives both versions
    // without being made again.
    settings.setValue (PropertyStorage::soundDesignEnabled, false);
    EXPECT_EQ (menuTexts (header->buildPopupMenu()),
               juce::StringArray ({ "New Chords", "Save Chords As...", "Export to MIDI", "Export Played Notes to MIDI", "Record Chords" }));

    settings.setValue (PropertyStorage::soundDesignEnabled, true);
    // Kept in a named variable because the iterator below refers to the menu and its items;
    // iterating over a temporary would leave it dangling.
    const auto menu = header->buildPopupMenu();
    EXPECT_EQ (menuTexts (menu), juce::StringArray ({ "New Chords", "Save Chords As...", "Import from MIDI", "Export to MIDI",
                                                             "Export Played Notes to MIDI", "Record Chords" }));

    // Every item carries its icon; "Save Chords As..." is an icon item of its own, in the dim
    // text colour.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            continue;

        if (item.itemID == KeyboardHeader::saveChordsAsItem)
        {
            // This item draws itself through a custom component, so its icon is looked for there
            // and not in `item.image` as for the others.
            auto* custom = dynamic_cast<AdjustableIconItem*> (item.customComponent.get());
            ASSERT_NE (custom, nullptr);
            EXPECT_EQ (custom->text, "Save Chords As...");
            EXPECT_NE (custom->icon, nullptr);
            EXPECT_EQ (custom->customColour, Palette::textDim);
        }
        else
        {
            EXPECT_NE (item.image, nullptr) << item.text;
        }
    }
}

TEST_F (HeaderFixture, MenuChoicesSaveAsAndNewChords)
{
    makeLibrary();
    makeHeader();
    ActionLog actions;
    header->addActionListener (&actions);

    // Passing the item id directly takes the same path as a menu choice, without opening a menu.
    // For "Save Chords As..." the header only broadcasts a request, and whoever listens shows the
    // dialog.
    header->handleMenuResult (KeyboardHeader::saveChordsAsItem);
    orvelle::test::runTimersFor (10);
    EXPECT_EQ (actions.messages, juce::StringArray ("show palette saveas dialog"));

    header->handleMenuResult (KeyboardHeader::newChordsItem);
    EXPECT_EQ (manager.getPalette().size(), 0);
    EXPECT_EQ (currentName(), "New Chords");
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return header->getPalettePicker().getText() == "New Chords"; }));
    // Zero is the ComboBox value for no selection: "New Chords" is shown as text but matches no
    // library entry.
    EXPECT_EQ (header->getPalettePicker().getSelectedId(), 0);

    header->handleMenuResult (0); // dismissed: nothing
    orvelle::test::runTimersFor (10);
    // Still the one message from "Save Chords As...": neither "New Chords" nor the dismissed menu
    // broadcast anything.
    EXPECT_EQ (actions.messages.size(), 1);
    // The log is a local variable and the header lives until TearDown(), so it must not keep a
    // pointer to it.
    header->removeActionListener (&actions);
}

TEST_F (HeaderFixture, ChordModeOffDimsThePaletteControlsOnly)
{
    makeHeader();
    auto& mode = header->getChordModeButton();
    ASSERT_TRUE (mode.getToggleState());
    // `alpha` counts the dimming, not the opacity: 0 is full colour and 1 is fully dimmed.
    EXPECT_EQ (header->getPalettePicker().alpha, 0.0f);

    // triggerClick() posts the click, so the mode changes only once messages have run.
    mode.triggerClick();
    orvelle::test::runTimersFor (5);
    EXPECT_FALSE (manager.isChordMode());
    EXPECT_FALSE (static_cast<bool> (rig.engine().getInstanceSettings()[ids::chord_mode]));

    // Each call moves the fade on by one step. Driving it by hand avoids waiting for real time,
    // and seven steps are enough to reach the end from either side.
    for (int tick = 0; tick < 7; ++tick)
        header->timerCallback();

    for (auto* dimmed : std::initializer_list<FadingComp*> { &header->getPalettePicker(), &header->getPreviousButton(),
                                                             &header->getNextButton(), &header->getChordLockButton(),
                                                             &header->getMenuButton(), &header->getEditButton(), &header->getExportButton(),
                                                             keyboard.get() })
        EXPECT_FLOAT_EQ (dimmed->alpha, 1.0f);

    // The palette keys dim with them and take no presses while chord mode is off.
    for (int slot : { 0, 6 })
    {
        EXPECT_FLOAT_EQ (keyboard->getWhiteKey (slot).getFade(), 1.0f) << slot;
        EXPECT_FALSE (keyboard->getWhiteKey (slot).isEnabled()) << slot;
    }

    for (int slot : { 0, 4 })
        EXPECT_FALSE (keyboard->getBlackKey (slot).isEnabled()) << slot;

    // These do not depend on the palette, and the mode button has to stay usable to switch chord
    // mode back on.
    for (auto* kept : std::initializer_list<FadingComp*> { &header->getQuantizeButton(), &header->getKeyLockButton(), &mode })
        EXPECT_FLOAT_EQ (kept->alpha, 0.0f);

    // The title dims through its text colour, at 20 percent opacity, instead of through a fade
    // value.
    EXPECT_EQ (header->getTitleLabel().findColour (juce::Label::textColourId), Palette::text.withAlpha (0.2f));

    // A new header starts dimmed at once while chord mode is off.
    {
        KeyboardHeader other (rig.engine(), *keyboard);
        EXPECT_FLOAT_EQ (other.getPalettePicker().alpha, 1.0f);
    }

    // Chord mode on again: the keys take presses from the first tick and end in full colour.
    mode.triggerClick();
    orvelle::test::runTimersFor (5);
    ASSERT_TRUE (manager.isChordMode());
    header->timerCallback();
    // One tick leaves the fade under way while the key is already enabled: presses follow the
    // mode, not the end of the animation.
    EXPECT_LT (keyboard->getWhiteKey (3).getFade(), 1.0f);
    EXPECT_TRUE (keyboard->getWhiteKey (3).isEnabled());

    for (int tick = 0; tick < 7; ++tick)
        header->timerCallback();

    EXPECT_FLOAT_EQ (keyboard->getBlackKey (2).getFade(), 0.0f);
    EXPECT_TRUE (keyboard->getBlackKey (2).isEnabled());
}

TEST_F (HeaderFixture, LockAndQuantizeButtonsWriteThePresetExtrasWithUndo)
{
    makeHeader();
    auto& presets = rig.engine().getPresetManager();
    auto extras = presets.getPresetExtras();
    ASSERT_NE (extras, nullptr);

    // Pairs a button with a reader for the value it controls, so one loop covers all three. A
    // further button with the same undo behaviour needs only another row.
    struct Case { RoundedButton& button; std::function<bool()> read; };
    Case cases[] = { { header->getKeyLockButton(), [&] { return extras->getLock(); } },
                     { header->getChordLockButton(), [&] { return extras->getChordLock(); } },
                     { header->getQuantizeButton(), [&] { return extras->getQuantizeNotesToScale(); } } };

    for (auto& c : cases)
    {
        ASSERT_FALSE (c.read());
        // undo() takes back a whole transaction. Starting a new one here confines it to this
        // click, so neither an earlier change nor the previous case is undone with it.
        presets.getUndoManager().beginNewTransaction();
        c.button.triggerClick();
        orvelle::test::runTimersFor (5);
        EXPECT_TRUE (c.read());

        presets.getUndoManager().undo();
        EXPECT_FALSE (c.read());
        EXPECT_FALSE (c.button.getToggleState()) << "the button follows the extras";
    }

    // The other direction: a change made directly in the extras reaches the button at once, with
    // no click and no messages run in between.
    extras->setQuantizeNotesToScale (true);
    EXPECT_TRUE (header->getQuantizeButton().getToggleState());
    EXPECT_TRUE (extras->shouldQuantizeNotesToScale());
}

TEST_F (HeaderFixture, ThePickerListsTheLibraryAndTicksTheCurrentFolder)
{
    makeLibrary();
    makeHeader();
    auto& picker = header->getPalettePicker();

    // "My Chords" comes first although it was saved last; the other folders follow alphabetically.
    // Item ids run through the folders in this order, giving Mine 1, Beta 2, Fac A 3 and Alpha One
    // 4.
    EXPECT_EQ (picker.getFolderNames(), juce::StringArray ({ "My Chords", "Alpha", "Factory", "Zeta" }));
    EXPECT_EQ (picker.getItemCount(), 4);
    EXPECT_TRUE (picker.isFolderTicked ("My Chords"));
    EXPECT_FALSE (picker.isFolderTicked ("Alpha"));
    EXPECT_EQ (picker.getText(), "Mine");
    EXPECT_FALSE (picker.hasCustomText());

    // A palette that is not in the library shows as custom text; choosing an item loads it.
    manager.setPaletteName ("Unsaved Idea");
    // Renaming saves no file, so the rebuilt menu finds no entry to select and falls back to
    // custom text with id 0.
    header->getPalettePicker().rebuildMenu (manager.getPaletteLibrary());
    EXPECT_TRUE (picker.hasCustomText());
    EXPECT_EQ (picker.getText(), "Unsaved Idea");
    EXPECT_EQ (picker.getSelectedId(), 0);

    // Synchronous notification loads the palette before the call returns, so the next lines can
    // check the result directly.
    picker.setSelectedId (3, juce::sendNotificationSync); // "Fac A"
    EXPECT_FALSE (picker.hasCustomText());
    EXPECT_EQ (currentName(), "Fac A");
    // The path is relative to the chords folder, and the file name is the palette name in lower
    // case with a hyphen for the space.
    EXPECT_EQ (manager.getCurrentPalettePath(), "Factory/fac-a.palette");
}

TEST_F (HeaderFixture, PreviousAndNextStepThroughMyChordsThenFactoryThenTheOthersAndWrap)
{
    makeLibrary();
    makeHeader();

    // Stepping uses its own order, not the menu's: "Factory" comes straight after "My Chords", so
    // item 3 follows item 1. Starting from "Mine", four steps visit the whole library and the
    // fifth shows that the wrap continues in the same order.
    const juce::StringArray forwards { "Fac A", "Beta", "Alpha One", "Mine", "Fac A" };

    for (const auto& expected : forwards)
    {
        header->getNextButton().triggerClick();
        orvelle::test::runTimersFor (5);
        EXPECT_EQ (currentName(), expected);
        EXPECT_EQ (header->getPalettePicker().getText(), expected);
    }

    // From "Fac A" back to "Mine", the first palette of the stepping order, so that the next step
    // has to wrap.
    header->stepPalette (-1);
    EXPECT_EQ (currentName(), "Mine");
    header->stepPalette (-1);
    EXPECT_EQ (currentName(), "Alpha One") << "backwards from the first wraps to the last";
}

TEST_F (HeaderFixture, ASavedPaletteOutsideTheLibraryLeavesNoSelection)
{
    makeLibrary();
    makeHeader();
    auto& picker = header->getPalettePicker();

    // The library list is not refreshed here; the picker has to learn of the new palette from the
    // save itself.
    savePalette ("Fresh", "My Chords", 55);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return picker.getText() == "Fresh"; })) << "a saved palette is selected";
    EXPECT_GT (picker.getSelectedId(), 0);

    // Announces a save whose path is in no library folder. The picker must then drop its
    // selection, or it would go on marking "Fresh" as the palette just saved.
    auto* message = makeMessage (messageIds::PaletteSaved);
    message->tree.setProperty (ids::messageValue, "Nowhere/none.palette", nullptr);
    manager.sendMessage (message, MessageBroadcaster::sendPosted);
    orvelle::test::runTimersFor (10);
    EXPECT_EQ (picker.getSelectedId(), 0);
}

TEST_F (HeaderFixture, TheExportButtonDragsOutTheMidiFileAfterFivePixels)
{
    makeLibrary();
    makeHeader();
    auto& button = header->getExportButton();
    // The export button is one of the hover buttons, which are hidden until the pointer enters
    // their zone.
    button.setVisible (true);
    juce::Array<juce::File> dragged;
    // Records the file instead of starting a drag in the operating system, which would need a real
    // mouse and a drop target.
    button.startDrag = [&] (const juce::File& f) { dragged.add (f); };

    // Three pixels sideways here and four downwards below, both under the threshold. The move to x
    // = 21 is exactly five pixels and starts the drag.
    button.mouseDrag (mouseAt (button, { 19.0f, 16.0f }, { 16.0f, 16.0f }));
    button.mouseDrag (mouseAt (button, { 16.0f, 20.0f }, { 16.0f, 16.0f }));
    EXPECT_TRUE (dragged.isEmpty()) << "4 pixels are not a drag";

    button.mouseDrag (mouseAt (button, { 21.0f, 16.0f }, { 16.0f, 16.0f }));
    ASSERT_EQ (dragged.size(), 1);
    EXPECT_TRUE (dragged[0].existsAsFile());
    // Named after the current palette, "Mine". The file must already exist when the drag starts,
    // since the drop target reads it from disk.
    EXPECT_EQ (dragged[0].getFileName(), "mine.mid");
    EXPECT_TRUE (button.isDragging());

    // Fourteen pixels from the press, well over the threshold, but the press has already had its
    // drag. Releasing the button ends that state.
    button.mouseDrag (mouseAt (button, { 30.0f, 16.0f }, { 16.0f, 16.0f }));
    EXPECT_EQ (dragged.size(), 1) << "one drag per press";
    button.mouseUp (mouseAt (button, { 30.0f, 16.0f }, { 16.0f, 16.0f }));
    EXPECT_FALSE (button.isDragging());
}

TEST_F (HeaderFixture, Screenshot)
{
    makeLibrary();
    makeHeader();
    header->updateHoverButtonsFor ({ 100, 40 });
    orvelle::test::runTimersFor (250); // the hover buttons' fade-in
    const auto image = orvelle::uitest::renderComponent (*header, 1408, 84, Palette::background);

    // Counts pixels that differ clearly from the background. The low minimum shows that text was
    // drawn without tying the test to a font's exact shapes.
    EXPECT_GT (orvelle::uitest::countNotNear (image, header->getTitleLabel().getBounds(), Palette::background, 40), 30) << "the title";
    EXPECT_GT (orvelle::uitest::countNotNear (image, header->getPalettePicker().getBounds(), Palette::background, 40), 100) << "the palette name";

    const auto dir = juce::File (ORVELLE_PALETTE_SHOTS_DIR);
    dir.createDirectory();
    // Opening an existing file places the stream at its end. Without the rewind and truncate
    // below, a second run would append its PNG to the first.
    juce::FileOutputStream out (dir.getChildFile ("keyboard-header.png"));
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (image, out);
}

//==============================================================================
namespace
{
// Collects the palette rows from all folder submenus in menu order. The menu items own the
// components, so the pointers are good only until the picker builds its menu again.
std::vector<ChordPaletteItemComponent*> paletteRows (juce::ComboBox& box)
{
    std::vector<ChordPaletteItemComponent*> rows;

    // `true` makes the iterator enter submenus, where the palettes are. Items without a palette
    // row, such as the folders, fail the cast and are skipped.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu(), true); it.next();)
        if (auto* row = dynamic_cast<ChordPaletteItemComponent*> (it.getItem().customComponent.get()))
            rows.push_back (row);

    return rows;
}
} // namespace

TEST_F (HeaderFixture, PickerRowsPreviewAPaletteWithoutLoadingIt)
{
    makeLibrary();
    makeHeader();
    auto& picker = header->getPalettePicker();
    auto& sequencer = manager.getPreviewSequencer();
    const auto rows = paletteRows (picker);

    std::vector<std::pair<juce::String, bool>> seen;

    for (auto* row : rows)
        seen.emplace_back (row->getEntry().name, row->isCurrentPalette());

    EXPECT_EQ (seen, (std::vector<std::pair<juce::String, bool>> { { "Mine", true }, { "Beta", false }, { "Fac A", false }, { "Alpha One", false } }));
    // Must stop the test on failure, because the rows are used by index from here on.
    ASSERT_EQ (rows.size(), 4u);
    auto& facA = *rows[2];
    EXPECT_FALSE (facA.getPlayButton().isVisible()) << "the button shows on the highlighted row only";

    // Button on: "Fac A" (its chord on 52) plays through the preview sequencer; "Mine" stays loaded.
    facA.getPlayButton().setToggleState (true, juce::dontSendNotification);
    // togglePreview() acts on the button's state, so that is set first: on starts a preview, off
    // stops it. Setting it without notification leaves this call as the only trigger.
    facA.togglePreview();
    EXPECT_TRUE (facA.isPreviewing());
    EXPECT_TRUE (sequencer.isPlaying());
    // The preview has a palette of its own, which is how it can sound while "Mine" stays loaded.
    ASSERT_NE (manager.getPreviewPalette(), nullptr);
    ASSERT_EQ (manager.getPreviewPalette()->size(), 1);
    EXPECT_EQ (manager.getPreviewPalette()->getObject (0)->getNotes().chord.notes[0], 52);
    EXPECT_EQ (currentName(), "Mine");

    // The stop the row sent before starting arrives posted, after the start: it ends nothing.
    orvelle::test::runTimersFor (50);
    EXPECT_TRUE (facA.isPreviewing());
    EXPECT_TRUE (facA.getPlayButton().getToggleState());

    // The manager's "stopped" message ends the row's preview: button off and hidden.
    manager.stopPalettePreview();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! facA.isPreviewing(); }));
    EXPECT_FALSE (facA.getPlayButton().getToggleState());
    EXPECT_FALSE (facA.getPlayButton().isVisible());

    // Button off stops a running preview.
    auto& beta = *rows[1];
    beta.getPlayButton().setToggleState (true, juce::dontSendNotification);
    beta.togglePreview();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return sequencer.isPlaying(); })) << "after the last preview's release";
    beta.getPlayButton().setToggleState (false, juce::dontSendNotification);
    beta.togglePreview();
    // The sequencer stops within the call, but the row clears its own flag when the stopped
    // message arrives, so that is waited for separately.
    EXPECT_FALSE (sequencer.isPlaying());
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! beta.isPreviewing(); }));

    // A row whose file is missing or outside the Chords folder starts nothing.
    for (const auto& path : { juce::String ("Factory/gone.palette"), juce::String ("../outside.palette") })
    {
        // Made by hand, since the library would list neither path: the first names a missing file
        // in a real folder, the second climbs out of the chords folder. The button is switched on
        // as a user would, yet the row must refuse to start.
        PaletteEntry entry;
        entry.name = "Gone";
        entry.relativePath = path;
        ChordPaletteItemComponent row (rig.engine(), entry, false);
        row.getPlayButton().setToggleState (true, juce::dontSendNotification);
        row.togglePreview();
        EXPECT_FALSE (row.isPreviewing()) << path;
        EXPECT_FALSE (sequencer.isPlaying()) << path;
    }

    // A row that goes away with its preview running stops it.
    {
        // A copy of the entry, so this row stands apart from the one in the menu and can be
        // destroyed at the end of the block.
        PaletteEntry entry = rows[3]->getEntry();
        ChordPaletteItemComponent row (rig.engine(), entry, false);
        row.getPlayButton().setToggleState (true, juce::dontSendNotification);
        row.togglePreview();
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return sequencer.isPlaying(); }));
    }

    // Checked without waiting for messages: the row's destructor has to stop the sequencer itself.
    EXPECT_FALSE (sequencer.isPlaying());
}

TEST_F (HeaderFixture, ClosingThePickersMenuStopsAPreviewStartedInIt)
{
    makeLibrary();
    makeHeader();
    auto& picker = header->getPalettePicker();
    auto& sequencer = manager.getPreviewSequencer();
    bool menuOpen = true;
    // Stands in for the real popup, so the test decides when the menu counts as closed.
    picker.isMenuOpen = [&] { return menuOpen; };
    // The picker sees the menu open here, so the last call below is a change from open to closed,
    // which is what ends a preview.
    picker.checkPopupClosed();

    auto& row = *paletteRows (picker)[1];
    row.getPlayButton().setToggleState (true, juce::dontSendNotification);
    row.togglePreview();
    ASSERT_TRUE (sequencer.isPlaying());
    picker.checkPopupClosed();
    EXPECT_TRUE (sequencer.isPlaying()) << "the menu is still open";

    menuOpen = false;
    picker.checkPopupClosed();
    EXPECT_FALSE (sequencer.isPlaying());
}

TEST_F (HeaderFixture, PickerFolderRowsShowTheirPacksPicture)
{
    auto& presets = rig.engine().getPresetManager();
    // The pack and its picture are set up before the header, so they are in place when the picker
    // builds its folders.
    ASSERT_TRUE (presets.createNewPack ("Alpha"));
    auto pack = presets.getPackWithName ("Alpha");
    ASSERT_NE (pack, nullptr);
    // Image is a shared handle. Giving the pack another image later leaves this one holding the
    // default picture.
    const auto defaultPicture = pack->smallSquareImage; // a new pack has the embedded default picture
    ASSERT_TRUE (defaultPicture.isValid());
    juce::Image red (juce::Image::ARGB, 64, 64, true);
    red.clear (red.getBounds(), juce::Colours::red);
    pack->smallSquareImage = red;

    makeLibrary();
    makeHeader();
    auto& picker = header->getPalettePicker();

    // The pack titled like the folder gives its picture; a folder without a pack the default
    // pack picture; a folder the menu does not hold none.
    EXPECT_EQ (picker.getFolderImage ("Alpha").getPixelAt (10, 10), juce::Colours::red);
    const auto fallback = picker.getFolderImage ("Zeta");
    // Comparing Images checks that they share the same pixel data, so a look-alike copy would not
    // pass.
    EXPECT_TRUE (fallback == defaultPicture);
    EXPECT_FALSE (picker.getFolderImage ("Elsewhere").isValid());

    // A folder row: the picture in the rounded square at the left, the name after it, in the
    // accent colour only for the folder that holds the current palette.
    const auto drawRow = [&] (const juce::String& folder, bool ticked)
    {
        // Draws one row straight into an image, with no popup window needed. The background is
        // filled first so that the counts below have a known colour to compare with.
        juce::Image image (juce::Image::RGB, 320, 48, true);
        juce::Graphics g (image);
        g.fillAll (Palette::background);
        picker.drawMenuRow (g, image.getBounds(), false, ticked, true, folder);
        return image;
    };

    const juce::Rectangle<int> square (14, 8, 32, 32), name (68, 8, 120, 32);
    const auto alpha = drawRow ("Alpha", false);
    // The square holds 32 * 32 = 1024 pixels; asking for more than 900 leaves room for the rounded
    // corners.
    EXPECT_GT (orvelle::uitest::countNear (alpha, square, juce::Colours::red), 900);
    EXPECT_EQ (orvelle::uitest::countNear (alpha, name, Palette::accent, 40), 0);
    EXPECT_GT (orvelle::uitest::countNotNear (alpha, name, Palette::background, 20), 20) << "the name";

    const auto mine = drawRow ("My Chords", true);
    EXPECT_EQ (orvelle::uitest::countNear (mine, square, juce::Colours::red), 0);
    EXPECT_GT (orvelle::uitest::countNear (mine, name, Palette::accent, 40), 20);
}

/** The chord mode button's power sign: a ring open at the top with a bar through the gap,
    fitted into the button less its inset. At every zoom each side of the ring has ink, so it
    never reads as broken (it was once drawn unfitted, its right side cut off). */
TEST_F (HeaderFixture, ThePowerSignBesideChordsIsAWholeRingAtEveryZoom)
{
    makeHeader();
    auto& button = header->getChordModeButton();

    // The 24-pixel button is rendered 12, 24 and 48 pixels wide.
    for (const float scale : { 0.5f, 1.0f, 2.0f })
    {
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, scale);
        // The 32-unit icon is fitted into the 24-pixel button less 5 pixels on each side.
        const float unit = (float) image.getWidth() / 24.0f * (14.0f / 32.0f), inset = (float) image.getWidth() / 24.0f * 5.0f;
        // Centre and radius of the ring in image pixels. At scale 1 a unit is 14 / 32 = 0.4375
        // pixels and the inset 5, so the centre is at 12, 12.66 and the radius is 4.59.
        const float cx = inset + 16.0f * unit, cy = inset + 17.5f * unit, radius = 10.5f * unit;

        // Around the ring, every 45 degrees but the top (the gap): the pixel under the ring is lit.
        for (int k = 1; k < 8; ++k)
        {
            // Measured clockwise from the top, hence sine for x and minus cosine for y. For k = 2,
            // the right side, at scale 1 the point is 16.59, 12.66, rounded to pixel 17, 13.
            const float angle = juce::MathConstants<float>::twoPi * (float) k / 8.0f;
            const int x = juce::roundToInt (cx + radius * std::sin (angle));
            const int y = juce::roundToInt (cy - radius * std::cos (angle));
            float brightest = 0.0f;

            // Takes the best of the 3 by 3 pixels around the point, because rounding and
            // antialiasing can move a thin line by a pixel. Brightness is multiplied by alpha
            // because the snapshot has a transparent background, where a bright but nearly clear
            // pixel is not ink.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    brightest = juce::jmax (brightest, image.getPixelAt (x + dx, y + dy).getBrightness() * image.getPixelAt (x + dx, y + dy).getFloatAlpha());

            EXPECT_GT (brightest, 0.3f) << "zoom " << scale << ", " << 45 * k << " degrees";
        }

    }
}

TEST_F (HeaderFixture, PlayedNotesItemsFollowTheCaptureAndTheRecording)
{
    Chord chord;
    chord.notes = { 60, 64, 67 };
    chord.root = 60;
    ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);
    manager.getPalette().rebuildChordsCache(); // what the palette's async update does
    makeHeader();

    // Builds the menu anew at each call, since text and enabled state are fixed when it is built.
    // An id that is not in the menu gives an empty text and false.
    auto item = [&] (int id)
    {
        const auto menu = header->buildPopupMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == id)
                return std::make_pair (it.getItem().text, it.getItem().isEnabled);

        return std::make_pair (juce::String(), false);
    };

    // Runs one audio block of 256 samples at 48 kHz, about 5.3 ms, on the test's own thread. An
    // empty list just lets time pass.
    auto block = [&] (std::initializer_list<MidiEvent> events)
    {
        EventBuffer in;

        for (const auto& e : events)
            in.addEvent (e);

        manager.processBlock (in, 48000.0, 256, 120.0);
    };

    // Nothing played yet: the export is dimmed and writes nothing.
    EXPECT_EQ (item (KeyboardHeader::exportPlayedNotesItem), std::make_pair (juce::String ("Export Played Notes to MIDI"), false));
    // A fresh folder, so that a file left by an earlier run cannot hide a wrong result in the
    // check below.
    const auto target = orvelle::test::makeFreshFolder ("played").getChildFile ("played.mid");
    auto message = header->writePlayedNotes (target);
    EXPECT_FALSE (message.ok);
    EXPECT_EQ (message.title, "Export Failed");
    EXPECT_FALSE (target.existsAsFile());

    // The arpeggiator (F#) plays C's chord: the export is offered and writes a MIDI file.
    block ({ MidiEvent (14, 66, 100, 1) });
    block ({ MidiEvent (15, 66, 0, 1) });
    block ({ MidiEvent (14, 60, 100, 1) });

    // Waits in audio time until the capture has a note. The limit of 200 blocks, about 1.07
    // seconds, makes a silent arpeggiator fail the next check instead of hanging the test.
    for (int b = 0; b < 200 && !manager.getMidiCapture().hasNotes(); ++b)
        block ({});

    EXPECT_TRUE (item (KeyboardHeader::exportPlayedNotesItem).second);
    message = header->writePlayedNotes (target);
    EXPECT_TRUE (message.ok);
    EXPECT_EQ (message.title, "Export Complete");
    EXPECT_EQ (message.text, "The played notes were saved to played.mid");
    // Reads the file back through JUCE's own parser, so the test covers its content and not just
    // its existence. A positive time format means ticks per quarter note.
    juce::FileInputStream stream (target);
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (stream));
    EXPECT_EQ (file.getTimeFormat(), 960);
    block ({ MidiEvent (15, 60, 0, 1) });

    // Recording: the picker says so and the item stops it; stopped without notes, the picker
    // shows the palette again and recording is off.
    EXPECT_EQ (item (KeyboardHeader::recordChordsItem).first, "Record Chords");
    // The same item id starts and stops recording; only its text changes with the state.
    header->handleMenuResult (KeyboardHeader::recordChordsItem);
    EXPECT_TRUE (manager.isRecordingMode());
    EXPECT_EQ (header->getPalettePicker().getText(), "Recording Chords...");
    EXPECT_EQ (item (KeyboardHeader::recordChordsItem).first, "Stop Recording");

    header->handleMenuResult (KeyboardHeader::recordChordsItem);
    EXPECT_FALSE (manager.isRecordingMode());
    EXPECT_NE (header->getPalettePicker().getText(), "Recording Chords...");
    EXPECT_EQ (item (KeyboardHeader::recordChordsItem).first, "Record Chords");
}

TEST_F (HeaderFixture, APaletteSavedWithoutAGroupIsChosenAndStaysChosenUnderTheChordLock)
{
    makeLibrary();
    makeHeader();
    auto& picker = header->getPalettePicker();

    // The save dialog without a group saves into "My Chords"; the picker shows it chosen.
    savePalette ("Fresh", "", 55);
    // Both conditions are needed: custom text could also read "Fresh" while no library entry is
    // selected.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return picker.getText() == "Fresh" && picker.getSelectedId() > 0; }))
        << picker.getText() << " " << picker.getSelectedId();
    ASSERT_EQ (manager.getCurrentPalettePath(), "My Chords/fresh.palette");

    // Another preset with its own palette, loaded under the chord lock with the header alive.
    auto& presets = rig.presets();
    // The lock must be on before the load, as it decides whether the incoming palette replaces the
    // current one.
    presets.getPresetExtras()->setChordLock (true);
    // A deep copy, so the edits below do not touch the running preset. The children fetched from
    // it are handles to the same nodes, so changing `palette` changes `preset`.
    auto preset = presets.getPresetState().createCopy();
    auto palette = preset.getChildWithName (ids::CHORD_MANAGER).getChildWithName (ids::CHORD_PALETTE_LIST);
    // The incoming palette differs in size, name and path, so each of the checks after the load
    // would show if one part got past the lock. With one chord in "Fresh" and none here, the size
    // alone tells them apart.
    palette.removeAllChildren (nullptr);
    palette.setProperty (ids::chord_palette_name, "Starter Chords", nullptr);
    preset.getChildWithName (ids::CHORD_MANAGER).setProperty (ids::chord_palette_file_path, "Factory/fac-a.palette", nullptr);
    ASSERT_TRUE (presets.loadPresetSync (preset));
    // Gives updates posted by the load time to reach the picker; a late one could otherwise change
    // its text after the checks.
    orvelle::test::runTimersFor (30);

    EXPECT_EQ (currentName(), "Fresh");
    EXPECT_EQ (manager.getPalette().size(), 1);
    EXPECT_EQ (manager.getCurrentPalettePath(), "My Chords/fresh.palette");
    EXPECT_EQ (picker.getText(), "Fresh");
    presets.getPresetExtras()->setChordLock (false);
}
