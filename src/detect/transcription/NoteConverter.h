// Note events from the posteriorgrams of the transcription networks.

#pragma once

#include "detect/DetectionTypes.h"

#include <vector>

namespace brc
{
/** The settings of one conversion. The audio run overwrites the thresholds, the minimum length,
    the two flags, the bend mode and the tolerance before every transcription. */
struct NoteConversionParams
{
    float onsetThreshold = 0.3f;      ///< least onset value that can start a note
    float frameThreshold = 0.5f;      ///< note activity below this counts as silence
    float minNoteLengthMs = 47.0f;    ///< notes must be longer than this
    bool inferOnsets = true;          ///< add onsets inferred from the note activity
    float maxFrequency = -1.0f;       ///< Hz; negative = no limit
    float minFrequency = -1.0f;       ///< Hz; negative = no limit
    bool energyPass = true;           ///< run the second, energy-seeded pass
    int pitchBendMode = 0;            ///< 0 no bends; 1 bends cleared on overlapping notes; 2 bends kept
    float energyToleranceMs = 70.0f;  ///< silence that ends a note
};

/**
    Turns the note, onset and contour posteriorgrams into note events: an onset pass started by
    onset peaks, an energy pass seeded by the strongest remaining activity, a merge of
    overlapping notes of one pitch and per-frame pitch bends from the contour.

    Millisecond settings become frame counts by dividing by 23.219954 ms (two hops), so that
    70 ms is 3 frames and 100 ms is 4.

    Thread: the extractor's worker thread (any thread; no shared state). Allocates.
*/
class NoteConverter
{
public:
    /** The note events, sorted by start frame and end frame. frames and onsets are N rows of 88
        values; contour is N rows of 264 values (only read when bends are on; missing rows give
        bends of 0). */
    static std::vector<NoteEvent> convert (const Posteriorgram& frames, const Posteriorgram& onsets,
                                           const Posteriorgram& contour, NoteConversionParams params);

    /** Onsets inferred from rises of the note activity over lagCount frames, scaled to the
        strongest onset, and the larger of them and the given onsets per cell. */
    static Posteriorgram getInferredOnsets (const Posteriorgram& onsets, const Posteriorgram& frames, int lagCount = 2);

    /** MIDI pitch of a frequency in Hz, rounded half away from zero. */
    static int hzToMidi (float hz);

    /** Milliseconds to the frame counts the passes work with (divided by 23.219954, rounded). */
    static int msToFrameCount (float milliseconds);

    /** Joins overlapping events of one pitch (the list must be sorted by start frame). */
    static void mergeOverlappingSamePitchNotes (std::vector<NoteEvent>& events);

    /** One bend per frame of each event: the contour bin near the note's own bin (within
        tolerance bins) with the largest Gaussian-weighted value, minus the note's bin. */
    static void addPitchBends (std::vector<NoteEvent>& events, const Posteriorgram& contour, int tolerance = 25);

    /** Clears the bends of every pair of events that overlap in time. */
    static void dropOverlappingPitchBends (std::vector<NoteEvent>& events);
};
} // namespace brc
