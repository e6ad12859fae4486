// The chords editor in the editor: opened from the keyboard header onto the main window's dialog
// stack, its undo, redo and revert over the roll's edits, and the save-as dialog that writes the
// palette into a palette folder (read back equal).

#include "EditorTestSupport.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/Identifiers.h"
#include "library/PresetManager.h"
#include "support/TestSupport.h"
#include "ui/palette/ChordPaletteEditDialog.h"
#include "ui/palette/PaletteSaveAsDialog.h"

#include <gtest/gtest.h>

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
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return dialog().getPreviewNote() < 0; }, 3000));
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

TEST_F (ChordsEditorPreview, ThePlayHeadFollowsTheSoundingPaletteKey)
{
    dialog().updatePlayhead();
    EXPECT_EQ (dialog().getRollEditor().getRoll().getPlayhead(), -1.0) << "nothing sounds";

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

    for (int b = 0; b < 40; ++b)
    {
        EventBuffer none;
        manager().processBlock (none, 48000, 512, 120.0);
    }

    ASSERT_EQ (manager().getActivePreviewKey(), 64);
    dialog().updatePlayhead();
    const auto span = dialog().getRollEditor().getRoll().getChordSpans()[2];
    const double head = dialog().getRollEditor().getRoll().getPlayhead();
    EXPECT_GT (head, span.start) << "40 blocks of 512 samples at 120 bpm are about 0.85 beat";
    EXPECT_LE (head, span.end);
    EXPECT_NEAR (head - span.start, 40.0 * 512.0 / 24000.0, 0.05);

    dialog().stopPreviewNote();
    takeQueued();
}

TEST_F (ChordsEditorPreview, TheSlotRowNamesTheChordsSelectsAndPlaysThem)
{
    auto& row = dialog().getSlotRow();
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
    orvelle::test::pumpMessages (20);
    EXPECT_EQ (palette().size(), 3);
    dialog().getUndoButton().triggerClick();
    orvelle::test::pumpMessages (20);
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
