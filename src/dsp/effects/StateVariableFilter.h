#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brcdsp
{
/**
    A topology-preserving-transform (trapezoidal) state-variable filter with any number of
    channels and one set of coefficients. The effects that use it run its per-sample step inside
    their own loops and take the output they need: low-pass, band-pass or high-pass.

    Coefficients: g = tan (pi fc / fs), k = 1 / Q, a1 = 1 / (1 + g (g + k)), a2 = g a1,
    a3 = g a2, ak = (g + k) a1, all in single precision. Defaults: 1000 Hz, Q = 1/sqrt 2,
    44100 Hz. Cutoffs are used as given: the owner keeps them below the Nyquist frequency.

    Threads: none shared. prepare allocates (the per-channel state); reset, the setters and the
    step run on the audio thread without allocation.
*/
class StateVariableFilter
{
public:
    StateVariableFilter();

    /** Sample rate from the set-up; state for its channels, zeroed; coefficients remade. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Zeroes the state of every channel; the coefficients stay. */
    void reset() noexcept;

    /** Cutoff in Hz; remakes the coefficients. */
    void setCutoffFrequency (float cutoffHz) noexcept;

    /** Resonance Q (> 0); remakes the coefficients. */
    void setResonance (float q) noexcept;

    float getCutoffFrequency() const noexcept { return cutoff; }
    float getResonance() const noexcept { return resonance; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getNumChannels() const noexcept { return (int) ic1eq.size(); }

    struct Outputs
    {
        float low, band, high;
    };

    /** One sample of channel `channel` (below the prepared channel count). */
    Outputs processSample (int channel, float x) noexcept
    {
        auto& s1 = ic1eq[(size_t) channel];
        auto& s2 = ic2eq[(size_t) channel];
        const float d = x - s2;
        const float band = a1 * s1 + a2 * d;
        const float low = s2 + a2 * s1 + a3 * d;
        s1 = 2.0f * band - s1;
        s2 = 2.0f * low - s2;
        return { low, band, x - k * band - low };
    }

    float processLowPass (int channel, float x) noexcept { return processSample (channel, x).low; }
    float processBandPass (int channel, float x) noexcept { return processSample (channel, x).band; }
    float processHighPass (int channel, float x) noexcept { return processSample (channel, x).high; }

    /** The coefficients, for owners that inline the step. */
    float g = 0.0f, k = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, ak = 0.0f;

    /** Per-channel state (the two integrators' equivalent currents). */
    std::vector<float> ic1eq, ic2eq;

private:
    void update() noexcept;

    float cutoff = 1000.0f;
    float resonance = 0.70710677f;
    double sampleRate = 44100.0;

    JUCE_LEAK_DETECTOR (StateVariableFilter)
};
} // namespace brcdsp
