// The chords editor in the editor: opened from the keyboard header onto the main window's dialog
// stack, its undo, redo and revert over the roll's edits, and the save-as dialog that writes the
// palette into a palette folder (read back equal).

#include "EditorTestSupport.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordNoteLists.h"
#include "core/EventBuffer.h"
#include "chords/ChordPalette.h"
#include "core/Identifiers.h"
#include "library/PresetManager.h"
#include "support/TestSupport.h"
#include "ui/palette/ChordPaletteEditDialog.h"
#include "ui/palette/PaletteLibraryOrder.h"
#include "ui/palette/PaletteSaveAsDialog.h"

#include <gtest/gtest.h>

#include <set>

using namespace brc;
using namespace orvelle::edtest;

namespace
{
struct NoteRecord
{
    int midi;
    double start, length;
    int velocity;
    bool operator== (const NoteRecord& o) const
    {
        return midi == o.midi && std::abs (start - o.start) < 1e-6 && std::abs (length - o.length) < 1e-6 && velocity == o.velocity;
    }
};

std::ostream& operator<< (std::ostream& os, const NoteRecord& n)
{
    return os << "{" << n.midi << " @" << n.start << " len " << n.length << " vel " << n.velocity << "}";
}

using ChordRecord = std::pair<juce::String, std::vector<NoteRecord>>;

std::vector<ChordRecord> chordsOf (ChordPalette& palette)
{
    std::vector<ChordRecord> out;

    for (auto* item : palette.getObjects())
    {
        ChordRecord chord { item->state[ids::chord_name].toString(), {} };

        for (const auto& n : item->state.getChildWithName (ids::NOTE_LIST))
            if (n.hasType (ids::NOTE))
                chord.second.push_back ({ n[ids::midi], n[ids::start_time_in_beats], n[ids::duration_in_beats], n[ids::velocity] });

        out.push_back (chord);
    }

    return out;
}

juce::MouseEvent rollEvent (PianoRoll& roll, juce::Point<float> at, int clicks)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &roll, &roll, now,
                             at, now, clicks, false);
}

struct ActionLog : juce::ActionListener
{
    juce::StringArray messages;
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
};

class ChordsEditor : public EditorSuite
{
protected:
    juce::TemporaryFile chordsFolder;

    ChordManager& manager() { return engine().getChordManager(); }
    ChordPalette& palette() { return manager().getPalette(); }

    void SetUp() override
    {
        EditorSuite::SetUp();
        chordsFolder.getFile().createDirectory();
        manager().setChordsFolderForTesting (chordsFolder.getFile());
        engine().getPresetManager().setSessionKey (0);
        manager().setPaletteKey (0);
        palette().clear();

        for (const auto& notes : { juce::Array<int> { 60, 64, 67 }, juce::Array<int> { 65, 69, 72 }, juce::Array<int> { 67, 71, 74 } })
        {
            Chord chord;
            chord.notes = notes;
            chord.root = notes[0];
            chord.noteLengths = { 1.0, 1.0, 1.0 };
            ChordItem::createFromChord (palette(), chord, 120.0f);
        }

        palette().paletteName = "Three Chords";
        openEditor();
        settle();
    }

    void TearDown() override
    {
        EditorSuite::TearDown();
        chordsFolder.getFile().deleteRecursively();
    }

    // Deletes note i of roll chord k with a double click on it.
    void deleteRollNote (ChordPaletteEditDialog& dialog, int chord, int note)
    {
        auto& roll = dialog.getRollEditor().getRoll();

        for (const auto& n : roll.getNotes())
        {
            if (n.chord == chord && n.noteInChord == note)
            {
                const auto at = roll.noteBounds (n).getCentre();
                roll.mouseDoubleClick (rollEvent (roll, at, 2));
                return;
            }
        }

        ADD_FAILURE() << "no roll note " << chord << "/" << note;
    }
};
} // namespace

TEST_F (ChordsEditor, TheHeadersEditButtonOpensTheDialogOnTheStackAndCloseTakesItOff)
{
    auto& w = window();
    EXPECT_EQ (w.getPaletteEditDialog(), nullptr) << "made on first use";

    w.getKeyboardPanel()->getHeader().getEditButton().triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return w.getPaletteEditDialog() != nullptr; }));
    auto* dialog = w.getPaletteEditDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isVisible());
    EXPECT_EQ (dialog->getBounds(), w.getLocalBounds());
    EXPECT_TRUE (stackNames (w).contains ("ChordPaletteEditDialog"));
    EXPECT_EQ (dialog->getRollEditor().getSelectedChord(), -1);

    orvelle::uitest::click (dialog->getCloseButton(), dialog->getCloseButton().getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (deliverPosted());
    EXPECT_FALSE (stackNames (w).contains ("ChordPaletteEditDialog"));

    // A chord key's edit opens the same dialog with that chord selected; a click outside the box
    // closes it like the close button.
    w.getKeyboardPanel()->getHeader().onEditPalette (2);
    EXPECT_EQ (w.getPaletteEditDialog(), dialog) << "reused";
    EXPECT_TRUE (stackNames (w).contains ("ChordPaletteEditDialog"));
    EXPECT_EQ (dialog->getRollEditor().getSelectedChord(), 2);

    dialog->onDismiss();
    ASSERT_TRUE (deliverPosted());
    EXPECT_FALSE (stackNames (w).contains ("ChordPaletteEditDialog"));

    // An index the palette does not have selects nothing.
    w.openPaletteEditDialog (7);
    EXPECT_EQ (dialog->getRollEditor().getSelectedChord(), -1);
}

TEST_F (ChordsEditor, UndoRedoAndRevertCoverOnlyTheDialogsOwnEdits)
{
    // An edit made before the dialog opens stays out of its reach.
    auto& undo = engine().getUndoManager();
    undo.beginNewTransaction ("Before");
    palette().getObject (0)->state.setProperty (ids::chord_name, "Earlier", &undo);
    const auto before = chordsOf (palette());

    window().openPaletteEditDialog (-1);
    auto& dialog = *window().getPaletteEditDialog();
    EXPECT_FALSE (dialog.getUndoButton().isEnabled());
    EXPECT_FALSE (dialog.getRedoButton().isEnabled());

    deleteRollNote (dialog, 1, 0);
    deleteRollNote (dialog, 2, 2);
    const auto edited = chordsOf (palette());
    ASSERT_EQ (edited[1].second.size(), 2u);
    ASSERT_EQ (edited[2].second.size(), 2u);
    EXPECT_TRUE (dialog.getUndoButton().isEnabled());

    orvelle::uitest::click (dialog.getUndoButton(), dialog.getUndoButton().getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (chordsOf (palette())[2].second.size(), 3u);
    EXPECT_TRUE (dialog.getRedoButton().isEnabled());
    orvelle::uitest::click (dialog.getRedoButton(), dialog.getRedoButton().getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (chordsOf (palette()), edited);
    EXPECT_FALSE (dialog.getRedoButton().isEnabled());

    // Revert brings back the palette as it was when the dialog opened, as one undoable step.
    orvelle::uitest::click (dialog.getRevertButton(), dialog.getRevertButton().getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (chordsOf (palette()), before);
    EXPECT_EQ (dialog.getRollEditor().getRoll().getNotes().size(), 9);
    orvelle::uitest::click (dialog.getUndoButton(), dialog.getUndoButton().getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (chordsOf (palette()), edited);

    // Undoing everything stops at the opening state: "Earlier" stays.
    for (int i = 0; i < 6; ++i)
        dialog.getRollEditor().undo();

    EXPECT_EQ (chordsOf (palette()), before);
    EXPECT_EQ (palette().getObject (0)->state[ids::chord_name].toString(), "Earlier");
    EXPECT_FALSE (dialog.getUndoButton().isEnabled());

    // Opening again starts a new history.
    deleteRollNote (dialog, 0, 0);
    window().openPaletteEditDialog (-1);
    EXPECT_FALSE (dialog.getUndoButton().isEnabled());
}

TEST_F (ChordsEditor, SaveOpensTheSaveAsDialogAboveTheEditor)
{
    window().openPaletteEditDialog (-1);
    auto& dialog = *window().getPaletteEditDialog();
    orvelle::uitest::click (dialog.getSaveButton(), dialog.getSaveButton().getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return stackNames (window()).contains ("PaletteSaveAsDialog"); }));

    const auto stack = stackNames (window());
    EXPECT_EQ (stack[stack.size() - 1], "PaletteSaveAsDialog");
    EXPECT_EQ (stack[stack.size() - 2], "ChordPaletteEditDialog");

    window().getPaletteSaveAsDialog()->onDismiss();
    ASSERT_TRUE (deliverPosted());
    EXPECT_FALSE (stackNames (window()).contains ("PaletteSaveAsDialog"));
    EXPECT_TRUE (stackNames (window()).contains ("ChordPaletteEditDialog"));
}

TEST_F (ChordsEditor, SaveAsWritesAPaletteFileThatLoadsBackEqual)
{
    // Two palette folders to choose from.
    ASSERT_TRUE (manager().saveCurrentPaletteWithName ("Seed", "Pads"));
    ASSERT_TRUE (manager().saveCurrentPaletteWithName ("Seed", "My Chords"));
    palette().paletteName = "Three Chords";

    PaletteSaveAsDialog dialog (engine());
    ActionLog log;
    dialog.addActionListener (&log);
    dialog.setBounds (0, 0, 1520, 1024);
    settle();
    EXPECT_EQ (dialog.comboBox.getText(), "My Chords");
    dialog.setVisible (true);
    EXPECT_EQ (dialog.editor.getText(), "Three Chords") << "shown with the palette's name";

    const auto saved = chordsOf (palette());
    dialog.editor.setText ("Night Drive", true);
    dialog.submit();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return log.messages.contains ("hide palette saveas dialog"); }));

    const auto path = manager().getCurrentPalettePath();
    EXPECT_TRUE (path.startsWith ("My Chords/")) << path;
    const auto file = chordsFolder.getFile().getChildFile (path);
    ASSERT_TRUE (file.existsAsFile()) << path;
    EXPECT_TRUE (chordsFolder.getFile().getChildFile ("My Chords").findChildFiles (juce::File::findFiles, false, "*.tmp*").isEmpty());

    palette().clear();
    ASSERT_TRUE (manager().loadPaletteFromPath (path));
    EXPECT_EQ (chordsOf (palette()), saved);
    EXPECT_EQ (palette().paletteName.get(), "Night Drive");

    // Shown again for a palette with a file, the folder of that file is chosen.
    dialog.comboBox.setText ("Pads", juce::dontSendNotification);
    dialog.setVisible (false);
    dialog.setVisible (true);
    EXPECT_EQ (dialog.comboBox.getText(), "My Chords");
    dialog.removeActionListener (&log);
}

TEST_F (ChordsEditor, RefusedNamesAndAMissingFolderWriteNothing)
{
    ASSERT_TRUE (manager().saveCurrentPaletteWithName ("Seed", "My Chords"));
    const auto before = chordsFolder.getFile().findChildFiles (juce::File::findFiles, true).size();

    PaletteSaveAsDialog dialog (engine());
    ActionLog log;
    dialog.addActionListener (&log);
    dialog.setBounds (0, 0, 1520, 1024);
    settle();
    dialog.setVisible (true);

    const struct
    {
        const char* name;
        const char* error;
    } cases[] = {
        { "", "Please provide a name for the preset." },
        { "My.Palette", "Invalid characters used for preset name. Try removing punctuation or symbols." },
        { "a/b", "A name cannot contain / or \\." },
        { "..", "A name cannot contain \"..\"." },
    };

    for (const auto& c : cases)
    {
        dialog.editor.setText (c.name, true);
        dialog.submit();
        EXPECT_TRUE (dialog.errorLabel.getText().isNotEmpty()) << c.name;
        EXPECT_EQ (dialog.errorLabel.getText(), c.error) << c.name;
    }

    // With no folder chosen nothing is saved.
    dialog.comboBox.clear (juce::dontSendNotification);
    dialog.editor.setText ("Fine Name", true);
    dialog.submit();
    EXPECT_EQ (dialog.errorLabel.getText(), "Please select a folder.");

    ASSERT_TRUE (deliverPosted());
    EXPECT_FALSE (log.messages.contains ("hide palette saveas dialog"));
    EXPECT_LT (chordsFolder.getFile().findChildFiles (juce::File::findFiles, true).size(), before + 1);
    EXPECT_TRUE (chordsFolder.getFile().findChildFiles (juce::File::findFiles, true, "Fine*").isEmpty());
    dialog.removeActionListener (&log);
}

namespace
{
struct QueuedEvent
{
    int kind, note, velocity;
    bool operator== (const QueuedEvent& o) const { return kind == o.kind && note == o.note && velocity == o.velocity; }
};

std::ostream& operator<< (std::ostream& os, const QueuedEvent& e)
{
    return os << "{kind " << e.kind << " note " << e.note << " vel " << e.velocity << "}";
}

class ChordsEditorPreview : public ChordsEditor
{
protected:
    void SetUp() override
    {
        ChordsEditor::SetUp();
        manager().setChordMode (true);
        manager().setTempoForTesting (120.0);
        settings().setValue (PropertyStorage::chordPaletteOctave, 3);
        window().openPaletteEditDialog (-1);
        takeQueued();
    }

    ChordPaletteEditDialog& dialog() { return *window().getPaletteEditDialog(); }

    // Empties the engine's UI event queue and returns what was in it.
    std::vector<QueuedEvent> takeQueued()
    {
        auto& queue = engine().getUiEventQueue();
        const juce::ScopedLock sl (queue.lock);
        std::vector<QueuedEvent> out;

        for (const auto& e : queue.events)
        {
            EXPECT_EQ (e.channel, 16);
            out.push_back ({ e.kind, e.getNoteNumber(), e.data2 });
        }

        queue.events.clear();
        return out;
    }

    void clickChord (int chord)
    {
        auto& roll = dialog().getRollEditor().getRoll();

        for (const auto& n : roll.getNotes())
        {
            if (n.chord == chord)
            {
                const auto at = roll.noteBounds (n).getCentre();
                roll.mouseDown (rollEvent (roll, at, 1));
                roll.mouseUp (rollEvent (roll, at, 1));
                return;
            }
        }

        ADD_FAILURE() << "no roll chord " << chord;
    }
};
} // namespace

TEST_F (ChordsEditorPreview, ClickingAChordPlaysItsPreviewKeyForTheChordsLength)
{
    // Chord 1: one note from 0.5 for two beats, the others at 0 for one beat; chord 2: no lengths.
    auto notesOf = [&] (int chord) { return palette().getObject (chord)->state.getChildWithName (ids::NOTE_LIST); };
    notesOf (1).getChild (1).setProperty (ids::start_time_in_beats, 0.5, nullptr);
    notesOf (1).getChild (1).setProperty (ids::duration_in_beats, 2.0, nullptr);

    for (auto n : notesOf (2))
        n.setProperty (ids::duration_in_beats, 0.0, nullptr);

    palette().rebuildChordsCache();
    dialog().refresh();

    const struct
    {
        int chord, key, delay;
    } cases[] = {
        { 0, 60, 650 },  // 1 beat at 120 bpm + 150 ms
        { 1, 62, 1400 }, // 0.5 + 2 beats
        { 2, 64, 950 },  // notes without a length count 1.6 beats
    };

    for (const auto& c : cases)
    {
        clickChord (c.chord);
        EXPECT_EQ (dialog().getPreviewNote(), c.key) << c.chord;
        EXPECT_EQ (dialog().getPreviewOffDelay(), c.delay) << c.chord;
        EXPECT_EQ (manager().getPreviewPalette(), &palette());
        const auto queued = takeQueued();
        ASSERT_FALSE (queued.empty());
        EXPECT_EQ (queued.back(), (QueuedEvent { 33, c.key, 101 })) << c.chord;
    }

    // A new preview releases the one before it first.
    clickChord (0);
    EXPECT_EQ (takeQueued(), (std::vector<QueuedEvent> { { 34, 64, 0 }, { 33, 60, 101 } }));

    // The release timer lets the key go.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return dialog().getPreviewNote() < 0; }));
    EXPECT_EQ (takeQueued(), (std::vector<QueuedEvent> { { 34, 60, 0 } }));

    // With the timing switch shown and off the chord lasts four flat beats, no extra time.
    dialog().showTimingSwitch = true;
    dialog().refresh();
    dialog().getTimingButton().setToggleState (false, juce::sendNotificationSync);
    dialog().getRollEditor().selectPaletteChord (1);
    dialog().triggerSelectedChord (false);
    EXPECT_EQ (dialog().getPreviewOffDelay(), 2000);
    dialog().stopPreviewNote();
    takeQueued();
}

TEST_F (ChordsEditorPreview, AHeldPreviewSoundsUntilReleasedAndNothingPlaysOutsideChordMode)
{
    dialog().getRollEditor().selectPaletteChord (2);
    dialog().triggerSelectedChord (true);
    EXPECT_EQ (dialog().getPreviewOffDelay(), 0) << "held: no release pending";
    EXPECT_EQ (takeQueued(), (std::vector<QueuedEvent> { { 33, 64, 101 } }));

    dialog().stopPreviewNote();
    dialog().stopPreviewNote();
    EXPECT_EQ (takeQueued(), (std::vector<QueuedEvent> { { 34, 64, 0 } })) << "released once";

    // Closing the dialog releases a held preview.
    dialog().triggerSelectedChord (true);
    dialog().setVisible (false);
    EXPECT_EQ (takeQueued(), (std::vector<QueuedEvent> { { 33, 64, 101 }, { 34, 64, 0 } }));

    manager().setChordMode (false);
    dialog().triggerSelectedChord (false);
    EXPECT_TRUE (takeQueued().empty());
    EXPECT_EQ (dialog().getPreviewNote(), -1);
}

TEST_F (ChordsEditorPreview, ASoundingPaletteKeyFlashesItsChordOrMovesThePlayHeadWithThePlaylist)
{
    auto& roll = dialog().getRollEditor().getRoll();
    dialog().updatePlayhead();
    EXPECT_EQ (roll.getPlayhead(), -1.0) << "nothing sounds";
    EXPECT_EQ (roll.getPlayingChord(), -1);

    // The preview key of chord 2 (note 64) reaches the chord manager on the next block.
    dialog().getRollEditor().selectPaletteChord (2);
    dialog().triggerSelectedChord (true);
    EventBuffer events;
    {
        auto& queue = engine().getUiEventQueue();
        const juce::ScopedLock sl (queue.lock);
        events.appendAll (queue.events);
        queue.events.clear();
    }

    manager().processBlock (events, 48000, 512, 120.0);
    const auto span = roll.getChordSpans()[2];
    const double flashBeats = 0.35 * 2.0; // 0.35 s at 120 bpm

    struct Case
    {
        int blocks;          // further blocks of 512 samples at 48 kHz, 120 bpm
        int transformerType; // 2: the playlist
        double head;         // -1: none
        int flashChord;
        double flash;
    };
    const Case cases[] = {
        { 8, 0, -1.0, 2, 8.0 * 512.0 / 24000.0 },          // still lighting up
        { 32, 0, -1.0, 2, flashBeats },                    // faded: held at the flash's length
        { 0, 2, span.start + 40.0 * 512.0 / 24000.0, -1, 0.0 }, // the playlist walks through the slot
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.blocks);

        for (int b = 0; b < c.blocks; ++b)
        {
            EventBuffer none;
            manager().processBlock (none, 48000, 512, 120.0);
        }

        engine().getPresetManager().setActiveTransformerType (c.transformerType);
        ASSERT_EQ (manager().getActivePreviewKey(), 64);
        dialog().updatePlayhead();
        EXPECT_NEAR (roll.getGlowDuration(), flashBeats, 1e-9);
        EXPECT_EQ (roll.getPlayingChord(), c.flashChord);
        EXPECT_NEAR (roll.getPlayingElapsed(), c.flash, 0.05);

        if (c.head < 0.0)
            EXPECT_EQ (roll.getPlayhead(), -1.0);
        else
            EXPECT_NEAR (roll.getPlayhead(), c.head, 0.05);

        EXPECT_EQ (roll.getPlayheadChord(), c.head < 0.0 ? -1 : 2);
        EXPECT_LE (roll.getPlayhead(), span.end);
    }

    engine().getPresetManager().setActiveTransformerType (0);
    dialog().stopPreviewNote();
    takeQueued();
}

TEST_F (ChordsEditorPreview, TheSlotRowNamesTheChordsSelectsAndPlaysThem)
{
    auto& row = dialog().getSlotRow();

    // Chords made from unnamed records take their shapes' names; items without a name leave
    // their slots unnamed.
    for (auto* item : palette().getObjects())
        item->chordName = juce::String();

    dialog().refresh();
    EXPECT_EQ (row.getSlotNames(), juce::StringArray ({ "", "", "" })) << "unnamed chords leave their slots unnamed";

    // Named chords, shown in the session key (two semitones above the palette's).
    juce::StringArray expected { "C", "F", "G" };

    for (int i = 0; i < 3; ++i)
        palette().getObject (i)->chordName = expected[i];

    engine().getPresetManager().setSessionKey (2);
    dialog().refresh();
    EXPECT_EQ (row.getSlotNames(), juce::StringArray ({ "D", "G", "A" }));
    engine().getPresetManager().setSessionKey (0);
    dialog().refresh();
    EXPECT_EQ (row.getSlotNames(), expected);
    EXPECT_EQ (row.getSelectedSlot(), -1);
    EXPECT_LE (row.getBottom(), dialog().getRollEditor().getY()) << "the row stands above the roll";

    const auto event = [&] (juce::Point<int> at)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, at.toFloat(), juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &row,
                                 &row, now, at.toFloat(), now, 1, false);
    };
    const int s = row.getWidth() / 7, mid = row.getHeight() / 2;

    // Holding slot 2's pill selects chord 1 in the roll too and holds its preview key (D) until the release.
    row.mouseDown (event ({ s + 20, mid }));
    EXPECT_EQ (row.getSelectedSlot(), 1);
    EXPECT_EQ (dialog().getRollEditor().getSelectedPaletteChord(), 1);
    EXPECT_EQ (dialog().getPreviewOffDelay(), 0) << "held";
    EXPECT_EQ (takeQueued(), (std::vector<QueuedEvent> { { 33, 62, 101 } }));
    row.mouseUp (event ({ s + 20, mid }));
    EXPECT_EQ (takeQueued(), (std::vector<QueuedEvent> { { 34, 62, 0 } }));

    // A press on a name plays the chord for its length.
    row.mouseDown (event ({ 2 * s + 60, mid }));
    row.mouseUp (event ({ 2 * s + 60, mid }));
    EXPECT_EQ (row.getSelectedSlot(), 2);
    EXPECT_EQ (dialog().getPreviewOffDelay(), 650) << "one beat at 120 bpm + 150 ms";
    EXPECT_EQ (takeQueued(), (std::vector<QueuedEvent> { { 33, 64, 101 } }));
    dialog().stopPreviewNote();
    takeQueued();

    // A roll click selects in the row; a deleted chord leaves the row on the next rebuild.
    clickChord (0);
    EXPECT_EQ (row.getSelectedSlot(), 0);
    dialog().stopPreviewNote();
    takeQueued();
    palette().removeChordItem (palette().getObject (2));
    dialog().refresh();
    expected.remove (2);
    EXPECT_EQ (row.getSlotNames(), expected);
    EXPECT_EQ (row.getSelectedSlot(), -1);
}

namespace
{
juce::Array<int> pitchClassesOf (ChordItem& item)
{
    juce::Array<int> out;

    for (const auto& n : item.state.getChildWithName (ids::NOTE_LIST))
        if (n.hasType (ids::NOTE))
            out.addIfNotAlreadyThere ((int) n[ids::midi] % 12);

    out.sort();
    return out;
}
} // namespace

TEST_F (ChordsEditorPreview, TypedChordNamesReplaceOrAddChordsInThePalettesKey)
{
    auto& row = dialog().getSlotRow();
    const auto enter = [&] (int slot, const juce::String& text)
    {
        row.beginNameEdit (slot);
        row.getNameEditor().setText (text, false);
        row.finishNameEdit (true);
    };

    // Replacing slot 1 and adding on the add slot; both are undoable, one step each.
    enter (0, "Dm");
    EXPECT_EQ (pitchClassesOf (*palette().getObject (0)), (juce::Array<int> { 2, 5, 9 }));
    EXPECT_EQ (row.getSelectedSlot(), 0);
    ASSERT_FALSE (takeQueued().empty()) << "the new chord plays";
    dialog().stopPreviewNote();

    enter (3, "Am7");
    ASSERT_EQ (palette().size(), 4);
    EXPECT_EQ (pitchClassesOf (*palette().getObject (3)), (juce::Array<int> { 0, 4, 7, 9 }));
    EXPECT_EQ (row.getSlotNames().size(), 4);
    EXPECT_EQ (row.getSelectedSlot(), 3);
    dialog().stopPreviewNote();

    dialog().getUndoButton().triggerClick();
    orvelle::test::runTimersFor (20);
    EXPECT_EQ (palette().size(), 3);
    dialog().getUndoButton().triggerClick();
    orvelle::test::runTimersFor (20);
    EXPECT_EQ (pitchClassesOf (*palette().getObject (0)), (juce::Array<int> { 0, 4, 7 }));
    EXPECT_FALSE (dialog().getUndoButton().isEnabled());

    // A name typed in the shown key (two semitones up) is stored a whole tone lower.
    engine().getPresetManager().setSessionKey (2);
    dialog().refresh();
    enter (3, "Am7");
    ASSERT_EQ (palette().size(), 4);
    EXPECT_EQ (pitchClassesOf (*palette().getObject (3)), (juce::Array<int> { 2, 5, 7, 10 })) << "G minor 7";
    dialog().stopPreviewNote();
    engine().getPresetManager().setSessionKey (0);
    dialog().refresh();

    // Unparsable text changes nothing; with seven chords nothing is added.
    const auto before = chordsOf (palette());
    enter (1, "zz");
    EXPECT_EQ (chordsOf (palette()), before);

    for (const char* name : { "E", "F", "G" })
        dialog().enterChordName (palette().size(), name);

    ASSERT_EQ (palette().size(), 7);
    dialog().enterChordName (7, "B");
    EXPECT_EQ (palette().size(), 7);
    dialog().stopPreviewNote();
    takeQueued();
}

// A text that is no chord changes nothing and says so, naming it ("Unknown Chord"), and the
// slot's field opens again on it to be mended; a chord's root keeps its typed spelling in the
// shown key, whatever key the palette stores it in.
TEST_F (ChordsEditorPreview, TextThatIsNoChordIsRefusedByNameAndTypedSpellingsStay)
{
    auto& row = dialog().getSlotRow();
    const auto enter = [&] (int slot, const juce::String& text)
    {
        row.beginNameEdit (slot);
        row.getNameEditor().setText (text, false);
        row.finishNameEdit (true);
    };

    const auto before = chordsOf (palette());

    for (const char* text : { "xyz", "blah", "Bad", "C over E" })
    {
        SCOPED_TRACE (text);
        enter (1, text);
        EXPECT_EQ (chordsOf (palette()), before);
        EXPECT_EQ (dialog().getLastRefusedName(), text);
        ASSERT_TRUE (stackNames (window()).contains ("MessageDialog"));
        auto* message = window().getMessageDialog();
        EXPECT_EQ (message->titleLabel.getText(), "Unknown Chord");
        EXPECT_TRUE (message->messageLabel.getText().startsWith ("\"" + juce::String (text) + "\" is not a chord name."))
            << message->messageLabel.getText();
        EXPECT_EQ (row.getEditingSlot(), -1) << "closed while the message shows";

        message->onConfirm();
        EXPECT_EQ (row.getEditingSlot(), 1) << "the field opens again on the text";
        EXPECT_EQ (row.getNameEditor().getText(), text);
        row.finishNameEdit (false);
    }

    EXPECT_FALSE (dialog().getUndoButton().isEnabled()) << "a refusal is no edit";

    // Spellings, typed in the shown key: the palette is in C, the session key varies.
    struct Case { int sessionKey; const char* typed; const char* shownRoot; juce::Array<int> storedClasses; };

    for (const auto& c : { Case { 0, "Ebmaj7", "Eb", { 2, 3, 7, 10 } },
                           Case { 2, "Ebmaj7", "Eb", { 0, 1, 5, 8 } },  // Db major 7 in the palette's C
                           Case { 2, "D#m", "D#", { 1, 4, 8 } },
                           Case { 2, "Bb7", "Bb", { 0, 3, 6, 8 } },
                           Case { 0, "F#", "F#", { 1, 6, 10 } } })
    {
        SCOPED_TRACE (juce::String (c.typed) + " in key " + juce::String (c.sessionKey));
        engine().getPresetManager().setSessionKey (c.sessionKey);
        dialog().refresh();
        enter (0, c.typed);
        EXPECT_EQ (pitchClassesOf (*palette().getObject (0)), c.storedClasses);
        EXPECT_TRUE (row.getSlotNames()[0].startsWith (c.shownRoot)) << row.getSlotNames()[0];
        const auto rest = row.getSlotNames()[0].substring (juce::String (c.shownRoot).length());
        EXPECT_FALSE (rest.startsWithChar ('#') || rest.startsWithChar ('b')) << row.getSlotNames()[0];
        dialog().stopPreviewNote();
    }

    engine().getPresetManager().setSessionKey (2);
    dialog().refresh();
    enter (0, "Ebmaj7");
    EXPECT_EQ (row.getSlotNames()[0], "Ebmaj7") << "the typed text, not D#maj7";
    engine().getPresetManager().setSessionKey (0);
    dialog().stopPreviewNote();
    takeQueued();
}

namespace
{
std::vector<std::vector<int>> midiOf (ChordPalette& palette)
{
    std::vector<std::vector<int>> out;

    for (const auto& chord : chordsOf (palette))
    {
        out.emplace_back();

        for (const auto& n : chord.second)
            out.back().push_back (n.midi);
    }

    return out;
}

// A click on an enabled button, straight to its handler (the mouse of the shared window does
// not get in the way).
void press (juce::Button& button)
{
    if (button.isEnabled() && button.onClick)
        button.onClick();
}

std::set<double> startsOf (ChordItem& item)
{
    std::set<double> out;

    for (const auto& n : item.state.getChildWithName (ids::NOTE_LIST))
        if (n.hasType (ids::NOTE))
            out.insert ((double) n[ids::start_time_in_beats]);

    return out;
}
} // namespace

TEST_F (ChordsEditorPreview, TheDiceRevoicesEveryChordAsOneUndoStep)
{
    // No palette folder and no timed notes: each chord only gets a new inversion (never none),
    // so its pitch classes stay and its note numbers change; the rhythm stays flat.
    const auto before = chordsOf (palette());
    const auto beforeMidi = midiOf (palette());
    std::vector<juce::Array<int>> beforeClasses;

    for (auto* item : palette().getObjects())
        beforeClasses.push_back (pitchClassesOf (*item));

    orvelle::uitest::click (dialog().getDiceButton(), dialog().getDiceButton().getLocalBounds().getCentre().toFloat());
    const auto rolled = chordsOf (palette());
    const auto rolledMidi = midiOf (palette());

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NE (rolledMidi[(size_t) i], beforeMidi[(size_t) i]) << i;
        EXPECT_EQ (pitchClassesOf (*palette().getObject (i)), beforeClasses[(size_t) i]) << i;
        EXPECT_EQ (startsOf (*palette().getObject (i)), (std::set<double> { 0.0 })) << i;
    }

    press (dialog().getUndoButton());
    EXPECT_EQ (chordsOf (palette()), before) << "all chords in one step";
    EXPECT_FALSE (dialog().getUndoButton().isEnabled());
    press (dialog().getRedoButton());
    EXPECT_EQ (chordsOf (palette()), rolled);

    // With a palette of the same folder holding a timed chord, every chord takes its rhythm.
    auto sibling = palette().parent.createCopy();
    auto timed = sibling.getChild (0).getChildWithName (ids::NOTE_LIST);

    for (int i = 0; i < timed.getNumChildren(); ++i)
    {
        timed.getChild (i).setProperty (ids::start_time_in_beats, 0.5 * i, nullptr);
        timed.getChild (i).setProperty (ids::duration_in_beats, 0.5, nullptr);
    }

    const auto group = chordsFolder.getFile().getChildFile ("Group");
    ASSERT_TRUE (group.createDirectory());
    ASSERT_TRUE (group.getChildFile ("Other.palette").replaceWithText (sibling.toXmlString()));
    manager().setPaletteFilePath ("Group/Mine.palette");

    dialog().rollRandomVoicings();

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (startsOf (*palette().getObject (i)), (std::set<double> { 0.0, 0.5, 1.0 })) << i;

    // Timed chords have grooves; undo and redo must not rebuild them (that would drop the redo).
    const auto timedChords = chordsOf (palette());
    press (dialog().getUndoButton());
    EXPECT_EQ (chordsOf (palette()), rolled);
    press (dialog().getRedoButton());
    EXPECT_EQ (chordsOf (palette()), timedChords);

    // An empty palette: the dice is off and rolling changes nothing.
    palette().clear();
    dialog().refresh();
    EXPECT_FALSE (dialog().getDiceButton().isEnabled());
    dialog().rollRandomVoicings();
    EXPECT_FALSE (dialog().getUndoButton().isEnabled());
    EXPECT_EQ (palette().size(), 0);
}

TEST_F (ChordsEditorPreview, StyleButtonsApplyStepAndClearAStyleOnEveryChord)
{
    const auto folder = manager().getChordStyles().getStylesFolder();
    ASSERT_TRUE (folder.createDirectory());
    folder.getChildFile ("lift.json").replaceWithText (R"({"name": "Lift", "recipes": {"major": [{"inversion": 1}, {"inversion": 2}]}})");
    folder.getChildFile ("drop.json").replaceWithText (R"({"name": "Drop", "recipes": {"major": [{"useDrop2": true}]}})");
    dialog().refresh();

    const auto& names = dialog().getStyleNames();
    ASSERT_EQ (names.size(), 2u);
    const int lift = (int) (std::find (names.begin(), names.end(), juce::String ("Lift")) - names.begin());
    auto& buttons = dialog().getStyleButtons();
    EXPECT_TRUE (buttons.isEnabled());

    const auto before = chordsOf (palette());
    const auto applied = [&] (int type, const juce::String& name, int variation)
    {
        for (auto* item : palette().getObjects())
            if (item->getAppliedTransformationType() != type || item->appliedStyleName.get() != name
                || (type == 1 && item->appliedStyleVariationIndex.get() != variation))
                return false;

        return true;
    };

    press (*buttons.getButton (lift));
    EXPECT_TRUE (applied (1, "Lift", 0));
    EXPECT_EQ (dialog().getSelectedStyle(), lift);

    // Applying the same style again steps its variation; the button click again removes it.
    dialog().selectStyle (lift);
    EXPECT_TRUE (applied (1, "Lift", 1));
    press (*buttons.getButton (lift));
    EXPECT_TRUE (applied (0, "", 0));
    EXPECT_EQ (dialog().getSelectedStyle(), -1);
    EXPECT_EQ (buttons.getSelectedIndex(), -1);

    // Three steps, each one undo.
    press (dialog().getUndoButton());
    EXPECT_TRUE (applied (1, "Lift", 1));
    press (dialog().getUndoButton());
    press (dialog().getUndoButton());
    EXPECT_EQ (chordsOf (palette()), before);
    EXPECT_TRUE (applied (0, "", 0));
    press (dialog().getRedoButton());
    EXPECT_TRUE (applied (1, "Lift", 0));

    // Reopening shows the style all chords share; one chord without it shows none.
    dialog().refresh (false);
    EXPECT_EQ (dialog().getSelectedStyle(), lift);
    EXPECT_EQ (buttons.getSelectedIndex(), lift);
    palette().getObject (1)->clearAppliedStyle();
    dialog().refresh (false);
    EXPECT_EQ (dialog().getSelectedStyle(), -1);

    // The dice clears the style selection.
    dialog().selectStyle (lift);
    ASSERT_EQ (buttons.getSelectedIndex(), lift);
    dialog().rollRandomVoicings();
    EXPECT_EQ (dialog().getSelectedStyle(), -1);
    EXPECT_EQ (buttons.getSelectedIndex(), -1);

    // Styles read again from disk: the chords' shared style is shown by its name at its new
    // place, and not at all once its file is gone (the chords keep their voicing).
    dialog().selectStyle (lift);
    ASSERT_TRUE (applied (1, "Lift", 0));
    ASSERT_TRUE (folder.getChildFile ("air.json").replaceWithText (R"({"name": "Air"})"));
    dialog().refresh (true);
    ASSERT_EQ (names.size(), 3u);
    const int liftNow = (int) (std::find (names.begin(), names.end(), juce::String ("Lift")) - names.begin());
    EXPECT_NE (liftNow, lift);
    EXPECT_EQ (dialog().getSelectedStyle(), liftNow);
    EXPECT_EQ (buttons.getSelectedIndex(), liftNow);
    ASSERT_TRUE (folder.getChildFile ("lift.json").deleteFile());
    dialog().refresh (true);
    EXPECT_EQ (names.size(), 2u);
    EXPECT_EQ (dialog().getSelectedStyle(), -1);
    EXPECT_EQ (buttons.getSelectedIndex(), -1);
    EXPECT_TRUE (applied (1, "Lift", 0));
    folder.deleteRecursively();
}

TEST_F (ChordsEditorPreview, DraggingANotesPitchAuditionsTheChordAndNamesItOnItsSlot)
{
    auto& roll = dialog().getRollEditor().getRoll();
    auto& row = dialog().getSlotRow();
    const PianoRoll::Note* third = nullptr;

    for (const auto& n : roll.getNotes())
        if (n.chord == 0 && n.pitch == 64)
            third = &n;

    ASSERT_NE (third, nullptr);
    const auto down = roll.noteBounds (*third).getCentre();
    const auto rowOf = [&] (int pitch) { return juce::Point<float> (down.x, PianoRoll::rowTop (pitch) + PianoRoll::rowHeight (pitch) * 0.5f); };
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto event = [&] (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &roll, &roll,
                                 now, down, now, 1, false);
    };

    roll.mouseDown (event (down));
    EXPECT_EQ (takeQueued(), (std::vector<QueuedEvent> { { 33, 60, 101 } })) << "the press previews the chord";

    // To 63: the chord's preview key goes, the minor chord sounds 4 ms later, its slot says so.
    roll.mouseDrag (event (rowOf (63)));
    EXPECT_EQ (dialog().getPendingAuditionNotes(), (juce::Array<int> { 60, 63, 67 }));
    const auto minor = detectChordSymbol ({ 60, 63, 67 });
    ASSERT_TRUE (minor.isNotEmpty());
    EXPECT_EQ (row.getSlotNames()[0], minor);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return dialog().getPendingAuditionNotes().isEmpty(); }));
    EXPECT_EQ (takeQueued(), (std::vector<QueuedEvent> { { 34, 60, 0 }, { 26, 60, 100 }, { 26, 63, 100 }, { 26, 67, 100 } }));

    // Each new pitch replaces the notes sounding before.
    roll.mouseDrag (event (rowOf (65)));
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return dialog().getPendingAuditionNotes().isEmpty(); }));
    EXPECT_EQ (takeQueued(), (std::vector<QueuedEvent> { { 28, 60, 0 }, { 28, 63, 0 }, { 28, 67, 0 },
                                                         { 26, 60, 100 }, { 26, 65, 100 }, { 26, 67, 100 } }));
    EXPECT_EQ (row.getSlotNames()[0], detectChordSymbol ({ 60, 65, 67 }));

    // Letting go stores the pitch, ends the audition and names the slot from the chord again.
    roll.mouseUp (event (rowOf (65)));
    EXPECT_EQ (takeQueued(), (std::vector<QueuedEvent> { { 27, 60, 0 }, { 27, 65, 0 }, { 27, 67, 0 } }));
    EXPECT_EQ (palette().getObject (0)->getNotes().chord.notes, (juce::Array<int> { 60, 65, 67 }));
    EXPECT_EQ (row.getSlotNames()[0], palette().getObject (0)->chordName.get()) << "the chord's own name";

    // A note the roll does not map changes nothing.
    dialog().previewDraggedPitch (5, 0, 70);
    dialog().previewDraggedPitch (0, 9, 70);
    EXPECT_TRUE (dialog().getPendingAuditionNotes().isEmpty());
    EXPECT_TRUE (takeQueued().empty());
}

TEST_F (ChordsEditorPreview, OutsideChordModeTheChordPlaysAsAClipThePlayHeadFollows)
{
    manager().setChordMode (false);
    auto notesOf = [&] (int chord) { return palette().getObject (chord)->state.getChildWithName (ids::NOTE_LIST); };
    notesOf (1).getChild (1).setProperty (ids::start_time_in_beats, 0.5, nullptr);
    notesOf (1).getChild (1).setProperty (ids::duration_in_beats, 2.0, nullptr);
    notesOf (1).getChild (2).setProperty (ids::velocity, 40, nullptr);
    palette().rebuildChordsCache();
    engine().getPresetManager().setSessionKey (2);
    dialog().refresh();

    struct Event
    {
        int note;
        bool on;
        double tick;
        int velocity;
        bool operator== (const Event& o) const { return note == o.note && on == o.on && std::abs (tick - o.tick) < 1e-6 && velocity == o.velocity; }
    };

    const auto eventsOf = [] (const juce::MidiFile& file)
    {
        std::vector<Event> out;
        EXPECT_EQ (file.getTimeFormat(), 960);
        EXPECT_EQ (file.getNumTracks(), 1);

        if (auto* track = file.getTrack (0))
            for (const auto* e : *track)
                if (e->message.isNoteOnOrOff())
                    out.push_back ({ e->message.getNoteNumber(), e->message.isNoteOn(), e->message.getTimeStamp(),
                                     e->message.isNoteOn() ? (int) e->message.getVelocity() : 0 });

        std::sort (out.begin(), out.end(), [] (const Event& a, const Event& b) { return std::tie (a.tick, a.note, a.on) < std::tie (b.tick, b.note, b.on); });
        return out;
    };

    // Without the timing switch and outside the playlist: a flat block of 1.6 beats, shown key.
    dialog().getRollEditor().selectPaletteChord (1);
    dialog().triggerSelectedChord (false);
    EXPECT_TRUE (takeQueued().empty()) << "no preview key outside chord mode";
    EXPECT_EQ (eventsOf (dialog().getLastSequence()),
               (std::vector<Event> { { 67, true, 0, 100 }, { 71, true, 0, 100 }, { 74, true, 0, 100 },
                                     { 67, false, 1536, 0 }, { 71, false, 1536, 0 }, { 74, false, 1536, 0 } }));

    // With timing shown and on: onsets, lengths and velocities of the chord.
    dialog().showTimingSwitch = true;
    dialog().refresh();
    dialog().getRollEditor().selectPaletteChord (1);
    dialog().triggerSelectedChord (false);
    EXPECT_EQ (eventsOf (dialog().getLastSequence()),
               (std::vector<Event> { { 67, true, 0, 100 }, { 74, true, 0, 40 }, { 71, true, 480, 100 },
                                     { 67, false, 960, 0 }, { 74, false, 960, 0 }, { 71, false, 2400, 0 } }));

    // The clip plays on the chord manager's player; the play head walks through the slot.
    for (int b = 0; b < 20; ++b)
    {
        EventBuffer none;
        manager().processBlock (none, 48000, 512, 120.0);
    }

    ASSERT_TRUE (manager().getChordMidiPlayer().isPlaying());
    dialog().updatePlayhead();
    const auto span = dialog().getRollEditor().getRoll().getChordSpans()[1];
    const double head = dialog().getRollEditor().getRoll().getPlayhead();
    EXPECT_NEAR (head - span.start, manager().getChordMidiPlayer().getPosition(), 1e-9);
    EXPECT_GT (head, span.start);

    manager().getChordMidiPlayer().stop();
    engine().getPresetManager().setSessionKey (0);
}

TEST_F (ChordsEditorPreview, DragSteppingFollowsTheSessionScale)
{
    struct Case
    {
        int key, mode, note, steps;
        bool semitones;
        int expected;
    } const cases[] = {
        { 0, 1, 64, 1, false, 65 },   // E up to F in C major
        { 0, 1, 60, -1, false, 59 },  // C down to B
        { 0, 1, 71, 1, false, 72 },   // B up to the next C
        { 0, 1, 60, 7, false, 72 },   // seven steps: an octave
        { 0, 1, 55, -8, false, 41 },  // G down an octave and a step
        { 0, 1, 61, 1, false, 63 },   // off the scale: the step of the degree below, offset kept
        { 0, 1, 60, 3, true, 63 },    // Alt: semitones
        { 0, 1, 60, 0, false, 60 },
        { 2, 2, 64, 1, false, 65 },   // D minor: E up to F
        { 2, 2, 62, -1, false, 60 },  // D down to C
        { 2, 2, 60, -1, false, 58 },  // C down to Bb
    };

    auto& presets = engine().getPresetManager();

    for (const auto& c : cases)
    {
        presets.setSessionKey (c.key);
        presets.setSessionScale (c.mode);
        manager().setPaletteKey (c.key); // shown as stored
        dialog().refresh();
        dialog().beginChordDrag (0);
        EXPECT_EQ (dialog().rootDragRemap (c.note, c.steps, c.semitones), c.expected)
            << "key " << c.key << " mode " << c.mode << " note " << c.note << " steps " << c.steps;
        dialog().endChordDrag();
    }

    presets.setSessionKey (0);
    presets.setSessionScale (1);
    manager().setPaletteKey (0);
    takeQueued();
}

TEST_F (ChordsEditorPreview, DraggingASlotNameMovesAndInvertsItsChordAsOneUndoStep)
{
    engine().getPresetManager().setSessionScale (1);

    for (int i = 0; i < 3; ++i)
        palette().getObject (i)->chordName = juce::StringArray { "C", "F", "G" }[i]; // unnamed slots do not drag

    dialog().refresh();
    auto& row = dialog().getSlotRow();
    const auto before = chordsOf (palette());
    const int s = row.getWidth() / 7;
    const juce::Point<int> down { s / 2 + 20, row.getHeight() / 2 };
    const auto at = [&] (juce::Point<int> p, bool alt = false)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | (alt ? juce::ModifierKeys::altModifier : 0));
        return juce::MouseEvent (source, p.toFloat(), mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &row, &row, now, down.toFloat(), now, 1, false);
    };

    row.mouseDown (at (down));
    takeQueued();

    // One step up: C E G becomes D F A, named, sounding held.
    row.mouseDrag (at (down + juce::Point<int> { 0, -34 }));
    EXPECT_TRUE (dialog().isChordDragActive());
    EXPECT_EQ (palette().getObject (0)->getNotes().chord.notes, (juce::Array<int> { 62, 65, 69 }));
    EXPECT_EQ (palette().getObject (0)->chordName.get(), detectChordSymbol ({ 62, 65, 69 }));
    EXPECT_EQ (row.getSlotNames()[0], palette().getObject (0)->chordName.get());
    EXPECT_EQ (dialog().getPreviewNote(), 60);
    EXPECT_EQ (dialog().getPreviewOffDelay(), 0) << "held while dragging";

    // With Alt the same count is semitones: C# F G#.
    row.mouseDrag (at (down + juce::Point<int> { 0, -34 }, true));
    EXPECT_EQ (palette().getObject (0)->getNotes().chord.notes, (juce::Array<int> { 61, 65, 68 }));

    // To the right: one inversion on top of the move.
    row.mouseDrag (at (down + juce::Point<int> { 48, -34 }, true));
    EXPECT_EQ (palette().getObject (0)->getAppliedTransformationType(), 2);
    EXPECT_EQ (palette().getObject (0)->appliedInversionAmount.get(), 1);

    row.mouseUp (at (down + juce::Point<int> { 48, -34 }, true));
    EXPECT_FALSE (dialog().isChordDragActive());
    EXPECT_EQ (dialog().getPreviewNote(), -1);
    const auto dragged = chordsOf (palette());

    press (dialog().getUndoButton());
    EXPECT_EQ (chordsOf (palette()), before) << "the whole drag is one step";
    EXPECT_EQ (palette().getObject (0)->getAppliedTransformationType(), 0);
    EXPECT_FALSE (dialog().getUndoButton().isEnabled());
    press (dialog().getRedoButton());
    EXPECT_EQ (chordsOf (palette()), dragged);
    takeQueued();
}

TEST_F (ChordsEditorPreview, ADragStopsWhereANoteWouldLeaveTheKeyboard)
{
    // A high chord: 96 100 103.
    const int high[] = { 96, 100, 103 };

    for (int i = 0; i < 3; ++i)
        palette().getObject (0)->state.getChildWithName (ids::NOTE_LIST).getChild (i).setProperty (ids::midi, high[i], nullptr);

    palette().rebuildChordsCache();
    dialog().refresh();

    // Eight semitones asked, five fit (103 + 5 = 108).
    dialog().beginChordDrag (0);
    dialog().dragChord (0, 8, 0, true);
    EXPECT_EQ (palette().getObject (0)->getNotes().chord.notes, (juce::Array<int> { 101, 105, 108 }));

    // Nothing fits upwards any more from the drag's start beyond that; downwards is free.
    dialog().dragChord (0, -3, 0, true);
    EXPECT_EQ (palette().getObject (0)->getNotes().chord.notes, (juce::Array<int> { 93, 97, 100 }));

    // Inversions upwards take the top notes past 108 at once: none is applied. Downwards nine
    // asked are six.
    dialog().dragChord (0, 0, 9, true);
    EXPECT_EQ (palette().getObject (0)->getAppliedTransformationType(), 0);
    dialog().dragChord (0, 0, -9, true);
    EXPECT_EQ (palette().getObject (0)->getAppliedTransformationType(), 2);
    EXPECT_EQ (palette().getObject (0)->appliedInversionAmount.get(), -6);
    dialog().dragChord (0, 0, 0, true);
    EXPECT_EQ (palette().getObject (0)->getAppliedTransformationType(), 0) << "back to no inversion";
    dialog().endChordDrag();

    // A middle chord: nine inversions up are the six at most, all notes on the keyboard.
    const auto invertedBy = [&] (int steps)
    {
        dialog().beginChordDrag (1);
        dialog().dragChord (1, 0, steps, false);
        const auto played = palette().getObject (1)->getPlaybackNotes().chord.notes;
        const int amount = palette().getObject (1)->appliedInversionAmount.get();
        dialog().endChordDrag();
        press (dialog().getUndoButton());
        return std::make_pair (amount, played);
    };

    const auto six = invertedBy (6);
    EXPECT_EQ (invertedBy (9), six);

    for (int note : six.second)
        EXPECT_LE (note, 108);

    dialog().endChordDrag();

    // Outside a drag nothing moves.
    const auto after = chordsOf (palette());
    dialog().dragChord (0, 2, 0, false);
    EXPECT_EQ (chordsOf (palette()), after);
    takeQueued();
}

TEST_F (ChordsEditor, TheBottomRowDragsTheEditedChordsAndOffersAddChordsOnlyToAnOpenerThatTakesThemBack)
{
    ChordPaletteEditDialog dialog (engine());
    dialog.setBounds (0, 0, 1520, 1024);
    dialog.refresh();
    auto& drag = dialog.getMidiDragSource();
    auto& add = dialog.getAddChordsButton();
    const int boxCentre = dialog.getDialogBox().toNearestInt().getCentreX();

    // The current palette's editor: the drag source alone, centred under the roll.
    EXPECT_TRUE (drag.isVisible());
    EXPECT_FALSE (add.isVisible());
    EXPECT_EQ (drag.getPalette(), &palette());
    EXPECT_TRUE (drag.keepTiming);
    EXPECT_NEAR (drag.getBounds().getCentreX(), boxCentre, 1);
    EXPECT_EQ (drag.getY() - dialog.getRollEditor().getBottom(), 24);
    EXPECT_EQ (drag.getHeight(), 42);

    juce::MidiFile dragged;
    {
        const auto file = drag.writeDragFile();
        ASSERT_TRUE (file.existsAsFile());
        juce::FileInputStream in (file);
        ASSERT_TRUE (dragged.readFrom (in));
    }
    int noteOns = 0;

    for (int t = 0; t < dragged.getNumTracks(); ++t)
        for (const auto* e : *dragged.getTrack (t))
            noteOns += e->message.isNoteOn() ? 1 : 0;

    EXPECT_EQ (noteOns, 9) << "the three chords of the edited palette";

    // An opener with a palette of its own that takes the chords back.
    juce::ValueTree node (ids::CHORD_PALETTE_LIST);
    ChordPalette own (nullptr, manager().getChordStyles(), node);
    Chord chord;
    chord.notes = { 62, 65, 69 };
    chord.root = 62;
    ChordItem::createFromChord (own, chord, 120.0f);
    int added = 0;
    dialog.paletteProvider = [&] { return &own; };
    dialog.onAddChords = [&] { ++added; };
    dialog.showTimingSwitch = true;
    dialog.refresh();

    EXPECT_EQ (drag.getPalette(), &own);
    ASSERT_TRUE (add.isVisible());
    EXPECT_TRUE (add.isEnabled());
    EXPECT_EQ (add.getWidth(), drag.getWidth());
    EXPECT_EQ (drag.getX() - add.getRight(), 12) << "Add Chords left of the drag source";
    EXPECT_EQ (add.getY(), drag.getY());
    EXPECT_NEAR ((add.getX() + drag.getRight()) / 2.0, boxCentre, 1.0);
    orvelle::uitest::click (add, add.getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (added, 1);

    // The timing switch decides whether the drag keeps the chords' rhythm, also after a refresh.
    dialog.getTimingButton().setToggleState (false, juce::dontSendNotification);
    dialog.getTimingButton().onClick();
    EXPECT_FALSE (drag.keepTiming);
    dialog.refresh();
    EXPECT_FALSE (drag.keepTiming);

    own.clear();
    dialog.refresh();
    EXPECT_FALSE (add.isEnabled()) << "nothing to add";
    EXPECT_EQ (drag.writeDragFile(), juce::File()) << "nothing to drag";

    dialog.onAddChords = nullptr;
    dialog.refresh();
    EXPECT_FALSE (add.isVisible());

    dialog.paletteProvider = nullptr; // before the opener's palette goes
    dialog.refresh();
}

TEST_F (ChordsEditor, WhileOpenItFollowsThePaletteKeyAndASavedPaletteKeepingTheSelectedChord)
{
    auto& w = window();
    w.openPaletteEditDialog (1);
    auto* dialog = w.getPaletteEditDialog();
    ASSERT_NE (dialog, nullptr);
    ASSERT_TRUE (dialog->isVisible());
    auto& roll = dialog->getRollEditor();
    EXPECT_EQ (roll.getSelectedPaletteChord(), 1);

    const auto lowestOfFirstChord = [&]
    {
        int lowest = 200;

        for (const auto& n : roll.getRoll().getNotes())
            if (n.chord == 0)
                lowest = juce::jmin (lowest, n.pitch);

        return lowest;
    };
    EXPECT_EQ (lowestOfFirstChord(), 60);

    // A new palette key (A#, two below the session's C): the roll shows the chords moved into
    // the session key, the selection stays.
    manager().setPaletteKey (10);
    ASSERT_TRUE (deliverPosted());
    EXPECT_EQ (lowestOfFirstChord(), 62);
    EXPECT_EQ (roll.getSelectedPaletteChord(), 1);

    // Saved elsewhere: read again (a fresh history), the selected chord kept.
    dialog->enterChordName (0, "Am");
    dialog->stopPreviewNote();
    dialog->selectInitialChord (1);
    EXPECT_TRUE (dialog->getUndoButton().isEnabled());
    ASSERT_TRUE (manager().saveCurrentPaletteWithName ("Saved", "My Chords"));
    ASSERT_TRUE (deliverPosted());
    EXPECT_FALSE (dialog->getUndoButton().isEnabled());
    EXPECT_EQ (roll.getSelectedPaletteChord(), 1);

    // Closed, it no longer follows.
    const int lowest = lowestOfFirstChord();
    dialog->onDismiss();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! dialog->isVisible(); }));
    manager().setPaletteKey (5);
    ASSERT_TRUE (deliverPosted());
    EXPECT_EQ (lowestOfFirstChord(), lowest);
}

TEST_F (ChordsEditor, TheBrowserRowStepsThroughTheLibraryAndThePickerLoadsAPalette)
{
    for (const auto& [name, root] : { std::pair { "Alpha", 50 }, std::pair { "Beta", 55 } })
    {
        palette().clear();
        Chord chord;
        chord.notes = { root, root + 4, root + 7 };
        chord.root = root;
        ChordItem::createFromChord (palette(), chord, 120.0f);
        ASSERT_TRUE (manager().saveCurrentPaletteWithName (name, "My Chords"));
    }

    manager().refreshPaletteList();
    ASSERT_TRUE (deliverPosted());
    window().openPaletteEditDialog (-1);
    auto* dialog = window().getPaletteEditDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getDialogHeight(), 816.0f);
    EXPECT_TRUE (dialog->getPreviousButton().isVisible());
    EXPECT_GT (dialog->getPalettePicker().getWidth(), 0);

    const auto shown = [&]
    {
        int lowest = 200;

        for (const auto& n : dialog->getRollEditor().getRoll().getNotes())
            lowest = juce::jmin (lowest, n.pitch);

        return std::make_pair (palette().paletteName.get(), lowest);
    };
    const auto beta = std::make_pair (juce::String ("Beta"), 55);
    const auto alpha = std::make_pair (juce::String ("Alpha"), 50);
    ASSERT_EQ (shown(), beta);
    EXPECT_EQ (dialog->getPalettePicker().getText(), "Beta");

    // Next wraps from the last palette to the first, previous goes back; each load is read afresh.
    dialog->enterChordName (0, "Am");
    dialog->stopPreviewNote();
    orvelle::uitest::click (dialog->getNextButton(), dialog->getNextButton().getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (shown(), alpha);
    EXPECT_EQ (dialog->getPalettePicker().getText(), "Alpha");
    EXPECT_FALSE (dialog->getUndoButton().isEnabled()) << "a new palette starts a new history";
    orvelle::uitest::click (dialog->getPreviousButton(), dialog->getPreviousButton().getLocalBounds().getCentre().toFloat());
    EXPECT_EQ (shown(), beta);

    // The picker's choice loads that palette.
    const auto entry = findPaletteByName (manager().getPaletteLibrary(), "Alpha");
    ASSERT_TRUE (entry.has_value());
    ASSERT_TRUE (dialog->getPalettePicker().selectItemWithText (*entry));
    EXPECT_EQ (shown(), alpha);

    // A palette in no folder shows its own name, or "New Chords" when it has none.
    for (const auto& [name, expected] : { std::pair { "Sketch", "Sketch" }, std::pair { "", "New Chords" } })
    {
        manager().unlinkPalette();
        palette().paletteName.setValue (juce::String (name), nullptr);
        dialog->refresh (true);
        EXPECT_EQ (dialog->getPalettePicker().getText(), juce::String (expected)) << name;
        EXPECT_EQ (dialog->getPalettePicker().getSelectedId(), 0) << name;
    }

    // An opener with a palette of its own has no browser row.
    ChordPaletteEditDialog own (engine());
    own.showPaletteBrowser = false;
    own.setBounds (0, 0, 1520, 1024);
    own.refresh();
    EXPECT_EQ (own.getDialogHeight(), 740.0f);
    EXPECT_FALSE (own.getPreviousButton().isVisible());
    EXPECT_FALSE (own.getPalettePicker().isVisible());
}

TEST_F (ChordsEditor, WhileOpenHelpGoesToTheDialogsOwnBarAndARollNoteShowsItsName)
{
    auto& w = window();
    w.openPaletteEditDialog (-1);
    auto* dialog = w.getPaletteEditDialog();
    ASSERT_NE (dialog, nullptr);
    auto& roll = dialog->getRollEditor().getRoll();
    const auto help = juce::String ("Add/remove a note by double clicking. Drag a note to move it ")
                      + juce::String::charToString (0x2014) + " hold Alt to disable snapping";

    const PianoRoll::Note* middleC = nullptr;

    for (const auto& n : roll.getNotes())
        if (n.pitch == 60)
            middleC = &n;

    ASSERT_NE (middleC, nullptr);
    roll.mouseMove (rollEvent (roll, roll.noteBounds (*middleC).getCentre(), 1));
    EXPECT_EQ (dialog->getHelpBar().getLabel().getText(), "C3  " + juce::String::charToString (0x2014) + "  " + help);
    EXPECT_NE (w.getHelpBar()->getLabel().getText(), dialog->getHelpBar().getLabel().getText()) << "not on the main bar";

    // Empty space: the help alone.
    roll.mouseMove (rollEvent (roll, { 2.0f, 2.0f }, 1));
    EXPECT_EQ (dialog->getHelpBar().getLabel().getText(), help);

    // Closed, help goes to the main bar again.
    dialog->onDismiss();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! dialog->isVisible(); }));
    editor().showHelpText ("main bar", false);
    EXPECT_EQ (w.getHelpBar()->getLabel().getText(), "main bar");
}

// A Lab page's palette has no undo manager of its own; its chords editor still makes every edit,
// chord-wide ones too, one step of its history. Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y) take them
// back and forth like the buttons, and closing and reopening the editor on the unchanged palette
// keeps the history; a palette changed while the editor was closed starts a new one.
TEST_F (ChordsEditor, ALabPalettesEditsAreUndoneByKeyAndTheHistoryOutlivesAReopening)
{
    juce::ValueTree node (ids::CHORD_PALETTE_LIST);
    ChordPalette own (nullptr, manager().getChordStyles(), node);

    const auto fill = [&]
    {
        own.clear();

        for (const auto& notes : { juce::Array<int> { 60, 64, 67 }, juce::Array<int> { 57, 60, 64 } })
        {
            Chord chord;
            chord.notes = notes;
            chord.root = notes[0];
            chord.noteStarts = { 0.0, 0.5, 1.0 };
            chord.noteLengths = { 1.0, 1.0, 1.0 };
            ChordItem::createFromChord (own, chord, 120.0f);
        }
    };

    fill();
    ChordPaletteEditDialog dialog (engine());
    dialog.paletteProvider = [&own] { return &own; };
    dialog.showPaletteBrowser = false;
    dialog.showSaveButton = false;
    dialog.setBounds (0, 0, 1520, 1024);
    dialog.refresh();
    dialog.setVisible (true);

    const auto undoKey = juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0);
    const auto redoKeys = { juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0),
                            juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0) };
    const auto opening = midiOf (own);
    ASSERT_FALSE (dialog.getStyleNames().empty());

    struct Step { const char* name; std::function<void()> edit; };
    const Step steps[] = {
        { "style", [&] { dialog.selectStyle (0); } },
        { "dice", [&] { dialog.rollRandomVoicings(); } },
        { "typed name", [&] { dialog.enterChordName (1, "Dm7"); } },
        { "added chord", [&] { dialog.enterChordName (2, "G7"); } },
    };
    std::vector<std::vector<std::vector<int>>> states { opening };
    std::vector<juce::ValueTree> trees { own.parent.createCopy() };

    for (const auto& step : steps)
    {
        step.edit();
        dialog.stopPreviewNote();
        states.push_back (midiOf (own));
        trees.push_back (own.parent.createCopy());
        EXPECT_TRUE (dialog.getUndoButton().isEnabled()) << step.name;
    }

    EXPECT_EQ (own.getUndoManager(), nullptr) << "lent only while an edit runs";
    EXPECT_EQ (own.size(), 3);

    for (size_t i = std::size (steps); i-- > 0;)
    {
        EXPECT_TRUE (dialog.keyPressed (undoKey));
        EXPECT_TRUE (own.parent.isEquivalentTo (trees[i])) << "after undoing " << steps[i].name;
    }

    EXPECT_EQ (midiOf (own), opening);
    EXPECT_FALSE (dialog.getUndoButton().isEnabled());
    EXPECT_TRUE (dialog.keyPressed (undoKey)) << "taken, though nothing is left to undo";
    EXPECT_EQ (midiOf (own), opening);

    int i = 0;

    for (const auto& key : redoKeys)
    {
        EXPECT_TRUE (dialog.keyPressed (key));
        EXPECT_TRUE (own.parent.isEquivalentTo (trees[(size_t) ++i]));
    }

    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress ('z', 0, 0))) << "a plain z is no shortcut";

    // Closed and opened again on the palette as it was left: the history goes on.
    dialog.setVisible (false);
    dialog.refresh();
    dialog.setVisible (true);
    ASSERT_TRUE (dialog.getUndoButton().isEnabled());
    ASSERT_TRUE (dialog.getRedoButton().isEnabled());
    dialog.getUndoButton().onClick();
    EXPECT_TRUE (own.parent.isEquivalentTo (trees[1]));

    // Revert still goes back to the palette as the first opening found it.
    dialog.revert();
    EXPECT_EQ (midiOf (own), opening);

    // The page refills its palette while the editor is closed, even with chords alike: a new
    // history (the steps before would act on chords that are gone).
    dialog.setVisible (false);
    fill();
    dialog.refresh();
    dialog.setVisible (true);
    EXPECT_FALSE (dialog.getUndoButton().isEnabled());
    EXPECT_FALSE (dialog.getRedoButton().isEnabled());

    // So does another edit of the shared undo history while it was closed.
    dialog.selectStyle (0);
    dialog.setVisible (false);
    engine().getUndoManager().beginNewTransaction ("Elsewhere");
    palette().getObject (0)->state.setProperty (ids::chord_name, "Elsewhere", &engine().getUndoManager());
    dialog.refresh();
    dialog.setVisible (true);
    EXPECT_FALSE (dialog.getUndoButton().isEnabled());
}
