#pragma once

#include "dsp/ModuleFactory.h"
#include "dsp/effects/EllipticLowpass.h"
#include "dsp/effects/SmoothedBufferValue.h"
#include "dsp/effects/StereoCutFilters.h"
#include "dsp/sources/ModuleConventions.h"
#include "graph/AudioModule.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>

namespace brcdsp
{
/**
    The waveshaper's "Fuzz" curve: a table of N + 1 = 1025 values for inputs -1 .. 1 in steps of
    2/N, each 0.9 x its input plus a fixed random offset in [-0.1, 0.1), read with linear
    interpolation and followed by a DC blocker per channel (y = t - t' + 0.9999 y').

    The offsets come from the minimal-standard generator (x <- 48271 x mod (2^31 - 1), seeded
    with 2112), one draw per entry in order of increasing input, each draw x (1 .. 2^31 - 2)
    mapped as -0.1 + 0.2 (x - 1) / (2^31 - 2). The mapping is ours, written out in full, so the
    table is the same on every compiler and standard library.

    Construction allocates nothing beyond the object; process on the audio thread.
*/
class FuzzTable
{
public:
    static constexpr int size = 1024;
    static constexpr double noiseAmount = 0.1;

    FuzzTable() noexcept;

    /** The offset drawn for the generator output x (1 .. 2^31 - 2). */
    static double mapDraw (std::uint32_t x) noexcept;

    double getEntry (int index) const noexcept { return table[(size_t) index]; }

    /** n samples of one channel (0 or 1) in place. */
    void process (int channel, double* samples, int n) noexcept;

private:
    std::array<double, size + 1> table {};
    struct Blocker
    {
        double previousInput = 0.0, previousOutput = 0.0;
    };
    std::array<Blocker, 2> blockers {};
};
} // namespace brcdsp

namespace brc
{
/**
    The insert "Waveshaper": a drive gain (the "gain" in dB scaled by "amount"), one of four
    transfer curves ("Soft" tanh, "Fuzz" table, "Sine", "Crazy") at twice the sample rate
    between elliptic anti-aliasing filters, a level compensation that keeps the curve's gain at
    the drive's amplitude near 1, a Butterworth low cut and high cut, and a balanced dry/wet mix.

    The "Sine" compensation follows the curve's peak: F = sin (pi E) / E below E = 0.5 and
    1 / E from there on, where the sine has reached its peak of 1, so the make-up stays bounded
    at every drive. The modulation ports "lowModIn" and "highModIn" move the low and high cut
    as every other modulation input moves its control.

    Threads: constructed on the message thread; prepare allocates (it holds the resampler lock
    while it rebuilds them); processing on the audio thread, without allocation for sub-blocks
    up to the prepared size. A block that finds the lock held is skipped with silent outputs.
*/
class Waveshaper final : public AudioModule
{
public:
    enum Shape
    {
        soft = 0,
        fuzz = 1,
        sine = 2,
        crazy = 3
    };

    Waveshaper (const ModuleInfo& record, const ModuleContext& context);
    ~Waveshaper() override;

    /** Inputs "in0", "in1", "amountModIn", "lowModIn", "highModIn", "drywetModIn"; outputs
        "out0", "out1". */
    void createPorts() override;

    /** Rate, block size, gain ramps (0.05 s), resamplers at twice the rate, mixer, filter glides
        (10 ms of blocks). */
    void prepare (double newSampleRate, int newBlockSize) override;

    /** The cut-offs jump to their parameters; nothing else changes. */
    void reset() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples) override;

    /** Clears "out0" and "out1". */
    void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) override;

    /** The inactive step clears the outputs over the sub-block and nothing else. */
    bool inactiveStepClearsSubBlock() const noexcept override { return true; }

    /** The transfer curve of a shape index (other indices return x). */
    static double shapeSample (int shape, double x) noexcept;

    /** The compensation gain g2 for the drive gain g1 (linear) and a shape index. */
    static float compensationGain (int shape, float driveGain) noexcept;

    /** The drive gain g1 (linear) of the current parameters and the amount modulation. */
    float driveGainFor (float amountModulation) const noexcept;

    /** The lock prepare holds while it rebuilds the resamplers (a block that meets it is
        skipped with silent outputs). */
    juce::SpinLock& getResamplerLock() noexcept { return resamplerLock; }

    const brcdsp::FuzzTable& getFuzzTable() const noexcept { return fuzzTable; }

private:
    struct GainStage
    {
        float target = 1.0f;
        brcdsp::SmoothedBufferValue<float> smoothed;

        void apply (juce::AudioBuffer<float>& buffer, int n) noexcept;
    };

    ModuleParam<FloatParam> amount, gain;
    ModuleParam<ChoiceParam> shape;
    ModuleParam<FloatParam> low, high;
    ModuleParam<BoolParam> on;
    ModuleParam<FloatParam> drywet;

    juce::SpinLock resamplerLock;
    GainStage driveStage, compensationStage;
    brcdsp::Upsampler upsampler;
    brcdsp::Downsampler downsampler;
    juce::AudioBuffer<double> curveBuffer;
    brcdsp::FuzzTable fuzzTable;

    brcdsp::StereoCutFilters cuts;
    juce::dsp::DryWetMixer<float> mixer { 0 };
    juce::AudioBuffer<float> work;

    Input* ins[2] {};
    Input* amountModIn = nullptr;
    Input* lowModIn = nullptr;
    Input* highModIn = nullptr;
    Input* drywetModIn = nullptr;
    Output* outs[2] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Waveshaper)
};
} // namespace brc
