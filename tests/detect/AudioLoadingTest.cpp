#include "detect/audio/AudioFileLoading.h"
#include "detect/audio/StreamResampler.h"

#include "support/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace brc;

namespace
{
juce::AudioBuffer<float> sine (double frequency, double rate, int samples, int channels = 1, float amplitude = 0.5f)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, amplitude * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / rate + c)));
    return b;
}

/** Amplitude of one frequency in a span of a signal (a single-bin DFT over a Hann window). */
double amplitudeAt (const float* x, int from, int count, double frequency, double rate)
{
    double re = 0, im = 0, window = 0;
    for (int i = 0; i < count; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (count - 1));
        const double phase = 2.0 * juce::MathConstants<double>::pi * frequency * (from + i) / rate;
        re += w * x[from + i] * std::cos (phase);
        im += w * x[from + i] * std::sin (phase);
        window += w;
    }
    return 2.0 * std::sqrt (re * re + im * im) / window;
}

/** The digital Butterworth magnitude of order 4 made by the bilinear transform (closed form). */
double butterworth (double f, double cutoff, double rate)
{
    const double ratio = std::tan (juce::MathConstants<double>::pi * f / rate) / std::tan (juce::MathConstants<double>::pi * cutoff / rate);
    return 1.0 / std::sqrt (1.0 + std::pow (ratio, 8.0));
}

double db (double v)
{
    return 20.0 * std::log10 (v);
}
} // namespace

TEST (StreamResampler, LengthsFollowTheRatioAndThePreRoll)
{
    struct Case
    {
        double from, to;
        int n;
        int expected;
    };
    const std::vector<Case> cases {
        { 44100, 22050, 220500, 110251 },
        { 48000, 44100, 48000, static_cast<int> (std::floor ((48000 + 2) / (48000.0 / 44100.0))) },
        { 22050, 44100, 1000, 2004 },
        { 32000, 22050, 3200, static_cast<int> (std::floor ((3200 + 2) / (32000.0 / 22050.0))) },
        { 44100, 22050, 1, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to));
        const auto in = sine (440, c.from, c.n, 2);
        juce::AudioBuffer<float> out;
        resampleBuffer (in, out, c.from, c.to);
        EXPECT_EQ (out.getNumSamples(), c.expected);
        EXPECT_EQ (out.getNumChannels(), 2);
        EXPECT_EQ (out.getSample (0, 0), 0.0f); // interpolated from zeros only
        EXPECT_EQ (out.getSample (1, 0), 0.0f);
    }

    const auto in = sine (440, 44100, 1000, 2);
    juce::AudioBuffer<float> out;
    resampleBuffer (in, out, 44100, 44100);
    ASSERT_EQ (out.getNumSamples(), 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (out.getSample (1, i), in.getSample (1, i));
}

TEST (StreamResampler, PassbandKeepsFrequencyAndLevel)
{
    struct Case
    {
        double from, to, frequency;
    };
    for (const auto& c : { Case { 44100, 22050, 1000 }, Case { 48000, 22050, 1000 }, Case { 44100, 22050, 5000 },
                           Case { 48000, 22050, 3000 }, Case { 22050, 44100, 2000 } })
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to) + " at " + juce::String (c.frequency));
        const auto in = sine (c.frequency, c.from, static_cast<int> (c.from));
        juce::AudioBuffer<float> out;
        resampleBuffer (in, out, c.from, c.to);

        const int from = 2000, count = 8192;
        const double level = amplitudeAt (out.getReadPointer (0), from, count, c.frequency, c.to);
        const double expected = 0.5 * (c.from > c.to ? butterworth (c.frequency, c.to / 2, c.from) : 1.0);
        EXPECT_NEAR (db (level), db (expected), 0.3);
        // Its frequency is kept: a tone 3% off is far weaker in the output.
        EXPECT_LT (amplitudeAt (out.getReadPointer (0), from, count, c.frequency * 1.03, c.to), 0.05 * level);
    }
}

TEST (StreamResampler, AliasesAreAttenuatedByTheButterworth)
{
    // A tone above the new Nyquist folds back below it; the low-pass before the interpolator
    // takes it down by at least its own attenuation (the interpolator adds more).
    struct Case
    {
        double from, to, frequency;
    };
    for (const auto& c : { Case { 44100, 22050, 14000 }, Case { 44100, 22050, 18000 }, Case { 48000, 22050, 16000 } })
    {
        SCOPED_TRACE (c.frequency);
        const auto in = sine (c.frequency, c.from, static_cast<int> (c.from));
        juce::AudioBuffer<float> out;
        resampleBuffer (in, out, c.from, c.to);
        const double alias = c.to - c.frequency;
        const double level = amplitudeAt (out.getReadPointer (0), 2000, 8192, std::abs (alias), c.to);
        EXPECT_LT (db (level / 0.5), db (butterworth (c.frequency, c.to / 2, c.from)) + 0.5);
        EXPECT_LT (db (level / 0.5), -9.0);
    }
}

TEST (StreamResampler, StreamingInBlocksEqualsOneCall)
{
    const auto in = sine (700, 48000, 4800);
    StreamResampler whole, blocks;
    whole.prepare (48000, 4800, 22050);
    blocks.prepare (48000, 480, 22050);

    std::vector<float> a (4000), b (4000);
    const int na = whole.process (in.getReadPointer (0), a.data(), 4800);
    int nb = 0;
    for (int i = 0; i < 10; ++i)
        nb += blocks.process (in.getReadPointer (0) + i * 480, b.data() + nb, 480);
    // Each call rounds its own output count down, so the counts may differ by one; the filter
    // and interpolator state carry over, so the samples agree.
    EXPECT_LE (std::abs (na - nb), 1);
    for (int i = 0; i < std::min (na, nb); ++i)
        ASSERT_NEAR (a[static_cast<size_t> (i)], b[static_cast<size_t> (i)], 1e-6f) << i;
}

TEST (StreamResampler, HalvingInBlocksGivesExactlyTheWholeBuffersSamples)
{
    // The audio run halves the stem (and then its tail) block by block into the transcription
    // signal: at 2:1 every block split must give the very samples of one call.
    const auto in = sine (1234, 44100, 9001);
    juce::AudioBuffer<float> whole;
    resampleBuffer (in, whole, 44100, 22050);
    ASSERT_EQ (whole.getNumSamples(), (9001 + 2) / 2);

    for (const int block : { 1, 2, 77, 4096, 9000 })
    {
        SCOPED_TRACE (block);
        StreamResampler r;
        r.prepare (44100, block, 22050);
        std::vector<float> out (static_cast<size_t> (whole.getNumSamples()) + 1);
        int written = 0;
        for (int i = 0; i < in.getNumSamples(); i += block)
            written += r.process (in.getReadPointer (0) + i, out.data() + written, std::min (block, in.getNumSamples() - i));
        // A split can leave one more sample ready at the end; the run keeps the whole buffer's count.
        ASSERT_GE (written, whole.getNumSamples());
        ASSERT_LE (written, whole.getNumSamples() + 1);
        for (int i = 0; i < whole.getNumSamples(); ++i)
            ASSERT_EQ (out[static_cast<size_t> (i)], whole.getSample (0, i)) << i;
    }
}

TEST (AudioFileLoading, WavAndAiffThroughJuceReaders)
{
    const auto folder = orvelle::test::makeFreshFolder ("loading");
    const auto tone = sine (440, 48000, 4800, 2);

    struct Case
    {
        const char* name;
        bool aiff;
    };
    for (const auto& c : { Case { "tone.wav", false }, Case { "tone.aiff", true }, Case { "tone.AIF", true } })
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        {
            std::unique_ptr<juce::AudioFormat> format;
            if (c.aiff)
                format = std::make_unique<juce::AiffAudioFormat>();
            else
                format = std::make_unique<juce::WavAudioFormat>();
            auto stream = std::make_unique<juce::FileOutputStream> (file);
            std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), 48000, 2, 24, {}, 0));
            ASSERT_NE (writer, nullptr);
            stream.release();
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
        }
        juce::AudioBuffer<float> loaded;
        double rate = 0;
        ASSERT_TRUE (AudioFileLoading::loadAudioForExtraction (file, loaded, rate));
        EXPECT_EQ (rate, 48000.0);
        ASSERT_EQ (loaded.getNumChannels(), 2);
        ASSERT_EQ (loaded.getNumSamples(), 4800);
        for (int i = 0; i < 4800; i += 97)
            EXPECT_NEAR (loaded.getSample (1, i), tone.getSample (1, i), 1e-6f);
    }
}

TEST (AudioFileLoading, FilesThatCannotBeDecodedFail)
{
    const auto folder = orvelle::test::makeFreshFolder ("loading-fail");
    const auto text = folder.getChildFile ("text.wav");
    ASSERT_TRUE (text.replaceWithText ("no audio here"));
    const auto empty = folder.getChildFile ("empty.mp3");
    ASSERT_TRUE (empty.create());
    const auto junk = folder.getChildFile ("junk.MP3");
    {
        juce::MemoryOutputStream bytes;
        for (int i = 0; i < 300; ++i)
            bytes << "\xff\xfb\x90\x64 junk ";
        ASSERT_TRUE (junk.replaceWithData (bytes.getData(), bytes.getDataSize()));
    }

    juce::AudioBuffer<float> b;
    double rate = 0;
    for (const auto& f : { text, empty, junk, folder.getChildFile ("missing.wav"), folder.getChildFile ("missing.mp3") })
    {
        SCOPED_TRACE (f.getFileName());
        EXPECT_FALSE (AudioFileLoading::loadAudioForExtraction (f, b, rate));
    }
}
