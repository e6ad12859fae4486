#pragma once

#include "ui/palette/PianoRoll.h"
#include "ui/palette/VerticalKeyboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class ChordItem;
class ChordPalette;
class Engine;

/**
    The palette editor's piano roll: the chords of the edited palette laid out in seven slots
    (one per chord with notes, then empty ones), shown in the session key, and the four note
    edits as named undoable transactions on the engine's undo manager ("Move chord note",
    "Resize chord note", "Add chord note", "Delete chord note"), with the editor's own undo and
    redo.

    Slots: with timing shown, every slot is as long as the longest chord (its notes' latest end
    from its earliest start; 4 beats when that is 0.1 or less), notes keep their onsets and
    lengths; without timing every note fills a 4-beat slot. The roll shows pitches moved by the
    key offset (session key minus the edited palette's key, folded into -5..+6, as the chord
    manager moves that palette when it plays it); edits subtract it again.

    Without timing a move changes only the note's pitch (the slot-long block it is drawn as is
    not its timing); a resize there writes the chosen start and length.

    Undo counts only transactions that recorded a change, so the editor's Undo never reaches
    edits made before it opened. Notes added by double click get velocity 100.

    Message thread only.
*/
class PaletteRollEditor : public juce::Component
{
public:
    explicit PaletteRollEditor (Engine& engine);
    ~PaletteRollEditor() override;

    /** The palette edited (default: the chord manager's current one). */
    std::function<ChordPalette*()> paletteProvider;

    /** Called after every committed edit (default: the chord manager refreshes its transformer). */
    std::function<void()> onChordsChanged;

    /** Called after undo and redo instead of onChordsChanged when set. It must record nothing
        on the undo manager (that would drop the redo steps). */
    std::function<void()> onChordsRestored;

    /** A chord clicked on the roll, by its palette index (after it was selected). */
    std::function<void (int paletteIndex)> onChordClicked;

    /** Called at the end of every rebuildRoll (the slot names are new then). */
    std::function<void()> onRollRebuilt;

    /** Lays the palette out on the roll again. */
    void rebuildRoll();

    void setShowTiming (bool show);
    bool isShowingTiming() const noexcept { return showTiming; }
    int getKeyOffset() const noexcept { return keyOffset; }
    /** A chord name as the roll and the slots show it: moved by the key offset when there is one. */
    juce::String displayChordName (const juce::String& name) const;
    int getSelectedChord() const noexcept { return selectedChord; }
    double getSlotLength() const noexcept { return slotLength; }

    /** The palette chord and its shown-note index behind a roll note; null when none. */
    ChordItem* findChordNote (int chordIndex, int rollNoteIndex, int& noteIndex);

    bool canUndo() const noexcept { return undoCount > 0; }
    bool canRedo() const noexcept { return redoCount > 0; }
    void undo();
    void redo();

    /** The palette index of the selected roll chord, -1 when none. */
    int getSelectedPaletteChord() const
    {
        return selectedChord >= 0 && selectedChord < placedChordIndices.size() ? placedChordIndices[selectedChord] : -1;
    }

    /** The names of the chords on the roll, in roll order, in the shown key (empty for an
        unnamed chord): the slot row's names. */
    const juce::StringArray& getSlotNames() const noexcept { return slotNames; }

    /** The palette index of a roll chord, -1 when none. */
    int paletteChordOf (int rollIndex) const { return rollIndex >= 0 && rollIndex < placedChordIndices.size() ? placedChordIndices[rollIndex] : -1; }

    /** The roll chord that shows the palette's chord, -1 when none. */
    int rollChordOf (int paletteIndex) const { return placedChordIndices.indexOf (paletteIndex); }

    /** Selects the roll chord showing the palette's chord; none when it is not shown. */
    void selectPaletteChord (int paletteIndex);

    /** Replaces the palette's content with the snapshot as one undoable edit ("Revert chords");
        nothing for an invalid snapshot. */
    void revertTo (const juce::ValueTree& snapshot);

    /** Runs an edit of the palette as one undoable transaction of the editor's history (counted
        only when it recorded something), then commits and rebuilds the roll. */
    void editPalette (const char* transactionName, const std::function<void (juce::UndoManager*)>& edit);

    /** Starts one undoable step made of several edits (a chord drag): editInStep runs each edit
        in it, rebuilds the chord cache and the roll; the step counts once it recorded
        something. commitEdits tells the transformer (or onChordsChanged) at its end. */
    void beginEditStep (const char* transactionName);
    void editInStep (const std::function<void (juce::UndoManager*)>& edit);
    void commitEdits() { commit(); }

    /** Forgets the editor's own undo history (a new editing session). */
    void resetUndoCounters() noexcept { undoCount = redoCount = 0; }

    /** The editor's own undo history: the steps it can undo and redo on the shared manager. */
    int getUndoCount() const noexcept { return undoCount; }
    int getRedoCount() const noexcept { return redoCount; }
    void restoreUndoCounters (int undos, int redos) noexcept { undoCount = undos; redoCount = redos; }

    PianoRoll& getRoll() noexcept { return roll; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    VerticalKeyboard& getKeyboard() noexcept { return keyboard; }

    /** Scrolls the roll (and the keys beside it) so that the middle of the shown notes' pitch
        range is in the middle of the view (pitch 60 without notes), as far as the rows allow. */
    void centreKeyboardOnRoll();

    /** Width of the keys left of the roll. */
    static constexpr int keyboardWidth = 44;
    bool isEmptyLabelVisible() const { return emptyLabel.isVisible(); }

    void resized() override;

private:
    ChordPalette* getPalette();
    void chordsEdited();
    void afterUndoOrRedo();
    void commit();
    template <typename Edit>
    void runEdit (const char* name, Edit&& edit);
    void selectChord (int index);

    struct RollViewport : juce::Viewport
    {
        std::function<void()> onMoved;
        void visibleAreaChanged (const juce::Rectangle<int>&) override
        {
            if (onMoved)
                onMoved();
        }
    };

    Engine& engine;
    RollViewport viewport;
    PianoRoll roll;
    VerticalKeyboard keyboard { roll };
    juce::Label emptyLabel;
    juce::Array<juce::Array<int>> noteIndexTable;
    juce::Array<int> placedChordIndices; // palette index of each placed chord
    juce::StringArray slotNames;
    int keyOffset = 0;
    bool showTiming = false;
    int selectedChord = -1;
    int undoCount = 0;
    int redoCount = 0;
    bool stepCounted = false;
    double slotLength = 4.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaletteRollEditor)
};
} // namespace brc
