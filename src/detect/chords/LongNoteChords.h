// Chord grouping of transcribed notes: sustained notes carry the harmony.

#pragma once

#include "detect/DetectionTypes.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace brc
{
/** Settings of the chord grouping of the audio path; fixed when the extractor is made. */
struct ChordExtractionParams
{
    bool useOnsetClustering = true;        ///< this grouping rather than the fuzzy one
    double mergeGap = 0.25;                ///< beats; largest gap over which equal chords join
    double longNoteThreshold = 0.25;       ///< seconds; least duration of a long note
    double clusterTolerance = 0.15;        ///< seconds; greatest start distance from a cluster's first note
    double ghostAmplitudeThreshold = 0.25; ///< passed to the short-note check
    int minNotesPerChord = 2;              ///< least notes of a cluster and of a chord
    double spanningNoteMinOverlap = 0.1;   ///< seconds; least overlap that adds a long note to a cluster
};

/** The chords of raw note events (seconds): long notes of MIDI 36 to 96 clustered by start,
    spanning notes carried over, validated short notes admitted, quiet upper octaves dropped and
    equal neighbours joined. Records in beats (seconds x bpm / 60) with absolute note starts and
    ends and the lowest pitch as root. Thread: the extractor's worker thread (any). Allocates;
    logs every step. */
juce::Array<ChordInfo> extractChordsFromLongNotes (const ChordExtractionParams& params, const std::vector<NoteEvent>& notes,
                                                   double bpm);

/** Sorts by start beat and joins neighbours with the same pitch text whose gap is at most
    maxGap beats (overlaps included); a joined chord keeps the first one's fields but the end. */
void mergeDuplicateChords (juce::Array<ChordInfo>& chords, double maxGap);

/** Turns the absolute note starts and ends of these records into beats from each chord's start,
    the form every delivered chord carries. A note that sounds from before its chord (a bass note
    carried over from the chord before) starts at the chord's start and keeps its end, so its
    length is what it sounds inside the chord. Thread: any. */
void makeNoteTimesRelativeToChord (juce::Array<ChordInfo>& chords);
} // namespace brc
