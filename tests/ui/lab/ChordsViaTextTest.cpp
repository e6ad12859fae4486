// The "Type in chords" page on a real engine: typing gives the stated chords, status line,
// keys and cache; styles and flips reach the keys' palette; "Add Chords" writes the current
// palette, which then plays; a page built later comes back from the cache.

#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "core/Engine.h"
#include "library/FileManager.h"
#include "library/PresetManager.h"
#include "support/TestSupport.h"
#include "ui/editor/EditorInterface.h"
#include "ui/lab/ChordSymbolParsing.h"
#include "ui/lab/ChordSequence.h"
#include "ui/lab/ChordsViaText.h"
#include "ui/palette/PaletteWhiteKey.h"

#include <gtest/gtest.h>

#include <set>

using namespace brc;
using namespace orvelle::enginetest;

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// The engine runs in a test rig and the page is driven through its widgets. manager is a reference
// into the rig's engine, so rig has to stay declared first: members are built in this order and
// destroyed in reverse.
struct TextPageFixture : ::testing::Test
{
    EngineRig rig;
    ChordManager& manager = rig.engine().getChordManager();
    DetachedEditorInterface editor;

    void SetUp() override
    {
        manager.getTransformerPlayer().deactivate();
        const auto folder = manager.getChordStyles().getStylesFolder();
        folder.createDirectory();

        // Each style file holds just a name, enough for the page to list it. The list is sorted,
        // so the tests can pick by index: LoFi is 0, Pelanti 1 and RnB 2.
        for (const char* name : { "LoFi", "Pelanti", "RnB" })
            folder.getChildFile (juce::String (name) + ".json").replaceWithText ("{\"name\": \"" + juce::String (name) + "\"}");
    }

    // The whole folder is removed, so the rig's engine must use a styles folder that holds nothing
    // worth keeping.
    void TearDown() override { manager.getChordStyles().getStylesFolder().deleteRecursively(); }

    // A page reads the style list and the cached text while it is being built, so whatever a test
    // wants it to find must be in place before this call.
    std::unique_ptr<ChordsViaText> makePage()
    {
        auto page = std::make_unique<ChordsViaText> (rig.engine(), editor);
        page->setBounds (0, 0, 860, 500);
        return page;
    }

    static void type (ChordsViaText& page, const juce::String& text)
    {
        // setText is told to send the change message, as typing would, and the page reacts to it
        // later; without running the timers the checks would see the state before the text.
        page.textEditor.setText (text, true);
        orvelle::test::runTimersFor (20);
    }

    using NoteRows = std::vector<std::vector<int>>;

    NoteRows paletteNotes (ChordPalette& palette)
    {
        NoteRows notes;

        for (auto* item : palette.getObjects())
        {
            const auto chordNotes = item->getNotes().chord.notes;
            notes.emplace_back (chordNotes.begin(), chordNotes.end());
        }

        return notes;
    }
};
} // namespace

TEST_F (TextPageFixture, TypedChordsGiveTheStatedChordsNamesKeysAndCache)
{
    auto page = makePage();
    ASSERT_EQ (page->getStyleNames().size(), 3u);
    orvelle::test::CapturedLog log;

    // What is no chord is named, never dropped without a word.
    type (*page, "Hm, Xb");
    EXPECT_EQ (page->statusLabel.getText(), utf8 ("\xe2\x9c\x97 Not a chord: \"Hm\", \"Xb\""));
    EXPECT_FALSE (page->addButton.isEnabled());
    // A text without a single chord leaves no cache behind, so a page built later would start
    // empty.
    EXPECT_FALSE (manager.hasTextChordsCache());
    type (*page, "Am, Xyz");
    EXPECT_EQ (page->getSeedChords().size(), 1);
    EXPECT_EQ (page->statusLabel.getText(), utf8 ("\xe2\x9c\x93 Parsed 1 chord: Amin  \xe2\x9c\x97 Not a chord: \"Xyz\""));

    for (const char* text : { "Cmaj7, Am7, Dm7, G7", "Cmaj7 Am7 Dm7 G7" }) // spaces between whole chords separate too
    {
        type (*page, text);
        ASSERT_EQ (page->getSeedChords().size(), 4);
        EXPECT_EQ (paletteNotes (page->previewKeys.getPalette()),
                   (NoteRows { { 60, 64, 67, 71 }, { 69, 72, 76, 79 }, { 62, 65, 69, 72 }, { 67, 71, 74, 77 } }));
        EXPECT_EQ (page->statusLabel.getText(), utf8 ("\xe2\x9c\x93 Parsed 4 chords: Cmaj7, Amin7, Dmin7, G7"));
        EXPECT_TRUE (page->addButton.isEnabled());
        EXPECT_TRUE (page->previewKeys.slotHasChord (3));
        EXPECT_FALSE (page->previewKeys.slotHasChord (4));
        // The cache keeps the text as it was typed; the commas that stand in for spaces during
        // parsing do not get into it.
        EXPECT_EQ (manager.getTextChordsInput(), juce::String (text));
        EXPECT_EQ (manager.getTextChordsCacheTree().getNumChildren(), 4);
        EXPECT_TRUE (log.contains ("[ChordsViaText] Parsed 4 original chords"));
        EXPECT_TRUE (log.contains ("[ChordsViaText]   Orig[0]: Cmaj7 -> 60 64 67 71"));
    }

    type (*page, "C/E | Am/G; F");
    EXPECT_EQ (paletteNotes (page->previewKeys.getPalette()),
               (NoteRows { { 52, 60, 64, 67 }, { 55, 69, 72, 76 }, { 65, 69, 72 } }));
    EXPECT_TRUE (page->statusLabel.getText().contains ("Cmaj / E, Amin / G")) << page->statusLabel.getText();
    EXPECT_EQ (page->suggestionsLabel.getText(), "Suggestions: F, Fm, F7, Fmaj7, Fm7, F6, F9, Fsus4");

    type (*page, "");
    // An emptied box is no failed attempt, so the status line goes blank instead of reporting that
    // nothing was parsed.
    EXPECT_TRUE (page->statusLabel.getText().isEmpty());
    EXPECT_EQ (page->previewKeys.getPalette().size(), 0);
    EXPECT_FALSE (page->addButton.isEnabled());
}

TEST_F (TextPageFixture, StylesAndFlipsReachTheKeys)
{
    auto page = makePage();
    type (*page, "Dm7, G7");
    EXPECT_FALSE (page->flipButton.isEnabled());

    page->selectStyle (0); // LoFi: the typed chords, voiced
    EXPECT_TRUE (page->flipButton.isEnabled());
    // A voicing style changes how the two chords are laid out but not how many there are; the
    // expansion style below replaces them with its template and keeps only their roots.
    EXPECT_EQ (page->getExpandedChords().size(), 2);
    EXPECT_TRUE (page->statusLabel.getText().endsWith ("[LoFi style applied]"));

    for (auto* item : page->previewKeys.getPalette().getObjects())
    {
        // 1 marks an item with a style applied; the last check of this test expects 0 once the
        // style is deselected.
        EXPECT_EQ (item->getAppliedTransformationType(), 1);
        EXPECT_EQ (item->appliedStyleName.get(), "LoFi");
    }

    page->selectStyle (1); // the expansion style: the minor template in D
    EXPECT_EQ (page->getVariation(), 0);
    const auto expected = chordtext::expandSeedChords (manager.getChordStyles(), page->getSeedChords(), "Pelanti", 0);
    ASSERT_EQ (page->getExpandedChords().size(), expected.size());
    EXPECT_EQ (page->getExpandedChords()[1].notes, expected[1].notes);
    EXPECT_EQ (page->previewKeys.getPalette().size(), juce::jmin (7, expected.size()));

    for (int flips = 1; flips <= 3; ++flips)
    {
        page->onFlipButtonClicked();
        // The page counts flips upwards and does not wrap: it reads 3 after the third flip, while
        // the template treats an index outside its table as 0. The manager's copy must follow at
        // each step, since a later page takes the variation from there.
        EXPECT_EQ (page->getVariation(), flips);
        EXPECT_EQ (manager.getTextChordsVariationIndex(), flips);
    }

    // Variation 3 reads as 0 in the template.
    EXPECT_EQ (page->getExpandedChords().size(), expected.size());

    page->selectStyle (1); // again: deselects
    EXPECT_EQ (page->getSelectedStyle(), -1);
    EXPECT_EQ (page->getVariation(), 0);
    EXPECT_FALSE (page->flipButton.isEnabled());
    EXPECT_EQ (page->previewKeys.getPalette().getObject (0)->getAppliedTransformationType(), 0);
}

TEST_F (TextPageFixture, ShowingThePageReloadsTheStylesAndKeepsTheSelectedOneOnlyWhileItIsThere)
{
    auto page = makePage();
    type (*page, "Dm7, G7");
    page->selectStyle (2); // RnB
    page->onFlipButtonClicked();
    ASSERT_EQ (page->getVariation(), 1);
    const auto folder = manager.getChordStyles().getStylesFolder();
    // Setting a component visible that already is visible does nothing, so it has to be hidden
    // first for the page to notice and reload the styles.
    const auto reshow = [&]
    {
        page->setVisible (false);
        page->setVisible (true);
    };

    // A new style sorts in before it: the selection follows the name to its new place.
    ASSERT_TRUE (folder.getChildFile ("Ambient.json").replaceWithText (R"({"name": "Ambient"})"));
    reshow();
    // The index 2 chosen earlier would now point at Pelanti. The page has to look up RnB by name
    // and move to 3, for the buttons as well as for itself.
    EXPECT_EQ (page->getStyleNames(), (std::vector<juce::String> { "Ambient", "LoFi", "Pelanti", "RnB" }));
    EXPECT_EQ (page->getSelectedStyle(), 3);
    EXPECT_EQ (page->styleButtons.getSelectedIndex(), 3);
    EXPECT_EQ (page->getVariation(), 1);
    EXPECT_TRUE (page->flipButton.isEnabled());
    EXPECT_EQ (page->descriptionLabel.getText(), "Smooth, wide voicings with lush 9ths and warm major 7th chords");

    // Its file is gone: nothing is selected, the variation starts again and there is nothing to flip.
    ASSERT_TRUE (folder.getChildFile ("RnB.json").deleteFile());
    reshow();
    EXPECT_EQ (page->getStyleNames(), (std::vector<juce::String> { "Ambient", "LoFi", "Pelanti" }));
    EXPECT_EQ (page->getSelectedStyle(), -1);
    EXPECT_EQ (page->styleButtons.getSelectedIndex(), -1);
    EXPECT_EQ (page->getVariation(), 0);
    EXPECT_FALSE (page->flipButton.isEnabled());
    EXPECT_EQ (page->descriptionLabel.getText(), "Hover over a style to see its description");

    // A selection is not brought back by its file's return.
    ASSERT_TRUE (folder.getChildFile ("RnB.json").replaceWithText (R"({"name": "RnB"})"));
    reshow();
    EXPECT_EQ (page->getSelectedStyle(), -1);
}

TEST_F (TextPageFixture, AddChordsWritesTheCurrentPaletteWhichPlays)
{
    auto page = makePage();
    // Stands for a palette opened from disk before; the check of the path further down shows that
    // adding chords cuts the tie to it.
    manager.setPaletteFilePath ("My Chords/old-song.palette");
    type (*page, "Cmaj7, Am7, Dm7, G7");
    // triggerClick only posts the click, so the message loop has to run before the palette is
    // there.
    page->addButton.triggerClick();
    orvelle::test::runTimersFor (30);

    auto& palette = manager.getPalette();
    EXPECT_EQ (palette.paletteName.get(), "New Chords");
    ASSERT_EQ (palette.size(), 4);
    EXPECT_EQ (palette.getObject (1)->getNotes().chord.notes, (juce::Array<int> { 69, 72, 76, 79 }));
    EXPECT_FALSE (manager.hasTextChordsCache()) << "a later page starts empty";
    EXPECT_TRUE (manager.getCurrentPalettePath().isEmpty()) << "a later save cannot overwrite the old file";

    // The palette plays: the first palette key starts the first chord's notes.
    for (int i = 0; i < 4; ++i)
        rig.processBlock (256);

    // The blocks before this let the engine take over the new palette. The log is cleared after
    // them, so the starts counted below belong to the palette key alone.
    probeLog().clear();
    postPaletteKeyEvent (rig.engine(), 22, manager.paletteBaseNote(), 100);
    std::multiset<int> started;

    for (int i = 0; i < 4; ++i)
        rig.processBlock (256);

    // numStarts can be higher than the log's capacity, so the loop stops at whichever is smaller
    // and stays inside the array.
    for (int i = 0; i < std::min (probeLog().numStarts, ProbeLog::capacity); ++i)
        started.insert (probeLog().starts[(size_t) i].note);

    // A multiset ignores the order in which the notes start but still shows a note started twice.
    EXPECT_EQ (started, (std::multiset<int> { 60, 64, 67, 71 }));
}

TEST_F (TextPageFixture, ALaterPageComesBackFromTheCache)
{
    // No chords are handed over, only the text, the style index 2 and the variation 1, so the four
    // chords found below must come from reading the text again.
    manager.saveTextChordsCache ({}, "Am, F, C, G", 2, 1);
    auto page = makePage();
    EXPECT_EQ (page->textEditor.getText(), "Am, F, C, G");
    EXPECT_EQ (page->getSelectedStyle(), 2);
    EXPECT_EQ (page->styleButtons.getSelectedIndex(), 2);
    EXPECT_EQ (page->getVariation(), 1);
    EXPECT_TRUE (page->flipButton.isEnabled());
    EXPECT_EQ (page->previewKeys.getPalette().size(), 4);
    EXPECT_EQ (page->descriptionLabel.getText(), "Smooth, wide voicings with lush 9ths and warm major 7th chords");

    // A cached style the list does not have is ignored.
    manager.saveTextChordsCache ({}, "Am", 9, 0);
    auto other = makePage();
    EXPECT_EQ (other->getSelectedStyle(), -1);
}

TEST_F (TextPageFixture, ASessionKeyChangeRekeysOnlyAFilledPreview)
{
    auto page = makePage();
    auto& presets = rig.engine().getPresetManager();
    presets.setKeyLock (true);
    presets.setSessionKey (2);
    orvelle::test::runTimersFor (30);
    EXPECT_EQ (page->previewKeys.getPalette().getPaletteKeyPitchClass(), 0) << "nothing to re-key";

    type (*page, "C, F");
    presets.setSessionKey (5);
    orvelle::test::runTimersFor (30);
    EXPECT_EQ (page->previewKeys.getPalette().getPaletteKeyPitchClass(), 5);
    EXPECT_EQ (page->getSeedChords().size(), 2);
}

TEST_F (TextPageFixture, AnEditedPreviewPaletteRebuildsTheTextAndTheStyle)
{
    auto page = makePage();
    type (*page, "Dm7, G7, Cmaj7");
    page->selectStyle (2); // RnB
    page->onFlipButtonClicked();
    auto& palette = page->previewKeys.getPalette();

    // As the palette editor would: a chord renamed and re-voiced, the style kept on every item.
    palette.getObject (1)->chordName.setValue ("G13", nullptr);
    // Runs the page backwards: the chord names of the preview's items are joined with ", " into
    // the text, and the style that all items share is selected.
    page->rebuildFromPreviewPalette();
    EXPECT_EQ (page->textEditor.getText(), "Dm7, G13, Cmaj7");
    EXPECT_EQ (page->getSelectedStyle(), 2);
    EXPECT_EQ (page->getVariation(), 1);
    EXPECT_EQ (manager.getTextChordsInput(), "Dm7, G13, Cmaj7");
    EXPECT_EQ (page->getSeedChords().size(), 3);

    // Two styles on the items: no common style, nothing selected.
    palette.getObject (0)->applyStyle ("LoFi", 0, false);
    // One item with LoFi among two with RnB is enough to lose the selection, and the variation
    // goes back to 0 with it.
    page->rebuildFromPreviewPalette();
    EXPECT_EQ (page->getSelectedStyle(), -1);
    EXPECT_EQ (page->getVariation(), 0);
    EXPECT_FALSE (page->flipButton.isEnabled());

    // A style the list does not know selects nothing either; an empty palette clears the cache.
    for (auto* item : palette.getObjects())
        item->applyStyle ("Unknown", 0, false);

    // All items agree here, so there is a common style name; it still selects nothing, because the
    // page's list has no style called that.
    page->syncStyleFromPreviewPalette();
    EXPECT_EQ (page->getSelectedStyle(), -1);
    palette.clear();
    page->rebuildFromPreviewPalette();
    EXPECT_FALSE (manager.hasTextChordsCache());
    EXPECT_TRUE (page->textEditor.getText().isEmpty());
}

TEST_F (TextPageFixture, TheDragSourceWritesTheKeysChordsAsAMidiFile)
{
    auto page = makePage();
    // An empty juce::File means that no file was written, so a drag has to check for it first.
    EXPECT_EQ (page->dragSource.writeDragFile(), juce::File()) << "nothing to drag without chords";

    type (*page, "C, Am");
    const auto file = page->dragSource.writeDragFile();
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getFileExtension(), ".mid");

    juce::FileInputStream in (file);
    juce::MidiFile midi;
    ASSERT_TRUE (midi.readFrom (in));
    ASSERT_EQ (midi.getNumTracks(), 1);
    std::multiset<int> notes;

    // Only note-ons are collected; a note-off carries the same pitch as its note-on and would
    // count it a second time.
    for (const auto* event : *midi.getTrack (0))
        if (event->message.isNoteOn())
            notes.insert (event->message.getNoteNumber());

    EXPECT_EQ (notes, (std::multiset<int> { 60, 64, 67, 69, 72, 76 }));
    EXPECT_GE (page->dragSource.getPreferredWidth(), 50);
    file.deleteFile();
}

TEST_F (TextPageFixture, TheChordsEditorEditsTheTypedChordsAndTheTextFollows)
{
    auto page = makePage();
    EXPECT_FALSE (page->editButton.isEnabled()) << "nothing to edit yet";
    // Opening the editor without chords must do nothing, so callers can get nullptr from
    // getChordsEditor and have to test for it.
    page->openChordsEditor();
    EXPECT_EQ (page->getChordsEditor(), nullptr);

    type (*page, "C, Am");
    ASSERT_TRUE (page->editButton.isEnabled());
    page->openChordsEditor();
    auto* dialog = page->getChordsEditor();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isVisible());
    EXPECT_TRUE (dialog->getTimingButton().isVisible());
    EXPECT_EQ (dialog->getRollEditor().getRoll().getChordSpans().size(), 2);

    // A chord typed into the editor's slot comes back as the page's text and chords.
    dialog->enterChordName (1, "Dm");
    dialog->stopPreviewNote();
    EXPECT_TRUE (page->textEditor.getText().endsWith ("Dm")) << page->textEditor.getText();
    ASSERT_EQ (page->getExpandedChords().size(), 2);
    // The notes are reduced to pitch classes, so the check holds in whatever octave or inversion
    // the editor places the chord: a D minor of 62, 65 and 69 gives 2, 5 and 9.
    juce::Array<int> classes;

    for (int n : page->getExpandedChords()[1].notes)
        classes.addIfNotAlreadyThere (n % 12);

    classes.sort();
    EXPECT_EQ (classes, (juce::Array<int> { 2, 5, 9 }));
    EXPECT_EQ (manager.getTextChordsInput(), page->textEditor.getText()) << "the cache follows";

    // A note deleted on the roll, and its undo, reach the page's chords too.
    auto& roll = dialog->getRollEditor().getRoll();
    // Taken before the click, since the note and its bounds are gone afterwards.
    const auto target = roll.noteBounds (roll.getNotes().getFirst()).getCentre();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // The event is built by hand with a click count of 2 and with the press at the same point as
    // the current position, so the roll sees a double click and no drag. A double click on a note
    // deletes it.
    roll.mouseDoubleClick (juce::MouseEvent (source, target, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                             &roll, &roll, now, target, now, 2, false));
    const auto count = page->getExpandedChords()[0].notes.size();
    EXPECT_EQ (count, 2);
    ASSERT_TRUE (dialog->getUndoButton().isEnabled());
    // onClick is called directly and runs at once, so no timers are needed before the check,
    // unlike with triggerClick.
    dialog->getUndoButton().onClick();
    EXPECT_EQ (page->getExpandedChords()[0].notes.size(), count + 1);

    // The timing switch decides what the MIDI drag keeps.
    dialog->getTimingButton().setToggleState (false, juce::dontSendNotification);
    // setToggleState was told to notify nobody, so the handler is called here by hand, after the
    // new state is in place.
    dialog->getTimingButton().onClick();
    EXPECT_FALSE (page->dragSource.keepTiming);
    dialog->onClose();
    EXPECT_FALSE (dialog->isVisible());
}

TEST_F (TextPageFixture, AddChordsFollowsTheChordsEditorsTimingSwitch)
{
    // A typed chord whose second note was moved and shortened (as the editor's roll does): the
    // palette keeps that timing unless the editor's timing switch is off, which gives the plain
    // bar chord the MIDI drag gives too.
    struct Case { const char* name; bool openEditor; bool timingOn; double start, length; };
    // start and length are what the second note has after adding. With timing off, the moved 0.5
    // and the shortened 1.0 turn into 0.0 and 4.0, the whole bar. The first row opens no editor,
    // so its switch value is not used and the timing is kept by default.
    const Case cases[] = {
        { "no editor opened", false, true, 0.5, 1.0 },
        { "editor, timing on", true, true, 0.5, 1.0 },
        { "editor, timing off", true, false, 0.0, 4.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto page = makePage();
        type (*page, "C, Am");
        auto* item = page->previewKeys.getPalette().getObject (0);
        ASSERT_NE (item, nullptr);
        ASSERT_GE (item->notes.size(), 2);
        item->notes.getObjects()[1]->startTimeInBeats = 0.5;
        item->notes.getObjects()[1]->durationInBeats = 1.0;

        if (c.openEditor)
        {
            page->openChordsEditor();
            auto* dialog = page->getChordsEditor();
            ASSERT_NE (dialog, nullptr);
            dialog->getTimingButton().setToggleState (c.timingOn, juce::dontSendNotification);
            dialog->getTimingButton().onClick();
            ASSERT_EQ (page->dragSource.keepTiming, c.timingOn);
        }

        page->createPaletteFromSequence();
        auto& palette = manager.getPalette();
        ASSERT_EQ (palette.size(), 2);
        const auto chord = palette.getObject (0)->getPlaybackNotes().chord;
        ASSERT_GE (chord.notes.size(), 2);
        EXPECT_EQ (chord.noteStarts[1], c.start);
        EXPECT_EQ (chord.noteLengths[1], c.length);
        EXPECT_EQ (chord.noteStarts[0], 0.0);
        EXPECT_EQ (palette.getObject (1)->getNotes().chord.noteLengths[0], 4.0) << "the other chords stay bar chords";
        // Flattening the timing must work on a copy: the preview still has 0.5 after the palette
        // has been written, so the timing can be switched on again.
        EXPECT_EQ (item->notes.getObjects()[1]->startTimeInBeats.get(), 0.5) << "the keys' own chords keep their timing";

        if (auto* dialog = page->getChordsEditor())
            dialog->onClose();
    }
}

TEST_F (TextPageFixture, AddedChordsSurviveWhatTheChordLockKeeps)
{
    // A producer plays a preset whose "Starter Chords" come from a palette file or live in the
    // preset, types chords, adds them, then picks another preset in the browser (a queued load
    // the audio thread starts) and later saves and reopens the project. The chord lock keeps
    // the typed chords across the preset load; without it the new preset's palette plays. The
    // reopened project plays what was playing when it was saved, either way.
    auto& presets = rig.presets();
    const auto chordsFolder = FileManager::getInstance()->getChordsFolder();
    const auto packFolder = FileManager::getInstance()->getPresetsFolder().getChildFile ("Starter");
    packFolder.createDirectory();
    juce::ValueTree pack (ids::PACK);
    pack.setProperty (ids::title, "Starter", nullptr);
    ASSERT_TRUE (packFolder.getChildFile ("pack.xml").replaceWithText (pack.toXmlString()));

    // Builds a palette with a single major triad of one bar on the given root, so one number tells
    // where it came from: 53 gives 53, 57, 60 and 65 gives 65, 69, 72.
    auto starterChords = [] (int root)
    {
        auto palette = makeTree (ids::CHORD_PALETTE_LIST, ids::chord_palette_name, "Starter Chords",
                                 ids::chord_palette_key, "F", ids::chord_palette_mode, "Major");
        auto chord = makeTree (ids::CHORD_ITEM, ids::tempo, 120.0);
        juce::ValueTree notes (ids::NOTE_LIST);

        for (const int n : { root, root + 4, root + 7 })
            notes.appendChild (makeTree (ids::NOTE, ids::midi, n, ids::velocity, 100, ids::start_time_in_beats, 0.0,
                                         ids::duration_in_beats, 4.0, ids::is_root, n == root),
                               nullptr);

        chord.appendChild (notes, nullptr);
        palette.appendChild (chord, nullptr);
        return palette;
    };

    chordsFolder.getChildFile ("Starter").createDirectory();
    ASSERT_TRUE (chordsFolder.getChildFile ("Starter/Starter Chords.palette").replaceWithText (starterChords (53).toXmlString()));

    // A preset file in the pack: its palette in the preset (root 65) or linked from the file.
    int serial = 0;
    auto writeStarterPreset = [&] (bool linksFile)
    {
        // Edits a copy, so that the preset in use keeps its palette. The nodes fetched from it are
        // handles to the same tree, and changes made through them end up in the file written
        // below.
        auto preset = presets.getPresetState().createCopy();
        const auto name = "Starter " + juce::String (++serial);
        preset.setProperty (ids::name, name, nullptr).setProperty (ids::uuid, juce::Uuid().toString(), nullptr);
        auto chordManagerNode = preset.getChildWithName (ids::CHORD_MANAGER);
        auto paletteNode = chordManagerNode.getChildWithName (ids::CHORD_PALETTE_LIST);
        paletteNode.copyPropertiesAndChildrenFrom (starterChords (65), nullptr);

        // Without chords in the preset itself, the ones that play can only have come from the
        // linked file.
        if (linksFile)
            paletteNode.removeAllChildren (nullptr);

        chordManagerNode.setProperty (ids::chord_palette_file_path, linksFile ? "Starter/Starter Chords.palette" : "", nullptr);

        // A palette path left in one of these configs could name another palette, so these are
        // removed and the file path set above stands alone.
        for (auto config : chordManagerNode.getChildWithName (ids::TRANSFORMER_CONFIG_LIST))
            config.removeProperty (ids::tc_selected_palette_relative_path, nullptr);

        packFolder.getChildFile (name + ".preset").replaceWithText (preset.toXmlString());
        return name;
    };

    auto choosePreset = [&] (const juce::String& name)
    {
        // The file was written behind the list's back, so the packs are read again before the
        // search.
        presets.refreshPacks();
        int index = -1;

        for (int i = 0; i < presets.getNumFilteredPresets(); ++i)
            if (presets.getFilteredPresets()[(size_t) i]->getName() == name)
                index = i;

        ASSERT_GE (index, 0);
        presets.loadPresetFromFilteredList (index, true);
        // Audio blocks must be run inside the wait, as the audio thread starts the queued load;
        // pumping messages alone would wait in vain. The name is tested as well, because neither
        // flag tells which preset is current.
        ASSERT_TRUE (orvelle::test::pumpUntil ([&]
        {
            rig.processBlock (256);
            return ! presets.isPresetLoading() && ! presets.isPresetLoadQueued()
                && presets.getCurrentPreset()->getName() == name;
        }));
        orvelle::test::runTimersFor (30);
    };

    using Notes = juce::Array<int>;
    auto palette = [this]
    {
        auto& current = manager.getPalette();
        return std::make_pair (current.paletteName.get(), current.size() > 0 ? current.getObject (0)->getNotes().chord.notes : Notes());
    };

    const std::pair<juce::String, Notes> typed { "New Chords", { 60, 64, 67, 71 } };
    const std::pair<juce::String, Notes> starterInPreset { "Starter Chords", { 65, 69, 72 } };
    const std::pair<juce::String, Notes> starterFile { "Starter Chords", { 53, 57, 60 } };

    struct Case { const char* name; bool chordLock; bool linksFile; };
    const Case cases[] = {
        { "lock on, palette in the preset", true, false },
        { "lock on, palette file", true, true },
        { "lock off, palette in the preset", false, false },
        { "lock off, palette file", false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The lock is off while the first preset loads, so its own palette must come in whatever
        // the case before left behind. It is set to the case's value only after that.
        presets.getPresetExtras()->setChordLock (false);
        choosePreset (writeStarterPreset (c.linksFile));
        ASSERT_EQ (palette(), c.linksFile ? starterFile : starterInPreset);
        const auto next = writeStarterPreset (c.linksFile);
        presets.getPresetExtras()->setChordLock (c.chordLock);

        auto page = makePage();
        type (*page, "Cmaj7, Am7, Dm7, G7");
        page->addButton.triggerClick();
        orvelle::test::runTimersFor (30);
        ASSERT_EQ (palette(), typed);
        // The page is gone before the next load, so the chords have to be held by the engine and
        // not by the page.
        page.reset();

        choosePreset (next);
        // With the lock on, both kinds of preset give the same answer, the typed chords; with it
        // off, the source of the palette decides.
        const auto playing = c.chordLock ? typed : c.linksFile ? starterFile : starterInPreset;
        EXPECT_EQ (palette(), playing);
        EXPECT_EQ (manager.getPalette().size(), c.chordLock ? 4 : 1);

        if (c.chordLock)
        {
            // The next preset may link a palette file, and its path must not come along with the
            // typed chords, or a save could go into that file.
            EXPECT_TRUE (manager.getCurrentPalettePath().isEmpty()) << manager.getCurrentPalettePath();
        }

        // What the host saves is what plays: the preset tree's palette is the playing one.
        EXPECT_EQ (manager.getPalette().parent,
                   presets.getPresetState().getChildWithName (ids::CHORD_MANAGER).getChildWithName (ids::CHORD_PALETTE_LIST));

        juce::MemoryBlock saved;
        rig.processor.getStateInformation (saved);
        // The state goes back into the same processor, and the restore finishes later, so the wait
        // below has to end before the palette is read.
        rig.processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! presets.isRestoringHostState(); }));
        orvelle::test::runTimersFor (30);
        EXPECT_EQ (palette(), playing) << "after reopening the project";
        EXPECT_EQ (manager.getPalette().size(), c.chordLock ? 4 : 1);
    }
}
