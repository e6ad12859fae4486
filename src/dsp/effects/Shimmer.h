#pragma once

#include "dsp/ModuleFactory.h"
#include "dsp/effects/EffectModuleParts.h"
#include "dsp/effects/ReverbEngine.h"
#include "dsp/sources/ModuleConventions.h"
#include "graph/AudioModule.h"

namespace brc
{
/**
    The master shimmer ("MasterFx-MasterFx0-Shimmer1".."Shimmer3"): the reverb engine with its
    grain pitch shifters in the diffusion and the loop, one engine per stream of the master chain
    (A on ports 0 and 1, B on 2 and 3), an output gain on the wet signal and the effects' mix curve
    per stream. "delayMs" ("Grains") is the grain length; "delayMsModIn" modulates it like the other
    modulation inputs. Damping is fixed (low exponent 3, high 1): "lowdamp" and "highdamp" are host
    parameters that drive nothing.

    Threads: constructed on the message thread; prepare while no block runs (sizes every buffer);
    processing on the audio thread without allocation.
*/
class Shimmer final : public AudioModule, private ReverbRoomParams, private MasterStreamPorts, private ReverbStreams
{
public:
    Shimmer (const ModuleInfo& record, const ModuleContext& context);
    ~Shimmer() override;

    /** Inputs "in0".."in3", "decayModIn", "pitchModIn", "delayMsModIn", "drywetAModIn",
        "drywetBModIn", "outGainModIn"; outputs "out0".."out3". */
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

    static constexpr double lowDampExponent = 3.0;
    static constexpr double highDampExponent = 1.0;

private:
    void writeEngine (brcdsp::ReverbEngine& engine, float decaySeconds, int semitones, float grainSeconds) noexcept;
    float pitchTarget (float normalised) const noexcept;

    ModuleParam<IntParam> pitch;
    ModuleParam<FloatParam> grainRand, feedback, input, tone, delayMs;
    ModuleParam<BoolParam> direction;
    ModuleParam<FloatParam> drywetA, drywetB, outGain;
    ModuleParam<BoolParam> on;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixA, mixB, outSmoother, pitchSmoother, decaySmoother;

    Input* decayModIn = nullptr;
    Input* pitchModIn = nullptr;
    Input* delayMsModIn = nullptr;
    Input* drywetAModIn = nullptr;
    Input* drywetBModIn = nullptr;
    Input* outGainModIn = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Shimmer)
};
} // namespace brc
