/*
 * Edits the notes of one chord item in its value tree, addressing a note by its position among the
 * list's "NOTE" children. Adding, moving and removing pick the shown list, write to it and then
 * rename the chord from its stored notes, in that order, since the naming reads the list back. A
 * timing change skips the naming. remapNotes stands apart: it works from a snapshot of pitches
 * taken earlier and leaves the name to its caller.
 */
#include "ui/palette/ChordNoteEdits.h"

#include "chords/ChordItem.h"
#include "chords/ChordNoteLists.h"
#include "core/Identifiers.h"

namespace brc::ChordNoteEdits
{
namespace
{
// Type 0 means that no transformation is applied, so the stored notes are the ones on show.
bool editsOwnNotes (ChordItem& chord) { return chord.getAppliedTransformationType() == 0; }

juce::ValueTree nthNote (const juce::ValueTree& list, int n)
{
    if (n < 0)
        return {};

    int index = 0;

    // The index moves on for "NOTE" children alone, because && stops at the type test: with the
    // children NOTE, other, NOTE, n = 1 gives the third child.
    for (const auto& child : list)
        if (child.hasType (ids::NOTE) && index++ == n)
            return child;

    return {};
}

int countNotes (const juce::ValueTree& list)
{
    int count = 0;

    for (const auto& child : list)
        count += child.hasType (ids::NOTE) ? 1 : 0;

    return count;
}

void updateNameFromNotes (ChordItem& chord, juce::UndoManager* undo)
{
    juce::Array<int> notes;

    for (const auto& child : chord.state.getChildWithName (ids::NOTE_LIST))
        if (child.hasType (ids::NOTE))
            notes.add (child[ids::midi]);

    // An empty list or an unknown set of notes leaves the old name standing.
    if (notes.isEmpty())
        return;

    const auto symbol = detectChordSymbol (notes);

    if (symbol.isNotEmpty())
        chord.state.setProperty (ids::chord_name, symbol, undo);
}

void afterEdit (ChordItem& chord, juce::UndoManager* undo)
{
    if (editsOwnNotes (chord))
        updateNameFromNotes (chord, undo);
}
} // namespace

juce::ValueTree shownNoteList (ChordItem& chord)
{
    return chord.state.getChildWithName (editsOwnNotes (chord) ? ids::NOTE_LIST : ids::TRANSFORMED_NOTE_LIST);
}

int addNote (ChordItem& chord, int midi, double start, double length, int velocity, juce::UndoManager* undo)
{
    auto list = shownNoteList (chord);

    if (!list.isValid())
        return -1;

    // Counted before the append, so the result is also the new note's index for the other edits.
    const int before = countNotes (list);
    // The node is filled without undo because it is not in the tree yet; the append is the one
    // undoable step.
    juce::ValueTree note (ids::NOTE);
    note.setProperty (ids::midi, midi, nullptr);
    note.setProperty (ids::velocity, velocity, nullptr);
    note.setProperty (ids::start_time_in_beats, start, nullptr);
    note.setProperty (ids::duration_in_beats, length, nullptr);
    note.setProperty (ids::is_root, false, nullptr);
    list.appendChild (note, undo);
    afterEdit (chord, undo);
    return before;
}

void setNoteNumber (ChordItem& chord, int n, int midi, juce::UndoManager* undo)
{
    auto note = nthNote (shownNoteList (chord), n);

    if (!note.isValid())
        return;

    note.setProperty (ids::midi, midi, undo);
    afterEdit (chord, undo);
}

void setNoteTiming (ChordItem& chord, int n, double start, double length, juce::UndoManager* undo)
{
    auto note = nthNote (shownNoteList (chord), n);

    if (!note.isValid())
        return;

    note.setProperty (ids::start_time_in_beats, start, undo);
    note.setProperty (ids::duration_in_beats, length, undo);
}

void removeNote (ChordItem& chord, int n, juce::UndoManager* undo)
{
    auto list = shownNoteList (chord);

    // A missing list counts 0 notes and ends here too.
    if (countNotes (list) <= 1)
        return;

    auto note = nthNote (list, n);

    if (!note.isValid())
        return;

    const bool wasRoot = static_cast<bool> (note.getProperty (ids::is_root, false));
    list.removeChild (note, undo);

    if (wasRoot)
        if (auto first = nthNote (list, 0); first.isValid())
            first.setProperty (ids::is_root, true, undo);

    afterEdit (chord, undo);
}

// Pitches are read from the snapshot, not from the tree, so a drag may call this again and again:
// a snapshot note of 60 mapped by +2 and later by +3 becomes 62 and then 63, not 65.
void remapNotes (ChordItem& chord, const ChordNoteNumbers& snapshot, const std::function<int (int)>& map, juce::UndoManager* undo)
{
    const auto rewrite = [&] (juce::ValueTree list, const juce::Array<int>& from)
    {
        int i = 0;

        // The loop variable is a handle to the shared node, so setting its property changes the
        // list itself.
        for (auto note : list)
        {
            if (! note.hasType (ids::NOTE))
                continue;

            if (i >= from.size())
                break;

            note.setProperty (ids::midi, map (from[i++]), undo);
        }
    };

    rewrite (chord.state.getChildWithName (ids::NOTE_LIST), snapshot.notes);

    const int type = chord.getAppliedTransformationType();

    // For the other types the transformed list is left as it is; a caller that has an inversion
    // applied must apply it again afterwards, as the dialog's chord drag does.
    if (type == 1 || type == 3)
        rewrite (chord.state.getChildWithName (ids::TRANSFORMED_NOTE_LIST), snapshot.transformedNotes);

    const auto& entries = chord.voicings.getObjects();

    for (int e = 0; e < juce::jmin (entries.size(), snapshot.voicings.size()); ++e)
    {
        if (entries[e] == nullptr)
            continue;

        const auto& notes = entries[e]->notes.getObjects();
        const auto& from = snapshot.voicings.getReference (e);

        for (int n = 0; n < juce::jmin (notes.size(), from.size()); ++n)
            notes[n]->midi.setValue (map (from[n]), undo);
    }
}
} // namespace brc::ChordNoteEdits
