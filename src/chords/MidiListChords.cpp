// The chord groupings of a MIDI list; the groupings themselves belong to chord detection.

#include "chords/MidiList.h"

#include "detect/MidiListNotes.h"
#include "detect/chords/NoteListChords.h"

#include <algorithm>

namespace brc
{
// Sorts the list's own array and returns that same array, so the new order stays in the list for
// later readers.
juce::Array<MidiNote*>& MidiList::getSortedNotes()
{
    // Stable, so notes that start on the same beat, as in a chord, keep the order they had among
    // themselves.
    std::stable_sort (objects.begin(), objects.end(),
                      [] (const MidiNote* a, const MidiNote* b) { return a->startBeat < b->startBeat; });
    return objects;
}

juce::Array<ChordInfo> MidiList::extractChordsFuzzy (float tolerance) const
{
    return NoteListChords::extractChordsFuzzy (MidiListNotes::notesOf (*this), tolerance);
}

RootNoteExtractionResult MidiList::extractChordsByRootNotes() const
{
    return NoteListChords::extractChordsByRootNotes (MidiListNotes::notesOf (*this));
}

juce::Array<ChordInfo> MidiList::extractChordsByOverlap() const
{
    return NoteListChords::extractChordsByOverlap (MidiListNotes::notesOf (*this));
}
} // namespace brc
