/*
 * Designs the coefficients once per block, then runs the recursion sample by sample. process takes
 * the block's cutoff from the smoother or straight from its caller and passes it to setCutoff
 * before filtering, so the sample rate has to be set before the first block.
 */
#include "dsp/effects/ButterworthFilter.h"

#include <cmath>

namespace brcdsp
{
ButterworthFilter::ButterworthFilter (int filterType)
    : type (filterType)
{
    cutoffSmoother.reset (0);
    cutoffSmoother.setCurrentAndTargetValue (0.0f);
}

void ButterworthFilter::resetCutoffSmoother (int numSteps) noexcept
{
    // SmoothedValue::reset keeps the target and jumps the current value to it.
    cutoffSmoother.reset (juce::jmax (0, numSteps));
}

void ButterworthFilter::setCutoffImmediately (float cutoffHz) noexcept
{
    cutoffSmoother.setCurrentAndTargetValue (cutoffHz);
}

void ButterworthFilter::setCutoff (float cutoffHz) noexcept
{
    if (type != butterworthLowPass && type != butterworthHighPass)
        return;

    const float highest = juce::jmax (minimumCutoffHz, maximumCutoffRatio * sampleRate);
    // NaN is caught first because comparisons with it are false, and a clamp would let it through.
    const float fc = std::isnan (cutoffHz) ? minimumCutoffHz : juce::jlimit (minimumCutoffHz, highest, cutoffHz);

    const double n = std::tan (juce::MathConstants<double>::pi * static_cast<double> (fc) / static_cast<double> (sampleRate));
    const double n2 = n * n;
    const double root2 = 1.41421356237;
    const double d = 1.0 + root2 * n + n2;

    if (type == butterworthLowPass)
    {
        // Scaled for a gain of 1 at 0 Hz. With the cutoff at a quarter of the sample rate, n is 1,
        // d about 3.414, b0 about 0.293 and a1 is 0.
        b0 = n2 / d;
        b1 = 2.0 * n2 / d;
        b2 = b0;
    }
    else
    {
        b0 = 1.0 / d;
        b1 = -2.0 / d;
        b2 = b0;
    }

    a1 = 2.0 * (n2 - 1.0) / d;
    a2 = (1.0 - root2 * n + n2) / d;
}

void ButterworthFilter::process (const float* input, float* output, int numSamples, float cutoffHz, bool skipSmoothing) noexcept
{
    float blockCutoff = cutoffHz;

    if (! skipSmoothing)
    {
        // A ramp of 3 steps from 100 to 400 Hz gives blocks at 200, 300 and 400 Hz. Skipped blocks
        // leave the smoother where it stood.
        cutoffSmoother.setTargetValue (cutoffHz);
        blockCutoff = cutoffSmoother.getNextValue();
    }

    setCutoff (blockCutoff);

    for (int i = 0; i < numSamples; ++i)
        output[i] = static_cast<float> (processSample (static_cast<double> (input[i])));
}

void ButterworthFilter::processBuffer (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                                       int numSamples, float cutoffHz, bool skipSmoothing) noexcept
{
    // getWritePointer drops the output's cleared mark.
    process (input.getReadPointer (0), output.getWritePointer (0), numSamples, cutoffHz, skipSmoothing);
}

void ButterworthFilter::clearState() noexcept
{
    x1 = x2 = y1 = y2 = 0.0;
}
} // namespace brcdsp
