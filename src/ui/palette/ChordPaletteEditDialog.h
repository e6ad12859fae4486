#pragma once

#include "ui/editor/HelpComponent.h"
#include "ui/palette/ChordPaletteComboBox.h"
#include "ui/palette/PaletteRollEditor.h"
#include "chords/Chord.h"
#include "core/Message.h"
#include "ui/lab/ChordTextEditor.h"
#include "ui/lab/LabMidiDragSource.h"
#include "ui/palette/PaletteSlotRow.h"
#include "ui/palette/RollingDiceButton.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/dialogs/DialogBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace brc
{
class ChordPalette;
class Engine;

/**
    The chords editor: a large dialog over the editor with the palette's chords on one piano
    roll (PaletteRollEditor), its undo, redo and revert, a save button and a close button.

    It edits the chord manager's current palette, or the one paletteProvider gives. refresh
    takes a snapshot of the palette (revert goes back to it, as one undoable edit) and starts a
    new undo history: the dialog's Undo never reaches edits made before. Undo and redo are
    enabled only while the dialog's own history has a step to take.

    While visible, help texts of the editor go to the dialog's own help bar under its content;
    a roll note under the mouse shows its name with the roll's help.

    While visible it follows the chord manager and the session (posted messages): "PaletteSaved"
    refreshes it keeping the selected chord, "PresetLoaded" refreshes it, and a changed session
    or palette key lays the roll out again in the new shown key, centred on its notes.

    The save button sends "show palette saveas dialog" to the main window; onClose runs for the
    close button and a click outside the box (the opener hides the dialog there). Under the roll
    the "MIDI file" drag source hands the edited chords to other programs (with their timing
    while the roll shows it, else as one-bar block chords), beside "Add Chords" when the opener
    takes the chords back.

    Message thread only.
*/
class ChordPaletteEditDialog : public DialogBase,
                               public juce::ActionBroadcaster,
                               private MessageListener
{
public:
    explicit ChordPaletteEditDialog (Engine& engine);
    ~ChordPaletteEditDialog() override;

    /** The palette edited (default: the chord manager's current one). */
    std::function<ChordPalette*()> paletteProvider;

    /** Called after every edit (default: the chord manager refreshes its transformer). */
    std::function<void()> onChordsChanged;

    /** Close button and a click outside the box. Does nothing until the opener sets it. */
    std::function<void()> onClose;

    /** The "Add Chords" button: shown only while paletteProvider and this are both set, and
        enabled while the palette has chords. */
    std::function<void()> onAddChords;

    bool showSaveButton = true;
    bool showTimingSwitch = false;

    /** The browser row under the title: previous / next and the palette picker, which load a
        palette of the library as the chord manager's current one (openers of a palette of
        their own turn it off). The dialog is 816 pixels high with it, else 740. */
    bool showPaletteBrowser = true;

    /** Loads the library's palette at that path as the current palette and reads it again;
        nothing for an empty path. Reads a file. */
    void loadPaletteAndRefresh (const juce::String& relativePath);

    /** The previous (-1) or next (+1) palette of the library, wrapping. */
    void stepPalette (int delta);

    /** The "Timing" switch was clicked (its new state). */
    std::function<void (bool timingOn)> onTimingChanged;

    /** The "Timing" switch's state (on until the user turns it off). */
    bool isTimingOn() const noexcept { return timingButton.getToggleState(); }

    /** How the preview keys play the palette (passed to setPreviewPalette). */
    int previewMode = 0;

    /** Reads the palette again: snapshot for revert, a fresh undo history, the roll rebuilt.
        With reloadStyles the chord styles are read from disk again and no style is selected. */
    void refresh (bool reloadStyles = true);

    /** Shows the current palette in the picker: its item when the library holds it, else its
        name (or "New Chords" when it has none) as the picker's own text. */
    void syncPaletteName();

    /** Every chord gets a random inversion and a rhythm from the palettes of its folder (else
        from its own chords), as one undo step "Roll random voicings"; the style selection is
        cleared. Nothing for an empty palette. Reads palette files; allocates. */
    void rollRandomVoicings();

    /** Applies the selected style to every chord ("Apply chord style"; the same style again
        steps its variation), or clears the chords' styles when none is selected ("Clear chord
        style"); one undo step. Nothing for an empty palette. */
    void applySelectedStyle();

    /** Selects the style button (-1: none) and applies it, as a click on it does. */
    void selectStyle (int index);

    int getSelectedStyle() const noexcept { return selectedStyle; }
    const std::vector<juce::String>& getStyleNames() const noexcept { return styleNames; }

    /** Selects the chord when the palette has it; else nothing. */
    void selectInitialChord (int index);

    /** refresh, then the chord selected before stays selected while the palette still has it. */
    void refreshKeepingSelection (bool reloadStyles);

    void revert();

    /** Plays the selected chord as a palette preview key (kind 33 on the white key of its slot
        in the palette octave; chords past the seventh have no key). With hold it sounds until
        stopPreviewNote; else the key is released after the chord's length at the session tempo
        plus 150 ms (4 beats, no extra, with the timing switch shown and off). Nothing outside
        chord mode or without a selected chord. Message thread; waits for the event queue's lock. */
    void triggerSelectedChord (bool hold);

    /** Releases the held preview key (kind 34), if any. */
    void stopPreviewNote();

    /** The palette key held for the preview, -1 when none. */
    int getPreviewNote() const noexcept { return previewNote; }

    /** Milliseconds until the preview key is released; 0 when no release is pending. */
    int getPreviewOffDelay() const { return previewOffTimer.isTimerRunning() ? previewOffTimer.getTimerInterval() : 0; }

    /** A roll note dragged to another pitch (roll chord and note): the slot shows the name the
        chord-symbol detection gives the changed chord, and the changed chord sounds (kind 28
        ends the notes of the audition before, kind 26 starts the new ones 4 ms later). Nothing
        for a note the roll does not map to the palette. Waits for the event queue's lock. */
    void previewDraggedPitch (int rollChord, int rollNote, int pitch);

    /** Ends the audition (kind 27 for every sounding audition note). */
    void releaseAuditionNotes();

    /** The mouse let go of a roll note: the audition ends and a slot renamed by the drag shows
        its chord's name again. */
    void noteDragFinished();

    /** The notes the audition sounds, and those it starts next. */
    const juce::Array<int>& getAuditionNotes() const noexcept { return heldAudition; }
    const juce::Array<int>& getPendingAuditionNotes() const noexcept { return pendingAudition; }

    /** Outside chord mode: the selected chord as a short MIDI clip on the chord manager's
        player (960 ticks a quarter, pitches in the shown key within 21..108; with timing its
        onsets, velocities and lengths, else a flat block of 1.6 beats, 4 with the timing switch
        shown), at the manager's tempo and the playlist's time multiplier. Allocates. */
    void previewSelectedChordAsSequence();

    /** The clip the last sequence preview handed to the player (tests). */
    const juce::MidiFile& getLastSequence() const noexcept { return lastSequence; }

    /** Shows on the roll what of the palette sounds (60 times a second): a held key with timing
        shown, the playlist and a timed clip preview move the play head through their chord; a
        chord that sounds at once (a preview key, a flat clip) makes its notes flash for 0.35 s.
        Message thread; no allocation. */
    void updatePlayhead();

    /** Ctrl+Z (Cmd+Z) undoes the dialog's last edit, Ctrl+Shift+Z and Ctrl+Y redo it, as its
        undo and redo buttons do; Escape closes it. A name being typed takes its own keys. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** The last typed name the dialog refused (not a chord), empty before any. */
    const juce::String& getLastRefusedName() const noexcept { return lastRefusedName; }

    float getDialogWidth() override { return 1440.0f; }
    float getDialogHeight() override { return showPaletteBrowser ? 816.0f : 740.0f; }
    void resized() override;
    void visibilityChanged() override;

    /** A chord name typed into a slot (shown key): replaces that slot's chord ("Enter chord
        name"), or on the first empty slot adds one while the palette has fewer than seven
        ("Add chord"); then selects and plays it. The root and bass keep the typed spelling
        ("Ebmaj7" stays "Ebmaj7" in the shown key). A text that is no chord changes nothing: a
        message names it ("Unknown Chord") and the slot's field opens again on it. */
    void enterChordName (int slot, const juce::String& text);

    /** A drag on a slot's name (the slot row's drag callbacks): beginChordDrag selects the slot's
        chord and opens the undo step "Adjust chord"; dragChord moves its notes by steps of the
        session scale (semitones with Alt) and inverts it by inversionSteps from its inversion at
        the start (within -6..6), each limited so that every shown note stays in 21..108, renames
        it and plays it held; endChordDrag releases it and refreshes the transformer. The whole
        drag is one undo step. */
    void beginChordDrag (int slot);
    void dragChord (int slot, int steps, int inversionSteps, bool semitones);
    void endChordDrag();
    bool isChordDragActive() const noexcept { return rootDragActive; }

    /** A note moved by steps of the session scale (degrees counted from the session key in the
        shown key), or by semitones. Unchanged for 0 steps or an empty scale. */
    int rootDragRemap (int note, int steps, bool semitones) const;

    /** Gives the slot row the palette's chord names and the selected chord. */
    void updateSlotRow();

    PaletteRollEditor& getRollEditor() noexcept { return rollEditor; }
    PaletteSlotRow& getSlotRow() noexcept { return slotRow; }
    RoundedButton& getUndoButton() noexcept { return undoButton; }
    RoundedButton& getRedoButton() noexcept { return redoButton; }
    RoundedButton& getRevertButton() noexcept { return revertButton; }
    RoundedButton& getSaveButton() noexcept { return saveButton; }
    RoundedButton& getCloseButton() noexcept { return closeButton; }
    RoundedButton& getTimingButton() noexcept { return timingButton; }
    RollingDiceButton& getDiceButton() noexcept { return diceButton; }
    RoundedButton& getAddChordsButton() noexcept { return addChordsButton; }
    RoundedButton& getPreviousButton() noexcept { return previousButton; }
    RoundedButton& getNextButton() noexcept { return nextButton; }
    ChordPaletteComboBox& getPalettePicker() noexcept { return palettePicker; }
    HelpComponent& getHelpBar() noexcept { return helpBar; }

    /** The help text of a roll pitch (-1: no note under the mouse). Any thread. */
    static juce::String rollHelpText (int pitch);
    LabMidiDragSource& getMidiDragSource() noexcept { return dragSource; }
    StyleButtonsPanel& getStyleButtons() noexcept { return styleButtons; }

private:
    struct CallbackTimer : juce::Timer
    {
        std::function<void()> callback;
        bool repeating = false;

        void timerCallback() override
        {
            if (! repeating)
                stopTimer();

            if (callback)
                callback();
        }
    };

    ChordPalette* getPalette();
    void messageReceived (const Message& message) override;
    void updateButtonStates();
    void updateControlStates();
    void syncStyleSelection();
    void refuseChordName (int slot, const juce::String& text);

    // The undo history the dialog had when it was last hidden: reopened on the same palette,
    // unchanged, with the shared undo manager as it was left, the history and the revert
    // snapshot carry on; anything else starts a new history.
    struct ClosedHistory
    {
        ChordPalette* palette = nullptr;
        juce::ValueTree content, snapshot;
        juce::Array<juce::ValueTree> chords; // the chords' own nodes: a refill makes new ones
        juce::StringArray undos, redos;
        int undoCount = 0, redoCount = 0;
    };

    void rememberHistory();
    bool resumeHistory();

    Engine& engine;
    juce::Label titleLabel;
    std::unique_ptr<juce::Drawable> undoIcon, redoIcon, revertIcon, saveIcon, closeIcon;
    RoundedButton saveButton, undoButton, redoButton, revertButton, closeButton, timingButton;
    RollingDiceButton diceButton;
    RoundedButton addChordsButton;
    LabMidiDragSource dragSource;
    std::unique_ptr<juce::Drawable> previousIcon, nextIcon;
    RoundedButton previousButton, nextButton;
    ChordPaletteComboBox palettePicker;
    HelpComponent helpBar;
    std::unique_ptr<juce::Drawable> dieIcon;
    juce::Label stylesLabel;
    std::vector<juce::String> styleNames;
    StyleButtonsPanel styleButtons;
    int selectedStyle = -1;
    PaletteRollEditor rollEditor;
    PaletteSlotRow slotRow;
    juce::ValueTree savedSnapshot;
    int previewNote = -1;
    CallbackTimer previewOffTimer, playheadTimer, auditionTimer;
    juce::Array<int> heldAudition, pendingAudition;
    int pendingNameRefresh = -1;
    int sequenceChord = -1; // palette chord of the last sequence preview
    bool sequenceFlat = false;
    juce::MidiFile lastSequence;
    juce::String lastRefusedName;
    std::optional<ClosedHistory> closedHistory;

    // The chord drag.
    bool rootDragActive = false, lastAlt = false;
    int dragChordIndex = -1, baseInversion = 0, lastSteps = 0, lastInversion = 0, keyRoot = 0;
    juce::Array<int> scale;
    ChordNoteNumbers dragSnapshot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordPaletteEditDialog)
};
} // namespace brc
