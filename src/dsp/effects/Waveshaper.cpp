/*
 * Shapes a stereo signal at a raised sample rate and blends the result with the unprocessed input.
 * For each block a private copy of the inputs runs through the drive gain, the upsampler, the
 * curve, the downsampler, the make-up gain and the cut filters, and is then mixed with the dry
 * signal stored before the drive. Drive and make-up derive from the same target gain, so they move
 * together. Sizes and resamplers are set in prepare, and a spin lock keeps a block from running
 * while the resamplers are rebuilt.
 */
#include "dsp/effects/Waveshaper.h"

#include <cmath>

namespace brcdsp
{
namespace
{
constexpr std::uint32_t generatorModulus = 2147483647u;
constexpr std::uint32_t generatorMultiplier = 48271u;
constexpr std::uint32_t generatorSeed = 2112u;
} // namespace

double FuzzTable::mapDraw (std::uint32_t x) noexcept
{
    // x = 1 gives exactly -0.1 and the largest draw stays just below +0.1. x must not be 0, since
    // the unsigned x - 1 would wrap to a huge value.
    return -noiseAmount + 2.0 * noiseAmount * (double) (x - 1u) / (double) (generatorModulus - 1u);
}

FuzzTable::FuzzTable() noexcept
{
    // 64 bits are needed because state times multiplier reaches about 1e14 before the modulo. The
    // modulus is prime and the seed is not a multiple of it, so the state never becomes 0, as
    // mapDraw requires.
    std::uint64_t state = generatorSeed;

    // The bound is inclusive: the extra last entry lets process read index + 1 when index is size
    // - 1.
    for (int i = 0; i <= size; ++i)
    {
        state = (state * generatorMultiplier) % generatorModulus;
        const double input = i * 2.0 / size - 1.0;
        table[(size_t) i] = (1.0 - noiseAmount) * input + mapDraw ((std::uint32_t) state);
    }
}

void FuzzTable::process (int channel, double* samples, int n) noexcept
{
    auto& blocker = blockers[(size_t) juce::jlimit (0, 1, channel)];

    for (int i = 0; i < n; ++i)
    {
        // Input 0.25 gives position 640. Input 1 gives 1024, where the index is held at 1023 and
        // the fraction becomes 1, so the read lands exactly on the last entry.
        const double pos = (juce::jlimit (-1.0, 1.0, samples[i]) + 1.0) * 0.5 * size;
        const int index = juce::jlimit (0, size - 1, (int) std::floor (pos));
        const double t = table[(size_t) index] + (table[(size_t) index + 1] - table[(size_t) index]) * (pos - index);
        // Silence reads the middle entry, which is just its random offset, so without this step
        // the curve would add a constant level. The state carries over between blocks, hence one
        // blocker per channel.
        const double out = t - blocker.previousInput + 0.9999 * blocker.previousOutput;
        blocker.previousInput = t;
        blocker.previousOutput = out;
        samples[i] = out;
    }
}
} // namespace brcdsp

namespace brc
{
namespace
{
constexpr float gainRampSeconds = 0.05f;
constexpr float silenceDb = -100.0f;
} // namespace

void Waveshaper::GainStage::apply (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    // Decided before process advances the smoother: a ramp that ends inside this block must still
    // be applied sample by sample. The smoother runs once per block, so both channels get the same
    // gains.
    const bool ramping = smoothed.isSmoothing() || target != smoothed.getCurrentValue();
    smoothed.process (target, n);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        if (ramping)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), smoothed.getSmoothedBuffer(), n);
        else
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), smoothed.getCurrentValue(), n);
    }
}

Waveshaper::Waveshaper (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    amount.resolve (info, context, "amount");
    gain.resolve (info, context, "gain");
    shape.resolve (info, context, "shape");
    low.resolve (info, context, "low");
    high.resolve (info, context, "high");
    on.resolve (info, context, "on");
    drywet.resolve (info, context, "drywet");
    setEnableParam (on.getParam());

    for (auto* stage : { &driveStage, &compensationStage })
    {
        stage->smoothed.prepare (48000.0, 64);
        stage->smoothed.setRampLength (gainRampSeconds);
        stage->smoothed.reset (stage->target);
    }

    mixer.setMixingRule (juce::dsp::DryWetMixingRule::balanced);
    work.setSize (2, 64);
    curveBuffer.setSize (2, 8 * 64);

    declareActivity (ActivityRule::base);
    initialise();
}

Waveshaper::~Waveshaper() = default;

void Waveshaper::createPorts()
{
    if (! inputs.isEmpty())
        return;

    ins[0] = addInput ("in0");
    ins[1] = addInput ("in1");
    amountModIn = addInput ("amountModIn");
    lowModIn = addInput ("lowModIn");
    highModIn = addInput ("highModIn");
    drywetModIn = addInput ("drywetModIn");
    outs[0] = addOutput ("out0");
    outs[1] = addOutput ("out1");
}

void Waveshaper::reset()
{
    cuts.jumpTo (low.get(), high.get());
}

void Waveshaper::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();

    const int block = juce::jmax (1, newBlockSize);

    for (auto* stage : { &driveStage, &compensationStage })
    {
        stage->smoothed.setRampLength (gainRampSeconds);
        stage->smoothed.prepare (newSampleRate, block);
        stage->smoothed.reset (stage->target);
    }

    {
        // processBlock keeps this lock until it returns, so prepare spins here until a running
        // block has finished.
        const juce::SpinLock::ScopedLockType lock (resamplerLock);
        upsampler.prepare (newSampleRate, block);
        downsampler.prepare (newSampleRate);
    }

    // The last argument keeps the existing allocation when the new size fits, yet getNumSamples
    // reports the new block, which is what processBlock limits its length to.
    work.setSize (2, block, false, false, true);
    curveBuffer.setSize (2, 8 * block, false, false, true);
    mixer.prepare ({ newSampleRate, (juce::uint32) block, 2 });
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::balanced);

    // Glide length in whole blocks: 48000 Hz with 64 samples gives 7.5, so 7. Blocks longer than
    // 10 ms give 0.
    cuts.prepare (newSampleRate, (int) std::floor (newSampleRate * 0.01 / block));

    reset();
}

// Sine folds back: input 0.5 gives 1 and input 1 gives 0. In crazy the ripple fades out towards
// the ends, so -1, 0 and 1 map to themselves. Fuzz falls to the default because its table needs
// per-channel state; processBlock routes it to fuzzTable instead.
double Waveshaper::shapeSample (int shapeIndex, double x) noexcept
{
    switch (shapeIndex)
    {
        case soft: return std::tanh (x);
        case sine: return std::sin (juce::MathConstants<double>::pi * juce::jlimit (-1.0, 1.0, x));
        case crazy:
        {
            const double d = juce::jlimit (-1.0, 1.0, x);
            return d + (1.0 - std::abs (d)) * std::sin (21.991148575128552 * d);
        }
        default: return x;
    }
}

// Takes an input amplitude of 0.1 as reference, so e is the level reaching the curve. Soft at
// drive 10: e = 1, f = 0.762, product 7.62, make-up 0.131, and tanh (1) times that returns 0.1.
// The lower limit on e avoids 0 / 0 when the drive is zero.
float Waveshaper::compensationGain (int shapeIndex, float driveGain) noexcept
{
    const float e = juce::jmax (0.1f * driveGain, 1.0e-6f);
    float f;

    switch (shapeIndex)
    {
        case soft: f = std::tanh (e) / e; break;
        case sine: f = e < 0.5f ? std::sin (juce::MathConstants<float>::pi * e) / e : 1.0f / e; break;
        default: f = std::tanh (1.2f * e) / (1.2f * e); break;
    }

    const float product = f * driveGain;
    // The floor on the product prevents a division by zero and limits the make-up to 120 dB.
    const float makeUpDb = juce::Decibels::gainToDecibels (1.0f / (product > 1.0e-6f ? product : 1.0e-6f), silenceDb);
    return decibelsToGain (makeUpDb, silenceDb);
}

float Waveshaper::driveGainFor (float amountModulation) const noexcept
{
    const float r = juce::jlimit (0.0f, 1.0f, amount.get() + amountModulation);
    // The amount scales the normalised position of the gain control, not its decibels: position
    // 0.8 with amount 0.5 reads the control at 0.4.
    return decibelsToGain (gain.fromNormalised (gain.getNormalised() * r), silenceDb);
}

void Waveshaper::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = juce::jmin (clampBlockLength (numSamples), work.getNumSamples());
    sumInputs (n);

    const juce::SpinLock::ScopedTryLockType lock (resamplerLock);

    if (! lock.isLocked())
    {
        // The resamplers are being rebuilt: this block is silent rather than a repeat of the
        // last one.
        for (auto* out : outs)
            out->buffer.clear();

        return;
    }

    for (int c = 0; c < 2; ++c)
        work.copyFrom (c, 0, ins[c]->buffer, 0, 0, n);

    juce::dsp::AudioBlock<float> block (work.getArrayOfWritePointers(), 2, (size_t) n);
    mixer.setWetMixProportion (juce::jlimit (0.0f, 1.0f, drywet.get() + firstSample (*drywetModIn)));
    // The dry signal must be stored before the drive, because everything after works in place on
    // the memory this block points to.
    mixer.pushDrySamples (block);

    const float g1 = driveGainFor (firstSample (*amountModIn));
    driveStage.target = g1;
    driveStage.apply (work, n);

    auto& up = upsampler.process (work, n);
    const int upCount = n * upsampler.getRatio();
    const int shapeIndex = shape.getIndex();

    for (int c = 0; c < 2; ++c)
    {
        double* d = curveBuffer.getWritePointer (c);
        float* u = up.getWritePointer (c);

        for (int i = 0; i < upCount; ++i)
            d[i] = (double) u[i];

        if (shapeIndex == fuzz)
            fuzzTable.process (c, d, upCount);
        else if (shapeIndex >= soft && shapeIndex <= crazy)
            for (int i = 0; i < upCount; ++i)
                d[i] = shapeSample (shapeIndex, d[i]);

        for (int i = 0; i < upCount; ++i)
            u[i] = (float) d[i];

        downsampler.process (u, work.getWritePointer (c), c, upCount);
    }

    // Uses the g1 computed above, not the ramped value; both stages have the same ramp length.
    compensationStage.target = compensationGain (shape.getIndex(), g1);
    compensationStage.apply (work, n);

    // The cut-off ports move their control like every other modulation input: the first sample
    // of the block added to the control's normalised value, limited to its range.
    const float lowHz = low.fromNormalised (low.getNormalised() + firstSample (*lowModIn));
    const float highHz = high.fromNormalised (high.getNormalised() + firstSample (*highModIn));
    cuts.process (work.getWritePointer (0), work.getWritePointer (1), n, lowHz, highHz);

    // Only the wet path has passed the cut filters. The mix is written back into work, from which
    // the outputs are copied.
    mixer.mixWetSamples (block);

    for (int c = 0; c < 2; ++c)
        outs[c]->buffer.copyFrom (0, 0, work, c, 0, n);
}

// Gain ramps, fuzz blockers and filters are left untouched, so they resume from their last state
// when processing starts again.
void Waveshaper::processInactive (int numSamples, juce::AudioBuffer<float>&)
{
    const int n = clampBlockLength (numSamples);

    for (auto* out : outs)
        out->buffer.clear (0, n);
}
} // namespace brc
