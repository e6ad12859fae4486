/*
 * Turns a buffer down while its level stays under a threshold, with one gain for both channels.
 * Each call builds the side chain, moves the four settings one step, follows the level into
 * gainBuffer and then replaces that envelope with the smoothed gate gain. Gate state, hold time
 * and last envelope carry over between calls, so blocks must arrive in order after prepare.
 */
#include "dsp/effects/EnvelopeGate.h"

#include <cmath>

namespace brcdsp
{
void EnvelopeGate::prepare (float newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    msPerSample = 1000.0f / sampleRate;

    for (auto* detector : { &envelopeFollower, &gainSmoother })
    {
        detector->prepare (sampleRate);
        detector->reset();
    }

    gainBuffer.setSize (1, juce::jmax (1, blockSize), false, false, true);
    sidechain.setSize (1, juce::jmax (1, blockSize), false, false, true);

    // 480 steps at 48 kHz; process takes one per call, whatever the block length.
    const int steps = (int) std::floor (0.01f * sampleRate);
    const std::pair<juce::SmoothedValue<float>*, float> smoothers[] {
        { &thresholdSmoother, -35.0f }, { &attackSmoother, 10.0f }, { &holdSmoother, 50.0f }, { &releaseSmoother, 400.0f }
    };

    for (auto [smoother, value] : smoothers)
    {
        smoother->reset (steps);
        smoother->setCurrentAndTargetValue (value);
    }

    gateState = 2;
    lastEnvelope = 0.0f;
    holdTimer = 0.0f;
}

void EnvelopeGate::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = juce::jmin (buffer.getNumSamples(), sidechain.getNumSamples());
    const int channels = juce::jmin (2, buffer.getNumChannels());

    sidechain.copyFrom (0, 0, buffer, 0, 0, n);

    if (channels == 2)
    {
        sidechain.addFrom (0, 0, buffer, 1, 0, n);
        sidechain.applyGain (0, 0, n, 0.5f);
    }

    thresholdSmoother.setTargetValue (thresholdDb);
    attackSmoother.setTargetValue (attackMs);
    holdSmoother.setTargetValue (holdMs);
    releaseSmoother.setTargetValue (releaseMs);
    const float thr = thresholdSmoother.getNextValue();
    const float att = attackSmoother.getNextValue();
    const float hold = holdSmoother.getNextValue();
    const float rel = releaseSmoother.getNextValue();

    envelopeFollower.setParameters (0.01f, 4.0f * att);
    gainSmoother.setParameters (att, rel);
    // -35 dB gives 0.0178; at -100 dB or below the threshold is 0, so an envelope above zero opens
    // the gate.
    thresholdGain = thr > -100.0f ? std::pow (10.0f, thr / 20.0f) : 0.0f;
    holdInUse = hold;

    const float* side = sidechain.getReadPointer (0);
    float* gain = gainBuffer.getWritePointer (0);
    envelopeFollower.process (&side, 1, gain, n);

    for (int i = 0; i < n; ++i)
    {
        // Read before the same slot is overwritten with the gain.
        const float e = gain[i];

        if (gateState == 2 && e > thresholdGain)
        {
            holdTimer = 0.0f;
            gateState = 0;
        }

        if (gateState == 0 && lastEnvelope > e)
            gateState = 1;

        // A new rise does not restart the timer. Past the hold, the first sample under the
        // threshold closes the gate; 50 ms is about 2400 samples at 48 kHz.
        if (gateState == 1)
        {
            holdTimer += msPerSample;

            if (e < thresholdGain && holdTimer > holdInUse)
                gateState = 2;
        }

        lastEnvelope = e;
        gain[i] = gainSmoother.processSample (gateState == 2 ? 0.0f : 1.0f);
    }

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), gain, n);
}
} // namespace brcdsp
