/*
 * Mixes one stored buffer into the host output block by block until it runs out; starting,
 * stopping and rendering share the read position under one lock.
 */
#include "core/standins/AudioPreviewManager.h"

namespace brc
{
AudioPreviewManager::AudioPreviewManager (Engine& ownerEngine)
    : engine (ownerEngine)
{
    juce::ignoreUnused (engine);
}

AudioPreviewManager::~AudioPreviewManager() = default;

void AudioPreviewManager::startPreview (const juce::AudioBuffer<float>& samples)
{
    // Copied before locking, so the allocation and the copying do not make renders miss the lock.
    juce::AudioBuffer<float> copy (samples);
    const juce::ScopedLock sl (previewLock);
    preview = std::move (copy);
    readPosition = 0;
    playing = preview.getNumSamples() > 0 && preview.getNumChannels() > 0;
}

void AudioPreviewManager::stopPreview()
{
    const juce::ScopedLock sl (previewLock);
    playing = false;
    readPosition = 0;
}

void AudioPreviewManager::renderNextBlock (juce::AudioBuffer<float>& hostBuffer, int numSamples)
{
    const juce::ScopedTryLock sl (previewLock);

    if (! sl.isLocked() || ! playing.load())
        return;

    const int available = preview.getNumSamples() - readPosition;
    // With 1000 samples, position 900 and a block of 256, n is 100: the rest is mixed and playing
    // ends below.
    const int n = juce::jmin (numSamples, available, hostBuffer.getNumSamples());

    for (int channel = 0; channel < hostBuffer.getNumChannels() && n > 0; ++channel)
        hostBuffer.addFrom (channel, 0, preview, juce::jmin (channel, preview.getNumChannels() - 1), readPosition, n);

    readPosition += juce::jmax (0, n);

    if (readPosition >= preview.getNumSamples())
        playing = false;
}
} // namespace brc
