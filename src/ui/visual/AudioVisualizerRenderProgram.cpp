/*
 * Carries two-channel audio from one writer to one reader through a ring buffer: fifo hands out
 * index ranges and channelBuffers holds the samples. pushAudio and readAudio each ask for up to
 * two ranges, copy, and only then report the count, which shows the other side the new samples or
 * the freed space. The counters are relaxed because no sample data is ordered by them.
 */
#include "ui/visual/AudioVisualizerRenderProgram.h"

namespace brc
{
// JUCE's AbstractFifo keeps one slot empty, so 2 is the smallest size that can hold a sample, and
// 1024 slots hold at most 1023.
AudioVisualizerRenderProgram::AudioVisualizerRenderProgram (int size, int channels, double rate, bool registerAudioUniform)
    : fifoSize (juce::jmax (2, size)),
      numChannels (juce::jmax (1, channels)),
      fifo (fifoSize),
      channelBuffers (numChannels, fifoSize),
      sampleRate (rate)
{
    channelBuffers.clear();

    if (registerAudioUniform)
        registerUniform (audioVisualData);
}

AudioVisualizerRenderProgram::~AudioVisualizerRenderProgram() = default;

void AudioVisualizerRenderProgram::pushAudio (const float* channel0, const float* channel1, int numSamples) noexcept
{
    if (numChannels != 2 || channel0 == nullptr || channel1 == nullptr || numSamples <= 0)
        return;

    numPushes.fetch_add (1, std::memory_order_relaxed);

    if (const auto range = juce::FloatVectorOperations::findMinAndMax (channel0, numSamples);
        range.getStart() < -silenceLevel || range.getEnd() > silenceLevel)
        numSoundingPushes.fetch_add (1, std::memory_order_relaxed);

    if (fifo.getFreeSpace() < numSamples)
    {
        numSamplesDropped.fetch_add (numSamples, std::memory_order_relaxed);
        return;
    }

    // With 1024 slots, a write position of 1000 and 100 samples that fit, the first range is 24
    // samples from 1000 and the second 76 from 0, which is why the second copy starts size1
    // samples into the source.
    int start1, size1, start2, size2;
    fifo.prepareToWrite (numSamples, start1, size1, start2, size2);

    const float* sources[2] = { channel0, channel1 };

    for (int channel = 0; channel < 2; ++channel)
    {
        if (size1 > 0)
            channelBuffers.copyFrom (channel, start1, sources[channel], size1);

        if (size2 > 0)
            channelBuffers.copyFrom (channel, start2, sources[channel] + size1, size2);
    }

    fifo.finishedWrite (size1 + size2);
    numSamplesPushed.fetch_add (size1 + size2, std::memory_order_relaxed);
}

int AudioVisualizerRenderProgram::readAudio (float* channel0, float* channel1, int maxSamples) noexcept
{
    if (numChannels != 2 || channel0 == nullptr || channel1 == nullptr)
        return 0;

    int start1, size1, start2, size2;
    // The request is cut to what is waiting, so an empty FIFO gives two empty ranges and a result
    // of 0.
    fifo.prepareToRead (juce::jmax (0, maxSamples), start1, size1, start2, size2);

    float* targets[2] = { channel0, channel1 };

    for (int channel = 0; channel < 2; ++channel)
    {
        if (size1 > 0)
            juce::FloatVectorOperations::copy (targets[channel], channelBuffers.getReadPointer (channel, start1), size1);

        if (size2 > 0)
            juce::FloatVectorOperations::copy (targets[channel] + size1, channelBuffers.getReadPointer (channel, start2), size2);
    }

    fifo.finishedRead (size1 + size2);
    return size1 + size2;
}
} // namespace brc
