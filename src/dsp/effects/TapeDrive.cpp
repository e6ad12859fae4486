/*
 * Once per block, turns the controls and the first sample of their modulation inputs into tape
 * settings, then runs a copy of the stereo input through the tape path and mixes it with the dry
 * signal. processBlock writes the settings into the chain and the output tone stack before any
 * audio runs, so a change acts in the same block. The chain hands them on to its stages and runs
 * those in series between two gains. The dry signal waits in the output buffers while the wet one
 * is worked on in the work buffer, whose size also limits the block length.
 */
#include "dsp/effects/TapeDrive.h"

#include "dsp/effects/EffectMixCurve.h"

#include <cmath>

namespace brc
{
//==============================================================================
void TapeChain::prepare (double sampleRate, int blockSize)
{
    // The gains in force are not touched here, so preparing again does not repeat the opening ramp
    // of the output gain.
    hysteresis.prepare (sampleRate, blockSize);
    chew.prepare (sampleRate, blockSize);
    degrade.prepare (sampleRate, blockSize);
    wowFlutter.prepare (sampleRate, blockSize);
}

// Applies g to both channels and keeps the last gain in inForce, so that a change becomes a ramp
// over one block instead of a step. The output gain starts with 1.0 in force and a setting of 1.5:
// the first block ramps from 1.0 to 1.5, later blocks are multiplied by 1.5.
void TapeChain::applyGain (juce::AudioBuffer<float>& buffer, int n, float g, float& inForce) noexcept
{
    if (g != inForce || std::isnan (g) || std::isnan (inForce))
    {
        const float previous = inForce;
        inForce = g;

        for (int c = 0; c < 2; ++c)
        {
            // A change within rounding error needs no ramp; the flat gain is enough.
            if (brcdsp::nearlyEqual (previous, g))
                juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), g, n);
            else
                buffer.applyGainRamp (c, 0, n, previous, g);
        }

        return;
    }

    // With the gain unchanged at 1, as the input gain is by default, the samples need no work.
    if (brcdsp::nearlyEqual (g, 1.0f))
        return;

    for (int c = 0; c < 2; ++c)
    {
        if (brcdsp::nearlyEqual (g, 0.0f))
            juce::FloatVectorOperations::clear (buffer.getWritePointer (c), n);
        else
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), g, n);
    }
}

void TapeChain::process (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    // With a drive split of 0.5, a drive value of 0.4 gives b = 0.2, saturation 0.3 and drive 1.1.
    // Both settings clamp at 1.2, which the drive reaches at a drive value of 0.8.
    const float b = (1.0f - hysteresis.driveSplit) * driveValue;
    hysteresis.sat = 1.5f * b;
    hysteresis.drive = 0.5f * b + 1.0f;

    chew.depth = chewDepth.get();
    chew.frequency = chewFrequency.get();
    degrade.depth = noiseDepth.get();
    degrade.amount = noiseAmount.get();
    degrade.variance = noiseVariance.get();
    wowFlutter.rate = flutterRate.get();
    wowFlutter.depth = flutterDepth.get();
    wowFlutter.wowRate = wowRate.get();
    wowFlutter.wowDepth = wowDepth.get();

    applyGain (buffer, n, inGain.get(), inGainInForce);
    hysteresis.process (buffer, n);

    // The stage is skipped only when both values are exactly zero; a non-zero depth or frequency
    // alone keeps it running.
    if (chew.depth.get() != 0.0f || chew.frequency.get() != 0.0f)
    {
        // Chew gets pieces of at most 64 samples, the last one shorter: a block of 150 goes
        // through as 64, 64 and 22.
        for (int start = 0; start < n; start += 64)
        {
            float* channels[2] { buffer.getWritePointer (0) + start, buffer.getWritePointer (1) + start };
            chew.process (channels, juce::jmin (64, n - start));
        }
    }

    // A hiss of zero sets both values to zero, so the noise stage then costs nothing.
    if (degrade.depth.get() != 0.0f || degrade.amount.get() != 0.0f)
    {
        degrade.update();
        float* channels[2] { buffer.getWritePointer (0), buffer.getWritePointer (1) };
        degrade.processNoise (channels, n);
    }

    wowFlutter.process (buffer, n);
    applyGain (buffer, n, outGain.get(), outGainInForce);
}

//==============================================================================
TapeDrive::TapeDrive (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    amount.resolve (info, context, "amount");
    wobble.resolve (info, context, "wobble");
    drive.resolve (info, context, "drive");
    noise.resolve (info, context, "noise");
    tone.resolve (info, context, "tone");
    low.resolve (info, context, "low");
    high.resolve (info, context, "high");
    on.resolve (info, context, "on");
    drywet.resolve (info, context, "drywet");
    setEnableParam (on.getParam());

    // Gives processBlock a valid buffer even before prepare: the block length is limited to these
    // 64 samples until then.
    work.setSize (2, 64);
    declareActivity (ActivityRule::base);
    initialise();
}

TapeDrive::~TapeDrive() = default;

void TapeDrive::createPorts()
{
    // Ports are added once; a second call would otherwise append duplicates and move the pointers
    // to them.
    if (! inputs.isEmpty())
        return;

    ins[0] = addInput ("in0");
    ins[1] = addInput ("in1");
    amountModIn = addInput ("amountModIn");
    wobbleModIn = addInput ("wobbleModIn");
    driveModIn = addInput ("driveModIn");
    noiseModIn = addInput ("noiseModIn");
    lowModIn = addInput ("lowModIn");
    highModIn = addInput ("highModIn");
    drywetModIn = addInput ("drywetModIn");
    outs[0] = addOutput ("out0");
    outs[1] = addOutput ("out1");
}

void TapeDrive::reset()
{
    cuts.jumpTo (low.get(), high.get());
}

void TapeDrive::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();

    // At least one sample, because the glide length below divides by the block size.
    const int block = juce::jmax (1, newBlockSize);
    work.setSize (2, block, false, false, true);
    chain.prepare (newSampleRate, block);

    // The stacks start at the settings the current controls give, so a first block does not
    // glide in from the stored defaults.
    setTone (amount.get());
    inputTone.prepare (newSampleRate);
    outputTone.prepare (newSampleRate);

    // The cut-offs move one step per block, so 10 ms is expressed in blocks: 48000 Hz with blocks
    // of 64 gives 7.5, floored to 7. A block longer than 10 ms gives 0.
    cuts.prepare (newSampleRate, (int) std::floor ((float) newSampleRate * (float) (0.01 / block)));
}

// One value per block, read from the port's first sample. The sum is formed on the normalised
// scale and mapped afterwards; it is not clamped here, unlike the sums processBlock forms itself.
float TapeDrive::modulated (const ModuleParam<FloatParam>& param, const Input& port) noexcept
{
    return param.fromNormalised (param.getNormalised() + firstSample (port));
}

void TapeDrive::setTone (float a) noexcept
{
    // The amount is limited here as well because prepare passes the control's value directly. Bass
    // and treble always move in opposite directions: t = 0.3 gives bass 0.7 and treble 0.3.
    const float t = tone.fromNormalised (tone.getNormalised() * juce::jlimit (0.0f, 1.0f, a));
    outBass = (float) (1.0 - (double) t);
    outTreble = t;
}

void TapeDrive::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    // The work buffer must hold the whole block, so its size is a second limit besides
    // clampBlockLength.
    const int n = juce::jmin (clampBlockLength (numSamples), work.getNumSamples());
    sumInputs (n);

    const float a = juce::jlimit (0.0f, 1.0f, amount.get() + firstSample (*amountModIn));
    const float mix = juce::jlimit (0.0f, 1.0f, drywet.get() + firstSample (*drywetModIn));
    // The amount scales the normalised value after modulation and clamping, so at amount 0 neither
    // modulation nor the control moves wobble or hiss off its minimum.
    const float wobbleScaled = wobble.fromNormalised (juce::jlimit (0.0f, 1.0f, wobble.getNormalised() + firstSample (*wobbleModIn)) * a);
    const float hiss = noise.fromNormalised (juce::jlimit (0.0f, 1.0f, noise.getNormalised() + firstSample (*noiseModIn)) * a);

    setTone (a);
    // The constants added keep flutter, wow and chew depth above zero even without hiss or wobble.
    // A hiss of 0.5 gives flutter depth 0.2, chew depth 0.4 and noise amount 0.1.
    chain.flutterDepth = (float) ((double) hiss * 0.2 + 0.1);
    chain.flutterRate = (float) ((double) hiss * 0.1);
    chain.wowRate = (float) ((double) wobbleScaled * 0.5);
    chain.wowDepth = (float) ((double) wobbleScaled * 0.5 + 0.1);
    chain.chewDepth = (float) ((double) hiss * 0.4 + 0.2);
    chain.chewFrequency = (float) ((double) hiss * 0.2);
    chain.noiseDepth = (float) ((double) hiss * 0.05);
    chain.noiseAmount = (float) ((double) hiss * 0.2);
    chain.noiseVariance = (float) ((double) hiss * 0.05);
    chain.driveValue = modulated (drive, *driveModIn);

    for (int c = 0; c < 2; ++c)
    {
        // The outputs hold the dry signal until the final mix, so nothing may write to them in
        // between.
        outs[c]->buffer.copyFrom (0, 0, ins[c]->buffer, 0, 0, outs[c]->buffer.getNumSamples());
        work.copyFrom (c, 0, ins[c]->buffer, 0, 0, n);
    }

    // Must be set before the chain runs: at the default split of 1, b would be 0 and the drive
    // control would have no effect.
    chain.hysteresis.driveSplit = 0.5f;
    inputTone.process (work.getArrayOfWritePointers(), 2, n);
    chain.process (work, n);
    outputTone.process (work.getArrayOfWritePointers(), 2, n);

    const float lowHz = modulated (low, *lowModIn);
    const float highHz = modulated (high, *highModIn);

    // Filters the wet signal only. One call per block also advances the cut-off glide by one step,
    // which is the unit prepare counted in.
    cuts.process (work.getWritePointer (0), work.getWritePointer (1), n, lowHz, highHz);

    // Both weights come from the same curve, read from opposite ends: a mix of 0.25 takes the
    // curve at 0.25 for wet and at 0.75 for dry.
    const float wet = effectMixCurve (mix), dry = effectMixCurve (1.0f - mix);

    for (int c = 0; c < 2; ++c)
    {
        const float* w = work.getReadPointer (c);
        float* y = outs[c]->buffer.getWritePointer (0);

        // y[i] is still the dry sample when it is read, and is replaced by the mix.
        for (int i = 0; i < n; ++i)
            y[i] = wet * w[i] + dry * y[i];
    }
}

void TapeDrive::processInactive (int numSamples, juce::AudioBuffer<float>&)
{
    const int n = clampBlockLength (numSamples);

    for (auto* out : outs)
        out->buffer.clear (0, n);
}
} // namespace brc
