/*
 * Turns the gate and velocity inputs into a one-shot exponential rise, sample by sample. A gate
 * start latches the velocity and enters stage 1, a completed rise moves on to stage 2, and a gate
 * end returns to stage 0. Value, stage and velocity persist between blocks, so a rise may span
 * many of them.
 */
#include "dsp/sources/PerformMod.h"

#include <algorithm>
#include <cmath>

namespace brc
{
PerformMod::PerformMod (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    time.resolve (info, context, "time");
    amount.resolve (info, context, "amount");
    velSense.resolve (info, context, "velSense");
    declareActivity (ActivityRule::base);
    initialise();
}

void PerformMod::createPorts()
{
    trigIn = addInput ("trigIn");
    velIn = addInput ("velIn");
    addInput ("amountModIn");
    addInput ("velSenseModIn");
    out = addOutput ("out");
}

void PerformMod::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();
}

void PerformMod::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = clampBlockLength (numSamples);
    sumInputs (n);

    const auto riseTime = time.get();
    // Read once per block, so a changed amount also rescales a value that is already held. An
    // amount of 12 gives 0.504.
    const auto scale = amount.get() * 0.042f;
    juce::ignoreUnused (velSense.get());

    const auto* gate = trigIn->buffer.getReadPointer (0);
    const auto* velocities = velIn->buffer.getReadPointer (0);
    auto* output = out->buffer.getWritePointer (0);

    // Outside the rise, a block of one gate code that neither starts nor ends a note leaves the
    // value where it is: every sample is the same product.
    if (stage != 1 && n > 0 && holdsOneValue (gate, n))
    {
        if (const auto code = gateCodeOf (gate[0]); code != 3 && code != 1)
        {
            std::fill (output, output + n, scale * value);
            return;
        }
    }

    for (int i = 0; i < n; ++i)
    {
        const auto code = gateCodeOf (gate[i]);

        if (code == 3)
        {
            // Held for the whole rise; later changes on velIn do not alter its speed.
            velocity = velocities[i];

            if (riseTime <= 0.001f)
            {
                value = 1.0f;
                stage = 2;
            }
            else
            {
                value = 0.0f;
                stage = 1;
            }
        }
        else if (code == 1)
        {
            value = 0.0f;
            stage = 0;
        }

        // Not an else branch: the start sample already takes the first step of the rise.
        if (stage == 1)
        {
            const auto v = juce::jlimit (0.0f, 1.0f, velocity);
            // A time of 1 s at velocity 0.5 gives 0.98 * 0.5 + 0.02 = 0.51 s. The jmax matters for
            // times below 0.02, where the bracket is negative.
            const auto seconds = juce::jmax (0.02f, (riseTime - 0.02f) * (1.0f - v) + 0.02f);

            if (seconds != cachedSeconds || sampleRate != cachedSampleRate)
            {
                // Chosen so that the multiplier to the power of seconds * sampleRate is 1/10001.
                cachedMultiplier = std::exp (-std::log (10001.0f) / (seconds * (float) sampleRate));
                cachedSeconds = seconds;
                cachedSampleRate = sampleRate;
            }

            value = 1.0f - cachedMultiplier * (1.0f - value);

            // The curve only approaches 1, so it is cut off here, after about three quarters of
            // the computed seconds (ln 1000 / ln 10001).
            if (value >= 0.999f)
            {
                value = 1.0f;
                stage = 2;
            }
        }

        output[i] = scale * value;
    }
}
} // namespace brc
