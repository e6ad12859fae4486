// The least form of the audio preview manager until the content library is built: a preview is
// a buffer handed over ready-made (no file loading, no thread pool), mixed into the host buffer
// after the processor's preset fades.

#pragma once

#include "core/Message.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace brc
{
class Engine;

/**
    Plays one audio preview at a time on top of the instrument's output.

    Threads: startPreview and stopPreview run on the message thread and wait for the preview
    lock; renderNextBlock runs on the audio thread and only tries it (busy: nothing is mixed in
    for that block); isPreviewPlaying is an atomic read.
*/
class AudioPreviewManager : public MessageBroadcaster
{
public:
    explicit AudioPreviewManager (Engine& engine);
    ~AudioPreviewManager() override;

    /** Plays the samples from their start (channel 0 also feeds a second host channel when the
        preview is mono). Message thread; copies the samples, so it allocates. */
    void startPreview (const juce::AudioBuffer<float>& samples);

    /** Stops the preview at once. Message thread. */
    void stopPreview();

    /** A preview is set and has not finished. Any thread. */
    bool isPreviewPlaying() const noexcept { return playing.load(); }

    /** Adds the next numSamples of the playing preview into the host buffer and stops it when
        it has ended. Audio thread; try-lock; no allocation. */
    void renderNextBlock (juce::AudioBuffer<float>& hostBuffer, int numSamples);

private:
    Engine& engine;
    juce::CriticalSection previewLock;
    juce::AudioBuffer<float> preview;
    int readPosition = 0;
    std::atomic<bool> playing { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPreviewManager)
};
} // namespace brc
