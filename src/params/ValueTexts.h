#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/*  The value-text pairs of the host parameters: what the host, the knobs and the value labels
    show for a plain (denormalised) value, and how a typed text is read back. The maximum length
    JUCE passes is ignored by every pair.

    Number formatting: "one decimal" is juce::String (value, 1) ("2.0"), "rounded" is
    juce::roundToInt (a half goes to the even neighbour), "truncated" drops the fraction; a typed
    text is read with juce::String::getFloatValue or getIntValue (the leading number, 0 when
    there is none).

    Every function here is pure and may be called from any thread; the makers allocate.
*/
namespace brc::ValueTexts
{
using FloatToText = std::function<juce::String (float value, int maximumLength)>;
using TextToFloat = std::function<float (const juce::String& text)>;
using IntToText = std::function<juce::String (int value, int maximumLength)>;
using TextToInt = std::function<int (const juce::String& text)>;
using BoolToText = std::function<juce::String (bool value, int maximumLength)>;
using TextToBool = std::function<bool (const juce::String& text)>;

struct FloatPair
{
    FloatToText toText;
    TextToFloat fromText;
};

struct IntPair
{
    IntToText toText;
    TextToInt fromText;
};

struct BoolPair
{
    BoolToText toText;
    TextToBool fromText;
};

/** The pairs for float parameters. */
enum class FloatText
{
    percent,       ///< "37 %"; typed text rounded to a whole percent
    wholePercent,  ///< "80 %" (truncated)
    finePercent,   ///< "37.5 %"
    crossfade,     ///< "50% B", "Equal Mix", "50% A" (0 is all B, 1 all A)
    time,          ///< "2.0 s", "500 ms", "5.0 ms"; seconds
    hertz,         ///< "440 Hz", "1.5 kHz"
    fineHertz,     ///< "2.5 Hz", "1.5 kHz"
    gain,          ///< "-3.5 dB", "12 dB"
    decibel,       ///< as gain, with the infinity text at -60 dB and below (paired with a range
                   ///< reaching below -60 dB: at its bottom only)
    exactDecibel,  ///< as decibel, "0 dB" only within 0.0001 dB of zero
    degrees,       ///< "90.0 °" for 0.25 of a turn
    cents,         ///< "12 ct"
    number,        ///< "2.5"
    integer        ///< "2"
};

/** The pairs for integer parameters. */
enum class IntText
{
    semitones,   ///< "7 st"
    octaves,     ///< "-1 oct"
    wholeHertz   ///< "440 Hz"
};

/** A float pair whose typed text is clamped the fixed way: the percent family and the degrees
    to 0..1, the decibel family to -60..+3 dB (in steps of 0.01). */
FloatPair makeFloatPair (FloatText kind);

/** A float pair whose typed text is clamped into the parameter's own range instead, so that a
    pan from -1 to 1 reads "-50" as -0.5, a feedback running to 2 reads "150" as 1.5 and an EQ gain
    running to +15 dB reads "10" as 10. For a range inside the fixed clamp the result after the
    parameter's own clamping is the same. The crossfade pair maps -100..100 onto 0..1 and keeps
    its own clamp. */
FloatPair makeFloatPair (FloatText kind, float rangeStart, float rangeEnd);

IntPair makeIntPair (IntText kind);

/** "On" / "Off"; reads "true", "yes", "on" (any case) as on, "false", "no", "off" as off, and any
    other text as on when its leading integer is not 0. The default of every brc::BoolParam. */
BoolPair makeOnOffPair();

/** The plain number with one decimal and its reading, the fallback of a float parameter made
    without text functions. */
FloatPair makeNumberPair();

/** The plain integer and its reading, the fallback of an int parameter made without text
    functions. */
IntPair makeIntegerPair();

/** The text written for a silent decibel value (at or below -60 dB, or the bottom of a range
    reaching further down): a tab, a hyphen-minus, the infinity
    sign and " dB". */
juce::String minusInfinityDecibelText();
} // namespace brc::ValueTexts
