/*
 * Runs two stereo streams through reverb engines and blends each with its dry input. Parameters
 * and the first sample of each modulation input are read once per block, smoothed at block rate,
 * and written to the engines by writeEngine. Gains are then ramped across the block so they do not
 * step at its edges. While the rings are not held, blocks pass through, and setWorkingMemory must
 * configure the streams before reset loads the engines.
 */
#include "dsp/effects/Shimmer.h"

#include "dsp/effects/EffectMixCurve.h"

#include <cmath>

namespace brc
{
Shimmer::Shimmer (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    resolveRoomParams (info, context);
    pitch.resolve (info, context, "pitch");
    grainRand.resolve (info, context, "grainRand");
    feedback.resolve (info, context, "feedback");
    input.resolve (info, context, "input");
    tone.resolve (info, context, "tone");
    delayMs.resolve (info, context, "delayMs");
    direction.resolve (info, context, "direction");
    drywetA.resolve (info, context, "drywetA");
    drywetB.resolve (info, context, "drywetB");
    outGain.resolve (info, context, "outGain");
    on.resolve (info, context, "on");
    setEnableParam (on.getParam());
    declareActivity (ActivityRule::base);
    setMemoryOnDemand (context.engine != nullptr);

    initialise();
}

Shimmer::~Shimmer() = default;

void Shimmer::createPorts()
{
    // Keeps a repeated call from adding the ports twice.
    if (! inputs.isEmpty())
        return;

    addStreamInputs (*this);

    decayModIn = addInput ("decayModIn");
    pitchModIn = addInput ("pitchModIn");
    delayMsModIn = addInput ("delayMsModIn");
    drywetAModIn = addInput ("drywetAModIn");
    drywetBModIn = addInput ("drywetBModIn");
    outGainModIn = addInput ("outGainModIn");

    addStreamOutputs (*this);
}

void Shimmer::setWorkingMemory (bool allocated)
{
    if (allocated)
    {
        // Sizing comes first because reset then writes the current parameters into the engines and
        // clears them; the smoothers also jump, so processing resumes without a glide from old
        // values.
        configureStreams (sampleRate, juce::jmax (64, blockSize));
        reset();
    }
    else
    {
        releaseStreams();
    }
}

void Shimmer::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    const int capacity = juce::jmax (64, newBlockSize);

    // On demand, the rings are sized only while the module holds them.
    if (isMemoryOnDemand() && ! ringsHeld)
        sizeWork (capacity);
    else
        configureStreams (newSampleRate, capacity);

    // The smoothers advance once per block, so their ramp lengths count blocks, not samples. At
    // 48000 Hz with 512-sample blocks there are 93.75 blocks a second: 0.5 s gives 46 steps and
    // 0.1 s gives 9.
    const double blocks = newSampleRate / (double) juce::jmax (1, newBlockSize);

    for (auto* s : { &mixA, &mixB, &outSmoother })
        s->reset ((int) std::floor (0.5 * blocks));

    for (auto* s : { &pitchSmoother, &decaySmoother })
        s->reset ((int) std::floor (0.1 * blocks));

    reset();
}

void Shimmer::writeEngine (brcdsp::ReverbEngine& engine, float decaySeconds, int semitones, float grainSeconds) noexcept
{
    writeRoom (engine, decaySeconds, lowDampExponent, highDampExponent);
    engine.shimmerInput.value = (double) input.get();
    engine.shimmerFeedback.value = (double) feedback.get();
    engine.shimmerToneHz.value = (double) tone.get();
    engine.shimmerSemitones.value = semitones;
    // Despite its name, delayMs delivers seconds here: 0.1 becomes 100 ms.
    engine.grainMs.value = (double) grainSeconds * 1000.0;
    engine.grainRandom.value = (double) grainRand.get();
    engine.shimmerReverse.value = direction.get() >= 0.5f ? 1 : 0;
}

void Shimmer::reset()
{
    mixA.setCurrentAndTargetValue (drywetA.get());
    mixB.setCurrentAndTargetValue (drywetB.get());
    outSmoother.setCurrentAndTargetValue (outGain.get());
    decaySmoother.setCurrentAndTargetValue (decay.get());
    pitchSmoother.setCurrentAndTargetValue ((float) pitch.getIndex());

    for (auto& engine : engines)
    {
        writeEngine (engine, decay.get(), pitch.getIndex(), delayMs.get());
        engine.reset();
    }
}

float Shimmer::pitchTarget (float normalised) const noexcept
{
    // Semitones without rounding: the smoothed value is truncated toward zero later, so that a
    // modulation through -0.5 gives 0.
    const auto* p = pitch.getParam();
    const float start = p != nullptr ? p->getNormalisableRange().start : -12.0f;
    const float end = p != nullptr ? p->getNormalisableRange().end : 12.0f;
    // Over a range of -12 to 12, a normalised 0.75 gives 6 semitones.
    return start + normalised * (end - start);
}

void Shimmer::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    // The work buffers also bound the block, even when it only passes through, which is why
    // prepare sizes them without the rings.
    const int n = juce::jmin (clampBlockLength (numSamples), work[0].getNumSamples());
    sumInputs (n);

    if (n <= 0)
        return;

    if (! ringsHeld)
    {
        passThrough (ins, outs, n);
        activeLastBlock = true;
        return;
    }

    // Gain, pitch, decay and grain modulation is added in the normalised domain, before mapping to
    // the parameter's range; the two mixes add it to the plain value and clamp to 0..1.
    outSmoother.setTargetValue (outGain.fromNormalised (outGain.getNormalised() + firstSample (*outGainModIn)));
    pitchSmoother.setTargetValue (pitchTarget (juce::jlimit (0.0f, 1.0f, pitch.getNormalised() + firstSample (*pitchModIn))));
    decaySmoother.setTargetValue (decay.fromNormalised (decay.getNormalised() + firstSample (*decayModIn)));
    mixA.setTargetValue (juce::jlimit (0.0f, 1.0f, drywetA.get() + firstSample (*drywetAModIn)));
    mixB.setTargetValue (juce::jlimit (0.0f, 1.0f, drywetB.get() + firstSample (*drywetBModIn)));
    // Grain length has no smoother, so a change reaches the engines in the same block.
    const float grainSeconds = delayMs.fromNormalised (delayMs.getNormalised() + firstSample (*delayMsModIn));

    const float decaySeconds = decaySmoother.getNextValue();
    const int semitones = (int) std::trunc (pitchSmoother.getNextValue());

    // The current value must be read before getNextValue advances the smoother: g0 is the gain
    // where the last block ended, g1 the one this block ends on.
    const float g0 = decibelsToGain (outSmoother.getCurrentValue(), levelSilenceDb);
    const float g1 = decibelsToGain (outSmoother.getNextValue(), levelSilenceDb);
    runStreams (ins, n, [&] (brcdsp::ReverbEngine& engine) { writeEngine (engine, decaySeconds, semitones, grainSeconds); }, g0, g1);

    for (int stream = 0; stream < 2; ++stream)
    {
        auto& buffer = work[stream];
        auto& mix = stream == 0 ? mixA : mixB;
        const float x0 = mix.getCurrentValue();
        const float x1 = mix.getNextValue();
        // Dry and wet use the same curve from opposite ends, so a mix of 0.25 takes the dry gain
        // at 0.75 and the wet gain at 0.25.
        const float dry0 = effectMixCurve (1.0f - x0), dry1 = effectMixCurve (1.0f - x1);
        const float wet0 = effectMixCurve (x0), wet1 = effectMixCurve (x1);
        // The last sample stays one step short of the end gain; the next block starts exactly
        // there, so the ramp continues evenly.
        const float dryStep = (dry1 - dry0) / (float) n, wetStep = (wet1 - wet0) / (float) n;

        for (int side = 0; side < 2; ++side)
        {
            // Stream 1, side 0 is port 2.
            const int port = 2 * stream + side;
            const auto* dry = ins[port]->buffer.getReadPointer (0);
            const auto* wet = buffer.getReadPointer (side);
            auto* out = outs[port]->buffer.getWritePointer (0);
            float dryGain = dry0, wetGain = wet0;

            for (int i = 0; i < n; ++i)
            {
                out[i] = dryGain * dry[i] + wetGain * wet[i];
                dryGain += dryStep;
                wetGain += wetStep;
            }
        }
    }

    activeLastBlock = true;
}

void Shimmer::processInactive (int numSamples, juce::AudioBuffer<float>&)
{
    clearInactiveStreams (clampBlockLength (numSamples));
}
} // namespace brc
