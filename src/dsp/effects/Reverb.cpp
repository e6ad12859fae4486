#include "dsp/effects/Reverb.h"

#include <cmath>

namespace brc
{
Reverb::Reverb (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    room.resolve (info, context, "room");
    decay.resolve (info, context, "decay");
    early.resolve (info, context, "early");
    detune.resolve (info, context, "detune");
    low.resolve (info, context, "low");
    high.resolve (info, context, "high");
    lowdamp.resolve (info, context, "lowdamp");
    highdamp.resolve (info, context, "highdamp");
    drywetA.resolve (info, context, "drywetA");
    drywetB.resolve (info, context, "drywetB");
    outGain.resolve (info, context, "outGain");
    on.resolve (info, context, "on");
    setEnableParam (on.getParam());

    initialise();
}

Reverb::~Reverb() = default;

void Reverb::createPorts()
{
    if (! inputs.isEmpty())
        return;

    for (int k = 0; k < 4; ++k)
        ins[k] = addInput ("in" + juce::String (k));

    decayModIn = addInput ("decayModIn");
    drywetAModIn = addInput ("drywetAModIn");
    drywetBModIn = addInput ("drywetBModIn");
    outGainModIn = addInput ("outGainModIn");

    for (int k = 0; k < 4; ++k)
        outs[k] = addOutput ("out" + juce::String (k));
}

void Reverb::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    const int capacity = juce::jmax (64, newBlockSize);

    engineA.configure (newSampleRate, capacity);
    engineB.configure (newSampleRate, capacity);
    workA.setSize (2, capacity);
    workB.setSize (2, capacity);

    const int steps = (int) std::floor (0.1 / (double) juce::jmax (1, newBlockSize) * newSampleRate);

    for (auto* s : { &mixA, &mixB, &outSmoother, &decaySmoother })
        s->reset (steps);

    reset();
}

void Reverb::writeEngine (brcdsp::ReverbEngine& engine, float decaySeconds) noexcept
{
    engine.dry.value = 0.0;
    engine.wet.value = 1.0;
    engine.roomMs.value = (double) room.get() * 1000.0;
    engine.decay.value = (double) decaySeconds;
    engine.early.value = (double) early.get() * 0.01;
    engine.detune.value = (double) detune.get();
    engine.lowCutHz.value = (double) low.get();
    engine.lowDamp.value = lowDampExponent;
    engine.highCutHz.value = (double) high.get();
    engine.highDamp.value = (double) highdamp.get();
}

void Reverb::reset()
{
    mixA.setCurrentAndTargetValue (drywetA.get());
    mixB.setCurrentAndTargetValue (drywetB.get());
    outSmoother.setCurrentAndTargetValue (outGain.get());
    decaySmoother.setCurrentAndTargetValue (decay.get());

    for (auto* engine : { &engineA, &engineB })
    {
        writeEngine (*engine, decay.get());
        engine->reset();
    }
}

void Reverb::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = juce::jmin (clampBlockLength (numSamples), workA.getNumSamples());
    sumInputs (n);

    if (n <= 0)
        return;

    outSmoother.setTargetValue (outGain.fromNormalised (outGain.getNormalised() + firstSample (*outGainModIn)));
    decaySmoother.setTargetValue (decay.fromNormalised (decay.getNormalised() + firstSample (*decayModIn)));
    mixA.setTargetValue (juce::jlimit (0.0f, 1.0f, drywetA.get() + firstSample (*drywetAModIn)));
    mixB.setTargetValue (juce::jlimit (0.0f, 1.0f, drywetB.get() + firstSample (*drywetBModIn)));

    const float decaySeconds = decaySmoother.getCurrentValue();
    decaySmoother.getNextValue();

    juce::AudioBuffer<float>* work[2] { &workA, &workB };
    brcdsp::ReverbEngine* engines[2] { &engineA, &engineB };

    for (int stream = 0; stream < 2; ++stream)
    {
        auto& buffer = *work[stream];

        for (int side = 0; side < 2; ++side)
            buffer.copyFrom (side, 0, ins[2 * stream + side]->buffer, 0, 0, n);

        writeEngine (*engines[stream], decaySeconds);
        engines[stream]->process (buffer, n);
    }

    const float g0 = decibelsToGain (outSmoother.getCurrentValue(), -100.0f);
    const float g1 = decibelsToGain (outSmoother.getNextValue(), -100.0f);

    for (int stream = 0; stream < 2; ++stream)
    {
        auto& buffer = *work[stream];
        buffer.applyGainRamp (0, n, g0, g1);

        auto& mix = stream == 0 ? mixA : mixB;
        const float x0 = mix.getCurrentValue();
        const float x1 = mix.getNextValue();

        for (int side = 0; side < 2; ++side)
        {
            const int port = 2 * stream + side;
            const auto* dry = ins[port]->buffer.getReadPointer (0);
            const auto* wet = buffer.getReadPointer (side);
            auto* out = outs[port]->buffer.getWritePointer (0);

            for (int i = 0; i < n; ++i)
            {
                const float x = x0 + (x1 - x0) * (float) i / (float) n;
                out[i] = (1.0f - x) * dry[i] + x * wet[i];
            }
        }
    }

    activeLastBlock = true;
}

void Reverb::processInactive (int numSamples, juce::AudioBuffer<float>&)
{
    const int n = clampBlockLength (numSamples);

    // Clearing a clear buffer does nothing, so only the first inactive block changes the outputs.
    for (auto* out : outs)
        out->buffer.clear (0, n);

    if (activeLastBlock)
    {
        activeLastBlock = false;

        for (auto* in : ins)
            in->buffer.clear();
        for (auto* out : outs)
            out->buffer.clear();
    }
}
} // namespace brc
