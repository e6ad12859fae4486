#pragma once

#include "ui/palette/PaletteRollEditor.h"
#include "ui/palette/PaletteSlotRow.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/dialogs/DialogBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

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

    The save button sends "show palette saveas dialog" to the main window; onClose runs for the
    close button and a click outside the box (the opener hides the dialog there).

    Message thread only.
*/
class ChordPaletteEditDialog : public DialogBase,
                               public juce::ActionBroadcaster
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

    bool showSaveButton = true;
    bool showTimingSwitch = false;

    /** How the preview keys play the palette (passed to setPreviewPalette). */
    int previewMode = 0;

    /** Reads the palette again: snapshot for revert, a fresh undo history, the roll rebuilt. */
    void refresh();

    /** Selects the chord when the palette has it; else nothing. */
    void selectInitialChord (int index);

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

    /** Moves the roll's play head to where the sounding palette chord is (60 times a second). */
    void updatePlayhead();

    float getDialogWidth() override { return 1440.0f; }
    float getDialogHeight() override { return 740.0f; }
    void resized() override;
    void visibilityChanged() override;

    /** A chord name typed into a slot (shown key): replaces that slot's chord ("Enter chord
        name"), or on the first empty slot adds one while the palette has fewer than seven
        ("Add chord"); then selects and plays it. A name that does not parse changes nothing. */
    void enterChordName (int slot, const juce::String& text);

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
    void updateButtonStates();

    Engine& engine;
    juce::Label titleLabel;
    std::unique_ptr<juce::Drawable> undoIcon, redoIcon, revertIcon, saveIcon, closeIcon;
    RoundedButton saveButton, undoButton, redoButton, revertButton, closeButton, timingButton;
    PaletteRollEditor rollEditor;
    PaletteSlotRow slotRow;
    juce::ValueTree savedSnapshot;
    int previewNote = -1;
    CallbackTimer previewOffTimer, playheadTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordPaletteEditDialog)
};
} // namespace brc
