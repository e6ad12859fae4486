#pragma once

#include "dsp/sources/ModuleConventions.h"

namespace brc
{
/** The amplifier of a voice layer ("VCA1", "VCA2" of every voice): multiplies the layer's
    signal ("in0"/"in1") by its amplitude envelope ("adsr_in", per sample) and adds the result
    into the voice buffer at its channel offset and the channel after, so that both layers and
    every voice accumulate. "in0" keeps its product in its own buffer, where the voice's
    oscilloscope tap reads it; "in1"'s product only reaches the voice buffer (nothing else reads
    it).

    It has no enable parameter of its own; the engine installs the layer switch, so a switched-off
    layer gets the inactive step, which clears the amplifier's ports once after it last rendered.
    "pan" is resolved but has no pan law (a block does not read it), and "vel_in" is not applied:
    velocity reaches the sound through the sound engines. "out0"/"out1" are never written.

    Threads: constructed on the message thread; everything else on the audio thread, without
    locks, logging or allocation.
*/
class VCA final : public AudioModule
{
public:
    VCA (const ModuleInfo& record, const ModuleContext& context);

    /** Inputs "in0", "in1", "adsr_in", "vel_in"; outputs "out0", "out1". */
    void createPorts() override;

    /** Stores rate and block size, then reset (nothing of its own). Audio thread. */
    void prepare (double newSampleRate, int newBlockSize) override;

    /** Renders one sub-block into the voice buffer (see the class comment). Audio thread. */
    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& voiceBuffer, int numSamples) override;

    /** After a rendered block: clears "in0", "in1", "out0", "out1" once. Audio thread. */
    void processInactive (int numSamples, juce::AudioBuffer<float>& voiceBuffer) override;

    /** Clearing outputs only: a repeat changes nothing. */
    bool inactiveStepIsRepeatable() const noexcept override { return true; }

private:
    // The outputs (cleared only by the inactive step) fill the base's last line; what a block
    // reads of the module, the three inputs and the flag, lies on a line of its own.
    Output* out0 = nullptr;
    Output* out1 = nullptr;

    alignas (64) Input* in0 = nullptr;
    Input* in1 = nullptr;
    Input* adsrIn = nullptr;
    bool wroteLastBlock = false;

    ModuleParam<FloatParam> pan;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VCA)
};
} // namespace brc
