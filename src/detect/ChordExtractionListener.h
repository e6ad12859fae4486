// The callback interface of chord detection.

#pragma once

#include "chords/MidiList.h"
#include "detect/DetectedChord.h"
#include "detect/DetectionTypes.h"

#include <memory>
#include <optional>

namespace brc
{
/** The notes behind a run's chords, positions and lengths in beats. */
using DetectedNoteList = MidiList;

/**
    Receives the progress and the result of a chord-detection run. Every call arrives on the
    message thread.
*/
class ChordExtractionListener
{
public:
    virtual ~ChordExtractionListener() = default;

    /** The end of a run. On success chords holds an optional (empty when no chord was found)
        and notes the note list, key the detected key and errorText is empty; on failure both
        pointers are null, key is {-1, -1} and errorText says what went wrong. Ownership of
        both objects passes to the listener. */
    virtual void extractionFinished (std::unique_ptr<std::optional<juce::Array<Chord>>> chords,
                                     std::unique_ptr<DetectedNoteList> notes, DetectedKey key,
                                     const juce::String& errorText) = 0;

    /** The run has come this far. */
    virtual void progressChanged (ExtractionProgress progress) = 0;
};
} // namespace brc
