// Loading an audio file for chord detection.

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <string>

namespace brc
{
/**
    Decodes a whole audio file into floating-point samples (full scale +-1): files ending in
    ".mp3" (in any case: "SONG.MP3" too) through our own MP3 decoder, everything else through
    the reader OutsideAudio::open makes once the file passed its screen. At most the first
    OutsideAudio::longestSeconds are read (logged when a file is longer), and a buffer that
    cannot be had fails the load with a log line rather than ending the process.

    Thread: the audio run's worker thread (any). Allocates; blocks on disk.
*/
struct AudioFileLoading
{
    /** False when the file cannot be decoded or holds no samples; buffer and sampleRate (Hz) are
        then undefined. */
    static bool loadAudioForExtraction (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate);

    /** The file as it was decoded: its rate (Hz), channels and length (samples per channel). */
    struct Source
    {
        double sampleRate = 0.0;
        int channels = 0;
        juce::int64 length = 0;
    };

    /** Decodes the file and converts it to two channels at targetRate (Hz) block by block, so
        that the decoded file and its converted copy are never held whole at the same time (an
        MP3's 16-bit samples are decoded whole first). The result holds exactly the samples of
        loadAudioForExtraction's buffer, made stereo (a mono file's channel on both sides; only
        the first two of more channels) and put through resampleBuffer.

        False, with stereo and source undefined, when the file cannot be decoded or holds no
        samples, or when shouldExit (asked between blocks; may be empty) returns true. */
    static bool loadStereoAtRate (const juce::File& file, double targetRate, juce::AudioBuffer<float>& stereo, Source& source,
                                  const std::function<bool()>& shouldExit = {});

    /** True for a file whose name ends in ".mp3", in any case. */
    static bool isMp3File (const juce::File& file) { return file.getFileExtension().equalsIgnoreCase (".mp3"); }

    /** The MP3 branch: maps the file and decodes it; false on any decoder code but 0, and for a
        file without samples. */
    static bool decodeMp3File (const std::string& path, juce::AudioBuffer<float>& buffer, double& sampleRate);
};
} // namespace brc
