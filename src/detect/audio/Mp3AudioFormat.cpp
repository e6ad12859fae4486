/*
 * Decodes an MP3 stream completely when its reader is made and then serves reads from memory.
 * createReaderFor loads the bytes, runs them through Mp3File::decodeFrames while a callback
 * gathers interleaved 16-bit samples, and moves these into an Mp3Reader. The stream is not touched
 * again after that, so seeking costs nothing and a read cannot fail.
 */
#include "detect/audio/Mp3AudioFormat.h"

#include "detect/audio/Mp3File.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace brc
{
namespace
{
class Mp3Reader : public juce::AudioFormatReader
{
public:
    // channelCount must be above 0, since the length is the value count divided by it: 6
    // interleaved values in 2 channels make 3 frames. createReaderFor refuses other counts
    // beforehand.
    Mp3Reader (juce::InputStream* stream, std::vector<std::int16_t> samples, int channelCount, int rate)
        : juce::AudioFormatReader (stream, "MP3 file"), values (std::move (samples)), channels (channelCount)
    {
        sampleRate = rate;
        numChannels = static_cast<unsigned int> (channels);
        lengthInSamples = static_cast<juce::int64> (values.size() / static_cast<std::size_t> (channels));
        bitsPerSample = 16;
        usesFloatingPointData = false;
    }

    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                      int numSamples) override
    {
        for (int c = 0; c < numDestChannels; ++c)
        {
            int* dest = destSamples[c];
            if (dest == nullptr)
                continue;
            dest += startOffsetInDestBuffer;
            for (int i = 0; i < numSamples; ++i)
            {
                // Frames before the start or past the end are written as silence, so the whole
                // requested range is filled.
                const juce::int64 frame = startSampleInFile + i;
                int value = 0;
                if (frame >= 0 && frame < lengthInSamples)
                {
                    // A mono file gives its one channel to every destination channel.
                    const int source = c < channels ? c : channels - 1;
                    value = values[static_cast<std::size_t> (frame) * static_cast<std::size_t> (channels)
                                   + static_cast<std::size_t> (source)];
                }
                // JUCE expects integer samples left-justified in 32 bits, so 16384 (half scale)
                // becomes 1073741824. The shift is done unsigned because value may be negative.
                dest[i] = static_cast<int> (static_cast<unsigned int> (value) << 16);
            }
        }
        return true;
    }

private:
    std::vector<std::int16_t> values;
    int channels;
};
} // namespace

Mp3AudioFormat::Mp3AudioFormat (double seconds)
    : juce::AudioFormat ("MP3 file", ".mp3"), maxSeconds (seconds)
{
}

juce::Array<int> Mp3AudioFormat::getPossibleSampleRates()
{
    return { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 };
}

juce::Array<int> Mp3AudioFormat::getPossibleBitDepths()
{
    return { 16 };
}

// Each refusal after the null check goes through refuse, which deletes the stream only if the
// caller asked for that. On success the returned reader owns the stream.
juce::AudioFormatReader* Mp3AudioFormat::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    auto refuse = [&]() -> juce::AudioFormatReader*
    {
        if (deleteStreamIfOpeningFails)
            delete sourceStream;
        return nullptr;
    };
    if (sourceStream == nullptr)
        return nullptr;

    const auto total = sourceStream->getTotalLength();
    if (total > maxStreamBytes)
        return refuse();
    juce::MemoryBlock bytes;
    try
    {
        // A negative total means the stream does not know its length; the read is then capped at
        // maxStreamBytes.
        sourceStream->readIntoMemoryBlock (bytes, total >= 0 ? total : maxStreamBytes);
    }
    catch (const std::bad_alloc&)
    {
        return refuse();
    }
    if (bytes.getSize() == 0)
        return refuse();

    // The samples are gathered up to the ceiling, which ends the decoding (as a success).
    constexpr int enough = 1;
    std::vector<std::int16_t> values;
    int channels = 0, rate = 0;
    std::size_t most = 0;
    auto gather = [&] (const std::int16_t* in, std::size_t n)
    {
        // Worked out on the first call because rate and channels are filled in by the decoding
        // itself. 1800 seconds at 44100 Hz in stereo allow 158760000 values. With maxSeconds at 0
        // nothing is gathered, and the size check after decoding refuses the stream.
        if (most == 0)
            most = static_cast<std::size_t> (std::clamp (maxSeconds, 0.0, 1.0e6) * rate) * static_cast<std::size_t> (channels);
        const auto room = most - std::min (most, values.size());
        values.insert (values.end(), in, in + std::min (n, room));
        return values.size() >= most ? enough : 0;
    };

    auto decoder = std::make_unique<Mp3Decoder>();
    std::memset (decoder.get(), 0, sizeof (Mp3Decoder));
    int code = 0;
    try
    {
        code = Mp3File::decodeFrames (*decoder, static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize(), channels, rate, gather);
    }
    catch (const std::bad_alloc&)
    {
        return refuse();
    }
    // Frees the compressed bytes before shrink_to_fit, which may briefly need a second copy of the
    // samples.
    bytes.reset();
    if ((code != 0 && code != enough) || channels <= 0 || values.size() < static_cast<std::size_t> (channels))
        return refuse();
    // Drops an incomplete last frame, so that every frame index has a value for each channel.
    values.resize (values.size() - values.size() % static_cast<std::size_t> (channels));
    values.shrink_to_fit();

    return new Mp3Reader (sourceStream, std::move (values), channels, rate);
}

void registerBasicAudioFormats (juce::AudioFormatManager& formats)
{
    formats.registerBasicFormats();
    // If the basic formats already include one for ".mp3", that one stays and no second is added.
    for (auto* format : formats)
        if (format->getFileExtensions().contains (".mp3", true))
            return;
    formats.registerFormat (new Mp3AudioFormat(), false);
}
} // namespace brc
