#include "library/previews/AudioPreviewManager.h"

#include "core/Identifiers.h"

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
    shuttingDown.store (true);
    pool.removeAllJobs (true, 10000);
    cancelPendingUpdate();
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
    if (preview != nullptr && preview != current)
        preview->prepareForRate (deviceRate.load());

    const juce::ScopedLock sl (previewLock);

    if (current != nullptr)
        post ("PresetPreviewStop", current->id);

    current = preview;
    playing.store (current != nullptr && ! current->finished.load());

    if (current != nullptr)
        post ("PresetPreviewStart", current->id);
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
    const juce::ScopedTryLock sl (previewLock);

    if (! sl.isLocked() || current == nullptr || ! playing.load())
        return;

    if (! current->renderNextBlock (output, numSamples))
    {
        playing.store (false);
        triggerAsyncUpdate(); // released and announced on the message thread
    }
}

void AudioPreviewManager::handleAsyncUpdate()
{
    const juce::ScopedLock sl (previewLock);

    if (current != nullptr && ! playing.load())
        stopPreview();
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
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        fn();
        return;
    }

    auto done = std::make_shared<juce::WaitableEvent>();
    juce::MessageManager::callAsync ([fn = std::move (fn), done] { fn(); done->signal(); });

    while (! done->wait (50))
        if (shuttingDown.load())
            return; // the hand-over is abandoned; the posted call runs harmlessly or not at all
}

bool AudioPreviewManager::addLoadJob (const juce::File& file, const juce::String& id, float gain,
                                      std::function<void (AudioPreview::Ptr)> done)
{
    if (! file.existsAsFile())
        return false;

    pool.addJob ([file, id, gain, done = std::move (done)]
                 {
                     juce::AudioFormatManager formats;
                     formats.registerBasicFormats();
                     std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
                     AudioPreview::Ptr preview;

                     if (reader != nullptr)
                         preview = new AudioPreview (id, *reader, maxPreviewSeconds, file, gain);
                     else
                         juce::Logger::writeToLog ("AudioPreviewManager: no reader for " + file.getFullPathName());

                     done (preview);
                 });
    return true;
}

bool AudioPreviewManager::playPreviewFromFile (const juce::File& file, const juce::String& id, float gain)
{
    return addLoadJob (file, id, gain, [this] (AudioPreview::Ptr preview)
                       {
                           const juce::ScopedLock sl (loadLock);

                           if (preview == nullptr || ! preview->hasAudio() || shuttingDown.load())
                               return;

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
                               if (callback)
                                   callback (nullptr);
                               return;
                           }

                           if (callback && ! shuttingDown.load())
                               runOnMessageThreadAndWait ([callback, preview] { callback (preview); });
                       });
}
} // namespace brc
