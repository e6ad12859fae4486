#pragma once

#include "dsp/ModuleFactory.h"
#include "dsp/sources/ModuleConventions.h"
#include "graph/AudioModule.h"

#include <array>

namespace brc
{
/**
    The master EQ ("MasterFx-MasterFx0-Eq1".."Eq3"): three bands (1: high-pass or low shelf,
    2: low shelf, peak or high shelf, 3: low-pass or high shelf), an output gain on the filtered
    signal, and a dry/wet mix for each of the master chain's two stereo streams (A on ports 0
    and 1, B on 2 and 3), with one set of parameters.

    Designs come from JUCE's coefficient formulas in their array form, which allocates nothing;
    the bands run as biquads in transposed direct form II with one state per port. A band whose
    order changes (first to second order or back) starts from a cleared state. The bands are
    designed again only in blocks where a design input changed (a moving gain once per block,
    one block behind its smoother).

    Mix: an equal-sum crossfade, dry x (1 - mix) + wet x mix, so that an EQ with every band flat
    passes its input unchanged at every mix (the effects' mix curve would add a flat copy, +6 dB
    at the default mix of 0.5).

    Threads: constructed on the message thread; everything else on the audio thread's road,
    without allocation (prepare included).
*/
class Eq final : public AudioModule
{
public:
    Eq (const ModuleInfo& record, const ModuleContext& context);
    ~Eq() override;

    /** Inputs "in0".."in3", "drywetAModIn", "drywetBModIn", "outGainModIn"; outputs
        "out0".."out3". */
    void createPorts() override;

    void prepare (double newSampleRate, int newBlockSize) override;

    /** Smoothers jump to the parameters, filter states clear, every band is designed again. */
    void reset() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples) override;

    /** Clears the outputs; the filters keep their state. */
    void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) override;

    /** The inactive step clears the outputs over the sub-block and nothing else. */
    bool inactiveStepClearsSubBlock() const noexcept override { return true; }

    /** Normalised biquad coefficients (a0 = 1); a first-order design has b2 = a2 = 0. */
    struct Coefficients
    {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        int order = 2;
    };

    /** The design of band 1..3 for choice index c, at rate fs, frequency f (Hz, held to at most
        fs / 2), Q and gain (dB; at or below -100 dB a factor of 0), as the band's table gives it;
        an index outside the band's items gives an all-pass. No allocation. */
    static Coefficients makeBandCoefficients (int band, int choice, double sampleRate, float frequency, float q, float gainDb) noexcept;

    const Coefficients& getBandCoefficients (int band) const noexcept { return bands[(size_t) band]; }

    /** How many times the bands were designed (tests). */
    int getDesignCount() const noexcept { return designCount; }

private:
    struct State
    {
        float s1 = 0, s2 = 0;
    };

    void designAll (float g1, float g2, float g3) noexcept;
    float readOutGainTarget() const noexcept;

    std::array<ModuleParam<FloatParam>, 3> freq, q, gain;
    std::array<ModuleParam<ChoiceParam>, 3> type;
    std::array<ModuleParam<BoolParam>, 3> bandOn;
    ModuleParam<BoolParam> on;
    ModuleParam<FloatParam> drywetA, drywetB, outGain;

    std::array<Coefficients, 3> bands;
    std::array<std::array<State, 3>, 4> states {}; // [port][band]

    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 3> gainSmoothers;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixA, mixB, outSmoother;

    struct DesignCache
    {
        double sampleRate = -1.0;
        std::array<float, 3> freq {}, q {}, gain {};
        std::array<int, 3> type {};
    } cache;

    int designCount = 0;
    Input* ins[4] {};
    Input* drywetAModIn = nullptr;
    Input* drywetBModIn = nullptr;
    Input* outGainModIn = nullptr;
    Output* outs[4] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Eq)
};
} // namespace brc
