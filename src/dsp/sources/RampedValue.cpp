#include "dsp/sources/RampedValue.h"

#include <cmath>

namespace brcdsp
{
RampedValue::RampedValue()
{
    prepare (48000.0, 64);
}

void RampedValue::prepare (double sampleRate, int maxBlockSize)
{
    buffer.assign (static_cast<size_t> (juce::jmax (1, maxBlockSize)), 0.0f);
    rampSamples = juce::jmax (0, static_cast<int> (std::floor (sampleRate * rampSeconds)));
    smoother.reset (rampSamples);
    reset();
}

void RampedValue::reset() noexcept
{
    haveMappedValue = false;
    const float value = source != nullptr ? mapSource (source->load (std::memory_order_relaxed)) : smoother.getTargetValue();
    smoother.setCurrentAndTargetValue (value);
    smoothing = false;
    std::fill (buffer.begin(), buffer.end(), value);
    filledValue = value;
    filledCount = static_cast<int> (buffer.size());
}

float RampedValue::mapSource (float value) noexcept
{
    // The same source value maps to the same target (a NaN never compares equal: mapped anew).
    if (! (haveMappedValue && value == lastSourceValue))
    {
        lastMappedValue = map (value);
        lastSourceValue = value;
        haveMappedValue = true;
    }

    return lastMappedValue;
}

void RampedValue::processFromSource (int numSamples) noexcept
{
    if (source != nullptr)
        fill (mapSource (source->load (std::memory_order_relaxed)), numSamples);
    else
        fill (smoother.getTargetValue(), numSamples);
}

void RampedValue::process (float sourceValue, int numSamples) noexcept
{
    fill (mapSource (sourceValue), numSamples);
}

void RampedValue::fill (float mappedTarget, int numSamples) noexcept
{
    const int n = juce::jlimit (0, static_cast<int> (buffer.size()), numSamples);

    // Nothing ramped in the last block (so nothing is left to ramp), the target is the same and
    // the buffer already holds it: what the smoother would answer changes nothing (most blocks).
    if (! smoothing && mappedTarget == smoother.getTargetValue() && mappedTarget == filledValue && filledCount >= n)
        return;

    smoother.setTargetValue (mappedTarget);
    smoothing = smoother.isSmoothing();

    if (! smoothing)
    {
        const float value = smoother.getTargetValue();

        if (! (value == filledValue && filledCount >= n))
        {
            std::fill (buffer.begin(), buffer.begin() + n, value);
            filledValue = value;
            filledCount = n;
        }

        return;
    }

    for (int i = 0; i < n; ++i)
        buffer[static_cast<size_t> (i)] = smoother.getNextValue();

    filledCount = 0;
}
} // namespace brcdsp
