// Admission of short notes to a chord cluster of the audio path.

#pragma once

#include "detect/DetectionTypes.h"

#include <vector>

namespace brc
{
/** One cluster of the chord grouping: its time span in seconds and the notes that belong to it
    (pointers into the caller's note list, which outlives the cluster). */
struct NoteCluster
{
    double start = 0.0;
    double end = 0.0;
    std::vector<const NoteEvent*> longNotes;
    std::vector<const NoteEvent*> shortNotes;
    std::vector<const NoteEvent*> validatedShortNotes;
};

/** Fills the cluster's validatedShortNotes with the short notes that are in the harmonic range
    36 to 90, are no overtone of a long note (12, 19, 24, 28 or 31 semitones above it), are loud
    and long enough and add a pitch class the long notes lack. A pitch played two or more times
    is judged by its durations alone and its loudest note admitted. Every decision is logged.
    Thread: the extractor's worker thread (any). Allocates. */
void validateShortNotes (NoteCluster& cluster, double ghostAmplitudeThreshold, double minShortNoteDuration);
} // namespace brc
