// Loading an audio file for chord detection.

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>

namespace brc
{
/**
    Decodes a whole audio file into floating-point samples (full scale +-1): files ending in
    ".mp3" (in any case: "SONG.MP3" too) through our own MP3 decoder, everything else through
    JUCE's WAV, AIFF, FLAC and Ogg Vorbis readers.

    Thread: the audio run's worker thread (any). Allocates; blocks on disk.
*/
struct AudioFileLoading
{
    /** False when the file cannot be decoded or holds no samples; buffer and sampleRate (Hz) are
        then undefined. */
    static bool loadAudioForExtraction (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate);

    /** True for a file whose name ends in ".mp3", in any case. */
    static bool isMp3File (const juce::File& file) { return file.getFileExtension().equalsIgnoreCase (".mp3"); }

    /** The MP3 branch: maps the file and decodes it; false on any decoder code but 0, and for a
        file without samples. */
    static bool decodeMp3File (const std::string& path, juce::AudioBuffer<float>& buffer, double& sampleRate);
};
} // namespace brc
