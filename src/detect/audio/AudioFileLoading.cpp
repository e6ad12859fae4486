#include "detect/audio/AudioFileLoading.h"

#include "core/FileAccess.h"
#include "detect/audio/Mp3File.h"
#include "detect/audio/StreamResampler.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace brc
{
namespace
{
/** Decodes an MP3 file whole into its 16-bit samples; false on any decoder code but 0 and for a
    file without samples, or with more samples per channel than an int counts. */
bool decodeMp3Samples (const std::string& path, DecodedMp3& decoded)
{
    {
        MappedFile mapped;
        if (Mp3File::mapFileReadOnly (path, mapped) != 0)
            return false;
        auto decoder = std::make_unique<Mp3Decoder>();
        std::memset (decoder.get(), 0, sizeof (Mp3Decoder));
        if (Mp3File::decodeMemory (*decoder, mapped.data, mapped.size, decoded) != 0)
            return false;
    }
    if (decoded.channels <= 0 || decoded.sampleCount == 0 || decoded.samples == nullptr)
        return false;
    const auto frames = decoded.sampleCount / static_cast<size_t> (decoded.channels);
    return frames > 0 && frames <= static_cast<size_t> (std::numeric_limits<int>::max());
}

/** Writes count samples per channel of the decoded MP3 from its sample start into the first
    channels of destination (as many as both have) from destinationStart, at full scale 1. */
void copyMp3Samples (const DecodedMp3& decoded, juce::AudioBuffer<float>& destination, int destinationStart, int count,
                     juce::int64 start)
{
    const auto channels = static_cast<size_t> (decoded.channels);
    const int used = std::min (decoded.channels, destination.getNumChannels());
    for (int c = 0; c < used; ++c)
    {
        auto* out = destination.getWritePointer (c, destinationStart);
        const auto* in = decoded.samples + static_cast<size_t> (start) * channels + static_cast<size_t> (c);
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<float> (in[static_cast<size_t> (i) * channels]) * (1.0f / 32768.0f);
    }
}

std::unique_ptr<juce::AudioFormatReader> openJuceReader (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);

    // Only a regular file is opened, without waiting for a pipe's writer.
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (auto stream = FileAccess::openForReading (file, FileAccess::maxAudioFileBytes))
        reader.reset (formats.createReaderFor (std::move (stream)));
    if (reader != nullptr
        && (reader->numChannels <= 0 || reader->lengthInSamples <= 0 || reader->lengthInSamples > std::numeric_limits<int>::max()))
        reader.reset();
    return reader;
}

/** Writes count samples per channel from the source's sample start into destination (its
    channels from destinationStart); false when the file could not be read. */
using ReadBlock = std::function<bool (juce::AudioBuffer<float>& destination, int destinationStart, int count, juce::int64 start)>;

constexpr int loadingBlock = 1 << 16;

/** Fills stereo with the source's first two channels at targetRate, a block of the file at a
    time: read straight into place at the file's own rate, else through one resampler per
    channel. A block split gives each resampler the very samples of one call over the whole
    channel (its filters and interpolator carry their state over); the calls' rounding can end
    one sample past that call's count, which is dropped, or one short when upsampling, which
    the resampler's staged samples give. */
bool convertInBlocks (const AudioFileLoading::Source& source, double targetRate, const ReadBlock& read,
                      juce::AudioBuffer<float>& stereo, const std::function<bool()>& shouldExit)
{
    const int n = static_cast<int> (source.length);
    const int used = std::min (2, source.channels);
    auto stopped = [&shouldExit] { return shouldExit != nullptr && shouldExit(); };

    if (source.sampleRate == targetRate)
    {
        stereo.setSize (2, n, false, false, false);
        for (int at = 0; at < n; at += loadingBlock)
            if (stopped() || ! read (stereo, at, std::min (loadingBlock, n - at), at))
                return false;
    }
    else
    {
        StreamResampler resamplers[2];
        for (auto& r : resamplers)
            r.prepare (source.sampleRate, loadingBlock, targetRate);
        const double whole = std::floor ((n + StreamResampler::initialPending) / resamplers[0].getRatio());
        if (! (whole >= 1.0 && whole < static_cast<double> (std::numeric_limits<int>::max())))
            return false;
        const auto outLength = static_cast<int> (whole);

        stereo.setSize (2, outLength + 1, false, true, false);
        juce::AudioBuffer<float> block (used, loadingBlock);
        int written = 0;
        for (int at = 0; at < n; at += loadingBlock)
        {
            const int count = std::min (loadingBlock, n - at);
            if (stopped() || ! read (block, 0, count, at))
                return false;
            // Every channel's resampler sees the same counts, so each writes as many samples.
            // Within the whole count plus one, so within the buffer.
            int made = 0;
            for (int c = 0; c < used; ++c)
                made = resamplers[c].process (block.getReadPointer (c), stereo.getWritePointer (c, written), count);
            written += made;
            jassert (written <= outLength + 1);
        }
        if (written < outLength)
        {
            int made = 0;
            for (int c = 0; c < used; ++c)
                made = resamplers[c].drain (stereo.getWritePointer (c, written), outLength - written);
            written += made;
        }
        jassert (written == outLength || written == outLength + 1);
        stereo.setSize (2, outLength, true, false, true);
    }

    if (used == 1)
        stereo.copyFrom (1, 0, stereo, 0, 0, stereo.getNumSamples());
    return true;
}
} // namespace

bool AudioFileLoading::decodeMp3File (const std::string& path, juce::AudioBuffer<float>& buffer, double& sampleRate)
{
    DecodedMp3 decoded;
    if (! decodeMp3Samples (path, decoded))
        return false;
    const auto frames = static_cast<int> (decoded.sampleCount / static_cast<size_t> (decoded.channels));
    buffer.setSize (decoded.channels, frames);
    copyMp3Samples (decoded, buffer, 0, frames, 0);
    sampleRate = decoded.sampleRate;
    return true;
}

bool AudioFileLoading::loadStereoAtRate (const juce::File& file, double targetRate, juce::AudioBuffer<float>& stereo, Source& source,
                                         const std::function<bool()>& shouldExit)
{
    if (isMp3File (file))
    {
        DecodedMp3 decoded;
        if (! decodeMp3Samples (file.getFullPathName().toStdString(), decoded))
            return false;
        source.sampleRate = decoded.sampleRate;
        source.channels = decoded.channels;
        source.length = static_cast<juce::int64> (decoded.sampleCount / static_cast<size_t> (decoded.channels));
        const ReadBlock read = [&decoded] (juce::AudioBuffer<float>& destination, int destinationStart, int count, juce::int64 start)
        {
            copyMp3Samples (decoded, destination, destinationStart, count, start);
            return true;
        };
        return convertInBlocks (source, targetRate, read, stereo, shouldExit);
    }

    auto reader = openJuceReader (file);
    if (reader == nullptr)
        return false;
    source.sampleRate = reader->sampleRate;
    source.channels = static_cast<int> (reader->numChannels);
    source.length = reader->lengthInSamples;
    const ReadBlock read = [&reader] (juce::AudioBuffer<float>& destination, int destinationStart, int count, juce::int64 start)
    { return reader->read (&destination, destinationStart, count, start, true, true); };
    return convertInBlocks (source, targetRate, read, stereo, shouldExit);
}

bool AudioFileLoading::loadAudioForExtraction (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate)
{
    if (isMp3File (file))
        return decodeMp3File (file.getFullPathName().toStdString(), buffer, sampleRate);

    auto reader = openJuceReader (file);
    if (reader == nullptr)
        return false;

    const auto length = static_cast<int> (reader->lengthInSamples);
    sampleRate = reader->sampleRate;
    buffer.setSize (static_cast<int> (reader->numChannels), length);
    return reader->read (&buffer, 0, length, 0, true, true);
}
} // namespace brc
