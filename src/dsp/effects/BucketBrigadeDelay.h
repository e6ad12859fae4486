#pragma once

#include "dsp/effects/LagrangeDelayLine.h"

#include <cmath>

namespace brcdsp
{
/**
    A stand-in for an analogue bucket-brigade delay line of the chorus: one sample in, one
    sample out, through a second-order anti-aliasing low-pass, a smoothly interpolated delay and
    a second-order reconstruction low-pass, both at the filter frequency. The clocked charge
    transfer of a real bucket brigade is not modelled: the delay asked for (in samples, at least
    one) is the delay the line gives, plus the small group delay of the two filters.

    `numStages` only sets the longest delay the line offers: numStages / 2 clock periods at the
    lowest clock of 10 kHz, that is numStages / 20000 seconds (51.2 ms for 1024 stages).

    Threads: none shared. prepare allocates; the rest runs on the audio thread without
    allocation.
*/
template <int numStages>
class BucketBrigadeDelay
{
public:
    static_assert (numStages > 0, "a bucket brigade has stages");

    /** Sizes the line for the sample rate (Hz), clears it and sets a 10 kHz filter. */
    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        maxDelay = juce::jmax (2, (int) std::ceil (sampleRate * numStages / 20000.0));
        line.setMaximumDelayInSamples (maxDelay);
        line.prepare (1);
        setFilterFrequency (10000.0f);
        setDelay (1.0f);
        reset();
    }

    /** Clears the stored samples and the filters. */
    void reset() noexcept
    {
        line.reset();
        pre = {};
        post = {};
    }

    /** The corner of both low-passes (Hz), held below 0.45 of the sample rate. */
    void setFilterFrequency (float hz) noexcept
    {
        const float fc = juce::jlimit (10.0f, 0.45f * (float) sampleRate, hz);
        g = std::tan (juce::MathConstants<float>::pi * fc / (float) sampleRate);
        const float k = 1.41421356f; // Butterworth damping
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    /** The delay in samples, held to 1 .. the longest delay. */
    void setDelay (float samples) noexcept { delay = juce::jlimit (1.0f, (float) maxDelay, samples); }

    float getDelay() const noexcept { return delay; }
    int getMaximumDelayInSamples() const noexcept { return maxDelay; }

    /** Bytes held by the stored samples. */
    size_t getMemoryInBytes() const noexcept { return line.getMemoryInBytes(); }

    float process (float x) noexcept
    {
        line.pushSample (0, lowPass (pre, x));
        return lowPass (post, line.popSample (0, delay));
    }

private:
    struct Svf
    {
        float s1 = 0.0f, s2 = 0.0f;
    };

    float lowPass (Svf& s, float x) const noexcept
    {
        const float d = x - s.s2;
        const float band = a1 * s.s1 + a2 * d;
        const float low = s.s2 + a2 * s.s1 + a3 * d;
        s.s1 = 2.0f * band - s.s1;
        s.s2 = 2.0f * low - s.s2;
        return low;
    }

    double sampleRate = 48000.0;
    int maxDelay = 2;
    float delay = 1.0f;
    float g = 0.0f, a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
    Svf pre, post;
    LagrangeDelayLine<float> line { 2 };
};
} // namespace brcdsp
