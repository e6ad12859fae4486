/*
 * Estimates a pitch from the autocorrelation of a block of samples, computed through the FFT. One
 * peak is taken from each positive stretch of the correlation and refined with a parabola, and the
 * first strong one gives the period. The work and correlation buffers are members overwritten by
 * each detection, so one detector must not be used by two threads at once.
 */
#include "library/samples/PitchDetector.h"

namespace brc
{
PitchDetector::PitchDetector (int rate, size_t window)
    : windowSize (window),
      work ((size_t) fftSize * 2, 0.0f),
      correlation ((size_t) fftSize, 0.0f),
      sampleRate ((float) rate)
{
}

// Largest power of two not above numSamples: 1000 gives 512, 1024 gives 1024, and zero or less
// gives 0.
size_t PitchDetector::windowFor (int numSamples)
{
    size_t window = 0;

    for (size_t w = 1; w <= (size_t) juce::jmax (0, numSamples); w *= 2)
        window = w;

    return window;
}

std::vector<int> PitchDetector::findKeyMaxima() const
{
    const auto& r = correlation;
    // One short of the buffer's length, so that reading r[i + 1] stays inside it.
    const int n = fftSize - 1;
    std::vector<int> maxima;
    int i = 0;

    // Leaves the peak around lag 0, where a signal matches itself, before looking for a repeat;
    // the next loop crosses the dip after it.
    while (i < n / 3 && r[(size_t) i] > 0.0f)
        ++i;

    while (i < n && r[(size_t) i] <= 0.0f)
        ++i;

    if (i == 0)
        i = 1;

    int current = -1;

    while (i < n)
    {
        if (r[(size_t) i] > r[(size_t) i - 1] && r[(size_t) i] >= r[(size_t) i + 1] && (current < 0 || r[(size_t) i] > r[(size_t) current]))
            current = i;

        ++i;

        if (i < n && r[(size_t) i] <= 0.0f)
        {
            if (current >= 0)
                maxima.push_back (current);

            current = -1;

            while (i < n && r[(size_t) i] <= 0.0f)
                ++i;
        }
    }

    // Keeps the peak of a stretch that is still positive when the buffer ends.
    if (current >= 0)
        maxima.push_back (current);

    return maxima;
}

// Null gives 0, while no usable pitch gives -1. The pointer must cover the smaller of windowSize
// and fftSize samples.
float PitchDetector::detectPitch (const float* samples)
{
    if (samples == nullptr)
        return 0.0f;

    std::fill (work.begin(), work.end(), 0.0f);
    std::copy (samples, samples + juce::jmin (windowSize, (size_t) fftSize), work.begin());

    // Forward, power, inverse over the full interleaved spectrum of fftSize complex bins; JUCE's
    // inverse is scaled so that forward then inverse gives the input back.
    fft.performRealOnlyForwardTransform (work.data());

    for (size_t k = 0; k < (size_t) fftSize; ++k)
    {
        const float re = work[2 * k], im = work[2 * k + 1];
        work[2 * k] = re * re + im * im;
        work[2 * k + 1] = 0.0f;
    }

    fft.performRealOnlyInverseTransform (work.data());
    std::copy (work.begin(), work.begin() + fftSize, correlation.begin());

    const auto& r = correlation;
    float best = -1.0e37f;
    std::vector<std::pair<float, float>> estimates;

    for (int w : findKeyMaxima())
    {
        best = juce::jmax (best, r[(size_t) w]);

        if (r[(size_t) w] <= 0.1f)
            continue;

        // Fits a parabola through the peak and its neighbours. With 0.5, 0.8, 0.7, c is -0.4 and d
        // is -0.2, so the peak moves 0.25 to the right and its height becomes 0.8125.
        const float before = r[(size_t) w - 1], at = r[(size_t) w], after = r[(size_t) w + 1];
        const float c = before + after - 2.0f * at;
        const float d = before - after;
        const auto peak = c == 0.0f ? std::pair<float, float> { (float) w, at }
                                    : std::pair<float, float> { (float) w + d / (2.0f * c), at - d * d / (8.0f * c) };
        estimates.push_back (peak);
        best = juce::jmax (best, peak.second);
    }

    if (estimates.empty())
        return -1.0f;

    // Taking the first peak near the best avoids choosing a multiple of the period: with 0.9 at
    // lag 100 and 1.0 at lag 200 the threshold is 0.87, lag 100 wins, and a rate of 44100 gives
    // 441 Hz.
    const float threshold = 0.87f * best;
    float period = 0.0f;

    for (const auto& [position, value] : estimates)
    {
        if (value >= threshold)
        {
            period = position;
            break;
        }
    }

    const float pitch = period > 0.0f ? sampleRate / period : -1.0f;
    return pitch > 25.0f ? pitch : -1.0f;
}
} // namespace brc
