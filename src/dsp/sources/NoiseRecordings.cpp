/*
 * Decodes the embedded noise files into stereo float buffers and hands out one set to all holders.
 * getShared returns the living set or calls decodeEmbedded, which looks up each resource by name
 * and decodes it in turn. A file that fails affects its own entry alone, so the set keeps its full
 * length. The cache is a weak reference: once the last holder lets go, the next request decodes
 * again.
 */
#include "dsp/sources/NoiseRecordings.h"

#include "BinaryData.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>
#include <mutex>

namespace brc
{
namespace
{
    // The resource identifiers the embedded-file lookup knows the recordings by.
    constexpr std::array<const char*, NoiseRecordings::numRecordings> resourceNames {
        "_1_White_Noise_wav", "_2_Tape_Hiss_wav", "_3_Tape_Hum_wav", "_4_Tape_Air_wav", "_5_Tape_Crackle_wav",
        "_6_Clean_Vinyl_wav", "_7_Dirty_Vinyl_wav", "_8_Space_Open_wav", "_9_Space_Helium_aif", "_10_Space_Wind_aif",
    };

    // Paired with resourceNames by index, and the index is the noise type, so both lists must keep
    // the same order.
    constexpr std::array<const char*, NoiseRecordings::numRecordings> fileNames {
        "1 White Noise.wav", "2 Tape Hiss.wav", "3 Tape Hum.wav", "4 Tape Air.wav", "5 Tape Crackle.wav",
        "6 Clean Vinyl.wav", "7 Dirty Vinyl.wav", "8 Space Open.wav", "9 Space Helium.aif", "10 Space Wind.aif",
    };

    bool decode (juce::AudioFormatManager& formats, const char* data, int size, NoiseRecordings::Recording& recording)
    {
        if (data == nullptr || size <= 0)
            return false;

        // The false makes the stream read the data in place without copying it; the reader does
        // not outlive this function.
        std::unique_ptr<juce::AudioFormatReader> reader (
            formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, static_cast<size_t> (size), false)));

        // The length must fit the int that sizes the buffer, and the negated comparison also turns
        // away a NaN sample rate.
        if (reader == nullptr || reader->numChannels < 1 || reader->lengthInSamples <= 0
            || reader->lengthInSamples > std::numeric_limits<int>::max() || ! (reader->sampleRate > 0.0))
            return false;

        const auto length = static_cast<int> (reader->lengthInSamples);
        recording.audio.setSize (2, length);
        recording.audio.clear();

        if (! reader->read (&recording.audio, 0, length, 0, true, reader->numChannels > 1))
            return false;

        if (reader->numChannels == 1)
            recording.audio.copyFrom (1, 0, recording.audio, 0, 0, length);

        recording.sampleRate = reader->sampleRate;
        return true;
    }
} // namespace

NoiseRecordings::NoiseRecordings()
{
    for (size_t i = 0; i < recordings.size(); ++i)
    {
        recordings[i].audio.setSize (2, 0);
        recordings[i].fileName = fileNames[i];
    }
}

const std::array<const char*, NoiseRecordings::numRecordings>& NoiseRecordings::getFileNames()
{
    return fileNames;
}

std::unique_ptr<NoiseRecordings> NoiseRecordings::decodeEmbedded()
{
    auto set = std::make_unique<NoiseRecordings>();
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (size_t i = 0; i < resourceNames.size(); ++i)
    {
        int size = 0;
        const char* data = BinaryData::getNamedResource (resourceNames[i], size);
        auto& recording = set->recordings[i];

        if (! decode (formats, data, size, recording))
        {
            // decode can fail after it has sized the buffer, so the buffer is emptied again; the
            // player skips a length of 0.
            recording.audio.setSize (2, 0);
            juce::Logger::writeToLog (juce::String ("Noise: could not decode the recording ") + fileNames[i]);
        }
    }

    return set;
}

std::shared_ptr<const NoiseRecordings> NoiseRecordings::getShared()
{
    static std::mutex lock;
    static std::weak_ptr<const NoiseRecordings> cached;

    // Held through the decoding, so a second caller that arrives meanwhile waits and then gets the
    // same set.
    const std::lock_guard<std::mutex> guard (lock);

    if (auto existing = cached.lock())
        return existing;

    std::shared_ptr<const NoiseRecordings> fresh (decodeEmbedded().release());
    cached = fresh;
    return fresh;
}
} // namespace brc
