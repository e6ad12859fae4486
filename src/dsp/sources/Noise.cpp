/*
 * Mixes recorded noise, gated by the voices' envelopes, into a stereo signal. In each block the
 * inputs are first copied to the outputs as the dry part; the noise is then built in noiseBuffer,
 * going through amount, balance, a high-pass and a low-pass filter and a smoothed envelope, and is
 * finally crossfaded with the dry part. The recordings are shared and are either set at
 * construction or staged and handed to the player while the module is in use. prepare sets the
 * smoothing times from sample rate and block size.
 */
#include "dsp/sources/Noise.h"

#include "dsp/effects/EffectMixCurve.h"
#include "graph/AudioCable.h"

#include <cmath>

namespace brc
{
Noise::Noise (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    // On demand the recordings come while the module is in use (decoded once per process).
    setMemoryOnDemand (context.engine != nullptr);

    if (! isMemoryOnDemand())
        player.setRecordings (NoiseRecordings::getShared());

    amount.resolve (info, context, "amount");
    noiseType.resolve (info, context, "noise_type");
    balance.resolve (info, context, "balance");
    low.resolve (info, context, "low");
    high.resolve (info, context, "high");
    on.resolve (info, context, "on");
    drywet.resolve (info, context, "drywet");
    setEnableParam (on.getParam());

    noiseBuffer.clear();
    declareActivity (ActivityRule::base);
    initialise();
}

void Noise::stageWorkingMemory()
{
    // Fetches the recordings ahead of time, so that setWorkingMemory only has to hand them over.
    staged = NoiseRecordings::getShared();
}

void Noise::setWorkingMemory (bool allocated)
{
    // If nothing was staged, the shared recordings are fetched at this point instead.
    if (allocated)
        player.setRecordings (staged != nullptr ? std::move (staged) : NoiseRecordings::getShared());
    else
        player.setRecordings (nullptr);

    staged = nullptr;
}

void Noise::createPorts()
{
    in0 = addInput ("in0");
    in1 = addInput ("in1");
    envelopeIn = addInput ("noiseADSRIn");
    amountModIn = addInput ("amountModIn");
    addInput ("balanceModIn");
    addInput ("lowModIn");
    addInput ("highModIn");
    drywetModIn = addInput ("drywetModIn");
    out0 = addOutput ("out0");
    out1 = addOutput ("out1");
}

void Noise::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();

    const int block = juce::jmax (1, newBlockSize);
    // The amount and dry/wet smoothers advance once per block, so their length is the number of
    // blocks in half a second: at 48000 Hz and 64 samples, 375 steps.
    const auto smootherSteps = static_cast<int> (std::floor (0.5 / block * newSampleRate));
    amountSmoother.setStepCount (smootherSteps);
    drywetSmoother.setStepCount (smootherSteps);

    const auto rate = static_cast<float> (newSampleRate);
    // The cutoff glide is likewise counted in blocks, over 10 ms: 480 samples at 48000 Hz are 7.5
    // blocks of 64, rounded down to 7.
    const auto cutoffSteps = static_cast<int> (std::floor (rate * (0.01f / static_cast<float> (block))));

    for (auto* filter : { &highPassLeft, &highPassRight, &lowPassLeft, &lowPassRight })
    {
        filter->setSampleRate (rate);
        filter->resetCutoffSmoother (cutoffSteps);
    }

    player.setSampleRate (newSampleRate);
    noiseBuffer.setSize (2, juce::jmax (Node::maxBlockSize, newBlockSize), false, true, false);
    noiseBuffer.clear();
    // One-pole coefficient with a time constant of 5 ms: at 48000 Hz that is 240 samples, giving
    // about 0.9958, and the envelope covers some 63 % of a step in that time.
    envelopeCoefficient = static_cast<float> (std::exp (-1.0 / (0.005 * newSampleRate)));
}

void Noise::reset()
{
    noiseBuffer.clear();

    const float lowCut = low.get();
    const float highCut = high.get();
    highPassLeft.setCutoffImmediately (lowCut);
    highPassRight.setCutoffImmediately (lowCut);
    lowPassLeft.setCutoffImmediately (highCut);
    lowPassRight.setCutoffImmediately (highCut);

    // The smoothers jump to the parameter values, so no glide from an older setting is heard after
    // a reset.
    amountSmoother.setCurrentAndTarget (amount.get());
    drywetSmoother.setCurrentAndTarget (drywet.get());
}

void Noise::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = juce::jmin (clampBlockLength (numSamples), noiseBuffer.getNumSamples());
    sumInputs (n);

    const float amountValue = amount.get();
    const int type = static_cast<int> (noiseType.get());
    const float balanceValue = balance.get();
    const float lowCut = low.get();
    const float highCut = high.get();
    const float drywetValue = drywet.get();

    // The voices' envelopes, straight from their outputs: cable amounts do not gate the noise.
    float gate = 0.0f;
    for (const auto* cable : envelopeIn->cables)
        gate = juce::jmax (gate, firstSample (*cable->source));

    amountSmoother.setTarget (juce::jlimit (0.0f, 1.0f, amountValue + firstSample (*amountModIn)));
    drywetSmoother.setTarget (juce::jlimit (0.0f, 1.0f, drywetValue + firstSample (*drywetModIn)));

    // The dry signal has to be in the outputs before the mix loop, which reads each output sample
    // as its dry input.
    out0->buffer.copyFrom (0, 0, in0->buffer, 0, 0, n);
    out1->buffer.copyFrom (0, 0, in1->buffer, 0, 0, n);

    // The player adds to what the buffer holds, so the previous block's noise must be removed
    // first.
    noiseBuffer.clear (0, n);
    float* noiseLeft = noiseBuffer.getWritePointer (0);
    float* noiseRight = noiseBuffer.getWritePointer (1);

    const float a = juce::jlimit (0.0f, 1.0f, amountSmoother.getNextValue());
    player.addFrames (type, noiseLeft, noiseRight, n, a);

    // Balance is linear: 0.5 halves both sides, 0 leaves only the left noise and 1 only the right.
    juce::FloatVectorOperations::multiply (noiseLeft, 1.0f - balanceValue, n);
    juce::FloatVectorOperations::multiply (noiseRight, balanceValue, n);

    highPassLeft.process (noiseLeft, noiseLeft, n, lowCut, false);
    lowPassLeft.process (noiseLeft, noiseLeft, n, highCut, false);
    highPassRight.process (noiseRight, noiseRight, n, lowCut, false);
    lowPassRight.process (noiseRight, noiseRight, n, highCut, false);

    const float c = envelopeCoefficient;
    for (int k = 0; k < n; ++k)
    {
        // The gate is constant within a block, and this per-sample smoothing turns its jumps
        // between blocks into short curves. Both channels share the one curve, so the state
        // advances once per sample.
        envelope = (1.0f - c) * gate + c * envelope;
        envelopeCurve[static_cast<size_t> (k)] = envelope;
    }

    juce::FloatVectorOperations::multiply (noiseLeft, envelopeCurve.data(), n);
    juce::FloatVectorOperations::multiply (noiseRight, envelopeCurve.data(), n);

    // The current value must be read before getNextValue advances the smoother, since the two are
    // the start and end of this block's ramp.
    const float d0 = drywetSmoother.getCurrentValue();
    const float d1 = drywetSmoother.getNextValue();
    // The curve is evaluated only at the block's ends and the gains run linearly between them.
    // Sample k uses start + k * step, so the end value itself is left for the first sample of the
    // next block.
    const float wetStart = effectMixCurve (d0), wetEnd = effectMixCurve (d1);
    const float dryStart = effectMixCurve (1.0f - d0), dryEnd = effectMixCurve (1.0f - d1);
    const float wetStep = (wetEnd - wetStart) / static_cast<float> (juce::jmax (1, n));
    const float dryStep = (dryEnd - dryStart) / static_cast<float> (juce::jmax (1, n));

    float* left = out0->buffer.getWritePointer (0);
    float* right = out1->buffer.getWritePointer (0);
    float wet = wetStart, dry = dryStart;

    for (int k = 0; k < n; ++k)
    {
        left[k] = wet * noiseLeft[k] + dry * left[k];
        right[k] = wet * noiseRight[k] + dry * right[k];
        wet += wetStep;
        dry += dryStep;
    }
}

void Noise::processInactive (int, juce::AudioBuffer<float>&)
{
    // The inputs are not copied through here: an inactive module outputs silence, without the dry
    // signal.
    out0->buffer.clear();
    out1->buffer.clear();
}
} // namespace brc
