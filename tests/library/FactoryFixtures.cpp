/*
 * Provides what the factory content tests share: one installation of the built content, a chord to
 * play, and measurements on rendered audio. installedContent installs once per process, and
 * presetFile points into the folder it fills, so a test has to call installedContent before it
 * opens a preset. For comparing sounds, fingerprintOf reduces a buffer to a spectrum and a
 * loudness curve, both free of overall level, and distance turns two such fingerprints into one
 * figure in dB. rmsOf serves the tests directly and also supplies the loudness curve.
 */
#include "FactoryFixtures.h"

#include "library/ContentFolder.h"
#include "library/InstallFolder.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdlib>

namespace orvelle::factorytest
{
juce::File buildContentFolder()
{
    return juce::File (ORVELLE_BUILD_CONTENT_DIR);
}

const brc::factory::FactoryInstaller::Result& installedContent()
{
    // A function-local static, so the first caller runs the install and later ones get the same
    // result, including any error. The variable is set first because ContentFolder::get depends on
    // it.
    static const auto result = []
    {
        setenv ("ORVELLE_CONTENT_DIR", buildContentFolder().getFullPathName().toRawUTF8(), 1);
        return brc::factory::FactoryInstaller::install (brc::InstallFolder::get(), brc::ContentFolder::get());
    }();

    return result;
}

juce::File presetFile (const brc::factory::PresetRecipe& recipe)
{
    return brc::InstallFolder::get().getChildFile ("Presets").getChildFile (recipe.pack).getChildFile (recipe.name + ".preset");
}

std::vector<brc::factory::OfflineNote> testChord()
{
    // A C major triad at 60, 64 and 67 over a C two octaves lower, so low and middle registers
    // both sound.
    return { { 0.0, 0.8, 36, 100 }, { 0.0, 0.8, 60, 100 }, { 0.0, 0.8, 64, 100 }, { 0.0, 0.8, 67, 100 } };
}

double rmsOf (const juce::AudioBuffer<float>& audio, double from, double to, double sampleRate)
{
    // Clamped so that a range past the end is shortened and an empty one gives 0: in one second at
    // 48 kHz, 0.75 to 2.0 becomes samples 36000 to 48000.
    const int a = juce::jlimit (0, audio.getNumSamples(), (int) (from * sampleRate));
    const int b = juce::jlimit (a, audio.getNumSamples(), (int) (to * sampleRate));
    double sum = 0.0;

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = a; i < b; ++i)
            sum += (double) audio.getSample (ch, i) * audio.getSample (ch, i);

    return b > a ? std::sqrt (sum / ((b - a) * audio.getNumChannels())) : 0.0;
}

double peakOf (const juce::AudioBuffer<float>& audio)
{
    return audio.getMagnitude (0, audio.getNumSamples());
}

bool allFinite (const juce::AudioBuffer<float>& audio)
{
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (audio.getSample (ch, i)))
                return false;

    return true;
}

Fingerprint fingerprintOf (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    constexpr int order = 14, size = 1 << order;
    juce::dsp::FFT fft (order);
    juce::dsp::WindowingFunction<float> window ((size_t) size, juce::dsp::WindowingFunction<float>::hann);
    std::vector<double> power (size / 2, 0.0);

    // The held part, from 0.15 s: averaged spectra of overlapping windows of both channels.
    const int first = (int) (0.15 * sampleRate), last = (int) (1.0 * sampleRate);
    int frames = 0;

    // Windows of 16384 samples overlap by half and must end within the first second: at 48 kHz
    // they start at 7200, 15392 and 23584. A shorter buffer may give none.
    for (int start = first; start + size <= last && start + size <= audio.getNumSamples(); start += size / 2)
    {
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        {
            // Twice the window length, because the in-place transform needs the second half as
            // working space.
            std::vector<float> data ((size_t) size * 2, 0.0f);
            std::copy (audio.getReadPointer (ch, start), audio.getReadPointer (ch, start) + size, data.begin());
            window.multiplyWithWindowingTable (data.data(), (size_t) size);
            fft.performFrequencyOnlyForwardTransform (data.data());

            for (int k = 0; k < size / 2; ++k)
                power[(size_t) k] += (double) data[(size_t) k] * data[(size_t) k];
        }

        ++frames;
    }

    Fingerprint f;

    // Third-octave bands, 23 of them from 63 Hz to about 10.2 kHz. At 48 kHz the first covers bins
    // 19 to 23 and the next starts at 24; hi is exclusive and at least lo + 1, so no band is
    // empty.
    for (double centre = 63.0; centre < 12000.0; centre *= std::pow (2.0, 1.0 / 3.0))
    {
        const int lo = (int) (centre / std::pow (2.0, 1.0 / 6.0) * size / sampleRate);
        const int hi = juce::jmax (lo + 1, (int) (centre * std::pow (2.0, 1.0 / 6.0) * size / sampleRate));
        // Starts just above zero so that a silent band has a finite logarithm.
        double sum = 1.0e-12;

        for (int k = lo; k < hi && k < size / 2; ++k)
            sum += power[(size_t) k];

        f.bands.push_back (10.0 * std::log10 (sum / juce::jmax (1, frames)));
    }

    for (int slice = 0; slice < 4; ++slice)
        f.envelope.push_back (20.0 * std::log10 (rmsOf (audio, 0.25 * slice, 0.25 * (slice + 1), sampleRate) + 1.0e-9));

    // Taking the mean away removes overall gain: doubling the amplitude adds about 6 dB to all
    // values and so changes nothing here.
    for (auto* values : { &f.bands, &f.envelope })
    {
        double mean = 0.0;

        for (auto v : *values)
            mean += v;

        mean /= (double) values->size();

        for (auto& v : *values)
            v -= mean;
    }

    return f;
}

double distance (const Fingerprint& a, const Fingerprint& b)
{
    // Both fingerprints need the same number of values, as b is indexed by the sizes of a. With 23
    // bands and 4 slices each slice weighs 5.75, so the weights add up to 46, the divisor below; a
    // difference of 3 dB in all values gives a distance of 3.
    double sum = 0.0;
    size_t n = 0;

    for (size_t i = 0; i < a.bands.size(); ++i, ++n)
        sum += juce::square (a.bands[i] - b.bands[i]);

    // The envelope counts as much as the spectrum.
    const double scale = (double) a.bands.size() / (double) a.envelope.size();

    for (size_t i = 0; i < a.envelope.size(); ++i, ++n)
        sum += scale * juce::square (a.envelope[i] - b.envelope[i]);

    return std::sqrt (sum / (2.0 * (double) a.bands.size()));
}
} // namespace orvelle::factorytest
