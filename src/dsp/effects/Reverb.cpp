/*
 * Runs a two-stream stereo reverb whose engines give a wet signal that is blended here with the
 * dry inputs. Each block sums its inputs, sets the smoothers' targets from parameters plus
 * modulation, runs the engines into the work buffers and then mixes every port. The smoothers
 * advance once per block, so their ramp lengths count blocks, not samples. While the rings are not
 * held, the streams pass through and the smoothers stand still.
 */
#include "dsp/effects/Reverb.h"

#include <cmath>

namespace brc
{
Reverb::Reverb (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    resolveRoomParams (info, context);
    drywetA.resolve (info, context, "drywetA");
    drywetB.resolve (info, context, "drywetB");
    outGain.resolve (info, context, "outGain");
    on.resolve (info, context, "on");
    // Needs the parameter resolved on the line before.
    setEnableParam (on.getParam());
    declareActivity (ActivityRule::base);
    setMemoryOnDemand (context.engine != nullptr);

    initialise();
}

Reverb::~Reverb() = default;

void Reverb::createPorts()
{
    // Ports are created once; a second call would add them all again.
    if (! inputs.isEmpty())
        return;

    addStreamInputs (*this);

    decayModIn = addInput ("decayModIn");
    drywetAModIn = addInput ("drywetAModIn");
    drywetBModIn = addInput ("drywetBModIn");
    outGainModIn = addInput ("outGainModIn");

    addStreamOutputs (*this);
}

void Reverb::setWorkingMemory (bool allocated)
{
    if (allocated)
    {
        // Sizing comes before reset, which writes the settings into the engines and clears them.
        configureStreams (sampleRate, juce::jmax (64, blockSize));
        reset();
    }
    else
    {
        releaseStreams();
    }
}

void Reverb::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    const int capacity = juce::jmax (64, newBlockSize);

    // On demand, the rings are sized only while the module holds them.
    if (isMemoryOnDemand() && ! ringsHeld)
        sizeWork (capacity);
    else
        configureStreams (newSampleRate, capacity);

    // Blocks in 100 ms, as each smoother takes one step a block: 48000 Hz with 512 samples gives
    // floor (9.375) = 9. Blocks longer than 100 ms give 0, so values jump.
    const int steps = (int) std::floor (0.1 / (double) juce::jmax (1, newBlockSize) * newSampleRate);

    for (auto* s : { &mixA, &mixB, &outSmoother, &decaySmoother })
        s->reset (steps);

    reset();
}

void Reverb::writeEngine (brcdsp::ReverbEngine& engine, float decaySeconds) noexcept
{
    writeRoom (engine, decaySeconds, lowDampExponent, (double) highdamp.get());
}

void Reverb::reset()
{
    mixA.setCurrentAndTargetValue (drywetA.get());
    mixB.setCurrentAndTargetValue (drywetB.get());
    outSmoother.setCurrentAndTargetValue (outGain.get());
    decaySmoother.setCurrentAndTargetValue (decay.get());

    for (auto& engine : engines)
    {
        // Settings go in before the reset, which latches them; written afterwards, they would look
        // like a change and start a crossfade in the first block.
        writeEngine (engine, decay.get());
        engine.reset();
    }
}

void Reverb::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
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

    // Modulation is read once a block, from its first sample. Here it is added in the normalised
    // range before conversion, while the mixes add it directly and clamp: 0.8 + 0.5 becomes 1.
    outSmoother.setTargetValue (outGain.fromNormalised (outGain.getNormalised() + firstSample (*outGainModIn)));
    decaySmoother.setTargetValue (decay.fromNormalised (decay.getNormalised() + firstSample (*decayModIn)));
    mixA.setTargetValue (juce::jlimit (0.0f, 1.0f, drywetA.get() + firstSample (*drywetAModIn)));
    mixB.setTargetValue (juce::jlimit (0.0f, 1.0f, drywetB.get() + firstSample (*drywetBModIn)));

    // Read before the step, so the engines get the decay from the start of the block.
    const float decaySeconds = decaySmoother.getCurrentValue();
    decaySmoother.getNextValue();

    // Smoothing runs in decibels; g0 must be read before getNextValue moves the smoother on to g1.
    const float g0 = decibelsToGain (outSmoother.getCurrentValue(), levelSilenceDb);
    const float g1 = decibelsToGain (outSmoother.getNextValue(), levelSilenceDb);
    runStreams (ins, n, [&] (brcdsp::ReverbEngine& engine) { writeEngine (engine, decaySeconds); }, g0, g1);

    for (int stream = 0; stream < 2; ++stream)
    {
        auto& buffer = work[stream];
        auto& mix = stream == 0 ? mixA : mixB;
        const float x0 = mix.getCurrentValue();
        const float x1 = mix.getNextValue();

        for (int side = 0; side < 2; ++side)
        {
            // Stream 1, side 0 is port 2.
            const int port = 2 * stream + side;
            const auto* dry = ins[port]->buffer.getReadPointer (0);
            const auto* wet = buffer.getReadPointer (side);
            auto* out = outs[port]->buffer.getWritePointer (0);

            // A non-finite mix takes the other branch, where infinity minus infinity gives NaN.
            if (x1 == x0 && std::isfinite (x0))
            {
                // A mix at rest: (x1 - x0) i / n is +0 for every sample, so x is x0 + 0.
                const float x = x0 + 0.0f;

                for (int i = 0; i < n; ++i)
                    out[i] = (1.0f - x) * dry[i] + x * wet[i];
            }
            else
            {
                for (int i = 0; i < n; ++i)
                {
                    // The ramp stops one step short of x1, where the next block starts: 0 to 0.5
                    // over 4 samples gives 0, 0.125, 0.25, 0.375.
                    const float x = x0 + (x1 - x0) * (float) i / (float) n;
                    out[i] = (1.0f - x) * dry[i] + x * wet[i];
                }
            }
        }
    }

    activeLastBlock = true;
}

void Reverb::processInactive (int numSamples, juce::AudioBuffer<float>&)
{
    clearInactiveStreams (clampBlockLength (numSamples));
}
} // namespace brc
