// Chord groupings of a note list: fuzzy onset groups, chord sheets over root notes, and runs of
// overlapping notes.

#pragma once

#include "detect/DetectionTypes.h"

#include <juce_core/juce_core.h>

namespace brc
{
/** The chords of a chord-sheet note list, or no chords and the reason extraction stopped. */
struct RootNoteExtractionResult
{
    juce::Array<ChordInfo> chords;
    juce::String errorMessage;
};

/**
    Chord groupings that work on a sorted copy of a note list (beats) and leave the list alone.
    Thread: any; the caller owns the notes for the call. Allocates.
*/
struct NoteListChords
{
    /** Notes starting within a window of the group's first note; the window, the least note
        length and the least chord length follow from the tolerance t (0 to 1). Groups of three
        or more notes become chords with note times relative to the chord start. */
    static juce::Array<ChordInfo> extractChordsFuzzy (const DetectionNotes& notes, float tolerance);

    /** Every note at or below MIDI 24 is a chord root lasting its length; the higher notes that
        start while it sounds are its chord. Overlapping roots stop extraction with a message. */
    static RootNoteExtractionResult extractChordsByRootNotes (const DetectionNotes& notes);

    /** Runs of notes (in start order) that start before the run's first note has ended; note
        times relative to the chord start, the root from the music-theory library or the lowest
        pitch. */
    static juce::Array<ChordInfo> extractChordsByOverlap (const DetectionNotes& notes);
};
} // namespace brc
