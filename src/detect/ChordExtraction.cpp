/*
 * Owns at most one audio and one MIDI worker and stands between them and the caller's listener. A
 * start creates a worker, registers this object as its listener and runs its thread; the worker's
 * result then comes back through extractionFinished, which frees the worker before passing the
 * result on. A start that cannot go ahead is reported through the async update instead. The
 * recursive lock guards the worker slots and the pending refusals, while the listener is an atomic
 * pointer that is emptied on a cancel or a delivery.
 */
#include "detect/ChordExtraction.h"

#include "core/Engine.h"
#include "chords/ChordManager.h"

#include <thread>

namespace brc
{
// The setter keeps a reference to the engine, so the engine must outlive this object.
ChordExtraction::ChordExtraction (Engine& engine)
    : ChordExtraction ([&engine] (int pitchClass) { engine.getChordManager().getPalette().setPaletteKey (pitchClass); })
{
}

ChordExtraction::ChordExtraction (std::function<void (int)> paletteKeySetter)
    : setPaletteKey (std::move (paletteKeySetter)),
      makeAudioWorker ([] (const juce::File& f) { return std::make_unique<AudioChordExtractor> (f); }),
      makeMidiWorker ([] (const juce::File& f) { return std::make_unique<MidiChordExtractor> (f); })
{
}

ChordExtraction::~ChordExtraction()
{
    // With a running audio thread this only signals it and leaves a callback that refers to this
    // object. The callback is therefore cleared below, and releaseExtractors then does the
    // waiting.
    cancelChordExtraction (nullptr);
    uiListener.store (nullptr);
    cancelPendingUpdate();

    const std::lock_guard<std::recursive_mutex> guard (lock);
    pendingRefusals.clear();
    if (audioExtractor != nullptr)
        audioExtractor->clearCancellationCallback();
    releaseExtractors();
}

void ChordExtraction::setWorkerFactories (AudioWorkerFactory audio, MidiWorkerFactory midi)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    // A null factory leaves the current one in place, so a caller can replace just one of the two.
    if (audio != nullptr)
        makeAudioWorker = std::move (audio);
    if (midi != nullptr)
        makeMidiWorker = std::move (midi);
}

bool ChordExtraction::isRunning() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    return threadRuns (midiExtractor.get()) || threadRuns (audioExtractor.get());
}

bool ChordExtraction::hasWorkers() const
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    // Unlike isRunning, this also counts a worker whose thread has ended but whose result is not
    // yet delivered.
    return midiExtractor != nullptr || audioExtractor != nullptr;
}

// Call with the lock held, as pendingRefusals is changed here without taking it. The listener
// hears of the refusal later, not from inside its own start call.
void ChordExtraction::refuse (ChordExtractionListener* listener, const juce::String& text)
{
    juce::Logger::writeToLog ("ChordExtraction: start refused: " + text);
    if (listener == nullptr)
        return;
    pendingRefusals.push_back ({ listener, text });
    triggerAsyncUpdate();
}

void ChordExtraction::handleAsyncUpdate()
{
    std::vector<Refusal> refusals;
    {
        const std::lock_guard<std::recursive_mutex> guard (lock);
        // Swapped out under the lock and delivered without it, so a listener that starts a new run
        // can add refusals without disturbing the loop.
        refusals.swap (pendingRefusals);
    }
    for (const auto& r : refusals)
        r.listener->extractionFinished (nullptr, nullptr, {}, r.text);
}

void ChordExtraction::startAudioChordExtraction (const juce::File& file, ChordExtractionListener* listener)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    if (threadRuns (midiExtractor.get()) || threadRuns (audioExtractor.get()))
    {
        refuse (listener, busyText());
        return;
    }

    try
    {
        // Listener and worker registration are set before the thread starts, so that its first
        // progress report already finds them.
        uiListener.store (listener);
        audioExtractor.reset(); // a finished, undelivered worker is replaced; its result is dropped
        audioExtractor = makeAudioWorker (file);
        audioExtractor->setListener (this);
        audioExtractor->startThread();
    }
    catch (const std::exception& e)
    {
        audioExtractor.reset();
        uiListener.store (nullptr);
        refuse (listener, "Exception: " + juce::String (e.what()));
    }
    catch (...)
    {
        audioExtractor.reset();
        uiListener.store (nullptr);
        refuse (listener, "Unknown error during chord extraction");
    }
}

void ChordExtraction::startMidiChordExtraction (const juce::File& file, ChordExtractionListener* listener)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    // Stricter than the audio start: a worker that has finished but is still held also refuses the
    // run.
    if (midiExtractor != nullptr || audioExtractor != nullptr)
    {
        refuse (listener, busyText());
        return;
    }

    try
    {
        uiListener.store (listener);
        midiExtractor = makeMidiWorker (file);
        midiExtractor->setListener (this);
        midiExtractor->startThread();
    }
    catch (const std::exception& e)
    {
        midiExtractor.reset();
        uiListener.store (nullptr);
        refuse (listener, "Exception: " + juce::String (e.what()));
    }
    catch (...)
    {
        midiExtractor.reset();
        uiListener.store (nullptr);
        refuse (listener, "Unknown error during chord extraction");
    }
}

void ChordExtraction::cancelChordExtraction (std::function<void()> onCancelled)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    // Refusals not yet delivered are dropped, so their listeners are not called after a cancel.
    pendingRefusals.clear();

    if (midiExtractor != nullptr && midiExtractor->getListener() == this)
        midiExtractor->setListener (nullptr);
    if (audioExtractor != nullptr && audioExtractor->getListener() == this)
        audioExtractor->setListener (nullptr);
    uiListener.store (nullptr);

    if (threadRuns (audioExtractor.get()))
    {
        // Runs from the worker's own handleAsyncUpdate. Releasing comes last because it deletes
        // that worker; on the direct path below, onCancelled runs after the release instead.
        audioExtractor->setCancellationCallback ([this, onCancelled] {
            if (onCancelled != nullptr)
                onCancelled();
            releaseExtractors();
        });
        // Signalled only after the callback is set, so the update of the stopping run finds it.
        audioExtractor->signalThreadShouldExit();
        return;
    }

    releaseExtractors();
    if (onCancelled != nullptr)
        onCancelled();
}

void ChordExtraction::retire (std::unique_ptr<ChordExtractorThread> worker)
{
    if (worker == nullptr)
        return;

    juce::Logger::writeToLog ("ChordExtraction: a worker thread is still finishing; it is released once it ends");
    // Ownership passes to a raw pointer because callAsync takes a std::function, whose closure
    // must be copyable. Just one of the two deletes runs: on the message thread, or on the helper
    // thread if there is no message manager or the post fails.
    auto* raw = worker.release();
    std::thread ([raw] {
        raw->waitForThreadToExit (-1);
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr
            || ! juce::MessageManager::callAsync ([raw] { delete raw; }))
            delete raw;
    }).detach();
}

void ChordExtraction::releaseExtractors()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);

    // Detaches, signals, then waits for a limited time. The slot is empty afterwards either way:
    // reset when the thread ended, moved from when the worker is retired.
    auto release = [this] (auto& worker) {
        if (worker == nullptr)
            return;
        if (worker->getListener() == this)
            worker->setListener (nullptr);
        worker->signalThreadShouldExit();
        if (worker->waitForThreadToExit (releaseWaitMilliseconds))
            worker.reset();
        else
            retire (std::move (worker));
    };

    release (midiExtractor);
    // A retired worker may still trigger its update later; without its callback it cannot reach
    // back into this object.
    if (audioExtractor != nullptr)
        audioExtractor->clearCancellationCallback();
    release (audioExtractor);
}

void ChordExtraction::progressChanged (ExtractionProgress progress)
{
    // Read once into a local, so a cancel between test and call cannot turn the pointer null.
    if (auto* l = uiListener.load())
        l->progressChanged (std::move (progress));
}

void ChordExtraction::extractionFinished (std::unique_ptr<std::optional<juce::Array<Chord>>> chords,
                                          std::unique_ptr<DetectedNoteList> notes, DetectedKey key, const juce::String& errorText)
{
    // The worker that called is deleted here, before the listener hears of the result, so that
    // a listener that starts the next run from inside the call finds both slots empty. Nothing
    // of the worker is used afterwards: the text is copied and the results are owned here.
    const auto text = errorText;
    // Taking and clearing in one step means a run is delivered at most once, and a listener stored
    // by the next start is not wiped afterwards.
    auto* l = uiListener.exchange (nullptr);
    releaseExtractors();
    if (l == nullptr)
        return;

    // The palette changes before the listener is called, and only for a run without error text
    // that has chords and a key. A tonic of 9 is passed on as 9, one above 11 as 0.
    if (text.isEmpty() && key.tonic != -1 && chords != nullptr && chords->has_value() && setPaletteKey != nullptr)
        setPaletteKey (key.tonic > 11 ? 0 : key.tonic);

    l->extractionFinished (std::move (chords), std::move (notes), key, text);
}
} // namespace brc
