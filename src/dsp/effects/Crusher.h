#pragma once

#include "dsp/ModuleFactory.h"
#include "dsp/effects/StereoCutFilters.h"
#include "dsp/sources/ModuleConventions.h"
#include "graph/AudioModule.h"

#include <array>
#include <cstdint>

namespace brc
{
/**
    The insert bit and rate crusher ("InsertFx-InsertFx0-Crusher1" and its siblings), with two
    characters:

    - "Hardcore": each sample becomes a signed 16-bit integer whose bits are scrambled by one of
      six fixed patterns (bit mode times amount, less one; any other value leaves the bits), scaled
      to a quarter level, then held in groups of H samples (each later sample of a group is half
      the group's first), H from the decimation times amount (0 to 32, from the block's start).
    - "Fizz": tanh saturation, a sample-and-hold clock whose period is jittered by high-passed
      noise from a 32-bit linear congruential generator per channel, and a coarse tanh quantiser.

    Both go through a Butterworth low cut and high cut, then the effects' dry/wet mix curve with
    a per-block smoother of half a second.

    Threads: constructed on the message thread; prepare, reset and processing on the audio
    thread's road; nothing allocates after construction, nothing locks.
*/
class Crusher final : public AudioModule
{
public:
    Crusher (const ModuleInfo& record, const ModuleContext& context);
    ~Crusher() override;

    /** Inputs "in0", "in1", "amountModIn", "decimationModIn", "lowModIn", "highModIn",
        "drywetModIn"; outputs "out0", "out1". */
    void createPorts() override;

    /** Rate and block size, then reset; the mix ramp takes half a second of blocks, the cutoff
        glides 10 ms of blocks. */
    void prepare (double newSampleRate, int newBlockSize) override;

    /** Cutoffs and mix jump to the parameters; the Fizz clocks restart from their seeds. */
    void reset() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples) override;

    /** Clears "out0" and "out1". */
    void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) override;

    /** The inactive step clears the outputs over the sub-block and nothing else. */
    bool inactiveStepClearsSubBlock() const noexcept override { return true; }

    /** Hardcore's bit scramble of a 16-bit sample by pattern c (0..5; others return x). */
    static std::int16_t scrambleBits (std::int16_t x, int pattern) noexcept;

    /** Fizz's quantiser: y for quantiser strength b (the scaled bit mode; 0 returns y). */
    static float quantiseFizz (float y, float b) noexcept;

private:
    struct FizzClock
    {
        float rate = 44100.0f;
        float held = 0.0f;
        float phase = 0.0f;
        std::uint32_t state = 10000000u;
        float smooth = 0.0f;
        double scale = 0.0;
    };

    void resetClocks() noexcept;
    void processHardcore (int n, float d, float b) noexcept;
    void processFizz (int n, float d, float b) noexcept;
    void runFilters (int n, float lowHz, float highHz) noexcept;

    ModuleParam<FloatParam> amount, decimation;
    ModuleParam<IntParam> bitmode;
    ModuleParam<ChoiceParam> type;
    ModuleParam<FloatParam> low, high;
    ModuleParam<BoolParam> on;
    ModuleParam<FloatParam> drywet;

    brcdsp::StereoCutFilters cuts;
    std::array<FizzClock, 2> clocks {};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixSmoother;

    Input* ins[2] {};
    Input* amountModIn = nullptr;
    Input* decimationModIn = nullptr;
    Input* lowModIn = nullptr;
    Input* highModIn = nullptr;
    Input* drywetModIn = nullptr;
    Output* outs[2] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Crusher)
};
} // namespace brc
