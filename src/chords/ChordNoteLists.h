#pragma once

#include "chords/Chord.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <string>
#include <vector>

/*  Reading and writing the "NOTE" lists of the chord model ("NOTE_LIST", "ORIGINAL_NOTE_LIST",
    "TRANSFORMED_NOTE_LIST" and the lists inside voicing entries), and the reductions of a note
    set that several parts of the program share. Message thread (tree access) unless a function
    says otherwise; all allocate their results. */
namespace brc
{
/** The playback record of a note list: per "NOTE" child in order its "midi" (0 when missing),
    "start_time_in_beats" (0), "velocity" (100) and "duration_in_beats" (0.25); the last note
    flagged "is_root" is the root (of the chord and of the record). The name is the detected
    symbol of the notes when one is found, else the given name, else "?" (an empty list keeps
    the given name). Children of other types are skipped. */
ChordNoteData chordFromNoteList (const juce::ValueTree& noteList, const juce::String& name);

/** What the music-theory library's chord detection is given for a note set: the sharp
    pitch-class name ("C", "C#" .. "B") of every note in 0..127, lowest note first, repeats kept.
    Any thread; allocates. */
std::vector<std::string> chordDetectionNoteNames (const juce::Array<int>& midiNotes);

/** The chord symbols the music-theory library finds for a note set (chordDetectionNoteNames),
    best first, the lowest note as the bass. Empty when none is found. Any thread; allocates. */
std::vector<std::string> chordSymbolCandidates (const juce::Array<int>& midiNotes);

/** The best of chordSymbolCandidates, empty when none is found. Any thread; allocates. */
juce::String detectChordSymbol (const juce::Array<int>& midiNotes);

/** Every note minus the root, ascending, without repeats (negative below the root; not folded
    into an octave). Any thread. */
juce::Array<int> getIntervalsFromRoot (const juce::Array<int>& notes, int root);

/** Root (the given one, else the lowest note), intervals from it and its octave (root / 12 - 1,
    -2 for a negative root). No notes, or root -1, give root -1, no intervals and octave -1.
    Any thread. */
ChordShape chordShapeFromNotes (const Chord& chord, std::optional<int> root);

/** The "midi" values of the "NOTE" children in order (-1 for a note without one); an invalid
    tree gives an empty array. */
juce::Array<int> collectNoteListMidi (const juce::ValueTree& noteList);

/** The distinct "midi" values of the "NOTE" children, ascending, and the root: the first note
    flagged "is_root", else the lowest note, else -1. An invalid tree gives no notes, root -1. */
ChordNoteNumbersAndRoot collectChordNoteNumbers (const juce::ValueTree& noteList);

/** Appends one "NOTE" child with "midi", "start_time_in_beats", "velocity",
    "duration_in_beats" and "is_root", in that order, through the undo manager (may be null). */
void appendNoteNode (juce::ValueTree& noteList, const ChordNote& note, juce::UndoManager* undoManager);

/** Replaces the children of the list by one "NOTE" per event; "is_root" is true only on the
    first event whose note equals root. When no event matched and the list has children, the
    first child becomes the root (written without undo). */
void writeNotesToNoteList (juce::ValueTree noteList, const std::vector<ChordNoteEvent>& events, int root,
                           juce::UndoManager* undoManager);

/** The "NOTE" children of a note list as events: "midi" 0, "velocity" 100,
    "start_time_in_beats" 0 and "duration_in_beats" 0.25 where a note lacks them. */
std::vector<ChordNoteEvent> readNoteEvents (const juce::ValueTree& noteList);

/** The notes of a chord as events: velocity 100, onset 0 and length 0.25 where the chord has
    no entry. Any thread. */
std::vector<ChordNoteEvent> chordNoteEvents (const Chord& chord);
} // namespace brc
