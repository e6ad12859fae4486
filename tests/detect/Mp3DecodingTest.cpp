// The decoded samples: every fixture (lame's Layer III files, twolame's Layer II files and our
// own Layer I files) against Debian's mpg123, and the synthesis filterbank against the
// analysis filterbank written out from its textbook formula.

#include "detect/audio/AudioFileLoading.h"
#include "detect/audio/Mp3AudioFormat.h"
#include "detect/audio/Mp3Decoding.h"
#include "detect/audio/Mp3File.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

using namespace brc;

namespace
{
struct Fixture
{
    std::string file;
    int layer = 0, channels = 0, rate = 0;
    std::string reference;   ///< "mpg123", or the WAV file the encoder read
};

std::vector<Fixture> decodedFixtures()
{
    std::vector<Fixture> fixtures;
    std::ifstream in (std::string (ORVELLE_MP3_FIXTURES) + "/decoded.txt");
    Fixture f;
    while (in >> f.file >> f.layer >> f.channels >> f.rate >> f.reference)
        fixtures.push_back (f);
    return fixtures;
}

std::vector<std::int16_t> readPcm (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> values (bytes.size() / 2);
    std::memcpy (values.data(), bytes.data(), values.size() * 2);
    return values;
}

/** A decoded Layer I or II file against the 16-bit WAV its encoder read: the same signal 481
    samples later (the delay of the two filterbanks), at least 30 dB above the difference. */
void expectCloseToSource (const DecodedMp3& decoded, const std::string& wav, const std::string& name)
{
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (new juce::FileInputStream (juce::File (wav)), true));
    ASSERT_NE (reader, nullptr);
    const int channels = static_cast<int> (reader->numChannels);
    ASSERT_EQ (channels, decoded.channels);
    juce::AudioBuffer<float> source (channels, static_cast<int> (reader->lengthInSamples));
    reader->read (&source, 0, source.getNumSamples(), 0, true, true);

    constexpr int delay = 481;
    const auto frames = static_cast<int> (decoded.sampleCount) / channels;
    double signal = 0.0, error = 0.0;
    for (int i = 0; i + delay < frames && i < source.getNumSamples(); ++i)
        for (int c = 0; c < channels; ++c)
        {
            const double s = source.getSample (c, i) * 32768.0;
            const double d = decoded.samples[static_cast<std::size_t> ((i + delay) * channels + c)] - s;
            signal += s * s;
            error += d * d;
        }
    const double snr = 10.0 * std::log10 (signal / std::max (error, 1e-9));
    std::printf ("%-26s against its source: %.1f dB signal to difference\n", name.c_str(), snr);
    EXPECT_GT (snr, 30.0);
}

std::unique_ptr<Mp3Decoder> freshDecoder()
{
    auto d = std::make_unique<Mp3Decoder>();
    std::memset (d.get(), 0, sizeof (Mp3Decoder));
    return d;
}
} // namespace

// Each file decodes to exactly mpg123's length (encoder delay and padding removed where a tag
// gives them) and to within 2 LSB of its samples; the largest and RMS differences are printed.
TEST (Mp3Decoding, EveryFixtureAgreesWithMpg123)
{
    const auto fixtures = decodedFixtures();
    ASSERT_FALSE (fixtures.empty());
    bool layers[4] {};
    for (const auto& f : fixtures)
    {
        SCOPED_TRACE (f.file);
        layers[f.layer] = true;
        const auto path = std::string (ORVELLE_MP3_FIXTURES) + "/" + f.file;
        MappedFile mapped;
        ASSERT_EQ (Mp3File::mapFileReadOnly (path, mapped), 0);
        auto decoder = freshDecoder();
        DecodedMp3 decoded;
        ASSERT_EQ (Mp3File::decodeMemory (*decoder, mapped.data, mapped.size, decoded), 0);
        EXPECT_EQ (decoded.channels, f.channels);
        EXPECT_EQ (decoded.sampleRate, f.rate);
        if (f.reference != "mpg123")
        {
            expectCloseToSource (decoded, std::string (ORVELLE_MP3_FIXTURES) + "/" + f.reference, f.file);
            continue;
        }
        const auto reference = readPcm (path + ".pcm");
        ASSERT_FALSE (reference.empty());
        ASSERT_EQ (decoded.sampleCount, reference.size());

        int largest = 0;
        std::size_t over1 = 0;
        double squares = 0.0;
        for (std::size_t i = 0; i < reference.size(); ++i)
        {
            const int d = std::abs (static_cast<int> (decoded.samples[i]) - static_cast<int> (reference[i]));
            largest = std::max (largest, d);
            over1 += d > 1 ? 1 : 0;
            squares += static_cast<double> (d) * d;
        }
        std::printf ("%-26s layer %d, %d ch, %5d Hz, %7zu values: largest difference %d LSB, %zu values over 1 LSB, RMS %.3f LSB\n",
                     f.file.c_str(), f.layer, f.channels, f.rate, reference.size(), largest, over1,
                     std::sqrt (squares / static_cast<double> (reference.size())));
        EXPECT_LE (largest, 2);
    }
    EXPECT_TRUE (layers[1] && layers[2] && layers[3]);
}

// The loader hands the same samples on as floats, full scale 32768, for ".mp3" in any case.
TEST (Mp3Decoding, TheLoaderGivesTheDecodedSamples)
{
    const auto path = std::string (ORVELLE_MP3_FIXTURES) + "/cbr_stereo_44k.mp3";
    const auto reference = readPcm (path + ".pcm");
    for (const auto* name : { "cbr_stereo_44k.mp3", "SHOUT.MP3" })
    {
        SCOPED_TRACE (name);
        juce::AudioBuffer<float> buffer;
        double rate = 0.0;
        ASSERT_TRUE (AudioFileLoading::loadAudioForExtraction (juce::File (ORVELLE_MP3_FIXTURES).getChildFile (name), buffer, rate));
        EXPECT_EQ (rate, 44100.0);
        ASSERT_EQ (buffer.getNumChannels(), 2);
        ASSERT_EQ (static_cast<std::size_t> (buffer.getNumSamples()) * 2, reference.size());
        float largest = 0.0f;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                largest = std::max (largest, std::abs (buffer.getSample (c, i) * 32768.0f - reference[static_cast<std::size_t> (2 * i + c)]));
        EXPECT_LE (largest, 2.0f);
    }
}

// Every reader of audio files gets MP3 through the format: the decoder's samples, the file's
// rate and channels; a file without audio gets no reader.
TEST (Mp3Decoding, TheAudioFormatReadsMp3ForEveryFormatManager)
{
    juce::AudioFormatManager formats;
    registerBasicAudioFormats (formats);
    registerBasicAudioFormats (formats); // once only
    int mp3Formats = 0;
    for (auto* format : formats)
        mp3Formats += format->getFileExtensions().contains (".mp3", true) ? 1 : 0;
    EXPECT_EQ (mp3Formats, 1);
    EXPECT_NE (formats.findFormatForFileExtension ("wav"), nullptr);

    const auto folder = juce::File (ORVELLE_MP3_FIXTURES);
    // SHOUT.MP3 is a copy of cbr_stereo_44k.mp3.
    for (const auto& [name, samples] : { std::pair { "mpeg2_mono_16k.mp3", "mpeg2_mono_16k.mp3.pcm" }, std::pair { "SHOUT.MP3", "cbr_stereo_44k.mp3.pcm" } })
    {
        SCOPED_TRACE (name);
        const auto file = folder.getChildFile (name);
        const auto reference = readPcm (folder.getChildFile (samples).getFullPathName().toStdString());
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        ASSERT_NE (reader, nullptr);
        const int channels = static_cast<int> (reader->numChannels);
        EXPECT_EQ (static_cast<std::size_t> (reader->lengthInSamples * channels), reference.size());
        juce::AudioBuffer<float> buffer (channels, static_cast<int> (reader->lengthInSamples));
        ASSERT_TRUE (reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true));
        float largest = 0.0f;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int c = 0; c < channels; ++c)
                largest = std::max (largest, std::abs (buffer.getSample (c, i) * 32768.0f - reference[static_cast<std::size_t> (i * channels + c)]));
        EXPECT_LE (largest, 1.0f);
    }

    juce::TemporaryFile junk (".mp3");
    junk.getFile().replaceWithText ("ID3 but no audio at all");
    EXPECT_EQ (std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (junk.getFile())), nullptr);
}

// The synthesis filterbank inverts the analysis filterbank of the standard's formula (the same
// window over 32) to the filterbank's own accuracy, 481 samples later; a single subband
// impulse comes out as a band-pass response with over 90 dB of stopband.
TEST (Mp3Decoding, SynthesisInvertsTheAnalysisFilterbank)
{
    const float* window = mp3::Synthesis::window();

    // Analysis: the newest 512 input samples x (x[0] newest), z = x C with C = D / 32,
    // y[i] = sum of z[i + 64 j], subband k = sum y[i] cos ((2k + 1)(i - 16) pi / 64).
    const int blocks = 300;
    std::vector<double> input (32 * blocks);
    for (std::size_t n = 0; n < input.size(); ++n)
        input[n] = 0.5 * std::sin (0.0773 * static_cast<double> (n)) + 0.2 * std::sin (1.9 * static_cast<double> (n) + 0.3);

    std::vector<double> history (512, 0.0);
    auto decoder = freshDecoder();
    std::vector<float> output;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 511; i >= 32; --i)
            history[static_cast<std::size_t> (i)] = history[static_cast<std::size_t> (i - 32)];
        for (int i = 0; i < 32; ++i)
            history[static_cast<std::size_t> (31 - i)] = input[static_cast<std::size_t> (32 * b + i)];
        double y[64] {};
        for (int i = 0; i < 64; ++i)
            for (int j = 0; j < 8; ++j)
                y[i] += history[static_cast<std::size_t> (i + 64 * j)] * window[i + 64 * j] / 32.0;
        float subbands[32];
        for (int k = 0; k < 32; ++k)
        {
            double s = 0.0;
            for (int i = 0; i < 64; ++i)
                s += y[i] * std::cos ((2 * k + 1) * (i - 16) * M_PI / 64.0);
            subbands[k] = static_cast<float> (s);
        }
        float out[32];
        mp3::Synthesis::runFloat (*decoder, 0, subbands, out);
        output.insert (output.end(), out, out + 32);
    }
    double largest = 0.0;
    for (std::size_t n = 1000; n + 481 < output.size(); ++n)
        largest = std::max (largest, std::abs (output[n + 481] - input[n]));
    EXPECT_LT (largest, 2e-4);

    for (const int k : { 0, 7, 31 })
    {
        SCOPED_TRACE (k);
        auto d = freshDecoder();
        std::vector<double> impulse;
        for (int b = 0; b < 20; ++b)
        {
            float subbands[32] {};
            if (b == 0)
                subbands[k] = 1.0f;
            float out[32];
            mp3::Synthesis::runFloat (*d, 1, subbands, out);
            impulse.insert (impulse.end(), out, out + 32);
        }
        double peak = 0.0, stop = 0.0;
        for (int bin = 0; bin <= 2048; ++bin)
        {
            const double f = bin / 4096.0; // cycles per sample, 0 to 0.5
            std::complex<double> sum;
            for (std::size_t n = 0; n < impulse.size(); ++n)
                sum += impulse[n] * std::polar (1.0, -2.0 * M_PI * f * static_cast<double> (n));
            const double magnitude = std::abs (sum);
            peak = std::max (peak, magnitude);
            if (std::abs (f - (k + 0.5) / 64.0) > 1.5 / 64.0)
                stop = std::max (stop, magnitude);
        }
        EXPECT_LT (20.0 * std::log10 (stop / peak), -90.0);
    }
}
