#pragma once

#include "graph/ModuleInfo.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace brc
{
class Engine;
class ChoiceParam;
class FloatParam;
class BoolParam;

/**
    The frequency responses of a master EQ module's three bands, for the EQ display: each update
    designs the bands again from their parameters (at a fixed 44100 Hz) and installs new
    coefficient objects in place of the old ones, so a reader holding one keeps a whole design.
    A band whose "On" parameter is off is designed as usual; the display decides what to show.

    Parameter ids: the module id, "-", the name ("Type", "Freq", "Q", "Gain", "On"), "_", the
    band number 1..3. Band 1 types: HP-6dB, HP-12dB, HP-24dB, Low-Shelf; band 2: Low-Shelf,
    Peak, High-Shelf; band 3: LP-6dB, LP-12dB, LP-24dB, High-Shelf. A type index outside its
    band's items leaves that band's design as it was (a flat response at first).

    Thread: message thread (the parameters' values are read through their atomics).
*/
class FilterResponseManager
{
public:
    using CoefficientsPtr = juce::dsp::IIR::Coefficients<double>::Ptr;

    static constexpr double designSampleRate = 44100.0;

    /** Looks the band parameters up and designs once. Message thread; allocates. */
    FilterResponseManager (Engine& engine, const ModuleInfo& eqModuleInfo);
    virtual ~FilterResponseManager();

    /** Designs the three bands again from the current parameter values. Message thread;
        allocates the new coefficient objects. */
    void updateCoefficients();

    /** The current design of band 0..2 (null for an index out of range). Message thread. */
    CoefficientsPtr getCoefficients (int band) const;

    /** Whether band 0..2 is switched on (its "On" parameter; true without one). Any thread. */
    bool isBandOn (int band) const;

    /** The design of one band (1..3) for a type index, frequency (Hz, held to at most 22050),
        Q and gain (dB; at or below -100 dB a factor of 0); null for a type outside the band's
        items. Any thread; allocates. */
    static CoefficientsPtr design (int band, int type, double frequency, double q, double gainDb);

    /** The fourth-order product of two normalised second-order sets (b0 b1 b2 a1 a2 each, a0 = 1
        implied, JUCE's layout): nine values b0..b4, a1..a4, products of the numerators and of
        the denominators. Any thread; allocates the returned array. */
    static juce::Array<double> cascadeCoefficients (const juce::Array<double>& first, const juce::Array<double>& second);

    /** The id of a band parameter: module id, "-", name, "_", band (1..3). Any thread;
        allocates. */
    static juce::String bandParamId (const juce::String& moduleId, const char* name, int band);

    const ModuleInfo& getModuleInfo() const noexcept { return info; }

private:
    Engine& engine;
    const ModuleInfo info;

    std::array<CoefficientsPtr, 3> coefficients;
    std::array<ChoiceParam*, 3> typeParams {};
    std::array<FloatParam*, 3> frequencyParams {}, qParams {}, gainParams {};
    std::array<BoolParam*, 3> onParams {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterResponseManager)
};
} // namespace brc
