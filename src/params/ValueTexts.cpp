#include "params/ValueTexts.h"

#include <cmath>
#include <limits>

namespace brc::ValueTexts
{
namespace
{
float numberOf (const juce::String& text) { return text.getFloatValue(); }

juce::String oneDecimal (float value) { return juce::String (value, 1); }

/** The time text shows seconds from 1 s up. A value a rounding error below 1 counts as 1 s too:
    the comparison is written out here (relative to 1, so absolute and relative epsilon agree)
    rather than taken from juce::approximatelyEqual, whose form differs between JUCE releases. */
bool isAtLeastOneSecond (float seconds)
{
    return seconds >= 1.0f || std::abs (seconds - 1.0f) <= std::numeric_limits<float>::epsilon();
}

juce::String percentToText (float v)
{
    if (v == 1.0f)
        return "100 %";

    return juce::String (juce::roundToInt (v * 100.0f)) + " %";
}

juce::String crossfadeToText (float v)
{
    // The position is A's share: 0 plays layer B alone, 1 layer A alone (the crossfader's
    // equal-power law), so the text names the layer that is heard more and by how much.
    const auto n = juce::jlimit (-100, 100, juce::roundToInt (v * 200.0f - 100.0f));

    if (n > 0)
        return juce::String (n) + "% A";

    if (n < 0)
        return juce::String (-n) + "% B";

    return "Equal Mix";
}

float crossfadeFromText (const juce::String& t)
{
    // A bare number counts towards A when positive, towards B when negative; a named layer
    // takes the number's size to its side.
    auto n = juce::jlimit (-100, 100, juce::roundToInt (numberOf (t)));
    const auto lower = t.trim().toLowerCase();

    if (lower.endsWithChar ('a'))
        n = std::abs (n);
    else if (lower.endsWithChar ('b'))
        n = -std::abs (n);

    return juce::jlimit (0.0f, 1.0f, (float) ((n + 100) / 2) * 0.01f);
}

juce::String timeToText (float v)
{
    if (isAtLeastOneSecond (v))
        return oneDecimal (v) + " s";

    if (v >= 0.01f)
        return juce::String (juce::roundToInt (v * 1000.0f)) + " ms";

    return oneDecimal (v * 1000.0f) + " ms";
}

float timeFromText (const juce::String& t)
{
    const auto lower = t.toLowerCase();

    if (lower.contains ("ms"))
        return numberOf (t.replace ("ms", "", true)) / 1000.0f;

    if (lower.contains ("s"))
        return numberOf (t.replace ("s", "", true));

    return numberOf (t);
}

juce::String kiloHertzText (float v) { return oneDecimal (v / 1000.0f) + " kHz"; }

juce::String hertzToText (float v)
{
    if (v <= 999.9f)
        return juce::String ((int) v) + " Hz";

    return kiloHertzText (v);
}

juce::String fineHertzToText (float v)
{
    if (v <= 999.9f)
        return oneDecimal (v) + " Hz";

    return kiloHertzText (v);
}

juce::String gainToText (float v)
{
    if (std::abs (v) < 0.05f)
        return "0 dB";

    if (std::abs (v) > 9.9999f)
        return juce::String (juce::roundToInt (v)) + " dB";

    return oneDecimal (v) + " dB";
}

/** silentAt: the level at and below which the parameter is silent (-60 dB, or the bottom of a
    range reaching further down), the only values that read "-inf dB". */
juce::String decibelToText (float v, float zeroWithin, bool zeroInclusive, float silentAt)
{
    const auto magnitude = std::abs (v);

    if (zeroInclusive ? magnitude <= zeroWithin : magnitude < zeroWithin)
        return "0 dB";

    if (v <= silentAt)
        return minusInfinityDecibelText();

    if (v > 9.9999f || v < -9.9999f)
        return juce::String (juce::roundToInt (v)) + " dB";

    return oneDecimal (v) + " dB";
}

/** A typed decibel value, on the 0.01 dB grid of the range and clamped into it. */
TextToFloat decibelFromText (float lo, float hi)
{
    const juce::NormalisableRange<float> grid (lo, hi, 0.01f);
    return [grid] (const juce::String& t) { return grid.snapToLegalValue (numberOf (t)); };
}
} // namespace

juce::String minusInfinityDecibelText()
{
    return juce::String ("\t-") + juce::String::charToString ((juce::juce_wchar) 0x221e) + " dB";
}

FloatPair makeFloatPair (FloatText kind)
{
    switch (kind)
    {
        case FloatText::decibel:
        case FloatText::exactDecibel:
            return makeFloatPair (kind, -60.0f, 3.0f);

        case FloatText::percent:
        case FloatText::wholePercent:
        case FloatText::finePercent:
        case FloatText::crossfade:
        case FloatText::time:
        case FloatText::hertz:
        case FloatText::fineHertz:
        case FloatText::gain:
        case FloatText::degrees:
        case FloatText::cents:
        case FloatText::number:
        case FloatText::integer:
            break;
    }

    return makeFloatPair (kind, 0.0f, 1.0f);
}

FloatPair makeFloatPair (FloatText kind, float lo, float hi)
{
    switch (kind)
    {
        case FloatText::percent:
            return { [] (float v, int) { return percentToText (v); },
                     [lo, hi] (const juce::String& t)
                     {
                         const auto r = juce::jlimit (lo * 100.0f, hi * 100.0f, (float) juce::roundToInt (numberOf (t)));
                         return r / 100.0f;
                     } };

        case FloatText::wholePercent:
            return { [] (float v, int) { return juce::String ((int) (v * 100.0f)) + " %"; },
                     [lo, hi] (const juce::String& t) { return juce::jlimit (lo, hi, numberOf (t) * 0.01f); } };

        case FloatText::finePercent:
            return { [] (float v, int) { return oneDecimal (v * 100.0f) + " %"; },
                     [lo, hi] (const juce::String& t) { return juce::jlimit (lo, hi, numberOf (t) * 0.01f); } };

        case FloatText::crossfade:
            return { [] (float v, int) { return crossfadeToText (v); }, crossfadeFromText };

        case FloatText::time:
            return { [] (float v, int) { return timeToText (v); }, timeFromText };

        case FloatText::hertz:
            return { [] (float v, int) { return hertzToText (v); },
                     [] (const juce::String& t)
                     {
                         return t.toLowerCase().contains ("k") ? numberOf (t) * 1000.0f : numberOf (t);
                     } };

        case FloatText::fineHertz:
            return { [] (float v, int) { return fineHertzToText (v); },
                     [] (const juce::String& t)
                     {
                         return t.toLowerCase().contains ("khz") ? numberOf (t) * 1000.0f : numberOf (t);
                     } };

        case FloatText::gain:
            return { [] (float v, int) { return gainToText (v); }, numberOf };

        // A level whose range reaches below -60 dB sounds there (the oscillator's stack "Mix"
        // down to -99.99 dB) and is silent only at its bottom.
        case FloatText::decibel:
            return { [silentAt = juce::jmin (-60.0f, lo)] (float v, int) { return decibelToText (v, 0.05f, false, silentAt); },
                     decibelFromText (lo, hi) };

        case FloatText::exactDecibel:
            return { [silentAt = juce::jmin (-60.0f, lo)] (float v, int) { return decibelToText (v, 0.0001f, true, silentAt); },
                     decibelFromText (lo, hi) };

        case FloatText::degrees:
            return { [] (float v, int) { return oneDecimal (v * 360.0f) + " " + juce::String::charToString ((juce::juce_wchar) 0xb0); },
                     [lo, hi] (const juce::String& t) { return juce::jlimit (lo, hi, numberOf (t) / 360.0f); } };

        case FloatText::cents:
            return { [] (float v, int) { return juce::String (juce::roundToInt (v)) + " ct"; },
                     [] (const juce::String& t) { return (float) t.getIntValue(); } };

        case FloatText::number:
            return makeNumberPair();

        case FloatText::integer:
            return { [] (float v, int) { return juce::String ((int) v); },
                     [] (const juce::String& t) { return (float) (int) numberOf (t); } };
    }

    return makeNumberPair();
}

IntPair makeIntPair (IntText kind)
{
    const char* suffix = " st";

    switch (kind)
    {
        case IntText::semitones:  suffix = " st"; break;
        case IntText::octaves:    suffix = " oct"; break;
        case IntText::wholeHertz: suffix = " Hz"; break;
    }

    return { [suffix] (int v, int) { return juce::String (v) + suffix; },
             [] (const juce::String& t) { return t.getIntValue(); } };
}

BoolPair makeOnOffPair()
{
    return { [] (bool v, int) { return juce::String (v ? "On" : "Off"); },
             [] (const juce::String& t)
             {
                 static const juce::StringArray onWords { "true", "yes", "on" };
                 static const juce::StringArray offWords { "false", "no", "off" };

                 const auto lower = t.toLowerCase();

                 if (onWords.contains (lower))
                     return true;

                 if (offWords.contains (lower))
                     return false;

                 return t.getIntValue() != 0;
             } };
}

FloatPair makeNumberPair()
{
    return { [] (float v, int) { return oneDecimal (v); }, numberOf };
}

IntPair makeIntegerPair()
{
    return { [] (int v, int) { return juce::String (v); },
             [] (const juce::String& t) { return t.getIntValue(); } };
}
} // namespace brc::ValueTexts
