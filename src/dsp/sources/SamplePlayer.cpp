/*
 * Plays one sampled note into a stereo buffer, block by block, with linear interpolation, looping
 * and a short fade from the previous note on a restart. The caller keeps the position and the
 * playing flag between calls: render takes them, returns the advanced position and clears the flag
 * when the note ends. Within a call, render builds a Layout of frame positions, decides from index
 * ranges whether the note ends, then asks locate where each raw frame comes from and read for its
 * value. The fade buffer, its length and its active flag persist between blocks;
 * prepareRestartFade fills them on a restart and render retires them once they are used up.
 */
#include "dsp/sources/SamplePlayer.h"

#include "dsp/sources/SamplerAudioLog.h"

#include <cmath>

namespace brc
{
namespace
{
/** Frame indices are kept far inside the range of every integer type used with them. */
constexpr double indexLimit = 1073741824.0; // 2^30

// The comparisons are negated so that a NaN fails the first one and becomes the lower limit;
// converting a NaN or an out-of-range double straight to an integer is undefined behaviour.
long long toIndex (double value) noexcept
{
    if (! (value > -indexLimit))
        return (long long) -indexLimit;

    if (! (value < indexLimit))
        return (long long) indexLimit;

    return (long long) value;
}

/** int (N * fraction) in single precision, truncated toward zero. */
long long frameOfFraction (int numFrames, float fraction) noexcept
{
    return toIndex ((double) ((float) numFrames * fraction));
}

// The index is the offset inside the span read by this call, not a frame number of the file; n is
// the output sample.
void reportNonFinite (const char* what, int channel, long long index, int m) noexcept
{
    SamplerAudioLog::post (SamplerAudioLog::Topic::nonFiniteValue,
                           SamplerAudioLog::Line() << what << " at ch=" << channel << " idx=" << (int) index << " n=" << m);
}
} // namespace

/** The positions of one call, taken from the sample's properties. */
struct SamplePlayer::Layout
{
    const float* channelData[2] = { nullptr, nullptr };
    int numFrames = 0;    // N
    long long start = 0;  // S
    long long end = 0;    // E
    long long loopStart = 0, loopEnd = 0; // A, B
    bool looping = false;
    bool fadeActive = false;
    int fadeLength = 0;
    bool crossfade = false;
    int crossfadeFirst = 0, crossfadeEnd = 0; // the loop cross-fade region [first, end)

    Layout (const Sample& s, bool isFadeActive, int currentFadeLength) noexcept
    {
        const auto& audio = s.getAudio();
        const int channels = audio.getNumChannels();
        // The smaller of the two counts is used, so no index below numFrames can pass the end of
        // the audio buffer. Without channels it is 0, and locate then never answers audio or
        // loopCrossfade.
        numFrames = channels > 0 ? juce::jmin (s.getNumSamples(), audio.getNumSamples()) : 0;

        if (channels > 0)
        {
            channelData[0] = audio.getReadPointer (0);
            // A mono sample uses channel 0 for both sides.
            channelData[1] = audio.getReadPointer (juce::jmin (1, channels - 1));
        }

        start = toIndex (std::floor ((double) ((float) numFrames * s.getStart())));
        end = frameOfFraction (numFrames, s.getEnd());
        loopStart = frameOfFraction (numFrames, s.getLoopStart());
        loopEnd = frameOfFraction (numFrames, s.getLoopEnd());
        // A loop needs at least one frame, because its length is the divisor when positions are
        // folded.
        looping = s.isLoopEnabled() && loopEnd - loopStart > 0;

        const auto region = s.getLoopCrossfade();
        crossfadeFirst = region.first;
        crossfadeEnd = region.end;
        crossfade = looping && crossfadeEnd > crossfadeFirst;
        // A copy of the flag, so that render can switch the member off for the next block while
        // this block still reads the fade.
        fadeActive = isFadeActive;
        fadeLength = currentFadeLength;
    }
};

/** Where a raw frame is read from; the same for both channels, so it is found once per frame. */
struct SamplePlayer::FrameSource
{
    enum class From
    {
        silence,
        restartFade,
        loopCrossfade,
        audio
    };

    From from = From::silence;
    // Counts from the start of the fade buffer for restartFade, and from the start of the file for
    // loopCrossfade and audio.
    int index = 0;
};

SamplePlayer::SamplePlayer()
{
    // Sized once to the longest fade, so that prepareRestartFade can fill it without allocating.
    fadeBuffer.setSize (2, restartFadeLength);
    fadeBuffer.clear();
}

// The frequency at which the file sounds when it is read one frame per host sample. Root note 69
// gives 440 Hz; a 44100 Hz file on an 88200 Hz host then gives 440 / 0.5 = 880 Hz. The fine tune
// counts in semitones and lowers the result: 12 halves it. A file without a valid rate counts as
// 44100 Hz.
float SamplePlayer::sampleBaseFrequency (const Sample& sample, double hostRate) noexcept
{
    const auto fileRate = sample.getSampleRate() > 0.0 ? sample.getSampleRate() : 44100.0;
    const auto rootFrequency = juce::jmax (440.0f * std::pow (2.0f, (float) (sample.getRootNote() - 69) / 12.0f), 1.0f);
    return rootFrequency / (float) (fileRate / hostRate) / std::pow (1.0594631f, sample.getFineTune());
}

void SamplePlayer::clearFadeBuffers() noexcept
{
    fadeBuffer.clear();
    fadeActive = false;
}

float SamplePlayer::getFadeFrame (int channel, int frame) const noexcept
{
    // Bounded by the current fade length and not the buffer size, so frames left over from an
    // earlier, longer fade read as 0. Whether the fade is still active is not asked.
    if (! juce::isPositiveAndBelow (channel, 2) || ! juce::isPositiveAndBelow (frame, fadeLength))
        return 0.0f;

    return fadeBuffer.getSample (channel, frame);
}

SamplePlayer::FrameSource SamplePlayer::locate (const Layout& layout, long long i) noexcept
{
    using From = FrameSource::From;

    // Tested before the start, loop and end checks, so the fade sounds in full even where the new
    // sample's region is shorter than it.
    if (layout.fadeActive && i - layout.start >= 0 && i - layout.start < layout.fadeLength)
        return { From::restartFade, (int) (i - layout.start) };

    if (i < layout.start)
        return {};

    auto j = i;

    // Frames below the loop end are not folded, so the stretch from the start point to the loop
    // end plays through once before the loop repeats.
    if (layout.looping && i >= layout.loopEnd)
    {
        // With a loop from 100 to 200, frame 250 becomes 100 + 150 % 100 = 150.
        j = layout.loopStart + (i - layout.loopStart) % (layout.loopEnd - layout.loopStart);

        // The loop may begin before the start point; its frames there are silent.
        if (j < layout.start)
            return {};
    }

    // Everything past this line is a valid frame of the file, which read relies on because it
    // checks no bounds itself.
    if (j >= layout.end || j < 0 || j >= layout.numFrames)
        return {};

    if (layout.crossfade && j >= layout.crossfadeFirst && j < layout.crossfadeEnd)
        return { From::loopCrossfade, (int) j };

    return { From::audio, (int) j };
}

float SamplePlayer::read (const Sample& sample, const Layout& layout, const FrameSource& source, int channel) const noexcept
{
    switch (source.from)
    {
        case FrameSource::From::restartFade:   return fadeBuffer.getSample (channel, source.index);
        case FrameSource::From::loopCrossfade: return sample.getLoopCrossfadeFrame (channel, source.index);
        case FrameSource::From::audio:         return layout.channelData[channel][source.index];
        case FrameSource::From::silence:       break;
    }

    return 0.0f;
}

// The conditions under which reading the raw frames [firstIndex, firstIndex + count) ends the
// note, evaluated from the index ranges instead of frame by frame.
void SamplePlayer::applyEndConditions (const Layout& layout, long long firstIndex, long long count, bool& playing) const noexcept
{
    const auto last = firstIndex + count - 1;

    // Frames before the start point and inside the restart fade never end the note.
    const auto firstChecked = juce::jmax (firstIndex, layout.start + (layout.fadeActive ? (long long) layout.fadeLength : 0));

    if (firstChecked > last)
        return;

    // Frames up to the loop end are read as they are. They ascend, so testing the last one against
    // the end point is enough.
    const auto unfoldedLast = layout.looping ? juce::jmin (last, layout.loopEnd - 1) : last;

    if (unfoldedLast >= firstChecked && unfoldedLast >= layout.end)
        playing = false;

    if (! layout.looping)
        return;

    // From the loop end on, frames repeat, so what matters is the range of folded frames they
    // touch.
    const auto foldedFirst = juce::jmax (firstChecked, layout.loopEnd);

    if (foldedFirst > last)
        return;

    const auto loopLength = layout.loopEnd - layout.loopStart;
    const auto foldedCount = last - foldedFirst + 1;
    const auto j0 = layout.loopStart + (foldedFirst - layout.loopStart) % loopLength;

    // Assumes the whole loop is touched, which holds whenever the span wraps past the loop end or
    // is at least one loop long.
    long long lowest = layout.loopStart, highest = layout.loopEnd - 1;

    // A span that stays within one pass touches only its own part. With a loop of 100 to 200, 30
    // frames from 250 fold to 150..179; 60 frames would reach 209, so the whole loop 100..199
    // counts.
    if (foldedCount < loopLength && j0 + foldedCount - 1 <= layout.loopEnd - 1)
    {
        lowest = j0;
        highest = j0 + foldedCount - 1;
    }

    if (lowest < layout.start || highest >= layout.end)
        playing = false;
}

double SamplePlayer::render (const Sample& sample, const Sample* oldSample, juce::AudioBuffer<float>& out, double position,
                             int n, bool restart, bool wasPlaying, float ratio, float oldRatio, bool& playing,
                             float oldLevel) noexcept
{
    if (! std::isfinite (position))
        position = 0.0;

    if (restart)
    {
        // Has to run before the position is overwritten, because the fade starts from where the
        // old note stood.
        prepareRestartFade (sample, oldSample, position, oldRatio, oldLevel, wasPlaying);
        position = (double) ((float) sample.getNumSamples() * sample.getStart());
        // Not final for this call: applyEndConditions can clear it again, for instance when the
        // sample has no frames.
        playing = true;
    }
    else if (! playing)
    {
        // A note that is not playing leaves the output buffer untouched.
        return position;
    }

    n = juce::jmin (n, out.getNumSamples());

    // A restart has already taken effect at this point, so it is not lost when there is nothing to
    // render.
    if (n <= 0 || out.getNumChannels() < 2)
        return position;

    // A ratio that is not a number or negative would make the reading span meaningless.
    const double r = std::isfinite (ratio) && ratio > 0.0f ? (double) ratio : 0.0;

    const Layout layout (sample, fadeActive, fadeLength);
    const double t = std::fmod (position, 1.0);
    const double span = (double) n * r;
    const long long i0 = toIndex (std::floor (position));
    // The number of raw frames the end check looks at, larger than what the interpolation reads.
    // For n = 64, r = 1 and t = 0.5 it is (65 + 1) * 1.5 = 99, while the last frame read is at
    // offset 64. The playing flag can therefore drop some frames before the end point is reached;
    // this block is still rendered in full.
    const long long v = juce::jmax ((long long) 2, toIndex ((std::ceil (span + t) + 1.0) * 1.5));

    applyEndConditions (layout, i0, v, playing);

    if (fadeActive)
    {
        // The offset of the last frame the loop below interpolates with; once it reaches the
        // fade's last frame, later blocks no longer use the fade.
        const auto lastRead = juce::jlimit ((long long) 0, v - 1, toIndex ((double) (n - 1) * r + t) + 1);

        if (i0 + lastRead >= (long long) fadeLength + layout.start - 1)
            fadeActive = false;
    }

    auto* left = out.getWritePointer (0);
    auto* right = out.getWritePointer (1);
    float* outputs[2] = { left, right };

    for (int m = 0; m < n; ++m)
    {
        // Worked out from m each time, so rounding errors do not add up over the block. At
        // position 100.25 with ratio 1.5, sample 3 has x = 4.75 and mixes a quarter of frame 104
        // with three quarters of frame 105.
        const double x = (double) m * r + t;
        const double e = std::floor (x);
        const auto f = (float) (x - e);
        const auto whole = toIndex (e);
        const auto index0 = juce::jlimit ((long long) 0, v - 1, whole);
        const auto index1 = juce::jlimit ((long long) 0, v - 1, whole + 1);
        const auto source0 = locate (layout, i0 + index0);
        // Located separately from the first frame, so the interpolation runs across the seam of a
        // loop: after frame loopEnd - 1 comes loopStart.
        const auto source1 = locate (layout, i0 + index1);

        for (int c = 0; c < 2; ++c)
        {
            const auto y0 = read (sample, layout, source0, c);
            const auto y1 = read (sample, layout, source1, c);
            const auto y = (1.0f - f) * y0 + f * y1;
            outputs[c][m] = y;

            if (! std::isfinite (y))
            {
                if (! std::isfinite (y0))
                    reportNonFinite ("NaN/Inf in rawBuf y0", c, index0, m);

                if (! std::isfinite (y1))
                    reportNonFinite ("NaN/Inf in rawBuf y1", c, index1, m);

                if (! std::isfinite (f))
                    SamplerAudioLog::post (SamplerAudioLog::Topic::nonFiniteValue,
                                           SamplerAudioLog::Line() << "NaN/Inf in frac at ch=" << c << " n=" << m);

                SamplerAudioLog::post (SamplerAudioLog::Topic::nonFiniteValue,
                                       SamplerAudioLog::Line() << "NaN/Inf in interpolated y at ch=" << c << " n=" << m
                                                               << " y0=" << y0 << " y1=" << y1 << " frac=" << f);
            }
        }
    }

    auto p = position + span;

    // Folding keeps the returned position inside the loop. From 190 with a span of 64 and a loop
    // of 100 to 200, p = 254 becomes 154.
    if (layout.looping && p >= (double) layout.loopEnd)
    {
        const auto loopLength = (double) (layout.loopEnd - layout.loopStart);
        auto remainder = std::fmod (p - (double) layout.loopStart, loopLength);

        if (remainder < 0.0)
            remainder += loopLength;

        p = (double) layout.loopStart + remainder;
    }
    else if (! layout.looping && p >= (double) layout.end)
    {
        playing = false;
    }

    return p;
}

// Mixes the old note's fading tail with the first frames of the new sample and answers the fade
// length, 0 for no fade. Both samples are only read. The result stands in for the new sample's
// frames from its start point on, which is why the new material has to be in it.
int SamplePlayer::prepareRestartFade (const Sample& sample, const Sample* oldSample, double oldPosition, float oldRatio,
                                      float oldLevel, bool wasPlaying) noexcept
{
    const auto oldFrames = oldSample != nullptr ? juce::jmin (oldSample->getNumSamples(), oldSample->getAudio().getNumSamples()) : 0;

    if (oldSample == nullptr || ! wasPlaying || oldFrames < 1 || oldSample->getAudio().getNumChannels() < 1
        || ! std::isfinite (oldPosition))
    {
        fadeActive = false;
        return 0;
    }

    const double r = std::isfinite (oldRatio) && oldRatio > 0.0f ? (double) oldRatio : 0.0;
    const auto left = (double) oldFrames - std::floor (oldPosition);
    long long length = restartFadeLength;

    // Too few old frames for a full fade, counting two spare ones for interpolation, shorten it to
    // what is left: 100 frames at ratio 2 allow at most 50. At ratio 0 the old note stands still,
    // so a single remaining frame is enough for the full length.
    if (left < std::ceil (r * (double) restartFadeLength) + 2.0)
        length = r > 0.0 ? toIndex (left / r) : (left >= 1.0 ? restartFadeLength : 0);

    // The fade never grows beyond its built length: a slow old note near its end would
    // otherwise ask for a long fade of repeated frames, and the buffer would have to grow.
    length = juce::jmin (length, (long long) restartFadeLength);

    if (length < 1)
    {
        fadeActive = false;
        return 0;
    }

    const int L = (int) length;
    const auto& oldAudio = oldSample->getAudio();
    const int oldChannels = oldAudio.getNumChannels();

    for (int c = 0; c < 2; ++c)
    {
        const auto* old = oldAudio.getReadPointer (juce::jmin (c, oldChannels - 1));
        auto* fade = fadeBuffer.getWritePointer (c);

        for (int k = 0; k < L; ++k)
        {
            const double x = (double) k * r + oldPosition;
            const double e = std::floor (x);
            const auto frac = (float) (x - e);
            const auto i0 = (int) juce::jlimit ((long long) 0, (long long) oldFrames - 1, toIndex (e));
            const auto i1 = (int) juce::jlimit ((long long) 0, (long long) oldFrames - 1, toIndex (e) + 1);
            const auto tail = (1.0f - frac) * old[i0] + frac * old[i1];
            // Assigned, not added, so this pass must come before the new sample is mixed in. The
            // gain falls linearly from oldLevel: for L = 4 the factors are 1, 0.75, 0.5 and 0.25.
            fade[k] = tail * (oldLevel * (1.0f - (float) k / (float) L));
        }
    }

    const auto& newAudio = sample.getAudio();
    const int newChannels = newAudio.getNumChannels();
    const int newFrames = juce::jmin (sample.getNumSamples(), newAudio.getNumSamples());

    // A sample marked as cleared would add only zeros, so the fade is then the old tail alone.
    if (newChannels > 0 && ! newAudio.hasBeenCleared())
    {
        const auto s = toIndex (std::floor ((double) ((float) newFrames * sample.getStart())));

        for (int c = 0; c < 2; ++c)
        {
            const auto* data = newAudio.getReadPointer (juce::jmin (c, newChannels - 1));
            auto* fade = fadeBuffer.getWritePointer (c);

            for (int k = 0; k < L; ++k)
            {
                const auto frame = s + k;

                // The new sample enters at full level. Where it is shorter than the fade, the
                // remaining frames hold only the old tail.
                if (frame >= 0 && frame < newFrames)
                    fade[k] += data[frame];
            }
        }
    }

    fadeLength = L;
    fadeActive = true;
    return L;
}
} // namespace brc
