#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace brc
{
/** The samples of a port: one channel of Node::maxBlockSize samples and its cleared mark, in 16
    bytes, so that a read of a port's mark and samples pointer touches one line of the port.

    The interface is the part of juce::AudioBuffer<float> that the engine uses on ports, with the
    same meaning to the bit, the cleared mark included: a write pointer, a set sample or a copy of
    samples drops it; clear() zeroes only a buffer that does not carry it; copies, sums and gains
    from a source that carries it treat the source as silent without reading it, as
    juce::AudioBuffer does. Channel 0 is the only channel. The buffer never owns its samples: it
    refers to memory its port keeps (Node), or that the port's group gathered.
*/
class PortBuffer
{
public:
    static constexpr int numSamples = 64;

    /** Refers to nothing until setDataToReferTo. */
    PortBuffer() noexcept = default;

    int getNumChannels() const noexcept { return 1; }
    int getNumSamples() const noexcept { return numSamples; }

    const float* getReadPointer (int channel) const noexcept
    {
        jassert (channel == 0);
        juce::ignoreUnused (channel);
        return samples;
    }

    const float* getReadPointer (int channel, int sampleIndex) const noexcept
    {
        jassert (juce::isPositiveAndBelow (sampleIndex, numSamples));
        return getReadPointer (channel) + sampleIndex;
    }

    float* getWritePointer (int channel) noexcept
    {
        jassert (channel == 0);
        juce::ignoreUnused (channel);
        isClear = false;
        return samples;
    }

    float* getWritePointer (int channel, int sampleIndex) noexcept
    {
        jassert (juce::isPositiveAndBelow (sampleIndex, numSamples));
        return getWritePointer (channel) + sampleIndex;
    }

    /** Refers to one channel of numSamples samples elsewhere, as they are; drops the mark. */
    void setDataToReferTo (float* const* dataToReferTo, int newNumChannels, int newNumSamples) noexcept
    {
        jassert (dataToReferTo != nullptr && newNumChannels == 1 && newNumSamples == numSamples);
        juce::ignoreUnused (newNumChannels, newNumSamples);
        samples = dataToReferTo[0];
        isClear = false;
    }

    void clear() noexcept
    {
        if (! isClear)
        {
            juce::FloatVectorOperations::clear (samples, numSamples);
            isClear = true;
        }
    }

    void clear (int startSample, int count) noexcept
    {
        jassert (startSample >= 0 && count >= 0 && startSample + count <= numSamples);

        if (! isClear)
        {
            juce::FloatVectorOperations::clear (samples + startSample, count);
            isClear = (startSample == 0 && count == numSamples);
        }
    }

    /** Zeroes a region of the channel; never sets the mark. */
    void clear (int channel, int startSample, int count) noexcept
    {
        jassert (channel == 0 && startSample >= 0 && count >= 0 && startSample + count <= numSamples);
        juce::ignoreUnused (channel);

        if (! isClear)
            juce::FloatVectorOperations::clear (samples + startSample, count);
    }

    bool hasBeenCleared() const noexcept { return isClear; }
    void setNotClear() noexcept { isClear = false; }

    float getSample (int channel, int sampleIndex) const noexcept { return *getReadPointer (channel, sampleIndex); }

    void setSample (int channel, int sampleIndex, float value) noexcept
    {
        *getWritePointer (channel, sampleIndex) = value;
    }

    void applyGain (int channel, int startSample, int count, float gain) noexcept
    {
        jassert (channel == 0 && startSample >= 0 && count >= 0 && startSample + count <= numSamples);
        juce::ignoreUnused (channel);

        if (gain != 1.0f && ! isClear)
        {
            auto* d = samples + startSample;

            if (gain == 0.0f)
                juce::FloatVectorOperations::clear (d, count);
            else
                juce::FloatVectorOperations::multiply (d, gain, count);
        }
    }

    void applyGain (int startSample, int count, float gain) noexcept { applyGain (0, startSample, count, gain); }

    /** The gain runs from startGain on the first sample by (endGain - startGain) / count a sample. */
    void applyGainRamp (int channel, int startSample, int count, float startGain, float endGain) noexcept
    {
        if (isClear)
            return;

        if (startGain == endGain)
        {
            applyGain (channel, startSample, count, startGain);
            return;
        }

        jassert (channel == 0 && startSample >= 0 && count >= 0 && startSample + count <= numSamples);
        const auto increment = (endGain - startGain) / (float) count;
        auto* d = samples + startSample;

        while (--count >= 0)
        {
            *d++ *= startGain;
            startGain += increment;
        }
    }

    void applyGainRamp (int startSample, int count, float startGain, float endGain) noexcept
    {
        applyGainRamp (0, startSample, count, startGain, endGain);
    }

    /** Copies from a port or a juce::AudioBuffer<float>: from a cleared source this zeroes the
        region unless this buffer carries the mark, and leaves the mark as it was. */
    template <typename Source>
    void copyFrom (int channel, int destStartSample, const Source& source, int sourceChannel, int sourceStartSample,
                   int count) noexcept
    {
        jassert (channel == 0 && destStartSample >= 0 && count >= 0 && destStartSample + count <= numSamples);
        jassert (sourceStartSample >= 0 && sourceStartSample + count <= source.getNumSamples());
        juce::ignoreUnused (channel);

        if (count <= 0)
            return;

        if (source.hasBeenCleared())
        {
            if (! isClear)
                juce::FloatVectorOperations::clear (samples + destStartSample, count);
        }
        else
        {
            isClear = false;
            juce::FloatVectorOperations::copy (samples + destStartSample,
                                               source.getReadPointer (sourceChannel) + sourceStartSample, count);
        }
    }

    void copyFrom (int channel, int destStartSample, const float* source, int count) noexcept
    {
        jassert (channel == 0 && destStartSample >= 0 && count >= 0 && destStartSample + count <= numSamples);
        jassert (source != nullptr);
        juce::ignoreUnused (channel);

        if (count > 0)
        {
            isClear = false;
            juce::FloatVectorOperations::copy (samples + destStartSample, source, count);
        }
    }

    /** A gain of 0 zeroes the region unless this buffer carries the mark, leaving the mark. */
    void copyFrom (int channel, int destStartSample, const float* source, int count, float gain) noexcept
    {
        jassert (channel == 0 && destStartSample >= 0 && count >= 0 && destStartSample + count <= numSamples);
        jassert (source != nullptr);
        juce::ignoreUnused (channel);

        if (count <= 0)
            return;

        auto* d = samples + destStartSample;

        if (gain == 1.0f)
        {
            isClear = false;
            juce::FloatVectorOperations::copy (d, source, count);
        }
        else if (gain == 0.0f)
        {
            if (! isClear)
                juce::FloatVectorOperations::clear (d, count);
        }
        else
        {
            isClear = false;
            juce::FloatVectorOperations::copyWithMultiply (d, source, gain, count);
        }
    }

    /** Adds a port's or a juce::AudioBuffer<float>'s samples: nothing from a cleared source or at
        gain 0; into a buffer that carries the mark, the source is copied (times the gain). */
    template <typename Source>
    void addFrom (int channel, int destStartSample, const Source& source, int sourceChannel, int sourceStartSample,
                  int count, float gain = 1.0f) noexcept
    {
        jassert (channel == 0 && destStartSample >= 0 && count >= 0 && destStartSample + count <= numSamples);
        jassert (sourceStartSample >= 0 && sourceStartSample + count <= source.getNumSamples());
        juce::ignoreUnused (channel);

        if (gain == 0.0f || count <= 0 || source.hasBeenCleared())
            return;

        auto* d = samples + destStartSample;
        const auto* s = source.getReadPointer (sourceChannel) + sourceStartSample;

        if (isClear)
        {
            isClear = false;

            if (gain != 1.0f)
                juce::FloatVectorOperations::copyWithMultiply (d, s, gain, count);
            else
                juce::FloatVectorOperations::copy (d, s, count);
        }
        else
        {
            if (gain != 1.0f)
                juce::FloatVectorOperations::addWithMultiply (d, s, gain, count);
            else
                juce::FloatVectorOperations::add (d, s, count);
        }
    }

    /** The largest absolute sample of a region; 0 for a buffer that carries the mark. */
    float getMagnitude (int channel, int startSample, int count) const noexcept
    {
        jassert (channel == 0 && startSample >= 0 && count >= 0 && startSample + count <= numSamples);
        juce::ignoreUnused (channel);

        if (isClear)
            return 0.0f;

        const auto r = juce::FloatVectorOperations::findMinAndMax (samples + startSample, count);
        return juce::jmax (r.getStart(), -r.getStart(), r.getEnd(), -r.getEnd());
    }

    float getMagnitude (int startSample, int count) const noexcept { return getMagnitude (0, startSample, count); }

private:
    float* samples = nullptr;
    bool isClear = true;
};

/** Copies a port's samples into one channel of a juce::AudioBuffer<float> as that buffer's own
    copyFrom from a buffer does: from a port that carries the cleared mark, the region is zeroed
    unless the destination carries the mark, which stays as it was. */
inline void copyPortInto (juce::AudioBuffer<float>& destination, int destChannel, int destStartSample,
                          const PortBuffer& source, int sourceStartSample, int count) noexcept
{
    if (count <= 0)
        return;

    if (source.hasBeenCleared())
        destination.clear (destChannel, destStartSample, count);
    else
        destination.copyFrom (destChannel, destStartSample, source.getReadPointer (0) + sourceStartSample, count);
}

/** Adds a port's samples into one channel of a juce::AudioBuffer<float> as that buffer's own
    addFrom from a buffer does: nothing from a port that carries the cleared mark. */
inline void addPortInto (juce::AudioBuffer<float>& destination, int destChannel, int destStartSample,
                         const PortBuffer& source, int sourceStartSample, int count, float gain = 1.0f) noexcept
{
    if (! source.hasBeenCleared())
        destination.addFrom (destChannel, destStartSample, source.getReadPointer (0) + sourceStartSample, count, gain);
}
} // namespace brc
