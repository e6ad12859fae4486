#pragma once

#include "chords/Chord.h"

#include <optional>
#include <vector>

/*  Voicing arithmetic on plain chord records: inversions, the strum voicing, random voicings,
    and note patterns that lift a chord's rhythm (onsets, velocities and lengths per pitch row)
    off one set of pitches and lay it onto another.

    All functions are pure and may run on any thread; they allocate their results.
    applyInversion and applyStrumVoicing are also used by the transformers. */
namespace brc
{
/** One event of a note pattern; row is the index of the event's pitch among the pattern's
    distinct pitches, counted from the lowest. */
struct NotePatternEvent
{
    double startBeat = 0.0;
    int velocity = 100;
    double lengthBeats = 0.25;
    int row = 0;
};

/** A rhythm without pitches: events in the source's order, and the number of distinct pitches
    of the source (0 for an empty one). */
struct NotePattern
{
    std::vector<NotePatternEvent> events;
    int rowCount = 0;
};

/** Ascending, repeats removed. */
std::vector<int> sortAndRemoveDuplicates (const std::vector<int>& values);

/** The notes, then the same notes 12, 24, ... semitones higher (skipping values already
    present), until count values exist. */
std::vector<int> extendChordByOctaves (const std::vector<int>& notes, int count);

/** Sorts the notes highest first (stable) and moves them by octaves `amount` steps: upwards for
    a positive amount (the first step also raises the lowest note), downwards for a negative one.
    The result stays in the sorted order; sourceIndexOut, when given, receives each result
    note's input position. {60, 64, 67} with 1 gives {67, 76, 72}; with -1 {67, 52, 60}. */
juce::Array<int> applyInversion (const juce::Array<int>& notes, int amount, juce::Array<int>* sourceIndexOut);

/** The most steps an inversion of noteCount notes takes; a larger amount (a stored one may be
    anything) counts as this many. After 12 rounds every note but the highest has moved 12
    octaves, off the keyboard whichever way, so more steps change nothing that sounds, while the
    notes stay far from the int range. */
juce::int64 maxInversionSteps (int noteCount);

/** The step arithmetic of applyInversion on the notes in their given order (no sorting):
    {60, 64, 67} with 1 gives {60, 76, 79}. */
juce::Array<int> applyStrumVoicing (const juce::Array<int>& notes, int amount);

/** The voiced notes with the onset, velocity and length of the source note each came from
    (sourceIndex[p], where the source has that entry); name, start and end of the source; the
    given root; no voicings. */
Chord chordFromVoicedNotes (const ChordNoteData& source, const juce::Array<int>& voiced,
                            const juce::Array<int>& sourceIndex, std::optional<int> root);

/** The chord inverted by amount steps, each note keeping its own rhythm; unchanged for amount 0
    or no notes. The record's second root is kept. */
ChordNoteData applyInversionVoicing (const ChordNoteData& notes, int amount);

/** An inversion step count in -3..3, never 0, drawn from the generator (one or two draws). */
int randomInversionSteps (juce::Random& random);

/** applyInversionVoicing with randomInversionSteps drawn from juce::Random seeded with the
    seed: the same seed always gives the same voicing. */
ChordNoteData applyRandomVoicing (const ChordNoteData& notes, int seed);

/** The rhythm of the events by pitch row. */
NotePattern extractNotePattern (const std::vector<ChordNoteEvent>& events);

/** The pattern laid onto the pitches (see the design notes): with extension and at least as
    many rows as pitches, the pitches are extended by octaves to one per row; otherwise each
    target pitch, lowest first, takes the row lround((rows - 1) * i / (targets - 1)). */
std::vector<ChordNoteEvent> applyNotePattern (const NotePattern& pattern, const std::vector<int>& pitches,
                                              bool extendPitches);
} // namespace brc
