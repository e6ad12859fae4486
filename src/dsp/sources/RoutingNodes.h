#pragma once

#include "dsp/sources/ModuleConventions.h"

#include <array>

/*  The modules that give the graph its shape and render no sound of their own: the head of
    every effect chain (InNode), the joint after each slot (SlotNode), the switch that passes a
    slot's signal through when the slot is empty or off (Bypass), a voice's hand-over into the
    voice buffer (GroupOut), the metered end of an insert chain (OutNode) and the holder of a
    voice layer's switches (Engines).

    Threads: constructed on the message thread while the graph is built; prepare, reset and all
    processing on the audio thread, without locks, logging or allocation. OutNode's meters are
    read by the editor at any time.
*/
namespace brc
{
/** The four-port nodes' common part: inputs "in0".."in3", outputs "out0".."out3", in that
    order. */
class FourChannelNode : public AudioModule
{
public:
    void createPorts() override;

    /** Stores rate and block size, then reset (which does nothing here). Audio thread. */
    void prepare (double newSampleRate, int newBlockSize) override;

    /** Clears the four outputs. */
    void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) override;

    /** Clearing outputs only: a repeat changes nothing. */
    bool inactiveStepIsRepeatable() const noexcept override { return true; }

protected:
    explicit FourChannelNode (const ModuleInfo& record);

    /** Output K becomes a copy of input K (whole port buffers, cleared mark included); an input
        read in place is copied from the one source it reads. */
    void copyInputsToOutputs() noexcept;

    std::array<Input*, 4> channelInputs {};
    std::array<Output*, 4> channelOutputs {};
};

//==============================================================================
/** The head of an effect chain: brings the level's channels into the chain. With a channel
    count of 2 (the insert chains) "out0"/"out1" take the level buffer's channels at the channel
    offset and the one after, and "out2"/"out3" keep what they held; otherwise "out0".."out3"
    take channels 0 to 3. A channel the level buffer does not have gives silence. */
class InNode final : public FourChannelNode
{
public:
    InNode (const ModuleInfo& record, const ModuleContext& context);

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& levelBuffer, int numSamples) override;

private:
    void copyFromLevel (const juce::AudioBuffer<float>& levelBuffer, int channel, int outputIndex, int numSamples) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InNode)
};

/** The joint after an effect slot: passes its four inputs on unchanged. Always active; only
    the engine's disabled flag makes it clear its outputs. */
class SlotNode final : public FourChannelNode
{
public:
    SlotNode (const ModuleInfo& record, const ModuleContext& context);

    bool isActive() override { return true; }
    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& levelBuffer, int numSamples) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlotNode)
};

/** The path around an effect slot: its "on" parameter (set by the effect chain while the slot
    is empty or switched off) is its enable parameter; while on, the four inputs pass through,
    while off the outputs are silent. */
class Bypass final : public FourChannelNode
{
public:
    Bypass (const ModuleInfo& record, const ModuleContext& context);

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& levelBuffer, int numSamples) override;

private:
    ModuleParam<BoolParam> on;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Bypass)
};

//==============================================================================
/** A voice's last module: adds "in0" and "in1" into channels 0 and 1 of the voice buffer, on
    top of what is there already. Its outputs are never written. */
class GroupOut final : public AudioModule
{
public:
    GroupOut (const ModuleInfo& record, const ModuleContext& context);

    void createPorts() override;
    void prepare (double newSampleRate, int newBlockSize) override;
    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& levelBuffer, int numSamples) override;

    /** Nothing: the voice buffer simply gets no contribution. */
    void processInactive (int, juce::AudioBuffer<float>&) override {}

    /** Clearing outputs only: a repeat changes nothing. */
    bool inactiveStepIsRepeatable() const noexcept override { return true; }

private:
    Input* in0 = nullptr;
    Input* in1 = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupOut)
};

//==============================================================================
/** The end of an insert chain: passes "in0"/"in1" to "out0"/"out1" and meters the RMS of each
    output for the editor ("rmsOut0", "rmsOut1" through valuePointer). The meters rise at once
    and fall linearly over 1.5 s worth of 64-sample blocks; while inactive they settle at
    0.001. */
class OutNode final : public AudioModule
{
public:
    OutNode (const ModuleInfo& record, const ModuleContext& context);

    void createPorts() override;

    /** Stores rate and block size, resets, then gives both meter smoothers a step count of
        floor (sampleRate * 0.0234375) blocks. Audio thread. */
    void prepare (double newSampleRate, int newBlockSize) override;

    /** Both meter smoothers to 0. */
    void reset() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& levelBuffer, int numSamples) override;

    /** The meters' inactive step, then both outputs cleared. */
    void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) override;

    /** "rmsOut0" and "rmsOut1": the two meters; any other name null. Message thread. */
    float* valuePointer (const juce::String& name) override;

private:
    Input* in0 = nullptr;
    Input* in1 = nullptr;
    Output* out0 = nullptr;
    Output* out1 = nullptr;

    std::atomic<float> rmsOut0 { 0.0f }, rmsOut1 { 0.0f };
    brcdsp::LinearSmoother rmsSmoother0, rmsSmoother1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutNode)
};

//==============================================================================
/** The owner of a voice layer's switches "on", "selected" and "monopoly" (one set shared by
    every voice). It has no ports and renders nothing; "on" is its enable parameter, and the
    engine makes the same parameter the enable parameter of the layer's sound modules. */
class Engines final : public AudioModule
{
public:
    Engines (const ModuleInfo& record, const ModuleContext& context);

    void createPorts() override {}
    void prepare (double newSampleRate, int newBlockSize) override;
    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& levelBuffer, int numSamples) override;
    void processInactive (int, juce::AudioBuffer<float>&) override {}

    /** Clearing outputs only: a repeat changes nothing. */
    bool inactiveStepIsRepeatable() const noexcept override { return true; }

    /** The layer's switches, for the code that chooses voices and layers. Null when missing. */
    BoolParam* getOnParam() const noexcept { return on.getParam(); }
    ChoiceParam* getSelectedParam() const noexcept { return selected.getParam(); }
    BoolParam* getMonopolyParam() const noexcept { return monopoly.getParam(); }

private:
    ModuleParam<BoolParam> on;
    ModuleParam<ChoiceParam> selected;
    ModuleParam<BoolParam> monopoly;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Engines)
};
} // namespace brc
