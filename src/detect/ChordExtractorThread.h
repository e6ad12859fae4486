// The shell shared by the chord-detection workers: a thread, its result slots and the
// hand-over of progress and result to the message thread.

#pragma once

#include "detect/ChordExtractionListener.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <optional>

namespace brc
{
/**
    One chord-detection run on its own thread "ChordExtractorThread". The run leaves its result
    (or an error text) in the worker and triggers an asynchronous update, which delivers it to
    the listener on the message thread; the listener normally deletes the worker from inside
    that call, so delivery touches nothing of the worker afterwards.

    Progress is posted to the message thread with juce::MessageManager::callAsync through a
    shared slot that the worker's destructor empties, so a posted call that arrives after the
    worker is gone is dropped.

    Threads: the constructor, setListener, the destructor and handleAsyncUpdate run on the
    message thread; run and notifyProgress on the worker thread. The listener pointer is atomic
    because both read it.
*/
class ChordExtractorThread : public juce::Thread,
                             public juce::AsyncUpdater
{
public:
    /** unknownErrorText is delivered when a run ends with neither an error nor a result. */
    ChordExtractorThread (const juce::File& sourceFile, juce::String unknownErrorText);

    /** Signals the thread to exit and waits for it to end before anything is released. The
        owner stops the thread first (with a bounded wait), so this wait is normally over at
        once. */
    ~ChordExtractorThread() override;

    const juce::File& getSourceFile() const noexcept { return sourceFile; }

    /** Delivered for a finished run whose result holds no chord (the workers name the reason
        themselves where they know it). */
    static juce::String emptyResultText() { return "No chords were found in the file."; }

    void setListener (ChordExtractionListener* newListener) noexcept;
    ChordExtractionListener* getListener() const noexcept;

    /** Posts (value, stage) to the listener on the message thread; nothing when none is set.
        Thread: any (the worker thread and, for the audio run, its pool threads). Allocates. */
    void notifyProgress (float value, juce::String stage);

    /** The tempo a file name announces: the name without extension is split at each of the
        break characters and the first token whose leading integer lies in 60..200 gives it. */
    static std::optional<double> tempoFromFileName (const juce::File& file, const juce::String& breakCharacters);

protected:
    /** Fills the result slots; called by the run just before it triggers the update. */
    void setResult (std::optional<juce::Array<Chord>> chords, std::unique_ptr<DetectedNoteList> notes, DetectedKey key);

    /** Steps of the delivery after any cancellation callback: the error; else the result when
        it holds chords; else emptyResultText for a result without chords; else the unknown error;
        to the listener if one is still set. Message thread. */
    void deliverResult();

    void handleAsyncUpdate() override;

    const juce::File sourceFile;
    juce::String errorText;

private:
    struct ListenerSlot
    {
        std::atomic<ChordExtractionListener*> listener { nullptr };
    };

    const juce::String unknownErrorText;
    std::shared_ptr<ListenerSlot> slot;
    std::unique_ptr<std::optional<juce::Array<Chord>>> resultChords;
    std::unique_ptr<DetectedNoteList> resultNotes;
    DetectedKey resultKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordExtractorThread)
};
} // namespace brc
