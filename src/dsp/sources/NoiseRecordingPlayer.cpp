/*
 * Mixes a looping stereo recording into what the caller's buffers already hold, interpolating
 * linearly and keeping the read position between calls so that consecutive blocks continue the
 * loop.
 */
#include "dsp/sources/NoiseRecordingPlayer.h"

#include <cmath>

namespace brc
{
void NoiseRecordingPlayer::addFrames (int type, float* left, float* right, int numSamples, float gain) noexcept
{
    if (recordings == nullptr || ! juce::isPositiveAndBelow (type, NoiseRecordings::numRecordings))
        return;

    const auto& recording = (*recordings)[type];
    const int length = recording.audio.getNumSamples();

    if (length <= 0 || recording.audio.getNumChannels() < 2)
        return;

    const float* source0 = recording.audio.getReadPointer (0);
    const float* source1 = recording.audio.getReadPointer (1);
    // Recording frames per output sample: a 48 kHz recording at 44.1 kHz output advances by about
    // 1.0884.
    const auto increment = static_cast<double> (static_cast<float> (recording.sampleRate / sampleRate));
    const double wrap = static_cast<double> (length);
    const float scale = gain * typeGains[static_cast<size_t> (type)];

    // setPosition accepts any double; a NaN, infinite or negative one restarts the loop here,
    // before it can become an index.
    if (! std::isfinite (position) || position < 0.0)
        position = 0.0;

    position = std::fmod (position, wrap);

    for (int k = 0; k < numSamples; ++k)
    {
        const int current = juce::jmin (static_cast<int> (position), length - 1);
        const int next = current + 1 < length ? current + 1 : 0;
        const auto frac = static_cast<float> (position - static_cast<double> (current));

        left[k] += (source0[current] * (1.0f - frac) + source0[next] * frac) * scale;
        right[k] += (source1[current] * (1.0f - frac) + source1[next] * frac) * scale;

        position += increment;
        // fmod instead of one subtraction, because the increment can exceed the length of a very
        // short recording.
        if (position >= wrap)
            position = std::fmod (position, wrap);
    }
}
} // namespace brc
