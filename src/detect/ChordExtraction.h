// The front of chord detection: starts one worker per dropped file and hands its progress and
// result to the caller's listener.

#pragma once

#include "detect/AudioChordExtractor.h"
#include "detect/ChordExtractionListener.h"
#include "detect/MidiChordExtractor.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace brc
{
class Engine;

/**
    The engine's one chord-detection front. At most one worker of each kind exists and at most
    one runs at a time. A delivered result is forwarded to the caller's listener (after the
    palette key has been set to a detected tonic) and the worker is then deleted.

    Every start is answered: a start that cannot go ahead (a run is active, or the worker cannot
    be made) delivers an error result to its listener on a later turn of the message loop, so a
    page that entered its processing state always leaves it. Cancelling drops such pending
    answers too.

    Cancel and release never block the message thread for long: a worker's thread is asked to
    exit and waited for at most one second; a thread that has not ended by then is handed to a
    background reaper, which deletes the worker on the message thread once its thread is over.

    Threads: every operation on the message thread; the recursive lock serialises start,
    cancel and release (a release can run inside a cancel).
*/
class ChordExtraction : public ChordExtractionListener,
                        private juce::AsyncUpdater
{
public:
    /** The palette key is set through the engine's chord manager. */
    explicit ChordExtraction (Engine& engine);

    /** A front whose detected tonics go to the given function (pitch class 0 to 11). */
    explicit ChordExtraction (std::function<void (int)> paletteKeySetter);

    /** Cancels whatever runs and deletes both workers (bounded waits, see above). */
    ~ChordExtraction() override;

    /** Starts an audio run for a ".wav", ".mp3", ".aiff" or ".aif" file. */
    void startAudioChordExtraction (const juce::File& file, ChordExtractionListener* listener);

    /** Starts a MIDI run for a ".mid" or ".midi" file. */
    void startMidiChordExtraction (const juce::File& file, ChordExtractionListener* listener);

    /** Cancels whatever runs: the listener hears nothing more, and onCancelled is called once no
        worker runs any longer (at once, or after a running audio thread has stopped). */
    void cancelChordExtraction (std::function<void()> onCancelled);

    /** Stops and deletes both workers. */
    void releaseExtractors();

    /** True while a worker's thread runs. */
    bool isRunning() const;

    /** True while a worker object exists (running, or finished and not yet delivered). */
    bool hasWorkers() const;

    /** The text a listener receives when its start is refused because a run is active. */
    static juce::String busyText() { return "Another chord detection is still running."; }

    // ChordExtractionListener: the workers report here.
    void extractionFinished (std::unique_ptr<std::optional<juce::Array<Chord>>> chords, std::unique_ptr<DetectedNoteList> notes,
                             DetectedKey key, const juce::String& errorText) override;
    void progressChanged (ExtractionProgress progress) override;

    /** Makers of the workers; tests replace them with workers of their own. */
    using AudioWorkerFactory = std::function<std::unique_ptr<AudioChordExtractor> (const juce::File&)>;
    using MidiWorkerFactory = std::function<std::unique_ptr<MidiChordExtractor> (const juce::File&)>;
    void setWorkerFactories (AudioWorkerFactory audio, MidiWorkerFactory midi);

    /** How long release waits for a worker's thread before handing it to the reaper. */
    static constexpr int releaseWaitMilliseconds = 1000;

private:
    void handleAsyncUpdate() override;
    void refuse (ChordExtractionListener* listener, const juce::String& text);
    static bool threadRuns (const juce::Thread* t) { return t != nullptr && t->isThreadRunning(); }
    void retire (std::unique_ptr<ChordExtractorThread> worker);

    std::unique_ptr<MidiChordExtractor> midiExtractor;
    std::unique_ptr<AudioChordExtractor> audioExtractor;
    std::atomic<ChordExtractionListener*> uiListener { nullptr };
    mutable std::recursive_mutex lock;
    std::function<void (int)> setPaletteKey;

    AudioWorkerFactory makeAudioWorker;
    MidiWorkerFactory makeMidiWorker;

    struct Refusal
    {
        ChordExtractionListener* listener;
        juce::String text;
    };
    std::vector<Refusal> pendingRefusals;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordExtraction)
};
} // namespace brc
