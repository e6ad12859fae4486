#pragma once

#include "core/VoiceModuleControl.h"
#include "dsp/sources/ModuleConventions.h"

namespace brc
{
/** The amplifier of a voice layer ("VCA1", "VCA2" of every voice): multiplies the layer's
    signal ("in0"/"in1") by its amplitude envelope ("adsr_in", per sample) and adds the result
    into the voice buffer at its channel offset and the channel after, so that both layers and
    every voice accumulate. "in1"'s product only reaches the voice buffer (nothing else reads
    it); "in0"'s product is also kept in that input's own buffer, for the voice's oscilloscope
    tap (getScopeSamples). Most blocks leave the keeping to the tap: when "in0" reads its layer's
    filter in place and "adsr_in" an envelope of the voice in place, both run before the
    amplifier in the voice's module order and nothing writes their outputs again before the
    next sub-block (the freezing of a silent tail clears the amplifier too), so the tap makes
    the same product from the same samples when it is read, and only the voice it shows pays.

    It has no enable parameter of its own; the engine installs the layer switch, so a switched-off
    layer gets the inactive step, which clears the amplifier's ports once after it last rendered.
    "pan" is resolved but has no pan law (a block does not read it), and "vel_in" is not applied:
    velocity reaches the sound through the sound engines. "out0"/"out1" are never written.

    Threads: constructed on the message thread; everything else on the audio thread, without
    locks, logging or allocation.
*/
class VCA final : public AudioModule,
                  public LayerScopeTap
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

    /** "in0"'s own buffer holding the last rendered block's product ("in0" times "adsr_in"
        over the whole port buffer), made now if that block left it to be made; as the inactive
        step left it after that. Audio thread, between sub-blocks. */
    const float* getScopeSamples() noexcept override;

private:
    // The outputs (cleared only by the inactive step) fill the base's last line; what a block
    // reads of the module lies on a line of its own: the samples the three inputs deliver and
    // whether the tap may wait, as the last step whose sum went through the summing plan found
    // them (AudioModule::sumInputsTellingPlan; between such steps no input's in-place pointer
    // moves, and a port's buffer is never resized), the inputs and the flags, and the lengths of
    // the signal inputs' own buffers. A block then reads neither the inputs' in-place pointers
    // and lengths nor the channel pointers of their sources.
    Output* out0 = nullptr;
    Output* out1 = nullptr;

    alignas (64) const float* signal0 = nullptr;
    const float* signal1 = nullptr;
    const float* gains = nullptr;
    Input* in0 = nullptr;
    Input* in1 = nullptr;
    Input* adsrIn = nullptr;
    bool wroteLastBlock = false;
    bool productPending = false;
    bool sourcesLetTapWait = false;
    int length0 = 0, length1 = 0;

    // The in-place sources the tap's test last looked at.
    const Node* checkedSignal = nullptr;
    const Node* checkedEnvelope = nullptr;

    /** Finds again what the inputs deliver and whether the tap may wait. */
    void findSources() noexcept;
    bool tapMayWait() noexcept;

    ModuleParam<FloatParam> pan;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VCA)
};
} // namespace brc
