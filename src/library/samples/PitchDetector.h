#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brc
{
/**
    The pitch of a sample from the key maxima of its autocorrelation over 32768 points: the first
    windowSize samples (the largest power of two not above the sample's length, at most 32768),
    padded with zeros. The autocorrelation is the inverse FFT of the power spectrum (a circular
    one); the key maxima are the highest points between falling and rising zero crossings; the
    period is the first maximum (refined by a parabola) reaching 0.87 of the best one.

    One detector per detection; any thread; allocates at construction only.
*/
class PitchDetector
{
public:
    static constexpr int fftSize = 32768;

    /** sampleRate in Hz (truncated to an integer, as the library stores it). */
    PitchDetector (int sampleRate, size_t windowSize);

    /** The pitch in Hz, or -1 when none above 25 Hz is found; 0 for null samples. `samples` holds
        at least windowSize values. */
    float detectPitch (const float* samples);

    /** The largest power of two not above numSamples (0 for none). */
    static size_t windowFor (int numSamples);

    /** The autocorrelation of the last detection, fftSize values. */
    const std::vector<float>& getCorrelation() const noexcept { return correlation; }

private:
    std::vector<int> findKeyMaxima() const;

    size_t windowSize;
    juce::dsp::FFT fft { 15 };
    std::vector<float> work;
    std::vector<float> correlation;
    float sampleRate;
};
} // namespace brc
