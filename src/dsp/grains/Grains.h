#pragma once

#include "dsp/ModuleFactory.h"
#include "dsp/grains/GrainEngine.h"
#include "dsp/sources/ModuleConventions.h"
#include "graph/AudioModule.h"

#include <memory>

namespace brc
{
/**
    The granular master effect ("MasterFx-MasterFx0-Grains1".."Grains3"): it records the signal
    and plays it back as grains, a time stretch, a loop or a resynthesised spectrum, with
    feedback and a small reverb. Pair A ("in0"/"in1" to "out0"/"out1") and pair B ("in2"/"in3"
    to "out2"/"out3") each have their own engine and mix ("drywetA", "drywetB"); one output gain
    serves both and scales only the processed signal.

    "freeze" above 0.5 freezes; with "freezeModIn" connected, (mod + 1) / 2 drives a trigger
    with hysteresis (on above 0.55, off below 0.45). "freezeMod" other than "Off" sends the
    engines a trigger every bar fraction at the module's tempo and holds density at 0.5.

    Each module owns its freeze-trigger state and its random generator (shared by its two
    engines), so instances on different audio threads share nothing.

    The spectral mode's frame work is spread: a module block runs at most one spectral frame
    (over both engines and channels); at blocks of at most 64 samples the four frames of a hop
    need four of its sixteen blocks.

    Threads: constructed on the message thread (without an engine, allocates the four engine
    blocks, 378 KiB; with one, they come while the module is in use);
    prepare and reset while no block runs; processing on the audio thread, allocation-free.
*/
class Grains final : public AudioModule
{
public:
    static constexpr int maxSpectralFramesPerBlock = 1;

    Grains (const ModuleInfo& record, const ModuleContext& context);
    ~Grains() override;

    /** Creates the ports; made without an engine, also allocates the engines' memory (see
        setWorkingMemory). Then resets. */
    void initialise() override;

    /** The engines and their four memory blocks (378 KiB) come on demand: without them the
        module passes its streams through. */
    bool hasOnDemandMemory() const noexcept override { return true; }
    bool hasWorkingMemory() const noexcept override { return engines[0] != nullptr; }

    /** Allocates (zero-filled) the engines' memory and the engines over it, then resets; or
        frees both. */
    void setWorkingMemory (bool allocated) override;

    /** Inputs "in0".."in3", the ten modulation inputs; outputs "out0".."out3". */
    void createPorts() override;

    /** Rate and block size; reset; half-second smoothers snapped to their targets. */
    void prepare (double newSampleRate, int newBlockSize) override;

    /** Smoothers jump to the parameters; both engines wipe their recordings at the next block. */
    void reset() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples) override;

    /** Clears the four outputs. */
    void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) override;

    /** Clearing whole outputs only: a repeat changes nothing. */
    bool inactiveStepIsRepeatable() const noexcept override { return true; }

    const brcdsp::GrainEngine& getEngine (int pair) const noexcept { return pair == 0 ? *engines[0] : *engines[1]; }
    bool isFreezeTriggerOn() const noexcept { return freezeTrigger; }
    float getDivisionPhase() const noexcept { return divisionPhase; }

    /** The bytes of the engines' four memory blocks. */
    static constexpr int engineMemoryBytes = 2 * (brcdsp::GrainEngine::largeBlockBytes + brcdsp::GrainEngine::smallBlockBytes);

    /** The bytes the module holds for its engines while it has them: the four blocks and the
        two engine objects (work areas, tail stores, spectral scratch). Any thread. */
    size_t getMemoryInBytes() const noexcept
    {
        return (size_t) engineMemoryBytes + 2 * sizeof (brcdsp::GrainEngine);
    }

    /** A grain may replay the recorded history after the input fell silent; allowed for here
        as four history lengths (a stretch plays it back slower). */
    int getTailGapSamples() const noexcept override { return 4 * brcdsp::GrainEngine::historySize; }

private:
    void runPair (int pair, int n, bool trigger) noexcept;

    ModuleParam<FloatParam> position, size;
    ModuleParam<IntParam> pitch;
    ModuleParam<FloatParam> density, texture, spread, feedback, reverb;
    ModuleParam<BoolParam> freeze;
    ModuleParam<ChoiceParam> freezeMod, spectralMode;
    ModuleParam<BoolParam> reverse;
    ModuleParam<FloatParam> drywetA, drywetB, outGain;
    ModuleParam<BoolParam> on;

    std::unique_ptr<std::uint8_t[]> blocks[4];
    std::unique_ptr<brcdsp::GrainEngine> engines[2];
    brcdsp::grains::EngineRandom random;
    bool freezeTrigger = false;
    int divisionIndex = 0;
    float divisionPhase = 0.0f;
    int nextSpectralPair = 0;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixA, mixB, gain;

    Input* ins[4] {};
    Input* positionModIn = nullptr;
    Input* sizeModIn = nullptr;
    Input* pitchModIn = nullptr;
    Input* densityModIn = nullptr;
    Input* feedbackModIn = nullptr;
    Input* reverbModIn = nullptr;
    Input* freezeModIn = nullptr;
    Input* drywetAModIn = nullptr;
    Input* drywetBModIn = nullptr;
    Input* outGainModIn = nullptr;
    Output* outs[4] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Grains)
};
} // namespace brc
