/*
 * Builds parameter ranges in two stages: the unit name is looked up in a table whose position
 * gives the kind, and a switch turns the kind into a range. Kinds that need a given value at half
 * travel get their skew from one shared helper. Function-based kinds carry a forward and a
 * backward lambda, which have to be edited as a pair because values travel both ways. The double
 * version wraps a finished float range instead of building the mapping again.
 */
#include "params/RangeHelpers.h"

#include <array>
#include <cmath>

namespace brc::RangeHelpers
{
namespace
{
using Range = juce::NormalisableRange<float>;

/** The skew that puts `value` at the middle of the travel from start to end. A value that is
    not strictly inside the range has no such skew; the range then stays linear rather than
    carrying a skew that is not a positive number. */
float skewPlacingAtMiddle (float value, float start, float end)
{
    // JUCE maps travel p to p^(1/skew), so solving 0.5^(1/skew) = fraction gives the skew. For -12
    // in -60..3 the fraction is 48/63 = 0.762 and the skew about 2.55.
    const auto fraction = (value - start) / (end - start);

    // The negated test also catches the not-a-number that equal ends can produce (0/0), which
    // would pass a plain "<= 0 or >= 1" check.
    if (! (fraction > 0.0f && fraction < 1.0f))
        return 1.0f;

    return std::log (0.5f) / std::log (fraction);
}

Range makeSteppedRange (float start, float end)
{
    // Rounding happens only on the way from travel to value: in 0..4, travel 0.3 gives 1.2 and so
    // 1, which maps back to 0.25. The clamp comes after the rounding, so fractional ends are not
    // overshot.
    return Range (start, end,
                  [] (float s, float e, float v) { return juce::jlimit (s, e, (float) juce::roundToInt (s + v * (e - s))); },
                  [] (float s, float e, float x) { return e > s ? (juce::jlimit (s, e, x) - s) / (e - s) : 0.0f; });
}

Range makeDecibelPercentageRange (float start, float end)
{
    // With -60..0, -5 lies at 0.917 of the range, so k is about 7.97 and travel 0.5 yields -5 dB.
    // If -5 is not strictly inside the ends, k is 1 and the mapping is linear, still inverted.
    const auto k = skewPlacingAtMiddle (-5.0f, start, end);

    return Range (start, end,
                  [k] (float s, float e, float v)
                  {
                      auto p = juce::jlimit (0.0f, 1.0f, 1.0f - v);

                      // The test on p keeps log away from 0; p = 0 (full travel) then gives the
                      // start value directly.
                      if (k != 1.0f && p > 0.0f)
                          p = std::exp (std::log (p) / k);

                      return (e - s) * p + s;
                  },
                  [k] (float s, float e, float x)
                  {
                      auto h = e > s ? juce::jlimit (0.0f, 1.0f, (x - s) / (e - s)) : 0.0f;

                      // Raising to k undoes the 1/k power of the forward mapping, and the
                      // inversion follows last because the forward mapping applies it first.
                      if (k != 1.0f)
                          h = std::pow (h, k);

                      return 1.0f - h;
                  });
}

constexpr std::array<float, 9> meterPoints { 3.0f, 0.0f, -3.0f, -6.0f, -9.0f, -12.0f, -15.0f, -18.0f, -60.0f };
} // namespace

RangeType parseRangeType (const juce::String& unitName)
{
    // The index found here is cast straight to RangeType, so the order must match the enumerators'
    // values; a new name needs its place in both.
    static const std::array<const char*, 20> names {
        "Semitone", "SemitoneContinuous", "decibel", "time", "stepped", "cents", "frequency", "lfo_frequency",
        "Percentage", "SlowLog", "DecibelLinear", "Octave", "DecibelPercentage", "filter_gain", "filter_q",
        "amount", "linear", "decibel_zero", "decibel_ableton", "decibel_bipolar"
    };

    for (size_t i = 0; i < names.size(); ++i)
        if (unitName == names[i])
            return static_cast<RangeType> (i);

    return RangeType::other;
}

juce::NormalisableRange<float> makeRange (const juce::String& unitName, float start, float end)
{
    switch (parseRangeType (unitName))
    {
        case RangeType::semitone:           return Range (start, end, 1.0f, 1.0f, true);
        case RangeType::semitoneContinuous: return Range (start, end, 0.1f, 1.0f, true);
        case RangeType::decibel:            return Range (start, end, 0.01f, skewPlacingAtMiddle (-12.0f, start, end));
        case RangeType::time:               return Range (start, end, 0.0f, 0.3f);
        case RangeType::stepped:            return makeSteppedRange (start, end);
        case RangeType::cents:              return Range (start, end, 1.0f, 1.0f);
        // A skew of 0.3 gives the low values most of the travel: for 20..20000, half travel is
        // about 2002.
        case RangeType::frequency:          return Range (start, end, 1.0f, 0.3f);
        case RangeType::lfoFrequency:       return Range (start, end, 0.01f, 0.3f);
        case RangeType::percentage:         return Range (start * 100.0f, end * 100.0f, 1.0f, 1.0f);
        case RangeType::slowLog:            return Range (start, end, 0.0f, 0.3f);
        // The symmetric skew of 0.5 squares the distance from the centre, for finer control there:
        // in -24..24, travel 0.75 gives 6, not 12.
        case RangeType::decibelLinear:      return Range (start, end, 0.0f, 0.5f, true);
        case RangeType::octave:             return makeSteppedRange (start, end);
        case RangeType::decibelPercentage:  return makeDecibelPercentageRange (start, end);
        case RangeType::filterGain:         return Range (start, end, 0.01f, 1.0f);
        case RangeType::filterQ:            return Range (start, end, 0.01f, 1.0f);
        case RangeType::amount:             return Range (start, end, 0.1f, 1.0f);
        case RangeType::linear:             return Range (start, end, 0.001f, 1.0f);
        case RangeType::decibelZero:        return Range (start, end, 0.0f, 1.0f);
        case RangeType::decibelAbleton:     return makeAbletonMeterRange();
        case RangeType::decibelBipolar:     return Range (start, end, 0.01f, skewPlacingAtMiddle (0.0f, start, end));
        case RangeType::other:              break;
    }

    return Range (start, end, 0.0f, 1.0f);
}

juce::NormalisableRange<float> makeAbletonMeterRange()
{
    return Range (-60.0f, 3.0f,
                  [] (float, float, float v)
                  {
                      const auto x = 1.0f - v;

                      if (x <= 0.0f)
                          return meterPoints.front();

                      // Besides returning the bottom value, this keeps the index below in bounds:
                      // x = 1 would give i = 8 and read a tenth point.
                      if (x >= 1.0f)
                          return meterPoints.back();

                      // Nine points make eight equal segments; i is the segment and f the position
                      // within it. Travel 0.8125 gives x = 0.1875, so i = 1, f = 0.5 and -1.5 dB.
                      const auto i = (size_t) std::floor (8.0f * x);
                      const auto f = 8.0f * x - (float) i;
                      return (1.0f - f) * meterPoints[i] + f * meterPoints[i + 1];
                  },
                  [] (float, float, float dB)
                  {
                      if (dB >= 3.0f)
                          return 1.0f;

                      if (dB <= -60.0f)
                          return 0.0f;

                      // Finds the segment around dB and reverses the interpolation: -1.5 lies half
                      // way through segment 1, so 1 - 1.5 / 8 = 0.8125. A value on a breakpoint
                      // fits two segments, and both give the same result.
                      for (size_t i = 0; i + 1 < meterPoints.size(); ++i)
                          if (meterPoints[i] >= dB && dB >= meterPoints[i + 1])
                              return 1.0f - ((dB - meterPoints[i]) / (meterPoints[i + 1] - meterPoints[i]) + (float) i) / 8.0f;

                      return 0.0f;
                  },
                  [] (float, float, float x) { return std::round (x / 0.1f) * 0.1f; });
}

juce::NormalisableRange<double> normRangeFromFloatToDouble (const juce::NormalisableRange<float>& range)
{
    // Each lambda holds its own copy of the float range, so the result does not depend on the
    // argument's lifetime. They ignore the ends passed in, so changing start or end on the result
    // later would not change the mapping.
    juce::NormalisableRange<double> result (
        (double) range.start, (double) range.end,
        [range] (double, double, double v) { return (double) range.convertFrom0to1 ((float) v); },
        [range] (double, double, double x) { return (double) range.convertTo0to1 ((float) x); },
        [range] (double, double, double x) { return (double) range.snapToLegalValue ((float) x); });

    // The constructor taking functions leaves interval and skew at their defaults; they are copied
    // for code that reads the fields, while the mapping stays with the lambdas.
    result.interval = (double) range.interval;
    result.skew = (double) range.skew;
    result.symmetricSkew = range.symmetricSkew;
    return result;
}
} // namespace brc::RangeHelpers
