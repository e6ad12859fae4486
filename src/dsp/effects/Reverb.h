#pragma once

#include "dsp/ModuleFactory.h"
#include "dsp/effects/EffectModuleParts.h"
#include "dsp/effects/ReverbEngine.h"
#include "dsp/sources/ModuleConventions.h"
#include "graph/AudioModule.h"

namespace brc
{
/**
    The master reverb ("MasterFx-MasterFx0-Reverb1".."Reverb3"): one reverb engine per stream of
    the master chain (A on ports 0 and 1, B on 2 and 3), run fully wet, an output gain on the wet
    signal and a linear dry/wet mix per stream. The engine's shimmer settings keep the engine's
    own defaults (an octave up in 150 ms grains, lightly mixed in).

    "lowdamp" is a host parameter that drives nothing: the engine's low damping exponent stays at
    2.1. "highdamp" sets the high damping exponent.

    Threads: constructed on the message thread; prepare while no block runs (sizes every buffer);
    processing on the audio thread without allocation.
*/
class Reverb final : public AudioModule, private ReverbRoomParams, private MasterStreamPorts, private ReverbStreams
{
public:
    Reverb (const ModuleInfo& record, const ModuleContext& context);
    ~Reverb() override;

    /** Inputs "in0".."in3", "decayModIn", "drywetAModIn", "drywetBModIn", "outGainModIn";
        outputs "out0".."out3". */
    void createPorts() override;

    /** Sizes the engines and work buffers for blocks of up to newBlockSize samples (at least 64). */
    void prepare (double newSampleRate, int newBlockSize) override;

    /** Smoothers jump to the parameters; the engines take them and clear. */
    void reset() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples) override;

    /** The engines' rings (a few megabytes) come on demand: without them the module passes its
        streams through. */
    bool hasOnDemandMemory() const noexcept override { return true; }
    bool hasWorkingMemory() const noexcept override { return ringsHeld; }
    void setWorkingMemory (bool allocated) override;

    /** The first inactive block after an active one clears every audio port. */
    void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) override;

    const brcdsp::ReverbEngine& getEngine (int stream) const noexcept { return engines[stream == 0 ? 0 : 1]; }

    static constexpr double lowDampExponent = 2.1;

private:
    void writeEngine (brcdsp::ReverbEngine& engine, float decaySeconds) noexcept;

    ModuleParam<FloatParam> drywetA, drywetB, outGain;
    ModuleParam<BoolParam> on;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixA, mixB, outSmoother, decaySmoother;

    Input* decayModIn = nullptr;
    Input* drywetAModIn = nullptr;
    Input* drywetBModIn = nullptr;
    Input* outGainModIn = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Reverb)
};
} // namespace brc
