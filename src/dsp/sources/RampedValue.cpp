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
    const float value = source != nullptr ? map (source->load (std::memory_order_relaxed)) : smoother.getTargetValue();
    smoother.setCurrentAndTargetValue (value);
    smoothing = false;
    std::fill (buffer.begin(), buffer.end(), value);
}

void RampedValue::process (int numSamples) noexcept
{
    if (source != nullptr)
        fill (map (source->load (std::memory_order_relaxed)), numSamples);
    else
        fill (smoother.getTargetValue(), numSamples);
}

void RampedValue::process (float sourceValue, int numSamples) noexcept
{
    fill (map (sourceValue), numSamples);
}

void RampedValue::fill (float mappedTarget, int numSamples) noexcept
{
    const int n = juce::jlimit (0, static_cast<int> (buffer.size()), numSamples);

    smoother.setTargetValue (mappedTarget);
    smoothing = smoother.isSmoothing();

    if (! smoothing)
    {
        std::fill (buffer.begin(), buffer.begin() + n, smoother.getTargetValue());
        return;
    }

    for (int i = 0; i < n; ++i)
        buffer[static_cast<size_t> (i)] = smoother.getNextValue();
}
} // namespace brcdsp
