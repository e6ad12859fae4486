#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>

namespace brc
{
/**
    The ten looped recordings of the noise insert, decoded to float samples.

    The embedded files (WAV and AIFF, stereo) are decoded once and shared: every Noise module
    holds a reference to the same set, which is freed when the last one goes. Decoding all ten
    takes about 17.7 MB and happens on the first request, on the thread that builds the graph.

    Each recording keeps the sample rate its file declares, so that it plays at its own speed.

    Threads: getShared allocates and decodes (message thread, graph construction); a set never
    changes afterwards, so the audio thread reads it freely.
*/
class NoiseRecordings
{
public:
    static constexpr int numRecordings = 10;

    struct Recording
    {
        juce::AudioBuffer<float> audio; ///< two channels (a mono file is copied to both); empty when missing
        double sampleRate = 48000.0;    ///< the rate the file declares (Hz)
        juce::String fileName;
    };

    /** An empty set: ten empty recordings. */
    NoiseRecordings();

    /** The shared set decoded from the embedded files. A file that is missing or does not
        decode leaves its recording empty (silent) and writes one log line. Message thread. */
    static std::shared_ptr<const NoiseRecordings> getShared();

    /** Decodes every embedded recording into a new set (what getShared shares). */
    static std::unique_ptr<NoiseRecordings> decodeEmbedded();

    /** The embedded file names, in noise-type order ("1 White Noise.wav" .. "10 Space Wind.aif"). */
    static const std::array<const char*, numRecordings>& getFileNames();

    const Recording& operator[] (int type) const noexcept { return recordings[static_cast<size_t> (type)]; }
    Recording& operator[] (int type) noexcept { return recordings[static_cast<size_t> (type)]; }

private:
    std::array<Recording, numRecordings> recordings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseRecordings)
};
} // namespace brc
