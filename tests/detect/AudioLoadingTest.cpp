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

// A stream cut into blocks rounds each call's count down. Every split gives the samples of one
// call over the whole signal, ending at most one sample past its count; upsampling can end a few
// short (here 8000 Hz in blocks of 3 and 4096), and the drain gives the missing samples from
// what is staged.
TEST (StreamResampler, BlocksAndADrainGiveExactlyTheWholeBuffersSamples)
{
    struct Rates
    {
        double from, to;
    };
    for (const auto& r : { Rates { 8000, 44100 }, Rates { 16000, 44100 }, Rates { 22050, 44100 }, Rates { 32000, 44100 },
                           Rates { 48000, 44100 }, Rates { 88200, 44100 }, Rates { 96000, 44100 }, Rates { 44100, 22050 } })
    {
        const auto in = sine (1234, r.from, 20011);
        juce::AudioBuffer<float> whole;
        resampleBuffer (in, whole, r.from, r.to);
        const int expected = static_cast<int> (std::floor ((20011 + 2) / (r.from / r.to)));
        ASSERT_EQ (whole.getNumSamples(), expected);

        for (const int block : { 1, 3, 77, 4096, 20011 })
        {
            SCOPED_TRACE (juce::String (r.from) + " Hz to " + juce::String (r.to) + " Hz in blocks of " + juce::String (block));
            StreamResampler resampler;
            resampler.prepare (r.from, block, r.to);
            std::vector<float> out (static_cast<size_t> (expected) + 2);
            int written = 0;
            for (int i = 0; i < in.getNumSamples(); i += block)
                written += resampler.process (in.getReadPointer (0) + i, out.data() + written, std::min (block, in.getNumSamples() - i));
            ASSERT_LE (written, expected + 1);
            if (written < expected)
                written += resampler.drain (out.data() + written, expected - written);
            ASSERT_GE (written, expected);
            for (int i = 0; i < expected; ++i)
                ASSERT_EQ (out[static_cast<size_t> (i)], whole.getSample (0, i)) << i;
        }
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

namespace
{
/** A WAV of a tone on every channel (another phase on each), written through JUCE. */
juce::File writeToneWav (const juce::File& file, double rate, int channels, int samples, int bits = 24)
{
    const auto tone = sine (997, rate, samples, channels, 0.7f);
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, static_cast<unsigned int> (channels), bits, {}, 0));
    if (writer != nullptr)
    {
        stream.release();
        writer->writeFromAudioSampleBuffer (tone, 0, samples);
    }
    return file;
}

/** What the whole-buffer road gives for a decoded file: a mono file made stereo, then one
    resampling of the whole buffer to 44100 Hz. */
juce::AudioBuffer<float> wholeBufferAt44100 (juce::AudioBuffer<float> decoded, double rate)
{
    if (decoded.getNumChannels() == 1)
    {
        decoded.setSize (2, decoded.getNumSamples(), true, false, false);
        decoded.copyFrom (1, 0, decoded, 0, 0, decoded.getNumSamples());
    }

    juce::AudioBuffer<float> whole;
    resampleBuffer (decoded, whole, rate, 44100.0);
    return whole;
}
} // namespace

// The separation's input comes from the file a block at a time; it must hold the very samples of
// decoding the file whole, making it stereo and resampling it whole: exact, at every rate, for
// mono, stereo and three-channel files spanning several blocks (65536 samples each), the last one
// partial. At this length 8000, 16000 and 24000 Hz (MP3's low rates) end short of the whole
// count before the resamplers' drain.
TEST (AudioFileLoading, LoadingInBlocksGivesTheWholeFilesSamplesAtEveryRate)
{
    const auto folder = orvelle::test::makeFreshFolder ("loading-blocks");
    for (const double rate : { 8000.0, 16000.0, 22050.0, 24000.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0 })
        for (const int channels : { 1, 2, 3 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (channels) + " channels");
            const int samples = 150002;
            const auto file = writeToneWav (folder.getChildFile ("tone" + juce::String (channels) + "_" + juce::String ((int) rate) + ".wav"),
                                            rate, channels, samples);

            juce::AudioBuffer<float> decoded, whole;
            double decodedRate = 0.0;
            ASSERT_TRUE (AudioFileLoading::loadAudioForExtraction (file, decoded, decodedRate));
            whole = wholeBufferAt44100 (decoded, decodedRate);

            juce::AudioBuffer<float> streamed;
            AudioFileLoading::Source source;
            ASSERT_TRUE (AudioFileLoading::loadStereoAtRate (file, 44100.0, streamed, source));
            EXPECT_EQ (source.sampleRate, rate);
            EXPECT_EQ (source.channels, channels);
            EXPECT_EQ (source.length, samples);
            ASSERT_EQ (streamed.getNumChannels(), 2);
            const int expected = rate == 44100.0 ? samples : static_cast<int> (std::floor ((samples + 2) / (rate / 44100.0)));
            ASSERT_EQ (streamed.getNumSamples(), expected);
            ASSERT_EQ (whole.getNumSamples(), expected);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < expected; ++i)
                    ASSERT_EQ (streamed.getSample (c, i), whole.getSample (c, i)) << "channel " << c << ", sample " << i;
        }
}

// MP3 files take the same road: their decoded samples, made stereo and resampled, block by block
// (Debian's lame encodes the files, each longer than two blocks of 65536 samples).
TEST (AudioFileLoading, LoadingAnMp3InBlocksGivesTheWholeFilesSamples)
{
    const auto folder = orvelle::test::makeFreshFolder ("loading-blocks-mp3");
    struct Case
    {
        double rate;
        int channels;
    };
    for (const auto& c : { Case { 48000, 2 }, Case { 32000, 1 }, Case { 22050, 2 }, Case { 44100, 1 } })
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.channels) + " channels");
        const auto name = "tone" + juce::String (c.channels) + "_" + juce::String ((int) c.rate);
        const auto wav = writeToneWav (folder.getChildFile (name + ".wav"), c.rate, c.channels, 140000, 16);
        const auto mp3 = folder.getChildFile (name + ".mp3");
        juce::ChildProcess lame;
        ASSERT_TRUE (lame.start (juce::StringArray { "lame", "--quiet", "-b", "128", "-m", c.channels == 1 ? "m" : "s",
                                                     wav.getFullPathName(), mp3.getFullPathName() }));
        ASSERT_TRUE (lame.waitForProcessToFinish (60000));
        ASSERT_EQ (lame.getExitCode(), 0u);

        juce::AudioBuffer<float> decoded, whole;
        double decodedRate = 0.0;
        ASSERT_TRUE (AudioFileLoading::loadAudioForExtraction (mp3, decoded, decodedRate));
        ASSERT_EQ (decodedRate, c.rate);
        ASSERT_EQ (decoded.getNumChannels(), c.channels);
        ASSERT_GT (decoded.getNumSamples(), 131072);
        whole = wholeBufferAt44100 (decoded, decodedRate);

        juce::AudioBuffer<float> streamed;
        AudioFileLoading::Source source;
        ASSERT_TRUE (AudioFileLoading::loadStereoAtRate (mp3, 44100.0, streamed, source));
        EXPECT_EQ (source.sampleRate, c.rate);
        EXPECT_EQ (source.channels, c.channels);
        ASSERT_EQ (streamed.getNumChannels(), 2);
        ASSERT_EQ (streamed.getNumSamples(), whole.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < whole.getNumSamples(); ++i)
                ASSERT_EQ (streamed.getSample (ch, i), whole.getSample (ch, i)) << "channel " << ch << ", sample " << i;
    }

    // A file whose frames change rate part-way is refused by both roads, and so is junk.
    const auto changing = folder.getChildFile ("changing.mp3");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (folder.getChildFile ("tone2_48000.mp3").loadFileAsData (bytes));
    juce::MemoryBlock second;
    ASSERT_TRUE (folder.getChildFile ("tone2_22050.mp3").loadFileAsData (second));
    bytes.append (second.getData(), second.getSize());
    ASSERT_TRUE (changing.replaceWithData (bytes.getData(), bytes.getSize()));
    const auto junk = folder.getChildFile ("junk.MP3");
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < 300; ++i)
            out << "\xff\xfb\x90\x64 junk ";
        ASSERT_TRUE (junk.replaceWithData (out.getData(), out.getDataSize()));
    }
    for (const auto& f : { changing, junk })
    {
        SCOPED_TRACE (f.getFileName());
        juce::AudioBuffer<float> b;
        double rate = 0.0;
        AudioFileLoading::Source source;
        EXPECT_FALSE (AudioFileLoading::loadAudioForExtraction (f, b, rate));
        EXPECT_FALSE (AudioFileLoading::loadStereoAtRate (f, 44100.0, b, source));
    }
}

TEST (AudioFileLoading, LoadingInBlocksStopsWhenAskedAndRefusesWhatCannotBeDecoded)
{
    const auto folder = orvelle::test::makeFreshFolder ("loading-blocks-fail");
    const auto tone = writeToneWav (folder.getChildFile ("tone.wav"), 48000, 2, 150001);
    juce::AudioBuffer<float> b;
    AudioFileLoading::Source source;
    int asked = 0;
    EXPECT_FALSE (AudioFileLoading::loadStereoAtRate (tone, 44100.0, b, source, [&asked] { return ++asked == 2; }));
    EXPECT_EQ (asked, 2);

    const auto text = folder.getChildFile ("text.wav");
    ASSERT_TRUE (text.replaceWithText ("no audio here"));
    const auto empty = folder.getChildFile ("empty.mp3");
    ASSERT_TRUE (empty.create());
    const auto header = folder.getChildFile ("header only.wav");
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (header), 48000.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
    }
    for (const auto& f : { text, empty, header, folder.getChildFile ("missing.wav"), folder.getChildFile ("missing.mp3") })
    {
        SCOPED_TRACE (f.getFileName());
        EXPECT_FALSE (AudioFileLoading::loadStereoAtRate (f, 44100.0, b, source));
    }
}
