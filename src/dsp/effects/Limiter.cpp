/*
 * Adds two stereo streams, limits left and right in separate processors that share one threshold,
 * crossfades the limited signal with the dry sum, and optionally widens the result. The blend is
 * written into the result buffers, which then feed either the widener or the outputs directly.
 * limitingMix is the state that carries over between blocks for the crossfade: 1 is fully limited,
 * 0 fully dry, and it moves one step per block. prepare has to come before processing, since it
 * sets the fade length, the look-ahead and the buffer sizes.
 */
#include "dsp/effects/Limiter.h"

#include "dsp/SameBits.h"

#include <cmath>

namespace brc
{
Limiter::Limiter (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    // With no steps, a new target is taken at once; prepare sets the real fade length.
    limitingMix.reset (0);
    limitingMix.setCurrentAndTargetValue (0.0f);

    threshold.resolve (info, context, "threshold");
    bypass.resolve (info, context, "bypass");
    width.resolve (info, context, "width");
    bypassCh0.resolve (info, context, "bypassCh0");
    bypassCh1.resolve (info, context, "bypassCh1");
    drywetCh0.resolve (info, context, "drywetCh0");
    drywetCh1.resolve (info, context, "drywetCh1");

    createPorts();
    // Must follow the resolve calls, since it acts only when threshold has a parameter.
    setThresholdMinimum();
    reset();
    declareActivity (ActivityRule::base);
}

Limiter::~Limiter() = default;

void Limiter::setThresholdMinimum()
{
    if (auto* param = threshold.getParam())
        param->setMacroMinimum (thresholdMacroMinimum);
}

void Limiter::createPorts()
{
    if (! inputs.isEmpty())
        return; // the ports exist once

    // The pointers are kept so that processBlock reaches its ports by index; the sidechain input's
    // pointer is not kept.
    for (int k = 0; k < 4; ++k)
        ins[k] = addInput ("in" + juce::String (k));

    addInput ("sidechainIn0");

    for (int k = 0; k < 4; ++k)
        outs[k] = addOutput ("out" + juce::String (k));
}

void Limiter::initialise()
{
    createPorts();
    setThresholdMinimum();
    reset();
}

void Limiter::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();

    const auto rate = static_cast<float> (newSampleRate);

    for (auto& processor : processors)
    {
        // 0.005 s is 240 samples at 48 kHz.
        processor.setLookAhead (0.005f);
        processor.prepare (rate);
        processor.setThresholdImmediately (threshold.get());
    }

    // The widener takes at most its own block length at a time: its band delays need no more.
    widener.prepare ({ newSampleRate, (juce::uint32) brcdsp::Widener::maxBlockSize, 1 });
    widener.reset();

    // Counts blocks, not samples, because processBlock takes one step per call. At 48 kHz this is
    // 75 steps, which lasts 4800 samples or 0.1 s when blocks are 64 samples; other block lengths
    // change the time in proportion.
    limitingMix.reset ((int) std::floor (newSampleRate * (double) 0.0015625f));
    // Starts fully limited, so a threshold of 2.1 dB or more fades to the dry sum from here.
    limitingMix.setCurrentAndTargetValue (1.0f);

    const int size = juce::jmax (Node::maxBlockSize, newBlockSize);

    for (auto* b : { &leftSum, &leftResult, &rightSum, &rightResult, &widenerInLeft, &widenerInRight, &widenerOutLeft, &widenerOutRight })
    {
        b->setSize (1, size, false, false, true);
        b->clear();
    }
}

void Limiter::reset()
{
    // limitingMix is not touched, so a fade that was under way goes on from the same point.
    for (auto& processor : processors)
        processor.reset();
}

void Limiter::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = juce::jmin (clampBlockLength (numSamples), leftSum.getNumSamples());
    sumInputs (n);

    const float t = threshold.get();
    const float w = 0.9f * width.get();

    auto* l = leftSum.getWritePointer (0);
    auto* r = rightSum.getWritePointer (0);
    const auto* in0 = ins[0]->buffer.getReadPointer (0);
    const auto* in1 = ins[1]->buffer.getReadPointer (0);
    const auto* in2 = ins[2]->buffer.getReadPointer (0);
    const auto* in3 = ins[3]->buffer.getReadPointer (0);

    for (int i = 0; i < n; ++i)
    {
        // The streams are added at full level, so two samples of 0.8 reach the limiter as 1.6.
        l[i] = in0[i] + in2[i];
        r[i] = in1[i] + in3[i];
    }

    processors[0].process (leftSum, leftResult, n, t);
    processors[1].process (rightSum, rightResult, n, t);

    // From 2.1 dB up the limiting fades out and the delayed dry sum passes.
    limitingMix.setTargetValue ((double) processors[1].getSmoothedThreshold() >= 2.1 ? 0.0f : 1.0f);
    // Must be read before getNextValue, which advances the mix: m0 is the weight at the start of
    // this block and m1 at its end. The first block of a fade out at 48 kHz goes from 1 to 74/75.
    const float m0 = limitingMix.getCurrentValue();
    const float m1 = limitingMix.getNextValue();

    // An equal-sum crossfade: the effects' mix curve holds both sides near full level in the
    // middle, which would add the limited and the dry signal for a moment.
    const float dryStart = 1.0f - m0, dryEnd = 1.0f - m1;
    const float wetStart = m0, wetEnd = m1;
    // The test avoids a division by zero on an empty block. Sample i gets start + i x step, so the
    // end value falls on the first sample of the next block and the ramps join without a repeated
    // weight. From 1 to 74/75 over 64 samples, wetStep is -1/4800 and dryStep is +1/4800.
    const float dryStep = n > 0 ? (dryEnd - dryStart) / (float) n : 0.0f;
    const float wetStep = n > 0 ? (wetEnd - wetStart) / (float) n : 0.0f;

    // A steady mix (adding the steps leaves both weights as they are) takes the same products
    // and sums without carrying the weights from sample to sample.
    const float dryNext = dryStart + dryStep, wetNext = wetStart + wetStep;
    const bool steadyMix = brcdsp::sameBits (dryNext, dryStart) && brcdsp::sameBits (wetNext, wetStart);

    // Each side restarts from the same weights, so left and right fade together and the stereo
    // balance holds.
    for (auto [sum, result] : { std::pair { &leftSum, &leftResult }, std::pair { &rightSum, &rightResult } })
    {
        const auto* dry = sum->getReadPointer (0);
        auto* wet = result->getWritePointer (0);
        float gd = dryStart, gw = wetStart;

        if (steadyMix)
        {
            for (int i = 0; i < n; ++i)
                wet[i] = dryStart * dry[i] + wetStart * wet[i];

            continue;
        }

        for (int i = 0; i < n; ++i)
        {
            wet[i] = gd * dry[i] + gw * wet[i];
            gd += dryStep;
            gw += wetStep;
        }
    }

    auto& out0 = outs[0]->buffer;
    auto& out1 = outs[1]->buffer;

    // w already includes the factor 0.9: a width of 0.01 gives 0.009 and skips the widener, 0.02
    // gives 0.018 and uses it.
    if (w > 0.01f)
    {
        widener.process (leftResult, rightResult, widenerOutLeft, widenerOutRight, w, n);
        out0.copyFrom (0, 0, widenerOutLeft, 0, 0, n);
        out1.copyFrom (0, 0, widenerOutRight, 0, 0, n);
    }
    else
    {
        out0.copyFrom (0, 0, leftResult, 0, 0, n);
        out1.copyFrom (0, 0, rightResult, 0, 0, n);
    }
}

void Limiter::processInactive (int numSamples, juce::AudioBuffer<float>&)
{
    const int n = clampBlockLength (numSamples);

    for (auto* out : outs)
        out->buffer.clear (0, n);

    // Empties the look-ahead on each inactive call, so audio from before the pause is not heard
    // when processing resumes.
    reset();
}

float Limiter::meterValue (int index)
{
    // The index is checked before the cast, so -1 or 2 returns 0 without touching the array.
    return index == 0 || index == 1 ? processors[(size_t) index].getMeterValue() : 0.0f;
}
} // namespace brc
