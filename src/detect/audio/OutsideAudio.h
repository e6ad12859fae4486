// The one door through which audio files from outside reach a decoder.

#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

namespace brc
{
/**
    Every audio file that comes from outside (an imported or loaded sample, the files of an
    instrument, of an SFZ or DecentSampler set, a preview, a song given to chord detection) is
    opened here and nowhere else.

    JUCE's readers believe their headers: a WAV or AIFF file of more than 2,880 16-bit channels
    makes them read 0 frames per pass for ever, a LIST chunk that runs past the end of the file
    keeps the WAV reader's constructor turning at the end of the stream, a "cue " or "smpl" chunk
    that claims 2 GB is allocated and walked as if the file held it, and the length and rate a
    header states size the buffers of every caller. So each file is screened first, from its own
    bytes, before any JUCE reader sees it:

    - The format is told by the file's first bytes ("RIFF"/"RF64"/"BW64" WAVE, "FORM" AIFF/AIFC,
      "fLaC" after an optional ID3v2 tag, "OggS"); anything else goes to our own MP3 decoder.
      Only that format's reader is ever made, so no reader guesses at another format's bytes.
    - WAV and AIFF: the chunks are walked (at most maxChunks, each step forward) for the format
      and the audio chunk; the format must be plain or floating-point PCM of 8, 16, 24 or 32 bits
      (32 for floating point), 1 to maxChannels channels, lowestRate to highestRate Hz. JUCE's
      reader is then given a canonical header written from those checked values, followed by the
      audio bytes the file really holds, so none of its metadata parsers ever runs on outside
      bytes and its length is what the file holds.
    - FLAC: every metadata block must lie inside the file and STREAMINFO come first with 1 to 8
      channels, 4 to 32 bits and a rate within bounds; a count of frames above
      flacBelievedFramesPerByte is hidden from JUCE's reader, which then counts the frames by
      decoding the file. Ogg: every page is walked and its CRC checked; the file must hold one
      Vorbis stream (no second stream, nothing after its end, no page hidden inside another
      page's body) whose identification header names 1 to maxChannels channels, a rate within
      bounds and valid block sizes; its length is at most what its packets can decode to (each
      at most half the long block).
    - MP3: our decoder treats every byte as hostile (see Mp3File) and decodes at most maxSeconds.

    A refusal is a short text in words ("it has 3000 channels, more than the 64 read"); nothing
    is logged here.

    Thread: any. Blocks on disk; allocates.
*/
class OutsideAudio
{
public:
    static constexpr int maxChannels = 64;
    static constexpr double lowestRate = 1000.0;    ///< Hz
    static constexpr double highestRate = 768000.0; ///< Hz
    /** The most any reader takes from one file: chord detection's whole song (seconds). */
    static constexpr double longestSeconds = 30.0 * 60.0;
    /** A FLAC frame of at least 10 bytes decodes to at most 65,536 frames. */
    static constexpr juce::int64 flacFramesPerByte = 6554;
    /** A FLAC file that claims more frames than this per byte of audio has them counted by
        decoding it (JUCE's reader does so for a file that states no count). */
    static constexpr juce::int64 flacBelievedFramesPerByte = 64;
    /** The most WAV or AIFF chunks or FLAC metadata blocks walked before the audio. */
    static constexpr int maxChunks = 4096;
    /** Decoded samples are kept within this magnitude (+24 dB over full scale). */
    static constexpr float loudestSample = 16.0f;

    enum class Format
    {
        wav,
        aiff,
        flac,
        ogg,
        mp3
    };

    /** What the screen found in a file's header. */
    struct Header
    {
        Format format = Format::mp3;
        int channels = 0;
        int bitsPerSample = 0;
        bool floatingPoint = false;
        double sampleRate = 0.0;         ///< Hz
        juce::int64 claimedFrames = -1;  ///< the header's own count; -1 where it states none
        juce::int64 heldFrames = -1;     ///< the most the file's bytes hold (decode to); -1 until known
        juce::int64 fileBytes = 0;

        /** False when the header claims more frames than the file holds (a cut or lying file). */
        bool isComplete() const noexcept { return claimedFrames < 0 || heldFrames < 0 || claimedFrames <= heldFrames; }
    };

    /** Screens the stream's bytes from position 0 (the MP3 branch only names the format: the
        decoder is its screen). Empty when JUCE's reader may be made; header filled as far as
        read. The stream's position is undefined afterwards. */
    static juce::String screen (juce::InputStream& in, Header& header);

    struct Opened
    {
        std::unique_ptr<juce::AudioFormatReader> reader; ///< null when refused
        Header header;
        juce::String problem;                            ///< why it was refused
    };

    /** Opens the file through FileAccess (regular files only, without waiting), screens it and
        makes its reader, whose lengthInSamples is at most what the file holds. Refused, with the
        reason, when it cannot be read, fails the screen, or holds no audio. An MP3 is decoded for
        at most maxSeconds (its length is then what was decoded). */
    static Opened open (const juce::File& file, double maxSeconds = longestSeconds);

    /** The same for a stream (read from position 0; the reader owns it). */
    static Opened open (std::unique_ptr<juce::InputStream> stream, double maxSeconds = longestSeconds);

    /** The frames of at most maxSeconds of the reader's audio: min (length, rate x seconds), and
        never more than fits an int with four frames to spare. */
    static int framesWithin (const juce::AudioFormatReader& reader, double maxSeconds) noexcept;

    /** Reads count frames from startInFile into buffer (from startInBuffer) in blocks of
        blockFrames, as AudioFormatReader::read with the left channel and (useRight) the right
        one. False when a read fails or shouldExit (asked before each block; may be empty) says
        so. */
    static bool readInBlocks (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& buffer, int startInBuffer,
                              juce::int64 startInFile, int count, bool useRight, const std::function<bool()>& shouldExit = {});

    static constexpr int blockFrames = 1 << 16;

    /** Sizes the buffer (cleared); false, with the reason in problem, when the memory cannot be
        had (the allocation is refused rather than left to end the process). */
    static bool allocate (juce::AudioBuffer<float>& buffer, int channels, int frames, juce::String* problem = nullptr);

    /** Makes the first `frames` frames of every channel safe to play: a NaN or infinite sample
        becomes 0, a finite one is kept within +-loudest. Answers how many were changed. */
    static int cleanDecodedAudio (juce::AudioBuffer<float>& buffer, int frames, float loudest = loudestSample) noexcept;
};
} // namespace brc
