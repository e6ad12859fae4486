/*
 * Scales the stereo master signal by a smoothed gain and measures the result. A block sums its
 * inputs, sets the gain target from the level parameter, writes both outputs and then measures
 * those outputs, so the meters show the signal after the gain. The audio thread stores the
 * readings in atomics, which meterValue loads without a lock. prepare has to run before
 * processing, since it sets the ramp lengths.
 */
#include "dsp/sources/OutModule.h"

namespace brc
{
OutModule::OutModule (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    level.resolve (info, context, "level");

    for (auto& meter : meters)
        meter.store (0.0f);

    declareActivity (ActivityRule::base);
    initialise();
}

void OutModule::createPorts()
{
    in0 = addInput ("in0");
    in1 = addInput ("in1");
    addInput ("levelModIn");
    out0 = addOutput ("out0");
    out1 = addOutput ("out1");
}

void OutModule::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();

    // blockSize comes from the base prepare, so that call goes first. At 48 kHz and 512 samples
    // this is floor (140.625) = 140 steps: 140 samples for the gain, but 140 blocks, about 1.5 s,
    // for the meters.
    const auto steps = (int) std::floor ((double) (1.5f / (float) juce::jmax (1, blockSize)) * sampleRate);
    gain.setStepCount (steps);

    for (auto& smoother : meterSmoothers)
        smoother.setStepCount (steps);
}

void OutModule::reset()
{
    gain.setCurrentAndTarget (0.0f);

    for (auto& smoother : meterSmoothers)
        smoother.setCurrentAndTarget (0.0f);

    meters[peakLeft].store (0.0f, std::memory_order_relaxed);
    meters[peakRight].store (0.0f, std::memory_order_relaxed);
}

void OutModule::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = clampBlockLength (numSamples);
    sumInputs (n);

    gain.setTarget (decibelsToGain (level.get(), -60.0f));

    const auto* left = in0->buffer.getReadPointer (0);
    const auto* right = in1->buffer.getReadPointer (0);
    auto* outLeft = out0->buffer.getWritePointer (0);
    auto* outRight = out1->buffer.getWritePointer (0);

    if (! gain.isSmoothing())
    {
        // No ramp left: every sample's gain is the current value, which its step keeps.
        const auto g = gain.getCurrentValue();

        for (int i = 0; i < n; ++i)
        {
            outLeft[i] = left[i] * g;
            outRight[i] = right[i] * g;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            // The gain of a sample is the value before that sample's step.
            const auto g = gain.getCurrentValue();
            gain.getNextValue();
            outLeft[i] = left[i] * g;
            outRight[i] = right[i] * g;
        }
    }

    // The RMS takes the whole port, the peak the block: a block as long as the port takes both
    // in one pass over each output.
    std::array<float, 4> measured {};

    if (n == out0->buffer.getNumSamples() && n == out1->buffer.getNumSamples())
    {
        measured[rmsLeft] = portRmsAndPeak (out0->buffer, measured[peakLeft]);
        measured[rmsRight] = portRmsAndPeak (out1->buffer, measured[peakRight]);
    }
    else
    {
        // For a shorter block the peak looks at the n samples just written, while the RMS also
        // counts the rest of the port, which this loop did not write. The values stand in Meter
        // order.
        measured = { portRms (out0->buffer), portRms (out1->buffer), portPeak (out0->buffer, n), portPeak (out1->buffer, n) };
    }

    for (size_t m = 0; m < meters.size(); ++m)
    {
        // The raw reading goes in first because the ballistics are given no other copy of it.
        meters[m].store (measured[m], std::memory_order_relaxed);
        applyMeterBallistics (meters[m], meterSmoothers[m]);
    }
}

void OutModule::processInactive (int, juce::AudioBuffer<float>&)
{
    applyInactiveMeterBallistics (meters[rmsLeft], meterSmoothers[rmsLeft]);
    applyInactiveMeterBallistics (meters[rmsRight], meterSmoothers[rmsRight]);
    out0->buffer.clear();
    out1->buffer.clear();
}

float OutModule::meterValue (int index)
{
    // Each meter is loaded on its own, so four calls in a row can return readings from different
    // blocks.
    if (juce::isPositiveAndBelow (index, (int) meters.size()))
        return meters[(size_t) index].load (std::memory_order_relaxed);

    return 0.0f;
}
} // namespace brc
