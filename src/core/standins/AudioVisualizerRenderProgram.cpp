/*
 * Carries stereo samples from the audio thread to the drawing side through a ring buffer. The fifo
 * deals only in index ranges, while the samples sit in storage at those indices. Reading and
 * writing both copy first and then advance the fifo by the amount copied, so a range is not handed
 * over half done.
 */
#include "core/standins/AudioVisualizerRenderProgram.h"

namespace brc
{
AudioVisualizerRenderProgram::AudioVisualizerRenderProgram()
{
    storage.clear();
}

AudioVisualizerRenderProgram::~AudioVisualizerRenderProgram() = default;

void AudioVisualizerRenderProgram::pushAudio (const float* left, const float* right, int numSamples) noexcept
{
    if (left == nullptr || right == nullptr || numSamples <= 0)
        return;

    // AbstractFifo keeps one slot empty to tell full from empty, so with 8192 slots a block of
    // 10000 is cut to 8191.
    numSamples = juce::jmin (numSamples, fifo.getTotalSize() - 1);

    if (fifo.getFreeSpace() < numSamples)
        fifo.finishedRead (juce::jmin (numSamples, fifo.getNumReady()));

    int start1, size1, start2, size2;
    // The range may wrap: 512 samples written at index 8000 split into 192 there and 320 from
    // index 0.
    fifo.prepareToWrite (numSamples, start1, size1, start2, size2);

    if (size1 > 0)
    {
        storage.copyFrom (0, start1, left, size1);
        storage.copyFrom (1, start1, right, size1);
    }

    if (size2 > 0)
    {
        storage.copyFrom (0, start2, left + size1, size2);
        storage.copyFrom (1, start2, right + size1, size2);
    }

    fifo.finishedWrite (size1 + size2);
    ++numPushes;
    numSamplesPushed += size1 + size2;
}

int AudioVisualizerRenderProgram::readAudio (float* left, float* right, int maxSamples) noexcept
{
    int start1, size1, start2, size2;
    // A negative maxSamples counts as zero, and the fifo limits the request to what is waiting.
    fifo.prepareToRead (juce::jmax (0, maxSamples), start1, size1, start2, size2);

    if (size1 > 0)
    {
        juce::FloatVectorOperations::copy (left, storage.getReadPointer (0, start1), size1);
        juce::FloatVectorOperations::copy (right, storage.getReadPointer (1, start1), size1);
    }

    if (size2 > 0)
    {
        juce::FloatVectorOperations::copy (left + size1, storage.getReadPointer (0, start2), size2);
        juce::FloatVectorOperations::copy (right + size1, storage.getReadPointer (1, start2), size2);
    }

    fifo.finishedRead (size1 + size2);
    return size1 + size2;
}
} // namespace brc
