/*
 * Loads previews on a thread pool, plays one at a time and writes loudness summaries of preview
 * files. A request queues a load job, whose completion moves to the message thread, where
 * startPreview makes the result current under previewLock. The audio thread mixes it in and clears
 * playing at its end; the timer then releases it and announces the stop. Shutdown flags let a pool
 * thread give up waiting for the message thread.
 */
#include "library/previews/AudioPreviewManager.h"

#include "core/CheckedSave.h"
#include "core/Identifiers.h"
#include "library/previews/AudioPreviewLoadJob.h"
#include "library/samples/PoolWait.h"

namespace brc
{
AudioPreviewManager::AudioPreviewManager()
    : pool (juce::SystemStats::getNumCpus())
{
}

AudioPreviewManager::AudioPreviewManager (Engine&)
    : AudioPreviewManager()
{
}

AudioPreviewManager::~AudioPreviewManager()
{
    // The flags must be set before the pool is emptied: a job waiting in runOnMessageThreadAndWait
    // only gives up when it sees shuttingDown. Otherwise, with this destructor on the message
    // thread, the two would wait for each other until the time limit. The gone flag is shared with
    // posted calls, which can run after this object has ended.
    shuttingDown.store (true);
    gone->store (true);
    pool.removeAllJobs (true, 10000);
    stopTimer();
    const juce::ScopedLock sl (previewLock);
    playing.store (false);
    current = nullptr;
}

void AudioPreviewManager::post (const char* messageId, const juce::String& id)
{
    sendMessage (new Message (makeTree ("MESSAGE", ids::messageID, juce::String (messageId), ids::messageValue, id)), 1);
}

void AudioPreviewManager::startPreview (AudioPreview::Ptr preview)
{
    // Resampling allocates and can take long, so it is done before the lock is taken. The current
    // preview is left out because the audio thread may be reading its buffer.
    if (preview != nullptr && preview != current)
        preview->prepareForRate (deviceRate.load());

    const juce::ScopedLock sl (previewLock);

    if (current != nullptr)
        post ("PresetPreviewStop", current->id);

    current = preview;
    // The position is not rewound, so a preview that has already finished starts as not playing
    // and the next timer tick stops it. A null preview simply ends the current one.
    playing.store (current != nullptr && ! current->finished.load());

    if (current != nullptr)
    {
        post ("PresetPreviewStart", current->id);
        startTimer (20);
    }
}

void AudioPreviewManager::stopPreview()
{
    const juce::ScopedLock sl (previewLock);
    playing.store (false);

    if (current != nullptr)
        post ("PresetPreviewStop", current->id);

    current = nullptr;
}

void AudioPreviewManager::renderNextBlock (juce::AudioBuffer<float>& output, int numSamples) noexcept
{
    // The audio thread must not wait: while another thread holds the lock, this block goes without
    // the preview and its position stays put.
    const juce::ScopedTryLock sl (previewLock);

    if (! sl.isLocked() || current == nullptr || ! playing.load())
        return;

    if (! current->renderNextBlock (output, numSamples))
        playing.store (false); // released and announced by the timer, on the message thread
}

void AudioPreviewManager::timerCallback()
{
    const juce::ScopedLock sl (previewLock);

    // stopPreview takes previewLock again, which works because a JUCE critical section can be
    // re-entered by its own thread.
    if (current != nullptr && ! playing.load())
        stopPreview();

    // stopPreview leaves the timer running, so the first tick that finds nothing current ends it.
    if (current == nullptr)
        stopTimer();
}

AudioPreview::Ptr AudioPreviewManager::getCurrentPreview() const
{
    const juce::ScopedLock sl (previewLock);
    return current;
}

bool AudioPreviewManager::isPreviewOf (const juce::String& id) const
{
    const juce::ScopedLock sl (previewLock);
    return current != nullptr && current->id == id;
}

void AudioPreviewManager::stopPreviewOf (const juce::String& id)
{
    const juce::ScopedLock sl (previewLock);

    if (current != nullptr && current->id == id)
        stopPreview();
}

void AudioPreviewManager::runOnMessageThreadAndWait (std::function<void()> fn)
{
    // Posting and then waiting on the message thread itself would block the very thread that has
    // to run the call.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        fn();
        return;
    }

    // The event is shared because the waiter may return on shutdown before the posted call signals
    // it.
    auto done = std::make_shared<juce::WaitableEvent>();
    juce::MessageManager::callAsync ([fn = std::move (fn), done, stop = gone]
                                     {
                                         if (! stop->load()) // an abandoned hand-over never reaches a destroyed manager
                                             fn();
                                         done->signal();
                                     });

    while (! done->wait (50))
        if (shuttingDown.load())
            return; // the hand-over is abandoned; the posted call runs harmlessly or not at all
}

bool AudioPreviewManager::addLoadJob (const juce::File& file, const juce::String& id, float gain,
                                      std::function<void (AudioPreview::Ptr)> done)
{
    // False means that nothing was queued and done will not be called; true promises only a queued
    // job, not a readable file.
    if (! file.existsAsFile())
        return false;

    pool.addJob (new AudioPreviewLoadJob (*this, id, file, gain, [done = std::move (done)] (AudioPreview::Ptr p, juce::String) { done (p); }),
                 true);
    return true;
}

bool AudioPreviewManager::playPreviewFromFile (const juce::File& file, const juce::String& id, float gain)
{
    return addLoadJob (file, id, gain, [this] (AudioPreview::Ptr preview)
                       {
                           // Files decode in parallel, but results are handed over one at a time.
                           // The lock is held while waiting for the message thread, so code
                           // running there must never take loadLock.
                           const juce::ScopedLock sl (loadLock);

                           if (preview == nullptr || ! preview->hasAudio() || shuttingDown.load())
                               return;

                           // shuttingDown is asked again inside the call, since it may change
                           // between posting and running.
                           runOnMessageThreadAndWait ([this, preview] { if (! shuttingDown.load()) startPreview (preview); });
                       });
}

bool AudioPreviewManager::getAudioPreview (const juce::File& file, const juce::String& id,
                                           std::function<void (AudioPreview::Ptr)> callback)
{
    return addLoadJob (file, id, 1.0f, [this, callback] (AudioPreview::Ptr preview)
                       {
                           const juce::ScopedLock sl (loadLock);

                           if (preview == nullptr || ! preview->hasAudio())
                           {
                               // A failed load reports null directly on the pool thread, whereas a
                               // usable preview arrives on the message thread. During shutdown a
                               // usable preview is dropped without a callback.
                               if (callback)
                                   callback (nullptr);
                               return;
                           }

                           if (callback && ! shuttingDown.load())
                               runOnMessageThreadAndWait ([callback, preview] { callback (preview); });
                       });
}

bool AudioPreviewManager::playPresetPreview (Preset::Ptr preset, float gain)
{
    if (preset == nullptr)
        return false;

    // The uuid text becomes the preview's id, so isPreviewOf and stopPreviewOf find a preset's
    // preview by that text.
    const auto file = preset->getPreviewFile();
    return file != juce::File() && playPreviewFromFile (file, preset->getUuidString(), gain);
}

bool AudioPreviewManager::playInstrumentPreview (const juce::File& file, const juce::String& id, float gain)
{
    return playPreviewFromFile (file, id, gain);
}

bool AudioPreviewManager::writeAverageValues (const juce::AudioBuffer<float>& audio, const juce::File& summaryFile)
{
    // Only the first channel is measured. Without channels n is 0, so the null data pointer is
    // never read and each average is 0.
    const int n = audio.getNumChannels() > 0 ? audio.getNumSamples() : 0;
    const int step = n / summarySegments;
    const float* data = n > 0 ? audio.getReadPointer (0) : nullptr;
    juce::Array<juce::var> values;

    for (int k = 0; k < summarySegments; ++k)
    {
        const int from = k * step;
        // The last segment takes the remainder: 10 samples in 4 segments would give sizes 2, 2, 2
        // and 4. With fewer samples than segments the step is 0, so the last one averages
        // everything and the others are 0.
        const int to = k == summarySegments - 1 ? n : (k + 1) * step;
        double sum = 0.0;

        for (int i = from; i < to; ++i)
            sum += std::abs ((double) data[i]);

        values.add (to > from ? sum / (double) (to - from) : 0.0);
    }

    auto* object = new juce::DynamicObject();
    object->setProperty ("averageValues", values);
    // The var takes over the reference-counted object and frees it. Carriage returns are removed
    // below, leaving plain line feeds in the file.
    const auto text = juce::JSON::toString (juce::var (object), false, 15);

    if (! CheckedSave::replaceWithText (summaryFile, text.removeCharacters ("\r")))
    {
        juce::Logger::writeToLog ("AudioPreviewManager: could not write " + summaryFile.getFullPathName());
        return false;
    }

    return true;
}

int AudioPreviewManager::generatePreviewImages (const std::vector<Preset::Ptr>& presets)
{
    int queued = 0;

    for (const auto& preset : presets)
    {
        const auto file = preset != nullptr ? preset->getPreviewFile() : juce::File();

        // Presets that are null or lack a preview file are skipped and not counted.
        if (file == juce::File() || ! file.existsAsFile())
            continue;

        pool.addJob (new AudioPreviewLoadJob (*this, preset->getUuidString(), file, 1.0f,
                                              [this, file] (AudioPreview::Ptr preview, juce::String)
                                              {
                                                  const juce::ScopedLock sl (loadLock);

                                                  if (preview == nullptr || ! preview->hasAudio() || shuttingDown.load())
                                                      return;

                                                  // The summary goes beside the audio under the same
                                                  // name with ".json", replacing an earlier one.
                                                  runOnMessageThreadAndWait ([preview, file]
                                                                             { writeAverageValues (*preview->getBuffer(), file.withFileExtension (".json")); });
                                              }),
                     true);
        ++queued;
    }

    // This counts queued jobs, not written summaries; a file that fails to decode is still
    // included.
    return queued;
}

bool AudioPreviewManager::waitForJobs (int timeoutMs)
{
    // Playing, fetching and summary jobs share this one pool, so the wait concerns them all.
    return waitForPoolJobs (pool, timeoutMs);
}
} // namespace brc
