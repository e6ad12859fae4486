// The chord-detection worker of audio files.

#pragma once

#include "detect/ChordExtractorThread.h"

#include <functional>

namespace brc
{
/**
    The worker of an audio run. It differs from the MIDI worker in its cancellation: a cancel
    that arrives while its thread runs leaves a callback in the worker, which runs on the
    message thread (instead of any delivery) once the stopped run has triggered its update.

    The audio pipeline (decoding, separation, transcription) is not part of this build: the run
    ends with an error text that says so, which the listener receives like any other failure.

    Threads: see ChordExtractorThread; the cancellation callback is set, cleared and run on the
    message thread only.
*/
class AudioChordExtractor : public ChordExtractorThread
{
public:
    explicit AudioChordExtractor (const juce::File& file);
    ~AudioChordExtractor() override;

    /** The text of a run while the audio pipeline is not available. */
    static juce::String notAvailableText() { return "Chord detection from audio files is not available in this version."; }

    void setCancellationCallback (std::function<void()> callback) { cancellationCallback = std::move (callback); }
    void clearCancellationCallback() { cancellationCallback = nullptr; }
    bool hasCancellationCallback() const noexcept { return cancellationCallback != nullptr; }

protected:
    void run() override;
    void handleAsyncUpdate() override;

private:
    std::function<void()> cancellationCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioChordExtractor)
};
} // namespace brc
