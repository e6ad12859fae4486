#pragma once

// Stand-in recordings: impulse responses and noise beds, and the WAV and AIFF writers that
// give each file exactly its recorded byte size.

#include "ByteBuffer.h"

#include <string>

namespace orvelle::resources
{
enum class AudioContainer
{
    wav,
    aiff
};

struct AudioFileFormat
{
    AudioContainer container = AudioContainer::wav;
    int sampleRate = 48000;
    int bitsPerSample = 24;
    bool isFloat = false;
    int numChannels = 2;
};

struct StereoAudio
{
    std::vector<float> left, right;
};

/** The number of sample frames that fit a file of totalBytes in this format, leaving room for
    the headers and the smallest padding chunk. */
std::size_t framesForFileSize (const AudioFileFormat& format, std::size_t totalBytes);

/** Encodes the audio as a WAV (PCM or IEEE float, with a "JUNK" chunk) or AIFF (with an "ANNO"
    chunk) file of exactly totalBytes; the padding chunk takes up the bytes the samples leave. */
Bytes encodeAudioFile (const StereoAudio& audio, const AudioFileFormat& format, std::size_t totalBytes);

/** A synthetic impulse response of the given number of frames: decaying, decorrelated stereo
    noise given the character its name suggests: "Ambience" and "Ambiverb" rooms with early
    reflections, "Breath" a slow breathing swell, "Gated Reverb" held and then cut, "Digital
    Hall" bright and late, "Plate" dense and bright, "Soft Plate" dense and dark, "Tascam" a
    tape slap of darker repeats, "Rainger" short and grainy, "Tunnel" long and dark with
    repeats off the walls. */
StereoAudio makeImpulseResponse (const std::string& name, std::size_t frames, int sampleRate, std::uint64_t seed);

/** One of the noise kinds: "white", "hiss", "hum", "air", "crackle", "cleanVinyl",
    "dirtyVinyl", "open", "helium", "wind". */
StereoAudio makeNoiseBed (const std::string& kind, std::size_t frames, int sampleRate, std::uint64_t seed);
} // namespace orvelle::resources
