// The records that pass between the stages of chord detection and out to its listener.

#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace brc
{
/** How far a detection run has come: value 0 to 1 and a short stage text for the user. */
struct ExtractionProgress
{
    float value = 0.0f;
    juce::String stage;
};

/** A detected key: mode 0 major, 1 minor; tonic a pitch class 0 to 11 with C = 0. {-1, -1} is
    no key. */
struct DetectedKey
{
    int mode = -1;
    int tonic = -1;

    bool isValid() const noexcept { return mode >= 0 && tonic >= 0; }
    bool operator== (const DetectedKey& other) const noexcept { return mode == other.mode && tonic == other.tonic; }
    bool operator!= (const DetectedKey& other) const noexcept { return ! operator== (other); }
};

/** The raw chord record every chord extractor returns, times in beats. The per-note arrays
    follow the order of the numbers in pitchList; whether noteStarts and noteEnds are absolute
    or relative to startBeat is stated by the extractor that made the record. */
struct ChordInfo
{
    juce::String pitchList;            ///< ascending MIDI note numbers joined with ", "
    double startBeat = 0.0;
    double endBeat = 0.0;
    juce::Array<double> noteStarts;
    juce::Array<int> velocities;
    juce::Array<double> noteEnds;
    std::optional<int> rootPitch;      ///< MIDI note number of the root, when known
};

/** One transcribed note of the audio path, in seconds and in analysis frames (256 samples at
    22050 Hz; the end frame is exclusive). */
struct NoteEvent
{
    double startTime = 0.0;            ///< seconds
    double endTime = 0.0;              ///< seconds
    int startFrame = 0;
    int endFrame = 0;
    int pitch = 0;                     ///< MIDI note number, 21 to 108
    double amplitude = 0.0;            ///< mean note activity, 0 to 1
    std::vector<int> pitchBends;       ///< one per frame of the note, in thirds of a semitone
};

/** One note of a note list in beats, as the MIDI path and the note-list chord groupings read it. */
struct DetectionNote
{
    int noteNumber = 0;                ///< 0 to 127
    double startBeat = 0.0;
    double lengthInBeats = 0.0;        ///< never below 0
    int velocity = 0;                  ///< 0 to 127
    bool muted = false;

    double endBeat() const noexcept { return startBeat + lengthInBeats; }
};

using DetectionNotes = std::vector<DetectionNote>;

/** A posteriorgram of the transcription networks: one row per analysis frame, values 0 to 1.
    Note and onset rows hold 88 values (bin k is MIDI note 21 + k); contour rows hold 264 (three
    bins per semitone). */
using Posteriorgram = std::vector<std::vector<float>>;

/** Analysis frames per second of the transcription (256-sample hop at 22050 Hz). */
constexpr double transcriptionFrameRate = 22050.0 / 256.0;
} // namespace brc
