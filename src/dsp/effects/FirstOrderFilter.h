#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace brcdsp
{
/**
    A first-order filter in transposed direct form II with one state per channel:
    y = b0 x + z, then z = b1 x - a1 y (a0 is 1). The owner sizes the channels and sets the
    coefficients, directly or through the bilinear high-pass and low-pass designs below.

    Threads: none shared. setNumChannels allocates; the rest runs on the audio thread without
    allocation.
*/
class FirstOrderFilter
{
public:
    /** Sizes the state to numChannels; new states are 0, kept ones keep their value. */
    void setNumChannels (int numChannels) { state.resize ((size_t) juce::jmax (0, numChannels), 0.0f); }
    int getNumChannels() const noexcept { return (int) state.size(); }

    /** Zeroes every state. */
    void reset() noexcept { std::fill (state.begin(), state.end(), 0.0f); }

    /** Bilinear designs warped at the corner (Hz) for the sample rate (Hz): with
        k = 1 / tan (pi fc / fs), a1 = (1 - k) / (1 + k); high-pass b0 = k / (1 + k), b1 = -b0;
        low-pass b0 = b1 = 1 / (1 + k). */
    void setHighPass (double cornerHz, double sampleRate) noexcept;
    void setLowPass (double cornerHz, double sampleRate) noexcept;

    /** Filters numSamples from input to output (they may be the same array) on the state of
        `channel` (below the channel count). */
    void processBlock (const float* input, float* output, int numSamples, int channel) noexcept
    {
        auto z = state[(size_t) channel];

        for (int i = 0; i < numSamples; ++i)
        {
            const float x = input[i];
            const float y = b0 * x + z;
            z = b1 * x - a1 * y;
            output[i] = y;
        }

        state[(size_t) channel] = z;
    }

    float processSample (float x, int channel) noexcept
    {
        auto& z = state[(size_t) channel];
        const float y = b0 * x + z;
        z = b1 * x - a1 * y;
        return y;
    }

    float a1 = 0.0f, b0 = 1.0f, b1 = 0.0f;
    std::vector<float> state;

private:
    JUCE_LEAK_DETECTOR (FirstOrderFilter)
};
} // namespace brcdsp
