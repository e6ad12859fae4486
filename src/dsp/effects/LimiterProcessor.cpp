#include "dsp/effects/LimiterProcessor.h"

#include "dsp/SameBits.h"
#include "dsp/effects/DecibelGains.h"

#include <algorithm>
#include <cmath>

namespace brcdsp
{
void GainReductionDelay::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    delaySamples = juce::jmax (0, (int) ((double) delayTime * spec.sampleRate));

    const int length = delaySamples + (int) spec.maximumBlockSize;
    const int channels = juce::jmax (1, (int) spec.numChannels);

    if (ring.getNumChannels() != channels || ring.getNumSamples() != length)
        ring.setSize (channels, length);

    ring.clear();
    writeIndex = 0;
    lastBlockLength = 0;
}

void GainReductionDelay::process (float* curve, int numSamples, bool blockIsZero) noexcept
{
    const int length = ring.getNumSamples();

    if (length <= 0 || numSamples <= 0)
        return;

    auto* data = ring.getWritePointer (0);
    const int first = juce::jmin (numSamples, length - writeIndex);
    std::copy (curve, curve + first, data + writeIndex);
    std::copy (curve + first, curve + numSamples, data);
    writeIndex = (writeIndex + numSamples) % length;
    lastBlockLength = numSamples;

    // A block of zeros starts no ramp, and the values before it, never above 0, lie on or below
    // the ramp's 0: the walk would change nothing.
    if (! blockIsZero)
        applyLookAheadRamps();

    int read = writeIndex - delaySamples - numSamples;

    while (read < 0)
        read += length;

    read %= length;
    const int firstRead = juce::jmin (numSamples, length - read);
    std::copy (data + read, data + read + firstRead, curve);
    std::copy (data, data + (numSamples - firstRead), curve + firstRead);
}

void GainReductionDelay::applyLookAheadRamps() noexcept
{
    const int length = ring.getNumSamples();

    if (length <= 0 || delaySamples <= 0)
        return;

    auto* data = ring.getWritePointer (0);
    const float d = (float) delaySamples;
    float r = 0.0f, k = 0.0f;
    int index = writeIndex - 1;

    if (index < 0)
        index += length;

    // The walk goes back from the newest value one sample after the other; the ring is taken in
    // its contiguous runs (down to index 0, then on from its end), so no sample pays for the wrap.
    for (int remaining = lastBlockLength; remaining > 0;)
    {
        const int run = juce::jmin (remaining, index + 1);

        for (int i = index; i > index - run; --i)
        {
            const float v = data[i];

            if (v > r)
            {
                data[i] = r;
            }
            else
            {
                k = -v / d;
                r = v;
            }

            r += k;
        }

        remaining -= run;
        index -= run;

        if (index < 0)
            index += length;
    }

    for (int remaining = delaySamples; remaining > 0;)
    {
        const int run = juce::jmin (remaining, index + 1);
        const int stop = index - run;
        int i = index;

        for (; i > stop && data[i] > r; --i)
        {
            data[i] = r;
            r += k;
        }

        if (i > stop)
            return;

        remaining -= run;
        index = stop < 0 ? stop + length : stop;
    }
}

//==============================================================================
LimiterProcessor::LimiterProcessor()
{
    thresholdSmoother.reset (0);
    meterSmoother.reset (0);
    thresholdSmoother.setCurrentAndTargetValue (0.0f);
    meterSmoother.setCurrentAndTargetValue (0.0f);
    meterReading.store (0.0f, std::memory_order_relaxed);
}

void LimiterProcessor::setLookAhead (float seconds)
{
    audioDelay.setDelayTime (seconds);
    gainDelay.setDelayTime (seconds);
    gainDelay.prepare (gainDelay.getSpec());
}

void LimiterProcessor::prepare (float sampleRate)
{
    gainCurve.clear();
    spec = { (double) sampleRate, (juce::uint32) maximumBlockSize, 2 };
    audioDelay.prepare (spec);
    gainDelay.prepare (spec);

    thresholdSmoother.reset ((int) std::floor ((double) sampleRate * (double) 0.0015625f));
    meterSmoother.reset ((int) std::floor ((double) sampleRate * (double) 0.00078125f));
    thresholdSmoother.setCurrentAndTargetValue (0.0f);
    meterSmoother.setCurrentAndTargetValue (0.0f);
    meterReading.store (0.0f, std::memory_order_relaxed);
}

void LimiterProcessor::reset() noexcept
{
    audioDelay.reset();
    gainDelay.reset();
}

void LimiterProcessor::process (juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int numSamples,
                                float thresholdDb) noexcept
{
    numSamples = juce::jlimit (0, maximumBlockSize, numSamples);

    if (numSamples == 0)
        return;

    attackCoefficient = 0.5;

    // The release coefficient follows the rate, the quiet bound and the make-up the threshold:
    // taken again only when those change.
    if (! constantsKnown || ! brcdsp::sameBits (spec.sampleRate, releaseRate))
        releaseCoefficient = 1.0 - std::exp (-1.0 / (spec.sampleRate * (double) 0.02f));

    releaseRate = spec.sampleRate;

    thresholdSmoother.setTargetValue (thresholdDb);
    const float e = thresholdSmoother.getNextValue();

    // A sample whose magnitude stays below quietBound lies more than 0.08 dB under the lower of
    // the two thresholds: its level cannot overshoot, so its logarithm is not needed. With a
    // threshold near the level floor (-80 dB, where the floor itself may overshoot) every sample
    // takes the logarithm. The make-up is the opposite of the threshold, so the ceiling stays at
    // full scale.
    if (! constantsKnown || ! brcdsp::sameBits (e, constantsThreshold))
    {
        const float lowestEffective = e - 2.0f;
        quietBound = lowestEffective > -79.0f ? 0.99f * std::pow (10.0f, lowestEffective / 20.0f) : 0.0f;
        makeUp = std::pow (10.0f, -e / 20.0f);
        constantsThreshold = e;
    }

    constantsKnown = true;

    auto* x = input.getWritePointer (0);
    auto* curve = gainCurve.getWritePointer (0);
    float s = gainState;

    // At rest (no reduction held and every sample quiet) each sample's step below leaves the gain
    // at 0 and writes 0 to the curve.
    bool atRest = s == 0.0f;

    for (int i = 0; atRest && i < numSamples; ++i)
        atRest = std::abs (x[i]) < quietBound;

    if (atRest)
    {
        std::fill (curve, curve + numSamples, 0.0f);
        s = 0.0f;
    }

    const int steppedSamples = atRest ? 0 : numSamples;

    // Each sample's level depends on the sample alone: the whole block's come first.
    if (steppedSamples > 0)
        levelsInDecibels (x, quietBound, levels.data(), steppedSamples);

    // The coefficients and the bound in locals: the curve's stores could otherwise alias them,
    // and each sample would load them again.
    const double attack = attackCoefficient, release = releaseCoefficient;
    const float bound = quietBound;

    const auto step = [&] (int i) noexcept
    {
        const bool quiet = std::abs (x[i]) < bound;
        const float level = levels[(size_t) i];
        const float effective = s < -0.5f ? e - 2.0f : e;
        const float overshoot = level - effective;

        if (! quiet && overshoot > 0.0f)
        {
            const float target = -1.01f * overshoot;
            const double c = target < s ? attack : release;
            s = static_cast<float> ((double) s + ((double) target - (double) s) * c);

            // The look-ahead gets the full reduction at the peak itself (the ramps spread it over
            // the samples before), so a lone peak cannot pass at half its reduction.
            return curve[i] = juce::jmin (s, target);
        }

        s = static_cast<float> ((double) s + (0.0 - (double) s) * release);

        if (std::abs (s) < 0.01f)
            s = 0.0f;

        return curve[i] = s;
    };

    // The block's lowest gain is taken as the curve is written, in the curve's order (the
    // first value, then each later one that lies below it), as a pass over the curve took it.
    float lowest = 0.0f;

    if (steppedSamples > 0)
    {
        lowest = step (0);

        for (int i = 1; i < steppedSamples; ++i)
            lowest = juce::jmin (lowest, step (i));
    }

    gainState = s;

    meterSmoother.setTargetValue (lowest);
    const float v = meterSmoother.getNextValue();

    if (lowest < v)
        meterSmoother.setCurrentAndTargetValue (lowest);

    meterReading.store (meterSmoother.getCurrentValue(), std::memory_order_relaxed);

    {
        float* channels[] { x };
        juce::dsp::AudioBlock<float> block (channels, 1, (size_t) numSamples);
        audioDelay.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    gainDelay.process (curve, numSamples, atRest);

    auto* y = output.getWritePointer (0);

    // No reduction anywhere in the delayed curve: every gain is exactly 1.
    bool noReduction = true;

    for (int i = 0; noReduction && i < numSamples; ++i)
        noReduction = curve[i] == 0.0f;

    if (noReduction)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float delayed = std::abs (x[i]) < 0.00001f ? 0.0f : x[i];
            y[i] = makeUp * 1.0f * delayed;
        }

        return;
    }

    // No reduction (the curve at 0) is a gain of exactly 1, as the power gives it.
    gainsOfDecibels (curve, curve, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const float delayed = std::abs (x[i]) < 0.00001f ? 0.0f : x[i];
        y[i] = makeUp * curve[i] * delayed;
    }
}
} // namespace brcdsp
