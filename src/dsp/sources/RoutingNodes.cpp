/*
 * Moves audio between the level buffer and the graph's ports, with gain left untouched throughout.
 * Every processBlock here first sums the node's inputs over the clamped block length; the nodes
 * then differ in where samples go: port to port, level buffer to outputs, or inputs added into the
 * level buffer. The four-port nodes share their port arrays through FourChannelNode, where index k
 * stands for both "ink" and "outk". Each concrete constructor makes its settings first and calls
 * initialise last.
 */
#include "dsp/sources/RoutingNodes.h"

namespace brc
{
namespace
{
/** Adds one port's samples into a channel of a level buffer over the level buffer's length
    (at most one port buffer). Taking the write pointer marks the level buffer as holding
    sound, whatever the port carried. */
void addPortToLevel (const Input& port, juce::AudioBuffer<float>& levelBuffer, int channel) noexcept
{
    // A level buffer with one channel takes port 0 and drops port 1 instead of failing.
    if (! juce::isPositiveAndBelow (channel, levelBuffer.getNumChannels()))
        return;

    const auto& samples = port.samples();
    const int n = juce::jmin (levelBuffer.getNumSamples(), samples.getNumSamples());
    auto* dest = levelBuffer.getWritePointer (channel);

    // A port marked as cleared is skipped, since adding its zeros would leave dest unchanged.
    if (! samples.hasBeenCleared())
        juce::FloatVectorOperations::add (dest, samples.getReadPointer (0), n);
}
} // namespace

//==============================================================================
FourChannelNode::FourChannelNode (const ModuleInfo& record)
    : AudioModule (record)
{
}

void FourChannelNode::createPorts()
{
    // The array index and the digit in the port name must stay the same number:
    // copyInputsToOutputs and InNode::copyFromLevel address ports by index alone.
    for (int k = 0; k < 4; ++k)
        channelInputs[(size_t) k] = addInput ("in" + juce::String (k));

    for (int k = 0; k < 4; ++k)
        channelOutputs[(size_t) k] = addOutput ("out" + juce::String (k));
}

void FourChannelNode::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();
}

void FourChannelNode::processInactive (int, juce::AudioBuffer<float>&)
{
    for (auto* out : channelOutputs)
        out->buffer.clear();
}

void FourChannelNode::copyInputsToOutputs() noexcept
{
    for (size_t k = 0; k < 4; ++k)
    {
        auto& dest = channelOutputs[k]->buffer;
        // The copy covers the output's whole buffer and not just this block's samples, so the
        // input must be at least as long.
        dest.copyFrom (0, 0, channelInputs[k]->samples(), 0, 0, dest.getNumSamples());
    }
}

//==============================================================================
InNode::InNode (const ModuleInfo& record, const ModuleContext&)
    : FourChannelNode (record)
{
    declareActivity (ActivityRule::base);
    // Called here and not in FourChannelNode's constructor, because virtual calls made during a
    // base constructor do not reach the overrides of the derived class.
    initialise();
}

void InNode::processBlock (EventBuffer&, juce::AudioBuffer<float>& levelBuffer, int numSamples)
{
    const int n = clampBlockLength (numSamples);
    sumInputs (n);

    // With an offset of 2, for example, level channels 2 and 3 land in out0 and out1. The
    // four-channel case ignores the offset.
    if (numChannels == 2)
    {
        copyFromLevel (levelBuffer, channelOffset, 0, n);
        copyFromLevel (levelBuffer, channelOffset + 1, 1, n);
    }
    else
    {
        for (int k = 0; k < 4; ++k)
            copyFromLevel (levelBuffer, k, k, n);
    }
}

void InNode::copyFromLevel (const juce::AudioBuffer<float>& levelBuffer, int channel, int outputIndex, int numSamples) noexcept
{
    auto& dest = channelOutputs[(size_t) outputIndex]->buffer;

    // When the channel exists, only the block's samples are replaced and the rest of the output
    // keeps its old content; when it is missing, the whole output is cleared.
    if (juce::isPositiveAndBelow (channel, levelBuffer.getNumChannels()))
        dest.copyFrom (0, 0, levelBuffer, channel, 0, juce::jmin (numSamples, levelBuffer.getNumSamples()));
    else
        dest.clear();
}

//==============================================================================
SlotNode::SlotNode (const ModuleInfo& record, const ModuleContext&)
    : FourChannelNode (record)
{
    // Goes together with copyInputsToOutputs, which reads through samples() and not from the
    // port's own buffer.
    setReadsInputsInPlace (true);
    declareActivity (ActivityRule::always);
    initialise();
}

void SlotNode::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    // The inputs must be summed before the copy, or the outputs would carry what the ports held
    // before this call.
    sumInputs (clampBlockLength (numSamples));
    copyInputsToOutputs();
}

//==============================================================================
Bypass::Bypass (const ModuleInfo& record, const ModuleContext& context)
    : FourChannelNode (record)
{
    // The parameter has to be resolved before the next line hands it on as the enable parameter.
    on.resolve (info, context, "on");
    setEnableParam (on.getParam());
    setReadsInputsInPlace (true);
    initialise();
}

void Bypass::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    sumInputs (clampBlockLength (numSamples));
    copyInputsToOutputs();
}

//==============================================================================
GroupOut::GroupOut (const ModuleInfo& record, const ModuleContext&)
    : AudioModule (record)
{
    setReadsInputsInPlace (true);
    declareActivity (ActivityRule::base);
    initialise();
}

void GroupOut::createPorts()
{
    in0 = addInput ("in0");
    in1 = addInput ("in1");
    // The output pointers are not kept because nothing in this class writes to them.
    addOutput ("out0");
    addOutput ("out1");
}

void GroupOut::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();
}

void GroupOut::processBlock (EventBuffer&, juce::AudioBuffer<float>& levelBuffer, int numSamples)
{
    sumInputs (clampBlockLength (numSamples));
    addPortToLevel (*in0, levelBuffer, 0);
    addPortToLevel (*in1, levelBuffer, 1);
}

//==============================================================================
OutNode::OutNode (const ModuleInfo& record, const ModuleContext&)
    : AudioModule (record)
{
    declareActivity (ActivityRule::base);
    initialise();
}

void OutNode::createPorts()
{
    in0 = addInput ("in0");
    in1 = addInput ("in1");
    out0 = addOutput ("out0");
    out1 = addOutput ("out1");
}

void OutNode::prepare (double newSampleRate, int newBlockSize)
{
    // Must come first: the step count below is worked out from the sample rate stored here.
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();

    // Advanced once per block: 1.5 s of 64-sample blocks.
    const auto steps = (int) std::floor (sampleRate * 0.0234375);
    // At 48000 Hz this is 1125 steps, and 1125 * 64 = 72000 samples, or 1.5 s. At 44100 Hz,
    // 1033.59 is cut to 1033.
    rmsSmoother0.setStepCount (steps);
    rmsSmoother1.setStepCount (steps);
}

// Only the smoothers are reset; the two meter atomics keep their last value until the next
// processing step writes them.
void OutNode::reset()
{
    rmsSmoother0.setCurrentAndTarget (0.0f);
    rmsSmoother1.setCurrentAndTarget (0.0f);
}

void OutNode::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    sumInputs (clampBlockLength (numSamples));

    // Reads the port's own buffer directly, which fits a node that does not ask to read its inputs
    // in place. If that setting were added, this would have to go through samples().
    out0->buffer.copyFrom (0, 0, in0->buffer, 0, 0, Node::maxBlockSize);
    out1->buffer.copyFrom (0, 0, in1->buffer, 0, 0, Node::maxBlockSize);

    // The new RMS is stored before the ballistics run, because they are given only the atomic and
    // the smoother and have no other way to receive the level.
    rmsOut0.store (portRms (out0->buffer), std::memory_order_relaxed);
    rmsOut1.store (portRms (out1->buffer), std::memory_order_relaxed);
    applyMeterBallistics (rmsOut0, rmsSmoother0);
    applyMeterBallistics (rmsOut1, rmsSmoother1);
}

void OutNode::processInactive (int, juce::AudioBuffer<float>&)
{
    // The smoothers move on with each inactive call, which is why this class, unlike the others
    // here, does not declare its inactive step repeatable.
    applyInactiveMeterBallistics (rmsOut0, rmsSmoother0);
    applyInactiveMeterBallistics (rmsOut1, rmsSmoother1);
    out0->buffer.clear();
    out1->buffer.clear();
}

float* OutNode::valuePointer (const juce::String& name)
{
    if (name == "rmsOut0")
        return meterAddress (rmsOut0);

    if (name == "rmsOut1")
        return meterAddress (rmsOut1);

    return nullptr;
}

//==============================================================================
Engines::Engines (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    on.resolve (info, context, "on");
    selected.resolve (info, context, "selected");
    monopoly.resolve (info, context, "monopoly");
    // Of the three switches only "on" enables the module; the other two are just held for the
    // getters.
    setEnableParam (on.getParam());
    setReadsInputsInPlace (true);
    declareActivity (ActivityRule::base);
    initialise();
}

void Engines::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();
}

void Engines::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    sumInputs (clampBlockLength (numSamples));
}
} // namespace brc
