// MP3 as a JUCE audio format, so that every reader of audio files (previews, sample imports,
// sample loading) reads ".mp3" through our own decoder (OutsideAudio makes its readers).

#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace brc
{
/**
    Reads MPEG audio files (Layers I, II and III, MPEG-1, 2 and 2.5) with the program's own
    decoder: the whole stream is read and decoded when the reader is made, up to maxSeconds of
    audio (the reader's length is what was decoded), and the reader hands out the 16-bit
    samples. Files the decoder finds no audio in, or that change format part-way, get no
    reader, and so does a file whose samples cannot be had in memory. Writing is not offered.

    Thread: any; a reader belongs to one thread at a time. Allocates (the decoded samples).
*/
class Mp3AudioFormat : public juce::AudioFormat
{
public:
    /** maxSeconds: the most audio a reader decodes (seconds at the stream's own rate). */
    explicit Mp3AudioFormat (double maxSeconds = defaultMaxSeconds);

    /** Half an hour: an MP3 of the lowest bit rate holds about 16 samples a byte, so a stream of
        maxStreamBytes could otherwise decode to many gigabytes. */
    static constexpr double defaultMaxSeconds = 30.0 * 60.0;

    /** Streams longer than this are refused rather than read whole into memory. */
    static constexpr juce::int64 maxStreamBytes = 1024 * 1024 * 1024;

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
    using juce::AudioFormat::createWriterFor;

private:
    double maxSeconds;
};

/** JUCE's basic formats (WAV, AIFF, FLAC, Ogg Vorbis here) and MP3 through Mp3AudioFormat,
    WAV the default: the formats the file choosers offer. Outside files are read through
    OutsideAudio::open, never through a manager made with this. */
void registerBasicAudioFormats (juce::AudioFormatManager& formats);
} // namespace brc
