// Chord extraction from a MIDI note list by onset regions.

#pragma once

#include "detect/DetectionTypes.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace brc
{
/**
    Cuts a note list (beats) into regions between note onsets, samples each region every eighth
    of a beat, votes for the most frequent set of sounding pitch classes (MIDI 48 to 84, lowest
    note per class, at least three classes) and keeps the winner when it has at least a quarter
    of the votes; equal neighbouring chords are joined. The records carry absolute note starts
    and ends. Thread: the extractor's worker thread (any). Allocates; logs.
*/
struct OnsetRegionChords
{
    /** Sorts notes by start beat in place. bpm only reaches the log. The sample points of a
        region are those of the definition (every eighth of a beat from its start), counted in
        one sweep over the notes' starts and ends, so the work grows with the notes and not with
        the regions' lengths; the first 1,000 regions are logged. Empty when shouldExit (asked
        every 256 regions; may be empty) says so. */
    static juce::Array<ChordInfo> extractChordsHybrid (DetectionNotes& notes, double bpm, const std::function<bool()>& shouldExit = {});

    /** Means of the onset clusters: a start joins a cluster when it lies at most tolerance
        beats after the cluster's first start. Ascending. */
    static std::vector<double> detectOnsets (const DetectionNotes& notes, double tolerance);

    /** Ascending, keeping only the lowest note of each pitch class. */
    static juce::Array<int> lowestPitchPerPitchClass (const juce::Array<int>& pitches);

    /** The last road for a file whose chords are played one note at a time (a dry arpeggio):
        the notes that start in each bar of beatsPerBar beats (bars counted from beat 0) form
        one chord when they hold at least three pitch classes that the chord dictionary names
        and at most a third of the moves from note to note (in start order) are steps of one or
        two semitones: an arpeggio leaps between chord tones, a melody moves by steps and stays
        no chord. The lowest note of each class is kept;
        the chord runs from the bar's first start to its latest note end; note starts and ends
        are absolute, the root is the named chord's. Equal neighbours are joined as above. Any
        thread; allocates; logs one line per chord. */
    static juce::Array<ChordInfo> extractChordsByBars (const DetectionNotes& notes, double beatsPerBar);

    /** Sorts by start beat and joins neighbours with the same pitch text whose gap is at most
        maxGap beats; a joined chord keeps the first one's fields but the end. */
    static void mergeDuplicateMidiChords (juce::Array<ChordInfo>& chords, double maxGap);
};
} // namespace brc
