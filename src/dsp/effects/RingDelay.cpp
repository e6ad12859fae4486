/*
 * Delays audio in place by whole samples through a ring buffer. Setting the time goes through
 * prepare, which resizes and clears the ring, so a time change drops the audio still in flight.
 * process then copies each channel in at the write position and back out from delaySamples behind
 * it.
 */
#include "dsp/effects/RingDelay.h"

namespace brcdsp
{
RingDelay::RingDelay() = default;

void RingDelay::setDelayTime (float seconds)
{
    if (seconds > 0.0f)
    {
        delaySeconds = seconds;
        bypassed = false;
    }
    else
    {
        delaySeconds = 0.0f;
        bypassed = true;
    }

    prepare (spec);
}

void RingDelay::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    // Until a real spec arrives the sample rate is -1, so jmax turns the negative product into 0.
    delaySamples = juce::jmax (0, (int) ((double) delaySeconds * spec.sampleRate));

    const int length = delaySamples + (int) spec.maximumBlockSize;
    const int channels = (int) spec.numChannels;

    if (length != ring.getNumSamples() || channels != ring.getNumChannels())
        ring.setSize (channels, length);

    ring.clear();
    writeIndex = 0;
}

void RingDelay::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (bypassed)
        return;

    const juce::ScopedNoDenormals noDenormals;
    auto& block = context.getOutputBlock();
    const int n = (int) block.getNumSamples();
    const int length = ring.getNumSamples();
    const int channels = juce::jmin ((int) block.getNumChannels(), ring.getNumChannels());

    if (length <= 0 || n <= 0)
        return;

    jassert (n <= length); // never more than the prepared maximum block size

    int write = writeIndex % length;

    if (write < 0)
        write += length;

    int read = write - delaySamples;

    if (read < 0)
        read += length;

    read %= length;

    for (int ch = 0; ch < channels; ++ch)
    {
        auto* data = block.getChannelPointer ((size_t) ch);
        auto* store = ring.getWritePointer (ch);

        // Both copies split at the ring's end. With delay 220, length 732, n 512 and write 600,
        // 132 samples go to the end and 380 to the start; read is 380, giving 352 and 160.
        const int firstWrite = juce::jmin (n, length - write);
        juce::FloatVectorOperations::copy (store + write, data, firstWrite);
        juce::FloatVectorOperations::copy (store, data + firstWrite, n - firstWrite);

        const int firstRead = juce::jmin (n, length - read);
        juce::FloatVectorOperations::copy (data, store + read, firstRead);
        juce::FloatVectorOperations::copy (data + firstRead, store, n - firstRead);
    }

    writeIndex = (write + n) % length;
}

void RingDelay::reset()
{
    ring.clear();
}
} // namespace brcdsp
