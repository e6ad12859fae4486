/*
 * Converts sample rates block by block through one staging buffer that carries unread samples from
 * call to call. prepare sizes the staging and builds the filters, so it comes before process;
 * reset starts a new stream at the same rates. process appends filtered input behind the pending
 * samples, interpolates, then moves the unread tail to the front, where the next process or drain
 * finds it. resampleBuffer runs this once per channel.
 */
#include "detect/audio/StreamResampler.h"

#include <algorithm>
#include <cmath>

namespace brc
{
void StreamResampler::prepare (double source, int blockSize, double target)
{
    sourceRate = source;
    targetRate = target;
    ratio = sourceRate / targetRate;
    capacity = std::max (0, blockSize) + 5;
    staging.assign (static_cast<size_t> (capacity), 0.0f);

    antiAliasFilters.clear();
    // Only downsampling can fold content from above the new Nyquist frequency into the output;
    // 44100 to 22050 Hz puts the cutoff at 11025 Hz.
    if (sourceRate > targetRate)
    {
        const auto sections = juce::dsp::FilterDesign<float>::designIIRLowpassHighOrderButterworthMethod (
            static_cast<float> (targetRate * 0.5), sourceRate, 4);
        for (const auto& coefficients : sections)
            antiAliasFilters.emplace_back (coefficients);
    }
    reset();
}

void StreamResampler::reset()
{
    std::fill (staging.begin(), staging.end(), 0.0f);
    pending = initialPending;
    interpolator.reset();
    for (auto& f : antiAliasFilters)
        f.reset();
}

int StreamResampler::process (const float* input, float* output, int count)
{
    count = juce::jlimit (0, capacity - pending, count);
    float* fresh = staging.data() + pending;
    std::copy_n (input, count, fresh);

    // The sections run in series over the fresh samples alone. The pending ones were filtered by
    // an earlier call, and a second pass would also disturb the filter state.
    for (auto& f : antiAliasFilters)
        for (int i = 0; i < count; ++i)
            fresh[i] = f.processSample (fresh[i]);

    const int total = pending + count;
    // At ratio 2, 2 pending plus 512 new samples give 514 / 2 = 257 outputs.
    const int outCount = static_cast<int> (std::floor (total / ratio));
    const int consumed = outCount > 0 ? interpolator.process (ratio, staging.data(), output, outCount) : 0;
    jassert (consumed <= total);

    pending = std::max (0, total - consumed);
    std::copy (staging.begin() + (total - pending), staging.begin() + total, staging.begin());
    return outCount;
}

int StreamResampler::drain (float* output, int count)
{
    // Each output takes at most ratio + 1 staged samples; the staging beyond the pending ones
    // is cleared, so a request past the whole count reads silence, never outside the staging.
    count = juce::jlimit (0, std::max (0, static_cast<int> ((capacity - 2) / ratio) - 1), count);
    if (count == 0)
        return 0;
    // process leaves old samples behind the pending ones; uncleared, the interpolator could read
    // them as signal.
    std::fill (staging.begin() + pending, staging.end(), 0.0f);
    const int consumed = interpolator.process (ratio, staging.data(), output, count);
    jassert (consumed <= pending);
    const int kept = std::max (0, pending - consumed);
    std::copy (staging.begin() + (pending - kept), staging.begin() + pending, staging.begin());
    pending = kept;
    return count;
}

void resampleBuffer (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination, double sourceRate,
                     double targetRate)
{
    if (sourceRate == targetRate)
    {
        destination.makeCopyOf (source);
        return;
    }

    const int n = source.getNumSamples();
    StreamResampler resampler;
    resampler.prepare (sourceRate, n, targetRate);
    const auto outLength = static_cast<int> (std::floor ((n + StreamResampler::initialPending) / resampler.getRatio()));
    // Old content is dropped here, so with different rates source and destination must be separate
    // buffers.
    destination.setSize (source.getNumChannels(), outLength, false, true, false);

    for (int c = 0; c < source.getNumChannels(); ++c)
    {
        resampler.reset();
        const int written = resampler.process (source.getReadPointer (c), destination.getWritePointer (c), n);
        jassert (written == outLength);
        juce::ignoreUnused (written);
    }
}
} // namespace brc
