#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace brcdsp
{
/**
    A multi-channel delay line read with fifth-order (six-point) Lagrange interpolation, for the
    delay and chorus effects.

    Read and write positions follow juce::dsp::DelayLine: every pushSample advances the
    channel's write position and every popSample its read position, so that with the n-th push
    and the n-th pop of a channel, popSample with delay d returns the input d samples before the
    n-th pushed one. Pushing before popping therefore gives a delay of d (0 returns the sample
    just pushed); popping before pushing gives d as well for d >= 1 (at d = 0 it reads a sample
    not yet written). Effects that read before they write keep their delays at 1 or more.

    The six points are the samples at whole delays m .. m + 5 with m = max (0, floor (d) - 2),
    so the fractional part lies between the middle two wherever the delay allows; the result is
    exact for signals that are polynomials of degree 5 or less. Delays are clamped to
    0 .. the maximum given at construction.

    Threads: none shared. The constructor and prepare allocate; the rest runs on the audio
    thread without allocation.
*/
template <typename SampleType>
class LagrangeDelayLine
{
public:
    explicit LagrangeDelayLine (int maximumDelayInSamples = 0) { setMaximumDelayInSamples (maximumDelayInSamples); }

    /** Sets the capacity (samples); the contents are cleared at the next prepare. */
    void setMaximumDelayInSamples (int maximumDelayInSamples)
    {
        maxDelay = juce::jmax (0, maximumDelayInSamples);
        ringSize = (size_t) juce::nextPowerOfTwo (maxDelay + 8);
        mask = ringSize - 1;
    }

    int getMaximumDelayInSamples() const noexcept { return maxDelay; }

    /** Sizes the ring for numChannels channels and clears it. Allocates. */
    void prepare (int numChannels)
    {
        buffer.assign ((size_t) juce::jmax (0, numChannels) * ringSize, SampleType (0));
        writePos.assign ((size_t) juce::jmax (0, numChannels), 0);
        readPos.assign ((size_t) juce::jmax (0, numChannels), 0);
    }

    /** Gives the ring's memory back until the next prepare; the line must not run meanwhile.
        Frees. */
    void release()
    {
        std::vector<SampleType>().swap (buffer);
        writePos.clear();
        readPos.clear();
    }

    /** Whether prepare sized the ring (and release has not taken it since). */
    bool holdsRing() const noexcept { return ! buffer.empty(); }

    /** Zeroes the contents and restarts both positions. */
    void reset() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), SampleType (0));
        std::fill (writePos.begin(), writePos.end(), (size_t) 0);
        std::fill (readPos.begin(), readPos.end(), (size_t) 0);
    }

    /** The delay (samples) that popSample without a delay uses; clamped to 0 .. maximum. */
    void setDelay (SampleType newDelayInSamples) noexcept
    {
        delay = clampDelay (newDelayInSamples);
        computeWeights (delay, baseTap, weights);
    }

    SampleType getDelay() const noexcept { return delay; }

    void pushSample (int channel, SampleType sample) noexcept
    {
        auto& w = writePos[(size_t) channel];
        buffer[(size_t) channel * ringSize + (w & mask)] = sample;
        ++w;
    }

    /** Reads at the current delay; advances the read position when updateReadPointer. */
    SampleType popSample (int channel, bool updateReadPointer = true) noexcept
    {
        return read (channel, baseTap, weights, updateReadPointer);
    }

    /** Reads at the given delay (clamped), which also becomes the current delay. */
    SampleType popSample (int channel, SampleType delayInSamples, bool updateReadPointer = true) noexcept
    {
        setDelay (delayInSamples);
        return read (channel, baseTap, weights, updateReadPointer);
    }

    int getNumChannels() const noexcept { return (int) writePos.size(); }

    /** Bytes held by the stored samples. */
    size_t getMemoryInBytes() const noexcept { return buffer.capacity() * sizeof (SampleType); }

private:
    SampleType clampDelay (SampleType d) const noexcept
    {
        if (! (d > SampleType (0)))
            return SampleType (0);

        return juce::jmin (d, static_cast<SampleType> (maxDelay));
    }

    static void computeWeights (SampleType d, size_t& base, SampleType (&w)[6]) noexcept
    {
        const auto whole = static_cast<int> (std::floor (d));
        base = (size_t) juce::jmax (0, whole - 2);
        const SampleType u = d - static_cast<SampleType> (base); // position among the nodes 0..5

        // w_j = prod over i != j of (u - i) / (j - i), from prefix and suffix products.
        const SampleType d0 = u, d1 = u - 1, d2 = u - 2, d3 = u - 3, d4 = u - 4, d5 = u - 5;
        const SampleType p01 = d0 * d1, p012 = p01 * d2, p0123 = p012 * d3;
        const SampleType s45 = d4 * d5, s345 = d3 * s45, s2345 = d2 * s345;
        w[0] = -d1 * s2345 / SampleType (120);
        w[1] = d0 * s2345 / SampleType (24);
        w[2] = -p01 * s345 / SampleType (12);
        w[3] = p012 * s45 / SampleType (12);
        w[4] = -p0123 * d5 / SampleType (24);
        w[5] = p0123 * d4 / SampleType (120);
    }

    SampleType read (int channel, size_t base, const SampleType (&w)[6], bool advance) noexcept
    {
        auto& r = readPos[(size_t) channel];
        const auto* data = buffer.data() + (size_t) channel * ringSize;
        SampleType sum = 0;

        // r is the index of the sample at delay 0 for this read.
        for (int j = 0; j < 6; ++j)
            sum += w[j] * data[(r - base - (size_t) j) & mask];

        if (advance)
            ++r;

        return sum;
    }

    int maxDelay = 0;
    size_t ringSize = 8, mask = 7;
    SampleType delay = 0;
    size_t baseTap = 0;
    SampleType weights[6] { 1, 0, 0, 0, 0, 0 };
    std::vector<SampleType> buffer;
    std::vector<size_t> writePos, readPos;

    JUCE_LEAK_DETECTOR (LagrangeDelayLine)
};
} // namespace brcdsp
