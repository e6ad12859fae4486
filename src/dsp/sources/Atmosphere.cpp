/*
 * Sets up a source that takes part in the module graph without writing a sample. The constructor
 * binds the parameters and names "on" as the enable parameter. A processed block then sums the
 * inputs and reads the parameters, leaving both outputs as they were.
 */
#include "dsp/sources/Atmosphere.h"

namespace brc
{
Atmosphere::Atmosphere (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    tune.resolve (info, context, "tune");
    vol.resolve (info, context, "vol");
    keyfollow.resolve (info, context, "keyfollow");
    useDetectedPitch.resolve (info, context, "useDetectedPitch");
    sustainMode.resolve (info, context, "sustain_mode");
    snapOn.resolve (info, context, "snap_on");
    loopFwdRev.resolve (info, context, "loop_fwdrev");
    bypass.resolve (info, context, "bypass");
    warp.resolve (info, context, "warp");
    warpSpeed.resolve (info, context, "warp_speed");
    xfade.resolve (info, context, "xfade");
    attack.resolve (info, context, "attack");
    decay.resolve (info, context, "decay");
    crossFadeAmount.resolve (info, context, "cross_fade_amt");
    on.resolve (info, context, "on");
    // Must follow the resolve of "on", since the pointer handed over is the one that resolve
    // found.
    setEnableParam (on.getParam());
    declareActivity (ActivityRule::base);
    initialise();
}

void Atmosphere::createPorts()
{
    // The returned port pointers are not kept, because the block step reads no single port.
    addInput ("keyfollow_in");
    addInput ("trigger_in");
    addInput ("vol_mod_in");
    addInput ("tuneModIn");
    addOutput ("out0");
    addOutput ("out1");
}

void Atmosphere::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    // Reaches the base class's reset, as this class overrides none.
    reset();
}

void Atmosphere::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    sumInputs (clampBlockLength (numSamples));

    // The values are read and dropped, so no setting changes the outputs.
    juce::ignoreUnused (tune.get(), vol.get(), keyfollow.get(), useDetectedPitch.get(), sustainMode.get(),
                        snapOn.get(), loopFwdRev.get(), bypass.get(), warp.get(), warpSpeed.get(), xfade.get(),
                        attack.get(), decay.get(), crossFadeAmount.get(), on.get());
}
} // namespace brc
