/*
 * Shows a palette's chords side by side on a piano roll and writes edits made there back to the
 * chords. rebuildRoll lays the notes out, shifted by keyOffset, and fills the tables through which
 * the roll's callbacks find the chord and note they mean, so it has to run again after a change to
 * the chords. Edits are recorded on the engine's undo manager, either whole through runEdit or in
 * pieces through beginEditStep and editInStep. Counters of the editor's own steps limit how far
 * undo and redo go.
 */
#include "ui/palette/PaletteRollEditor.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "ui/palette/ChordKeyLabel.h"
#include "ui/palette/ChordNoteEdits.h"

namespace brc
{
namespace
{
constexpr int numSlots = 7;

// A chord with a transformation applied is represented by its playback notes, others by their
// stored notes. Drawing and the start offsets of edits both use this choice, so they refer to the
// same timing.
ChordNoteData shownNotes (const ChordItem& chord)
{
    return chord.getAppliedTransformationType() != 0 ? chord.getPlaybackNotes() : chord.getNotes();
}

// The start that the roll draws at the left edge of the chord's slot. A note without a stored
// start counts as 0, and a negative result is raised to 0: starts 0.5 and 0.25 give 0.25, but a
// third note without a start makes it 0.
double earliestStart (const Chord& c)
{
    if (c.notes.isEmpty())
        return 0.0;

    double s = std::numeric_limits<double>::max();

    for (int i = 0; i < c.notes.size(); ++i)
        s = juce::jmin (s, i < c.noteStarts.size() ? c.noteStarts[i] : 0.0);

    return juce::jmax (0.0, s);
}

/** A palette of a Lab page has no undo manager of its own (its refills must not enter the
    editor's history); while the chords editor edits it, it takes the engine's, so each of the
    editor's edits, chord-wide ones included, is one step of the editor's undo. */
class LentUndoManager
{
public:
    // Keeps the pointer only if the palette has no undo manager yet. Otherwise it stays null, and
    // the destructor leaves the palette's own manager in place. The palette has to outlive this
    // object.
    LentUndoManager (ChordPalette* p, juce::UndoManager& undo) :
        palette (p != nullptr && p->getUndoManager() == nullptr ? p : nullptr)
    {
        if (palette != nullptr)
            palette->setUndoManager (&undo);
    }

    ~LentUndoManager()
    {
        if (palette != nullptr)
            palette->setUndoManager (nullptr);
    }

private:
    ChordPalette* palette;
    JUCE_DECLARE_NON_COPYABLE (LentUndoManager)
};

// Folds a key distance into -5..6, also from more than an octave away: 9 gives 2 - 5 = -3, 19
// gives 0 - 5 = -5, and -7 gives 6 - 1 = 5.
int foldKeyOffset (int g)
{
    if (g > 6)
        g = ((g - 7) % 12) - 5;

    if (g < -5)
        g = 6 - ((-g - 6) % 12);

    return g;
}
} // namespace

PaletteRollEditor::PaletteRollEditor (Engine& e) :
    engine (e)
{
    // False leaves the ownership of the roll with this editor; the viewport must not delete it.
    viewport.setViewedComponent (&roll, false);
    viewport.setScrollBarsShown (true, true);
    viewport.onMoved = [this] { keyboard.setScrollOffset (viewport.getViewPositionY()); };
    addAndMakeVisible (viewport);
    // The wheel over the keyboard moves the viewport, not the keyboard itself; the keyboard then
    // follows through onMoved, which keeps its keys level with the rows.
    keyboard.onWheel = [this] (float deltaY)
    {
        const int step = juce::roundToInt (deltaY * 4.0f * PianoRoll::keyWidth * 7.0f / 12.0f);
        viewport.setViewPosition (viewport.getViewPositionX(), viewport.getViewPositionY() - step);
    };
    addAndMakeVisible (keyboard);
    emptyLabel.setText ("No chords yet...", juce::dontSendNotification);
    emptyLabel.setJustificationType (juce::Justification::centred);
    emptyLabel.setColour (juce::Label::textColourId, Palette::textDim);
    emptyLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (emptyLabel);

    roll.onChordClicked = [this] (int k)
    {
        selectChord (k);

        // The roll counts slots, while listeners expect palette indices. The two differ once a
        // chord without notes has been skipped, and a click outside the filled slots is not passed
        // on.
        if (onChordClicked && k >= 0 && k < placedChordIndices.size())
            onChordClicked (placedChordIndices[k]);
    };

    roll.onNoteMoved = [this] (int chordIndex, int rollNote, int pitch, double start, double length)
    {
        int n = -1;

        if (auto* chord = findChordNote (chordIndex, rollNote, n))
            runEdit ("Move chord note", [&] (juce::UndoManager* undo)
            {
                // The roll shows pitches with keyOffset added, so it is taken off before storing:
                // with an offset of 3, a note dropped on 63 is stored as 60.
                ChordNoteEdits::setNoteNumber (*chord, n, pitch - keyOffset, undo);

                // Without timing every note is drawn as its whole slot: that block is not the
                // note's timing, so a move there changes the pitch only.
                if (showTiming)
                {
                    // The roll draws the chord from its earliest start, so that start is added
                    // back: if it is 0.5, a note dropped 1 beat into the slot is stored at 1.5.
                    const double o = earliestStart (shownNotes (*chord).chord);
                    ChordNoteEdits::setNoteTiming (*chord, n, o + start, length, undo);
                }
            });
    };

    roll.onNoteResized = [this] (int chordIndex, int rollNote, double start, double length)
    {
        int n = -1;

        if (auto* chord = findChordNote (chordIndex, rollNote, n))
            runEdit ("Resize chord note", [&] (juce::UndoManager* undo)
            {
                const double o = earliestStart (shownNotes (*chord).chord);
                ChordNoteEdits::setNoteTiming (*chord, n, o + start, length, undo);
            });
    };

    roll.onNoteAdded = [this] (int chordIndex, int pitch, double start, double length)
    {
        auto* palette = getPalette();

        // Slots past the last placed chord have no chord to add to, so a note drawn there is
        // ignored.
        if (palette == nullptr || chordIndex < 0 || chordIndex >= placedChordIndices.size())
            return;

        if (auto* chord = palette->getObject (placedChordIndices[chordIndex]))
            runEdit ("Add chord note", [&] (juce::UndoManager* undo)
            {
                const double o = earliestStart (shownNotes (*chord).chord);
                ChordNoteEdits::addNote (*chord, pitch - keyOffset, o + start, length, 100, undo);
            });
    };

    roll.onNoteDeleted = [this] (int chordIndex, int rollNote)
    {
        int n = -1;

        if (auto* chord = findChordNote (chordIndex, rollNote, n))
            runEdit ("Delete chord note", [&] (juce::UndoManager* undo) { ChordNoteEdits::removeNote (*chord, n, undo); });
    };
}

PaletteRollEditor::~PaletteRollEditor() = default;

ChordPalette* PaletteRollEditor::getPalette()
{
    // The provider is asked on every call and the pointer is not kept as a member, so a change of
    // palette takes effect at the next use.
    return paletteProvider ? paletteProvider() : &engine.getChordManager().getPalette();
}

void PaletteRollEditor::setShowTiming (bool show)
{
    if (showTiming != show)
    {
        showTiming = show;
        rebuildRoll();
    }
}

template <typename Edit>
void PaletteRollEditor::runEdit (const char* name, Edit&& edit)
{
    auto& undo = engine.getUndoManager();
    undo.beginNewTransaction (name);

    {
        // The inner block limits the loan to the edit itself: the palette is without the lent
        // manager again before the listeners run.
        const LentUndoManager lent (getPalette(), undo);
        edit (&undo);
    }

    // Only a transaction that recorded something is the editor's to undo; an empty one would
    // make Undo reach an edit made before the editor opened.
    if (undo.getNumActionsInCurrentTransaction() > 0)
    {
        ++undoCount;
        redoCount = 0;
    }

    chordsEdited();
}

void PaletteRollEditor::editPalette (const char* transactionName, const std::function<void (juce::UndoManager*)>& edit)
{
    runEdit (transactionName, edit);
}

void PaletteRollEditor::beginEditStep (const char* transactionName)
{
    engine.getUndoManager().beginNewTransaction (transactionName);
    stepCounted = false;
}

// Applies one piece of a longer edit, such as a value being dragged. beginEditStep has to come
// first: it opens the transaction that the pieces share and clears stepCounted, so twenty calls
// raise undoCount by one. The roll is redrawn each time, but onChordsChanged does not run here;
// that is left to commit.
void PaletteRollEditor::editInStep (const std::function<void (juce::UndoManager*)>& edit)
{
    auto& undo = engine.getUndoManager();

    {
        const LentUndoManager lent (getPalette(), undo);
        edit (&undo);
    }

    if (! stepCounted && undo.getNumActionsInCurrentTransaction() > 0)
    {
        stepCounted = true;
        ++undoCount;
        redoCount = 0;
    }

    if (auto* palette = getPalette())
        palette->rebuildChordsCache();

    rebuildRoll();
}

void PaletteRollEditor::commit()
{
    // The cache is rebuilt first, so that the listener or the transformer refresh finds the edited
    // chords in it.
    if (auto* palette = getPalette())
        palette->rebuildChordsCache();

    if (onChordsChanged)
        onChordsChanged();
    else
        engine.getChordManager().refreshActiveTransformer();
}

void PaletteRollEditor::chordsEdited()
{
    commit();
    rebuildRoll();
}

void PaletteRollEditor::undo()
{
    auto& manager = engine.getUndoManager();

    // A count of 0 stops Undo at the editor's first step, even if the shared manager holds older
    // transactions. The counters move only when the manager reports success: 2 and 0 become 1 and
    // 1.
    if (undoCount > 0 && manager.canUndo() && manager.undo())
    {
        --undoCount;
        ++redoCount;
        afterUndoOrRedo();
    }
}

void PaletteRollEditor::redo()
{
    auto& manager = engine.getUndoManager();

    if (redoCount > 0 && manager.canRedo() && manager.redo())
    {
        ++undoCount;
        --redoCount;
        afterUndoOrRedo();
    }
}

void PaletteRollEditor::afterUndoOrRedo()
{
    // The edit's transaction also held the grooves it rebuilt, so undo and redo bring those
    // back themselves. Rebuilding them here would record new actions on the shared undo manager
    // and the next Undo would take those instead of the edit.
    if (auto* palette = getPalette())
        palette->rebuildChordsCache();

    if (onChordsRestored)
        onChordsRestored();
    else if (onChordsChanged)
        onChordsChanged();
    else
        engine.getChordManager().refreshPlaylistGrooves();

    rebuildRoll();
}

void PaletteRollEditor::selectPaletteChord (int paletteIndex)
{
    // A palette chord without notes has no slot; indexOf then gives -1, which is passed on as the
    // selection.
    selectChord (placedChordIndices.indexOf (paletteIndex));
}

void PaletteRollEditor::revertTo (const juce::ValueTree& snapshot)
{
    auto* palette = getPalette();

    if (palette == nullptr || ! snapshot.isValid())
        return;

    // Going through runEdit makes the revert a step of its own, so the edits it discards can be
    // brought back with Undo.
    runEdit ("Revert chords", [&] (juce::UndoManager*) { palette->rebuildFromTree (snapshot); });
}

void PaletteRollEditor::selectChord (int index)
{
    selectedChord = index;
    roll.setSelectedChord (index);
}

// Translates a slot and a note of the roll into a chord and its note index, using the tables of
// the last rebuildRoll. A null result means that no such note exists, and callers must then not
// use noteIndex.
ChordItem* PaletteRollEditor::findChordNote (int chordIndex, int rollNoteIndex, int& noteIndex)
{
    noteIndex = -1;
    auto* palette = getPalette();

    if (palette == nullptr || chordIndex < 0 || chordIndex >= noteIndexTable.size() || chordIndex >= placedChordIndices.size())
        return nullptr;

    const auto& row = noteIndexTable.getReference (chordIndex);

    if (rollNoteIndex < 0 || rollNoteIndex >= row.size() || row[rollNoteIndex] < 0)
        return nullptr;

    const int paletteIndex = placedChordIndices[chordIndex];

    // The palette may have become shorter since the tables were filled, so the stored index is
    // checked against its present size.
    if (paletteIndex >= palette->size())
        return nullptr;

    noteIndex = row[rollNoteIndex];
    return palette->getObject (paletteIndex);
}

void PaletteRollEditor::rebuildRoll()
{
    noteIndexTable.clear();
    placedChordIndices.clear();
    slotNames.clear();
    auto* palette = getPalette();
    // The rows scroll up and down in the view, so its vertical bar takes its share of the width.
    const int verticalBar = roll.getHeight() > viewport.getHeight() ? viewport.getScrollBarThickness() : 0;
    const double viewWidth = juce::jmax (viewport.getWidth() - verticalBar, 1);

    if (palette == nullptr)
    {
        keyOffset = 0;
        roll.setNotes ({}, {});
        // Without a palette the roll shows seven empty slots of 4 beats, 28 beats in all, squeezed
        // to no less than 18 pixels per beat.
        roll.setPixelsPerBeat (juce::jmax (viewWidth / 28.0, 18.0));
        roll.setSize (static_cast<int> (viewWidth), roll.getHeight());
        roll.setSlotBoundaries ({ 4.0, 8.0, 12.0, 16.0, 20.0, 24.0 });
        emptyLabel.setVisible (true);

        if (onRollRebuilt)
            onRollRebuilt();

        return;
    }

    // The key of the palette edited, not the current one's: a Lab page's palette stands in the
    // session key, and the chord manager moves a preview palette by its own key, so what the roll
    // shows is what its preview plays and what "Add Chords" adds.
    keyOffset = foldKeyOffset (engine.getPresetManager().getSessionKeyRoot() - palette->getPaletteKeyPitchClass());

    // The slot length.
    double t = 4.0;

    // With timing shown, all slots get the length of the longest chord, measured from its earliest
    // start to its last note end: a chord starting at 0.5 with a note at 1.5 lasting 2 beats needs
    // 1 + 2 = 3.
    if (showTiming && palette->size() > 0)
    {
        t = 0.0;

        for (auto* item : palette->getObjects())
        {
            const auto c = shownNotes (*item).chord;
            const double s0 = earliestStart (c);

            for (int i = 0; i < c.notes.size(); ++i)
            {
                const double start = i < c.noteStarts.size() ? c.noteStarts[i] : 0.0;
                const double length = i < c.noteLengths.size() ? c.noteLengths[i] : 0.0;
                t = juce::jmax (t, juce::jmax (start - s0, 0.0) + juce::jmax (length, 0.0));
            }
        }

        // Chords with next to no length would give slots too narrow to use, and a zero length
        // would break the scale below, so the usual 4 beats apply.
        if (t <= 0.1)
            t = 4.0;
    }

    slotLength = t;
    juce::Array<PianoRoll::Note> notes;
    juce::Array<PianoRoll::Span> spans;
    double m = 0.0;

    for (int index = 0; index < palette->size(); ++index)
    {
        const bool transformed = palette->getObject (index)->getAppliedTransformationType() != 0;
        const auto c = shownNotes (*palette->getObject (index)).chord;

        if (c.notes.isEmpty())
            continue;

        // The slot number counts only chords that have notes: if the palette's second chord is
        // empty, its third one lands in slot 1.
        const int k = spans.size();
        const double a = k * t;
        const double b = a + t;
        const double s0 = earliestStart (c);
        // Keeps at least 0.05 beats of room before the slot's end: with 4-beat slots a note 3.98
        // beats in is drawn at 3.95, and a length of 1 is cut to 0.05.
        const double maxStart = juce::jmax (t - 0.05, 0.0);
        juce::Array<int> row;

        for (int i = 0; i < c.notes.size(); ++i)
        {
            double start = 0.0;

            if (showTiming && i < c.noteStarts.size())
            {
                const double d = c.noteStarts[i] - s0;
                start = d < 0.0 ? 0.0 : juce::jmin (maxStart, d);
            }

            double length = showTiming && i < c.noteLengths.size() && c.noteLengths[i] > 0.0 ? c.noteLengths[i] : t;
            length = length < 0.05 ? 0.05 : juce::jmin (length, t - start);

            PianoRoll::Note note;
            // Pitches beyond 21..108 are drawn on the nearest edge row; the stored note keeps its
            // pitch.
            note.pitch = juce::jlimit (21, 108, c.notes[i] + keyOffset);
            note.start = a + start;
            note.length = length;
            note.velocity = i < c.velocities.size() ? c.velocities[i] : 100;
            note.chord = k;
            // Read before the row grows, so it is the position at which this note's index is added
            // below and at which findChordNote looks it up.
            note.noteInChord = row.size();
            note.status = transformed ? 2 : 0;
            notes.add (note);
            row.add (i);
        }

        PianoRoll::Span span;
        span.start = a;
        span.end = b;
        span.name = displayChordName (c.name);

        if (c.root.has_value())
            span.root = juce::jlimit (21, 108, *c.root + keyOffset);

        for (auto pitch : c.notes)
            span.pitchClasses.add (((juce::jlimit (21, 108, pitch + keyOffset) % 12) + 12) % 12);

        spans.add (span);
        // These tables grow together with the spans, so one slot number means the same chord in
        // all of them.
        noteIndexTable.add (row);
        placedChordIndices.add (index);
        slotNames.add (span.name);
        m = b;
    }

    const int n = spans.size();
    // Room for seven slots, or more if there are more chords: three chords of 4 beats give max
    // (28, 12) = 28, and nine give max (28, 36) = 36. The case n == 0 avoids dividing by zero.
    const double total = n == 0 ? numSlots * t : juce::jmax (m * numSlots / n, m);
    roll.setPixelsPerBeat (juce::jmax (viewWidth / total, 18.0));

    juce::Array<double> bounds;

    for (const auto& s : spans)
    {
        bounds.add (s.start);
        bounds.add (s.end);
    }

    // Divides the space after the last chord into the empty slots: three chords of 4 beats end at
    // 12, and the steps of 16 / 4 add 16, 20 and 24. The inner test prevents a division by zero at
    // seven chords, where the loop still runs once.
    for (int j = 1; j < numSlots - n || j == 1; ++j)
        if (numSlots - n > 0)
            bounds.add (m + j * (total - m) / (numSlots - n));

    std::sort (bounds.begin(), bounds.end());
    juce::Array<double> cleaned;

    // Neighbouring chords both add the line between them, and the outer edges are not slot
    // boundaries. Comparing with the last value kept is enough because the list is sorted; the
    // tolerance absorbs rounding differences.
    for (auto v : bounds)
        if (v > 1e-6 && v < total - 1e-6 && (cleaned.isEmpty() || std::abs (v - cleaned.getLast()) > 1e-6))
            cleaned.add (v);

    roll.setSlotBoundaries (cleaned);
    roll.setNotes (notes, spans);
    roll.setSize (juce::jmax (roll.getWidth(), static_cast<int> (viewWidth)), roll.getHeight());
    roll.setSelectedChord (selectedChord);
    emptyLabel.setVisible (n == 0);

    if (onRollRebuilt)
        onRollRebuilt();
}

juce::String PaletteRollEditor::displayChordName (const juce::String& name) const
{
    return keyOffset != 0 ? transposeChordName (name, keyOffset) : name;
}

void PaletteRollEditor::resized()
{
    auto area = getLocalBounds();
    auto keys = area.removeFromLeft (keyboardWidth);
    // The keyboard ends above the horizontal scroll bar, so that it covers the same height as the
    // visible rows.
    keyboard.setBounds (keys.withTrimmedBottom (viewport.getScrollBarThickness()));
    viewport.setBounds (area);
    emptyLabel.setBounds (area);
    // Comes last because the scale is worked out from the viewport's new width.
    rebuildRoll();
}

void PaletteRollEditor::centreKeyboardOnRoll()
{
    // Both start outside the roll's range and crossed over, so that hi < lo still holds after the
    // loop if there were no notes; the view then centres on 60.
    int lo = PianoRoll::highestPitch + 1, hi = PianoRoll::lowestPitch - 1;

    for (const auto& n : roll.getNotes())
    {
        lo = juce::jmin (lo, n.pitch);
        hi = juce::jmax (hi, n.pitch);
    }

    if (hi < lo)
        lo = hi = 60;

    // The middle between the top of the highest note's row and the bottom of the lowest one's. The
    // position is then limited so that the view does not scroll past either end of the roll.
    const int middle = juce::roundToInt ((PianoRoll::rowTop (hi) + PianoRoll::rowTop (lo) + PianoRoll::rowHeight (lo)) / 2.0f);
    const int maxY = juce::jmax (0, roll.getHeight() - viewport.getMaximumVisibleHeight());
    viewport.setViewPosition (viewport.getViewPositionX(), juce::jlimit (0, maxY, middle - viewport.getMaximumVisibleHeight() / 2));
    keyboard.setScrollOffset (viewport.getViewPositionY());
}
} // namespace brc
