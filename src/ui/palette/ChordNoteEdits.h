#pragma once

#include "chords/Chord.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace brc
{
class ChordItem;

/**
    The note edits of the palette editor on one chord item. Each edits the chord's shown list
    ("TRANSFORMED_NOTE_LIST" while a transformation is applied, else "NOTE_LIST"), counts only
    "NOTE" children and writes through the given undo manager (may be null). An edit of the
    chord's own notes renames the chord from its notes when a chord symbol is found.

    Message thread.
*/
namespace ChordNoteEdits
{
/** Appends a note; returns the number of notes before it (-1 without a list). */
int addNote (ChordItem& chord, int midi, double start, double length, int velocity, juce::UndoManager* undo);

/** The n-th note's number (nothing for a note that does not exist). */
void setNoteNumber (ChordItem& chord, int n, int midi, juce::UndoManager* undo);

/** The n-th note's start and length in beats (the name stays). */
void setNoteTiming (ChordItem& chord, int n, double start, double length, juce::UndoManager* undo);

/** Removes the n-th note, only while the list holds more than one; a removed root passes the
    root mark to the first remaining note. */
void removeNote (ChordItem& chord, int n, juce::UndoManager* undo);

/** Rewrites the "midi" of every note from the snapshot through map: the note list, the
    transformed list while a chord style or random voicing applies, and the voicing entries
    (entries and notes past the snapshot stay). */
void remapNotes (ChordItem& chord, const ChordNoteNumbers& snapshot, const std::function<int (int)>& map, juce::UndoManager* undo);

/** The list the edits work on. */
juce::ValueTree shownNoteList (ChordItem& chord);
} // namespace ChordNoteEdits
} // namespace brc
