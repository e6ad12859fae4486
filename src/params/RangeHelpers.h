#pragma once

#include <juce_core/juce_core.h>

/*  The ranges of the float host parameters, made from a unit name and two end values.

    A unit name selects one of 21 range kinds by exact, case-sensitive comparison ("percentage"
    is not "Percentage"); a name that is not known gives the plain linear range. Kinds 4, 11, 12
    and 18 map through functions; all others are plain juce::NormalisableRanges.

    Every function here is pure, may be called from any thread and allocates only the mapping
    functions of the function-based kinds.
*/
namespace brc::RangeHelpers
{
enum class RangeType
{
    semitone = 0,            ///< "Semitone": interval 1, symmetric
    semitoneContinuous = 1,  ///< "SemitoneContinuous": interval 0.1, symmetric
    decibel = 2,             ///< "decibel": interval 0.01, -12 dB at the middle of the travel
    time = 3,                ///< "time": skew 0.3
    stepped = 4,             ///< "stepped": whole numbers through mapping functions
    cents = 5,               ///< "cents": interval 1
    frequency = 6,           ///< "frequency": interval 1, skew 0.3
    lfoFrequency = 7,        ///< "lfo_frequency": interval 0.01, skew 0.3
    percentage = 8,          ///< "Percentage": the ends times 100, interval 1
    slowLog = 9,             ///< "SlowLog": skew 0.3
    decibelLinear = 10,      ///< "DecibelLinear": skew 0.5, symmetric
    octave = 11,             ///< "Octave": as "stepped"
    decibelPercentage = 12,  ///< "DecibelPercentage": inverted decibel mapping, 0 is the end value
    filterGain = 13,         ///< "filter_gain": interval 0.01
    filterQ = 14,            ///< "filter_q": interval 0.01
    amount = 15,             ///< "amount": interval 0.1
    linear = 16,             ///< "linear": interval 0.001
    decibelZero = 17,        ///< "decibel_zero": continuous, linear
    decibelAbleton = 18,     ///< "decibel_ableton": the fixed meter range -60..+3 dB
    decibelBipolar = 19,     ///< "decibel_bipolar": interval 0.01, 0 dB at the middle
    other = 20               ///< any other name: continuous, linear
};

/** The kind a unit name selects (exact, case-sensitive). */
RangeType parseRangeType (const juce::String& unitName);

/** The range of the given unit name from `start` to `end` (kind 8 multiplies both by 100, kind
    18 ignores both). */
juce::NormalisableRange<float> makeRange (const juce::String& unitName, float start, float end);

/** The meter range -60..+3 dB through nine breakpoints, one every eighth of the travel from the
    top (+3, 0, -3, -6, -9, -12, -15, -18, -60 dB), snapping to 0.1 dB. */
juce::NormalisableRange<float> makeAbletonMeterRange();

/** The double range a juce::Slider needs, mapping exactly as the float range does (function
    kinds included): same ends, interval and skew, and three mapping functions that call the float
    range in float precision. */
juce::NormalisableRange<double> normRangeFromFloatToDouble (const juce::NormalisableRange<float>& range);
} // namespace brc::RangeHelpers
