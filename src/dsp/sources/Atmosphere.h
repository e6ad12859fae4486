#pragma once

#include "dsp/sources/ModuleConventions.h"

namespace brc
{
/** The atmosphere source of a voice layer ("Atmosphere1", "Atmosphere2" of every voice).

    It carries the parameters of the layer's sampler (without "reverse") and its ports, so that
    presets, the editor and cables can address them, but it plays nothing yet: processing only
    fills the inputs and reads the parameters, and the outputs keep their initial silence. Its
    own "on" is its enable parameter; the engine does not replace it by the layer switch.

    Threads: constructed on the message thread; processing on the audio thread, without locks,
    logging or allocation.
*/
class Atmosphere final : public AudioModule
{
public:
    Atmosphere (const ModuleInfo& record, const ModuleContext& context);

    /** Inputs "keyfollow_in", "trigger_in", "vol_mod_in", "tuneModIn"; outputs "out0",
        "out1". */
    void createPorts() override;

    /** Stores rate and block size, then reset (nothing). Audio thread. */
    void prepare (double newSampleRate, int newBlockSize) override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& levelBuffer, int numSamples) override;

    /** Nothing: the outputs hold silence already. */
    void processInactive (int, juce::AudioBuffer<float>&) override {}

    /** Clearing outputs only: a repeat changes nothing. */
    bool inactiveStepIsRepeatable() const noexcept override { return true; }

private:
    ModuleParam<FloatParam> tune, vol;
    ModuleParam<BoolParam> keyfollow, useDetectedPitch, sustainMode, snapOn, loopFwdRev, bypass, warp;
    ModuleParam<ChoiceParam> warpSpeed;
    ModuleParam<BoolParam> xfade;
    ModuleParam<FloatParam> attack, decay, crossFadeAmount;
    ModuleParam<BoolParam> on;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Atmosphere)
};
} // namespace brc
