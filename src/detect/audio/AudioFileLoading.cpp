#include "detect/audio/AudioFileLoading.h"

#include "core/FileAccess.h"
#include "detect/audio/Mp3File.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstring>
#include <limits>
#include <memory>

namespace brc
{
bool AudioFileLoading::decodeMp3File (const std::string& path, juce::AudioBuffer<float>& buffer, double& sampleRate)
{
    DecodedMp3 decoded;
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

    const auto channels = static_cast<size_t> (decoded.channels);
    const auto frames = decoded.sampleCount / channels;
    if (frames == 0 || frames > static_cast<size_t> (std::numeric_limits<int>::max()))
        return false;

    buffer.setSize (decoded.channels, static_cast<int> (frames));
    for (size_t i = 0; i < frames * channels; ++i)
        buffer.setSample (static_cast<int> (i % channels), static_cast<int> (i / channels),
                          static_cast<float> (decoded.samples[i]) * (1.0f / 32768.0f));
    sampleRate = decoded.sampleRate;
    return true;
}

bool AudioFileLoading::loadAudioForExtraction (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate)
{
    if (isMp3File (file))
        return decodeMp3File (file.getFullPathName().toStdString(), buffer, sampleRate);

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);

    // Only a regular file is opened, without waiting for a pipe's writer.
    std::unique_ptr<juce::AudioFormatReader> reader;
    if (auto stream = FileAccess::openForReading (file, FileAccess::maxAudioFileBytes))
        reader.reset (formats.createReaderFor (std::move (stream)));
    if (reader == nullptr)
        return false;

    const auto length = reader->lengthInSamples;
    if (reader->numChannels <= 0 || length <= 0 || length > std::numeric_limits<int>::max())
        return false;

    sampleRate = reader->sampleRate;
    buffer.setSize (static_cast<int> (reader->numChannels), static_cast<int> (length));
    return reader->read (&buffer, 0, static_cast<int> (length), 0, true, true);
}
} // namespace brc
