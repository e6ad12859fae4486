// Clean-up of the transcribed notes: onset clustering with ghost removal, the key and scale
// filter, and the joining of fragmented notes.

#pragma once

#include "chords/MidiList.h"
#include "detect/DetectionTypes.h"

#include <array>
#include <vector>

namespace brc
{
/** Settings of the note clean-up; the audio run rewrites them before every run. */
struct NoteOptions
{
    float ghostAmplitudeRatio = 0.4f;   ///< an overtone below this share of the loudest note is a ghost
    float onsetPeakThreshold = 0.5f;    ///< least smoothed onset strength of a peak
    int peakWindowFrames = 15;          ///< frames searched on each side of a peak; least peak distance
    float snapToleranceMs = 150.0f;     ///< greatest distance of a note start from its peak
    bool verbose = false;               ///< log the details of onset clustering
    int keyRoot = 3;                    ///< counted from A: 0 = A, 3 = C, 11 = G#
    int scaleType = 0;                  ///< 0 none, 1 major, 2 natural minor
    int outOfScaleMode = 1;             ///< 1 drop notes outside the scale; else move them a semitone
    int minMidiNote = 21;
    int maxMidiNote = 108;
};

/**
    The note clean-up of the audio path. Functions of their inputs; only
    consolidateFragmentedNotes changes its argument. Thread: the extractor's worker thread (any
    thread; no shared state). Allocates; logs through juce::Logger.
*/
struct NoteCleanup
{
    /** Onset peak times in seconds (ascending) of an N x 88 onset posteriorgram. */
    static std::vector<double> detectOnsetPeaks (const NoteOptions& options, const Posteriorgram& onsets);

    /** The raw notes with their starts snapped to the nearest onset peak and the weak octave and
        fifth overtones of each onset cluster removed. */
    static std::vector<NoteEvent> applyOnsetClustering (const NoteOptions& options, const std::vector<NoteEvent>& rawNotes,
                                                        const Posteriorgram& onsets);

    /** The notes within the MIDI range, filtered by (or moved into) the scale. */
    static std::vector<NoteEvent> postProcessNotes (const NoteOptions& options, const std::vector<NoteEvent>& notes);

    /** The seven pitch classes (C = 0) of a scale; seven zeros for scale type 0. */
    static std::array<int, 7> buildScale (int keyRoot, int scaleType);

    /** What joining fragments of one pitch does to a note array: new lengths (index, beats) and
        the indices of the notes merged away. Gaps between -0.001 and maxGap beats join. */
    struct Consolidation
    {
        std::vector<std::pair<size_t, double>> newLengths;
        std::vector<size_t> removed;
        int merges = 0;
    };
    static Consolidation planFragmentConsolidation (const DetectionNotes& notes, double maxGap);

    /** Joins consecutive fragments of one pitch in place; the result is sorted by start beat. */
    static void consolidateFragmentedNotes (DetectionNotes& notes, double maxGap);

    /** The same on a MIDI list: survivors get their new "note_length_in_beats", merged notes
        are removed from the list's tree (and so from the list); the array ends sorted. */
    static void consolidateFragmentedNotes (MidiList& list, double maxGap);
};

/** Sorts notes by start beat, ascending, keeping the order of equal starts. */
void sortByStartBeat (DetectionNotes& notes);
} // namespace brc
