#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

/*  Spectral measurements for the oscillator tests. The spectra come from JUCE's own FFT (not
    the engines under test) over a Blackman-Harris window, whose side lobes lie 92 dB down. */
namespace orvelle::osctest
{
struct Spectrum
{
    std::vector<double> power; // per bin, 0 .. n/2
    double sampleRate = 44100.0;
    int size = 0;
    double windowPower = 0.0; // sum of the squared window

    double binOf (double frequency) const { return frequency * size / sampleRate; }
};

inline Spectrum powerSpectrum (const std::vector<float>& signal, double sampleRate)
{
    const int order = juce::roundToInt (std::log2 (static_cast<double> (signal.size())));
    const int n = 1 << order;
    juce::dsp::FFT fft (order);
    double windowPower = 0.0;
    std::vector<float> data (static_cast<size_t> (2 * n), 0.0f);

    for (int i = 0; i < n; ++i)
    {
        const double x = static_cast<double> (i) / n;
        const double w = 0.35875 - 0.48829 * std::cos (2.0 * juce::MathConstants<double>::pi * x)
                         + 0.14128 * std::cos (4.0 * juce::MathConstants<double>::pi * x)
                         - 0.01168 * std::cos (6.0 * juce::MathConstants<double>::pi * x);
        data[static_cast<size_t> (i)] = static_cast<float> (signal[static_cast<size_t> (i)] * w);
        windowPower += w * w;
    }

    fft.performFrequencyOnlyForwardTransform (data.data());

    Spectrum s;
    s.sampleRate = sampleRate;
    s.size = n;
    s.windowPower = windowPower;
    s.power.resize (static_cast<size_t> (n / 2 + 1));
    for (int k = 0; k <= n / 2; ++k)
        s.power[static_cast<size_t> (k)] = static_cast<double> (data[static_cast<size_t> (k)]) * data[static_cast<size_t> (k)];
    return s;
}

/** Power within +-halfWidth bins of a frequency. */
inline double bandPower (const Spectrum& s, double frequency, int halfWidth)
{
    const int centre = juce::roundToInt (s.binOf (frequency));
    double sum = 0.0;
    for (int k = juce::jmax (0, centre - halfWidth); k <= juce::jmin (s.size / 2, centre + halfWidth); ++k)
        sum += s.power[static_cast<size_t> (k)];
    return sum;
}

/** The amplitude of a sinusoid at that frequency (its lobe's power, scaled back through
    Parseval's relation for the window). */
inline double amplitudeAt (const Spectrum& s, double frequency, int halfWidth = 6)
{
    return 2.0 * std::sqrt (bandPower (s, frequency, halfWidth) / (s.size * s.windowPower));
}

/** Energy that is not at a harmonic of f0 (nor at DC), relative to the harmonic energy, in dB:
    the aliases of a periodic wave. */
inline double aliasToHarmonicDb (const Spectrum& s, double f0, int halfWidth = 12)
{
    std::vector<bool> harmonic (s.power.size(), false);

    for (double f = 0.0; f <= s.sampleRate / 2; f += f0)
    {
        const int centre = juce::roundToInt (s.binOf (f));
        for (int k = juce::jmax (0, centre - halfWidth); k <= juce::jmin (s.size / 2, centre + halfWidth); ++k)
            harmonic[static_cast<size_t> (k)] = true;
    }

    double inside = 0.0, outside = 0.0;
    for (size_t k = 0; k < s.power.size(); ++k)
        (harmonic[k] ? inside : outside) += s.power[k];

    return 10.0 * std::log10 (outside / inside);
}

/** The frequency of the strongest bin, refined by a parabola through its neighbours' logs. */
inline double peakFrequency (const Spectrum& s)
{
    size_t best = 1;
    for (size_t k = 1; k + 1 < s.power.size(); ++k)
        if (s.power[k] > s.power[best])
            best = k;

    const double a = std::log (s.power[best - 1] + 1e-30), b = std::log (s.power[best] + 1e-30),
                 c = std::log (s.power[best + 1] + 1e-30);
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return (static_cast<double> (best) + offset) * s.sampleRate / s.size;
}

/** The frequency of a MIDI note in equal temperament (A4, note 69, at 440 Hz). */
inline double noteFrequency (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

/** The bins of the local maxima of the power spectrum between two frequencies (each above its
    two neighbours on either side), the strongest count of them, strongest first. */
inline std::vector<size_t> strongestPeakIndices (const Spectrum& s, double lowHz, double highHz, size_t count)
{
    std::vector<std::pair<double, size_t>> maxima;
    const auto first = static_cast<size_t> (juce::jmax (2, static_cast<int> (s.binOf (lowHz))));
    const auto last = static_cast<size_t> (juce::jmin (static_cast<int> (s.power.size()) - 3, static_cast<int> (s.binOf (highHz))));

    for (size_t k = first; k <= last; ++k)
        if (s.power[k] > s.power[k - 1] && s.power[k] >= s.power[k + 1] && s.power[k] > s.power[k - 2] && s.power[k] >= s.power[k + 2])
            maxima.emplace_back (s.power[k], k);

    std::sort (maxima.begin(), maxima.end(), [] (const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<size_t> bins;

    for (size_t i = 0; i < juce::jmin (count, maxima.size()); ++i)
        bins.push_back (maxima[i].second);

    return bins;
}

/** The local maxima of the power spectrum between two frequencies, the strongest count of them,
    each at its bin's frequency, in ascending frequency (Hz). */
inline std::vector<double> strongestPeakBins (const Spectrum& s, double lowHz, double highHz, size_t count)
{
    std::vector<double> frequencies;

    for (const auto k : strongestPeakIndices (s, lowHz, highHz, count))
        frequencies.push_back (static_cast<double> (k) * s.sampleRate / s.size);

    std::sort (frequencies.begin(), frequencies.end());
    return frequencies;
}
} // namespace orvelle::osctest
