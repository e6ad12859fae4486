#include "detect/audio/Mp3AudioFormat.h"

#include "detect/audio/Mp3File.h"

#include <cstring>
#include <memory>

namespace brc
{
namespace
{
class Mp3Reader : public juce::AudioFormatReader
{
public:
    Mp3Reader (juce::InputStream* stream, std::unique_ptr<DecodedMp3> samples)
        : juce::AudioFormatReader (stream, "MP3 file"), decoded (std::move (samples))
    {
        sampleRate = decoded->sampleRate;
        numChannels = static_cast<unsigned int> (decoded->channels);
        lengthInSamples = static_cast<juce::int64> (decoded->sampleCount / static_cast<std::size_t> (decoded->channels));
        bitsPerSample = 16;
        usesFloatingPointData = false;
    }

    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                      int numSamples) override
    {
        const int channels = decoded->channels;
        for (int c = 0; c < numDestChannels; ++c)
        {
            int* dest = destSamples[c];
            if (dest == nullptr)
                continue;
            dest += startOffsetInDestBuffer;
            for (int i = 0; i < numSamples; ++i)
            {
                const juce::int64 frame = startSampleInFile + i;
                int value = 0;
                if (frame >= 0 && frame < lengthInSamples)
                {
                    // A mono file gives its one channel to every destination channel.
                    const int source = c < channels ? c : channels - 1;
                    value = decoded->samples[static_cast<std::size_t> (frame) * static_cast<std::size_t> (channels)
                                             + static_cast<std::size_t> (source)];
                }
                dest[i] = static_cast<int> (static_cast<unsigned int> (value) << 16);
            }
        }
        return true;
    }

private:
    std::unique_ptr<DecodedMp3> decoded;
};
} // namespace

Mp3AudioFormat::Mp3AudioFormat()
    : juce::AudioFormat ("MP3 file", ".mp3")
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
    sourceStream->readIntoMemoryBlock (bytes, total >= 0 ? total : maxStreamBytes);
    if (bytes.getSize() == 0)
        return refuse();

    auto decoder = std::make_unique<Mp3Decoder>();
    std::memset (decoder.get(), 0, sizeof (Mp3Decoder));
    auto decoded = std::make_unique<DecodedMp3>();
    const int code = Mp3File::decodeMemory (*decoder, static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize(), *decoded);
    if (code != 0 || decoded->channels <= 0 || decoded->sampleCount == 0)
        return refuse();

    return new Mp3Reader (sourceStream, std::move (decoded));
}

void registerBasicAudioFormats (juce::AudioFormatManager& formats)
{
    formats.registerBasicFormats();
    for (auto* format : formats)
        if (format->getFileExtensions().contains (".mp3", true))
            return;
    formats.registerFormat (new Mp3AudioFormat(), false);
}
} // namespace brc
