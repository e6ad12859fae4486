#include "dsp/sources/Vca.h"

namespace brc
{
namespace
{
/** The port's own buffer = its samples (read in place or its own) times the envelope over the
    whole port buffer, then added into one voice-buffer channel over the voice buffer's length
    (at most one port buffer). The product stays in the port's own buffer, where the voice's
    oscilloscope tap reads it. */
void applyEnvelopeAndAdd (Input& port, const Input& envelope, juce::AudioBuffer<float>& voiceBuffer, int channel) noexcept
{
    const float* source = port.samples().getReadPointer (0);
    auto* samples = port.buffer.getWritePointer (0);
    juce::FloatVectorOperations::multiply (samples, source, envelope.samples().getReadPointer (0), port.buffer.getNumSamples());

    if (! juce::isPositiveAndBelow (channel, voiceBuffer.getNumChannels()))
        return;

    const int n = juce::jmin (voiceBuffer.getNumSamples(), port.buffer.getNumSamples());
    juce::FloatVectorOperations::add (voiceBuffer.getWritePointer (channel), samples, n);
}
} // namespace

VCA::VCA (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    pan.resolve (info, context, "pan");
    setReadsInputsInPlace (true);
    declareActivity (ActivityRule::base);
    initialise();
}

void VCA::createPorts()
{
    in0 = addInput ("in0");
    in1 = addInput ("in1");
    adsrIn = addInput ("adsr_in");
    addInput ("vel_in");
    out0 = addOutput ("out0");
    out1 = addOutput ("out1");
}

void VCA::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();
}

void VCA::processBlock (EventBuffer&, juce::AudioBuffer<float>& voiceBuffer, int numSamples)
{
    sumInputs (clampBlockLength (numSamples));
    juce::ignoreUnused (pan.get());

    applyEnvelopeAndAdd (*in0, *adsrIn, voiceBuffer, channelOffset);
    applyEnvelopeAndAdd (*in1, *adsrIn, voiceBuffer, channelOffset + 1);
    wroteLastBlock = true;
}

void VCA::processInactive (int, juce::AudioBuffer<float>&)
{
    if (! wroteLastBlock)
        return;

    in0->buffer.clear();
    in1->buffer.clear();
    out0->buffer.clear();
    out1->buffer.clear();
    wroteLastBlock = false;
}
} // namespace brc
