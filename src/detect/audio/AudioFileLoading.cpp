#include "detect/audio/AudioFileLoading.h"

#include "detect/audio/Mp3File.h"
#include "detect/audio/OutsideAudio.h"
#include "detect/audio/StreamResampler.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace brc
{
namespace
{
constexpr float mp3Scale = 1.0f / 32768.0f;

std::unique_ptr<Mp3Decoder> freshMp3Decoder()
{
    auto decoder = std::make_unique<Mp3Decoder>();
    std::memset (decoder.get(), 0, sizeof (Mp3Decoder));
    return decoder;
}

void log (const juce::String& line)
{
    juce::Logger::writeToLog ("AudioFileLoading: " + line);
}

/** The frames of a song that detection takes: at most OutsideAudio::longestSeconds. */
juce::int64 framesToTake (juce::int64 frames, double rate, const juce::File& file)
{
    const auto most = (juce::int64) (OutsideAudio::longestSeconds * rate);
    if (frames > most)
        log (file.getFileName() + " is longer than " + juce::String ((int) (OutsideAudio::longestSeconds / 60.0))
             + " minutes: only its beginning is read");
    return juce::jmin (frames, most);
}

/** The file's reader, when its header passes the screen (which also opens only regular files,
    without waiting for a pipe's writer). */
std::unique_ptr<juce::AudioFormatReader> openJuceReader (const juce::File& file)
{
    auto opened = OutsideAudio::open (file);
    if (opened.reader == nullptr)
        log (file.getFullPathName() + " is not read: " + opened.problem);
    return std::move (opened.reader);
}

/**
    Fills a stereo buffer at a target rate with the first two channels of a source handed over a
    block at a time: copied into place at the source's own rate, else through one resampler per
    channel. A block split gives each resampler the very samples of one call over the whole
    channel (its filters and interpolator carry their state over); the calls' rounding can end
    one sample past that call's count, which is dropped, or short of it when upsampling, which
    the resamplers' staged samples give.
*/
class StereoConversion
{
public:
    static constexpr int block = 1 << 16;

    /** False when the converted length would not fit an int. */
    bool prepare (const AudioFileLoading::Source& source, double targetRate, juce::AudioBuffer<float>& destination)
    {
        stereo = &destination;
        length = static_cast<int> (source.length);
        used = std::min (2, source.channels);
        resampling = source.sampleRate != targetRate;
        if (! resampling)
        {
            outLength = length;
            return allocate (outLength);
        }

        for (auto& r : resamplers)
            r.prepare (source.sampleRate, block, targetRate);
        const double whole = std::floor ((length + StreamResampler::initialPending) / resamplers[0].getRatio());
        if (! (whole >= 1.0 && whole < static_cast<double> (std::numeric_limits<int>::max())))
            return false;
        outLength = static_cast<int> (whole);
        return allocate (outLength + 1);
    }

    /** The next count samples (at most a block; none past the source's length) in the first
        channels of input. */
    void push (const juce::AudioBuffer<float>& input, int count)
    {
        count = std::min (count, length - taken);
        if (count <= 0)
            return;
        taken += count;
        if (! resampling)
        {
            for (int c = 0; c < used; ++c)
                stereo->copyFrom (c, written, input, c, 0, count);
            written += count;
            return;
        }
        // Every channel's resampler sees the same counts, so each writes as many samples, and
        // never more than the whole count plus one.
        int made = 0;
        for (int c = 0; c < used; ++c)
            made = resamplers[c].process (input.getReadPointer (c), stereo->getWritePointer (c, written), count);
        written += made;
        jassert (written <= outLength + 1);
    }

    /** Ends the conversion; false when fewer samples came than the source's length. */
    bool finish()
    {
        if (taken != length)
            return false;
        if (resampling)
        {
            if (written < outLength)
            {
                int made = 0;
                for (int c = 0; c < used; ++c)
                    made = resamplers[c].drain (stereo->getWritePointer (c, written), outLength - written);
                written += made;
            }
            jassert (written == outLength || written == outLength + 1);
            stereo->setSize (2, outLength, true, false, true);
        }
        if (used == 1)
            stereo->copyFrom (1, 0, *stereo, 0, 0, outLength);
        return true;
    }

private:
    bool allocate (int frames)
    {
        juce::String problem;
        if (OutsideAudio::allocate (*stereo, 2, frames, &problem))
            return true;
        log ("the song cannot be held: " + problem);
        return false;
    }

    juce::AudioBuffer<float>* stereo = nullptr;
    StreamResampler resamplers[2];
    int length = 0, used = 0, outLength = 0, taken = 0, written = 0;
    bool resampling = false;
};

/** The MP3 branch of loadStereoAtRate: one decoding counts the samples, a second hands them on
    a block at a time, so the 16-bit samples are never held whole either (the decoding is a
    small part of the run's time). */
bool loadMp3StereoAtRate (const std::string& path, double targetRate, juce::AudioBuffer<float>& stereo,
                          AudioFileLoading::Source& source, const std::function<bool()>& shouldExit)
{
    MappedFile mapped;
    if (Mp3File::mapFileReadOnly (path, mapped) != 0)
        return false;

    int channels = 0, sampleRate = 0;
    std::size_t values = 0;
    auto count = [&values] (const std::int16_t*, std::size_t n)
    {
        values += n;
        return 0;
    };
    if (Mp3File::decodeFrames (*freshMp3Decoder(), mapped.data, mapped.size, channels, sampleRate, count) != 0 || channels <= 0
        || values == 0)
        return false;
    const auto frames = framesToTake (static_cast<juce::int64> (values / static_cast<std::size_t> (channels)), sampleRate,
                                      juce::File (juce::String (path)));
    if (frames == 0 || frames > std::numeric_limits<int>::max())
        return false;
    if (shouldExit != nullptr && shouldExit())
        return false;

    source.sampleRate = sampleRate;
    source.channels = channels;
    source.length = frames;
    StereoConversion conversion;
    if (! conversion.prepare (source, targetRate, stereo))
        return false;

    constexpr int stopped = 1, enough = 2;
    const auto width = static_cast<std::size_t> (channels);
    juce::AudioBuffer<float> block (channels, StereoConversion::block);
    int filled = 0;
    juce::int64 handed = 0;
    auto hand = [&] (const std::int16_t* in, std::size_t n)
    {
        for (std::size_t at = 0; at + width <= n; at += width)
        {
            if (handed++ == source.length)
                return enough;
            for (int c = 0; c < channels; ++c)
                block.setSample (c, filled, static_cast<float> (in[at + static_cast<std::size_t> (c)]) * mp3Scale);
            if (++filled == StereoConversion::block)
            {
                if (shouldExit != nullptr && shouldExit())
                    return stopped;
                conversion.push (block, filled);
                filled = 0;
            }
        }
        return 0;
    };
    int checkChannels = 0, checkRate = 0;
    if (const int code = Mp3File::decodeFrames (*freshMp3Decoder(), mapped.data, mapped.size, checkChannels, checkRate, hand);
        code != 0 && code != enough)
        return false;
    conversion.push (block, filled);
    return conversion.finish();
}
} // namespace

bool AudioFileLoading::decodeMp3File (const std::string& path, juce::AudioBuffer<float>& buffer, double& sampleRate)
{
    MappedFile mapped;
    if (Mp3File::mapFileReadOnly (path, mapped) != 0)
        return false;

    // One decoding counts the samples, a second writes them into the buffer: the 16-bit samples
    // are never held whole beside their floats.
    int channels = 0, rate = 0;
    std::size_t values = 0;
    auto count = [&values] (const std::int16_t*, std::size_t n)
    {
        values += n;
        return 0;
    };
    if (Mp3File::decodeFrames (*freshMp3Decoder(), mapped.data, mapped.size, channels, rate, count) != 0 || channels <= 0)
        return false;
    const auto frames = framesToTake (static_cast<juce::int64> (values / static_cast<std::size_t> (channels)), rate, juce::File (juce::String (path)));
    if (frames == 0 || frames > std::numeric_limits<int>::max())
        return false;
    if (juce::String problem; ! OutsideAudio::allocate (buffer, channels, static_cast<int> (frames), &problem))
    {
        log ("the song cannot be held: " + problem);
        return false;
    }

    constexpr int enough = 1;
    juce::int64 written = 0;
    auto write = [&] (const std::int16_t* in, std::size_t n)
    {
        for (std::size_t at = 0; at + static_cast<std::size_t> (channels) <= n && written < frames; at += static_cast<std::size_t> (channels), ++written)
            for (int c = 0; c < channels; ++c)
                buffer.setSample (c, static_cast<int> (written), static_cast<float> (in[at + static_cast<std::size_t> (c)]) * mp3Scale);
        return written == frames ? enough : 0;
    };
    int checkChannels = 0, checkRate = 0;
    if (const int code = Mp3File::decodeFrames (*freshMp3Decoder(), mapped.data, mapped.size, checkChannels, checkRate, write);
        (code != 0 && code != enough) || written != frames)
        return false;
    sampleRate = rate;
    return true;
}

bool AudioFileLoading::loadStereoAtRate (const juce::File& file, double targetRate, juce::AudioBuffer<float>& stereo, Source& source,
                                         const std::function<bool()>& shouldExit)
{
    if (isMp3File (file))
        return loadMp3StereoAtRate (file.getFullPathName().toStdString(), targetRate, stereo, source, shouldExit);

    auto reader = openJuceReader (file);
    if (reader == nullptr)
        return false;
    source.sampleRate = reader->sampleRate;
    source.channels = static_cast<int> (reader->numChannels);
    source.length = framesToTake (reader->lengthInSamples, reader->sampleRate, file);
    StereoConversion conversion;
    if (! conversion.prepare (source, targetRate, stereo))
        return false;

    juce::AudioBuffer<float> block (std::min (2, source.channels), StereoConversion::block);
    for (juce::int64 at = 0; at < source.length; at += StereoConversion::block)
    {
        const auto count = static_cast<int> (std::min<juce::int64> (StereoConversion::block, source.length - at));
        if ((shouldExit != nullptr && shouldExit()) || ! reader->read (&block, 0, count, at, true, true))
            return false;
        conversion.push (block, count);
    }
    return conversion.finish();
}

bool AudioFileLoading::loadAudioForExtraction (const juce::File& file, juce::AudioBuffer<float>& buffer, double& sampleRate)
{
    if (isMp3File (file))
        return decodeMp3File (file.getFullPathName().toStdString(), buffer, sampleRate);

    auto reader = openJuceReader (file);
    if (reader == nullptr)
        return false;

    const auto length = static_cast<int> (framesToTake (reader->lengthInSamples, reader->sampleRate, file));
    sampleRate = reader->sampleRate;
    if (juce::String problem; ! OutsideAudio::allocate (buffer, static_cast<int> (reader->numChannels), length, &problem))
    {
        log ("the song cannot be held: " + problem);
        return false;
    }
    return OutsideAudio::readInBlocks (*reader, buffer, 0, 0, length, true);
}
} // namespace brc
