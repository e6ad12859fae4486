// Value-text pairs: the texts shown for plain values and the values read back from typed texts,
// including the readings into a parameter's own range.

#include "params/ValueTexts.h"

#include <gtest/gtest.h>

namespace
{
using brc::ValueTexts::FloatText;
using brc::ValueTexts::IntText;

// Holds a tab, a minus, the infinity sign (U+221E) and " dB". The tab counts, because the tests
// compare whole strings. This string and degreeSign must stay above toTextCases: objects at
// namespace scope in one file are initialised in the order they are defined, and the table copies
// both.
const juce::String infinityText = juce::String ("\t-") + juce::String::charToString ((juce::juce_wchar) 0x221e) + " dB";
const juce::String degreeSign = juce::String::charToString ((juce::juce_wchar) 0xb0);

// One row for a pair made without a range: the plain value goes in and the exact text must come
// out, spaces and decimals included.
struct ToTextCase
{
    FloatText pair;
    float value;
    juce::String expected;
};

// GoogleTest finds this by argument lookup and uses it to describe a failing row. The pair appears
// as its enum number, not its name.
void PrintTo (const ToTextCase& c, std::ostream* os) { *os << (int) c.pair << " " << c.value << " -> " << c.expected; }

// The rows fix where each text rounds, cuts off or changes unit. percent rounds, so 0.999 is "100
// %", while wholePercent cuts off, so 0.057 (5.7 %) is "5 %". hertz cuts 440.9 to "440 Hz", yet
// 999.95 already reads "1.0 kHz"; likewise a time of 0.9999999 is "1.0 s" and never "1000 ms".
// decibel keeps one decimal at -6 but none at -10.4, and -59.9 rounds to "-60 dB" without becoming
// the infinity text.
const ToTextCase toTextCases[] = {
    { FloatText::percent, 0.37f, "37 %" },
    { FloatText::percent, 1.0f, "100 %" },
    { FloatText::percent, 0.999f, "100 %" },
    { FloatText::percent, 0.0f, "0 %" },
    { FloatText::percent, 2.0f, "200 %" },
    { FloatText::percent, -0.5f, "-50 %" },
    { FloatText::wholePercent, 0.8f, "80 %" },
    { FloatText::wholePercent, 8.0f, "800 %" },
    { FloatText::wholePercent, 0.057f, "5 %" },
    { FloatText::finePercent, 0.375f, "37.5 %" },
    { FloatText::finePercent, 0.5f, "50.0 %" },
    { FloatText::crossfade, 0.5f, "Equal Mix" },
    // 0 plays layer B alone, 1 layer A alone: the text names the side that is heard.
    { FloatText::crossfade, 0.0f, "100% B" },
    { FloatText::crossfade, 0.25f, "50% B" },
    { FloatText::crossfade, 0.75f, "50% A" },
    { FloatText::crossfade, 1.0f, "100% A" },
    { FloatText::time, 1.0f, "1.0 s" },
    { FloatText::time, 2.0f, "2.0 s" },
    { FloatText::time, 0.9999999f, "1.0 s" },
    { FloatText::time, 0.999f, "999 ms" },
    { FloatText::time, 0.5f, "500 ms" },
    { FloatText::time, 0.01f, "10 ms" },
    { FloatText::time, 0.005f, "5.0 ms" },
    { FloatText::time, 0.00001f, "0.0 ms" },
    { FloatText::hertz, 440.9f, "440 Hz" },
    { FloatText::hertz, 999.95f, "1.0 kHz" },
    { FloatText::hertz, 1500.0f, "1.5 kHz" },
    { FloatText::hertz, 20000.0f, "20.0 kHz" },
    { FloatText::fineHertz, 2.5f, "2.5 Hz" },
    { FloatText::fineHertz, 20.0f, "20.0 Hz" },
    { FloatText::fineHertz, 1500.0f, "1.5 kHz" },
    { FloatText::gain, 0.04f, "0 dB" },
    { FloatText::gain, -3.5f, "-3.5 dB" },
    { FloatText::gain, 20.0f, "20 dB" },
    { FloatText::gain, -30.4f, "-30 dB" },
    { FloatText::decibel, -60.0f, infinityText },
    { FloatText::decibel, -100.0f, infinityText },
    { FloatText::decibel, -10.4f, "-10 dB" },
    { FloatText::decibel, 0.04f, "0 dB" },
    { FloatText::decibel, -0.04f, "0 dB" },
    { FloatText::decibel, -6.0f, "-6.0 dB" },
    { FloatText::decibel, 3.0f, "3.0 dB" },
    { FloatText::decibel, 12.0f, "12 dB" },
    { FloatText::decibel, -59.9f, "-60 dB" },
    { FloatText::exactDecibel, 0.04f, "0.0 dB" },
    { FloatText::exactDecibel, 0.00005f, "0 dB" },
    { FloatText::exactDecibel, -24.0f, "-24 dB" },
    { FloatText::exactDecibel, 15.0f, "15 dB" },
    { FloatText::degrees, 0.25f, juce::String ("90.0 ") + degreeSign },
    { FloatText::degrees, 0.0f, juce::String ("0.0 ") + degreeSign },
    { FloatText::cents, -12.4f, "-12 ct" },
    { FloatText::cents, 99.6f, "100 ct" },
    { FloatText::number, 2.0f, "2.0" },
    { FloatText::number, 4.1f, "4.1" },
    { FloatText::integer, 2.5f, "2" },
    { FloatText::integer, 120.0f, "120" },
};

// Empty on purpose: it carries the row type and gives TEST_P and the instantiation below a common
// suite name.
class ValueToTextTest : public testing::TestWithParam<ToTextCase> {};

TEST_P (ValueToTextTest, ShowsTheValue)
{
    const auto& c = GetParam();
    // Without a range the pair uses its fixed rules; the ranged overload is covered by
    // RangedDecibelTexts.
    const auto pair = brc::ValueTexts::makeFloatPair (c.pair);

    // The maximum length is ignored, so a short one changes nothing.
    EXPECT_EQ (pair.toText (c.value, 1024), c.expected);
    // A pair that obeyed the length would cut "37 %" to "37" here.
    EXPECT_EQ (pair.toText (c.value, 2), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Pairs, ValueToTextTest, testing::ValuesIn (toTextCases));

// Paired with its parameter's range, a decibel text reads "-inf dB" only where the level is
// silent: at -60 dB and below for the levels whose knob stops at -60, at the bottom of a range
// that reaches further down (the oscillator's stack "Mix", -100 .. 0 dB, sounds down to -99.99).
TEST (RangedDecibelTexts, ShowInfinityOnlyAtTheSilentBottom)
{
    struct Case
    {
        float lo, hi, value;
        juce::String expected;
    };

    // The infinity text depends on the value before rounding: in -100 .. 0, -99.99 rounds to "-100
    // dB" but is still a number. The same -60 is a number in -100 .. 0 and infinity in -60 .. 6. A
    // value under the range, -70 in -60 .. 3, is infinity too, while -24 at the bottom of -24 ..
    // 15 stays a number because that level is still audible.
    const Case cases[] = {
        { -100.0f, 0.0f, -100.0f, infinityText }, { -100.0f, 0.0f, -99.99f, "-100 dB" },
        { -100.0f, 0.0f, -80.0f, "-80 dB" },      { -100.0f, 0.0f, -60.0f, "-60 dB" },
        { -100.0f, 0.0f, -59.9f, "-60 dB" },      { -100.0f, 0.0f, -3.0f, "-3.0 dB" },
        { -100.0f, 0.0f, 0.0f, "0 dB" },          { -60.0f, 6.0f, -60.0f, infinityText },
        { -60.0f, 6.0f, -59.99f, "-60 dB" },      { -60.0f, 3.0f, -70.0f, infinityText },
        { -24.0f, 15.0f, -24.0f, "-24 dB" },
    };

    // EXPECT_EQ carries on after a failure, so the streamed range and value are what tell the
    // failing rows apart.
    for (const auto& c : cases)
        EXPECT_EQ (brc::ValueTexts::makeFloatPair (FloatText::decibel, c.lo, c.hi).toText (c.value, 0), c.expected)
            << c.lo << " .. " << c.hi << " at " << c.value;

    // exactDecibel follows the same rule once it is given a range.
    const auto exact = brc::ValueTexts::makeFloatPair (FloatText::exactDecibel, -100.0f, 0.0f);
    EXPECT_EQ (exact.toText (-80.0f, 0), "-80 dB");
    EXPECT_EQ (exact.toText (-100.0f, 0), infinityText);
}

//==============================================================================
struct FromTextCase
{
    FloatText pair;
    float rangeStart, rangeEnd;   // equal ends: the fixed clamp
    const char* text;
    float expected;
};

void PrintTo (const FromTextCase& c, std::ostream* os)
{
    *os << (int) c.pair << " [" << c.rangeStart << "," << c.rangeEnd << "] \"" << c.text << "\"";
}

// Readings are scaled first and clamped afterwards: percent "-150" in -1 .. 1 becomes -1.5, then
// -1, and wholePercent "2" becomes 0.02, then 0.05. For crossfade a side letter outranks the sign,
// so "-100% a" is 1, while a bare "-100" is 0; "51" gives (0.51 + 1) / 2 = 0.755 and is expected
// as 0.75. "2k" means 2000 for hertz but 2 for fineHertz, which needs "kHz". cents cuts "12.7" to
// 12, although its shown text rounds.
const FromTextCase fromTextCases[] = {
    // the fixed clamps
    { FloatText::percent, 0, 0, "50.4", 0.5f },
    { FloatText::percent, 0, 0, "150", 1.0f },
    { FloatText::percent, 0, 0, "-5", 0.0f },
    { FloatText::percent, 0, 0, "37 %", 0.37f },
    { FloatText::percent, 0, 0, "abc", 0.0f },
    { FloatText::wholePercent, 0, 0, "80", 0.8f },
    { FloatText::wholePercent, 0, 0, "500", 1.0f },
    { FloatText::finePercent, 0, 0, "37.5", 0.375f },
    { FloatText::crossfade, 0, 0, "51", 0.75f },
    { FloatText::crossfade, 0, 0, "-100", 0.0f },
    { FloatText::crossfade, 0, 0, "0", 0.5f },
    { FloatText::crossfade, 0, 0, "300", 1.0f },
    { FloatText::crossfade, 0, 0, "50% A", 0.75f },
    { FloatText::crossfade, 0, 0, "50% B", 0.25f },
    { FloatText::crossfade, 0, 0, "100% B", 0.0f },
    { FloatText::crossfade, 0, 0, "-100% a", 1.0f },
    { FloatText::time, 0, 0, "250ms", 0.25f },
    { FloatText::time, 0, 0, "250 MS", 0.25f },
    { FloatText::time, 0, 0, "2 S", 2.0f },
    { FloatText::time, 0, 0, "1.5", 1.5f },
    { FloatText::hertz, 0, 0, "2k", 2000.0f },
    { FloatText::hertz, 0, 0, "1.5 kHz", 1500.0f },
    { FloatText::hertz, 0, 0, "440", 440.0f },
    { FloatText::fineHertz, 0, 0, "2 kHz", 2000.0f },
    { FloatText::fineHertz, 0, 0, "2k", 2.0f },
    { FloatText::gain, 0, 0, "-3.5 dB", -3.5f },
    { FloatText::decibel, 0, 0, "12", 3.0f },
    { FloatText::decibel, 0, 0, "-80", -60.0f },
    { FloatText::decibel, 0, 0, "-6.004", -6.0f },
    { FloatText::exactDecibel, 0, 0, "10", 3.0f },
    { FloatText::degrees, 0, 0, "90", 0.25f },
    { FloatText::degrees, 0, 0, "720", 1.0f },
    { FloatText::cents, 0, 0, "12.7", 12.0f },
    { FloatText::number, 0, 0, "4.1", 4.1f },
    { FloatText::integer, 0, 0, "2.9", 2.0f },

    // readings into the parameter's own range
    { FloatText::percent, -1, 1, "-50", -0.5f },
    { FloatText::percent, -1, 1, "-150", -1.0f },
    { FloatText::percent, 0, 2, "150", 1.5f },
    { FloatText::percent, 0, 1, "150", 1.0f },
    { FloatText::wholePercent, 0.05f, 8, "500", 5.0f },
    { FloatText::wholePercent, 0.05f, 8, "2", 0.05f },
    { FloatText::finePercent, 0, 0.9f, "95", 0.9f },
    { FloatText::decibel, -60, 6, "5", 5.0f },
    { FloatText::decibel, -100, 0, "-80", -80.0f },
    { FloatText::decibel, -100, 0, "2", 0.0f },
    { FloatText::exactDecibel, -24, 15, "10", 10.0f },
    { FloatText::exactDecibel, -24, 15, "-30", -24.0f },
};

class TextToValueTest : public testing::TestWithParam<FromTextCase> {};

TEST_P (TextToValueTest, ReadsTheText)
{
    const auto& c = GetParam();
    // Equal ends stand for "no range", so this table cannot express a real range of zero width.
    const auto pair = c.rangeStart == c.rangeEnd ? brc::ValueTexts::makeFloatPair (c.pair)
                                                 : brc::ValueTexts::makeFloatPair (c.pair, c.rangeStart, c.rangeEnd);
    // The tolerance absorbs float error from divisions such as 37 / 100, yet is small enough to
    // notice if "-6.004" were not rounded to -6.
    EXPECT_NEAR (pair.fromText (c.text), c.expected, 1.0e-5f);
}

// The prefix "Pairs" can be used again because the suite name differs.
INSTANTIATE_TEST_SUITE_P (Pairs, TextToValueTest, testing::ValuesIn (fromTextCases));

//==============================================================================
TEST (IntegerTexts, SemitonesOctavesAndWholeHertz)
{
    const auto st = brc::ValueTexts::makeIntPair (IntText::semitones);
    const auto oct = brc::ValueTexts::makeIntPair (IntText::octaves);
    const auto hz = brc::ValueTexts::makeIntPair (IntText::wholeHertz);

    // A maximum length of 0 must not shorten the integer texts either.
    EXPECT_EQ (st.toText (7, 0), "7 st");
    EXPECT_EQ (st.toText (-12, 0), "-12 st");
    EXPECT_EQ (oct.toText (-1, 0), "-1 oct");
    EXPECT_EQ (hz.toText (440, 0), "440 Hz");

    EXPECT_EQ (st.fromText ("-7 st"), -7);
    EXPECT_EQ (oct.fromText ("2"), 2);
    // The fraction is cut off, not rounded: 435, not 436.
    EXPECT_EQ (hz.fromText ("435.8 Hz"), 435);
    // A text with no number in it reads as 0 and is not reported as an error.
    EXPECT_EQ (st.fromText ("none"), 0);
}

TEST (OnOffTexts, WordsAndNumbers)
{
    const auto pair = brc::ValueTexts::makeOnOffPair();

    EXPECT_EQ (pair.toText (true, 0), "On");
    EXPECT_EQ (pair.toText (false, 0), "Off");

    // Words match in any case, and any non-zero number counts as on, negative ones included. An
    // unknown word such as "maybe" falls back to off.
    const std::pair<const char*, bool> cases[] = {
        { "YES", true }, { "on", true }, { "True", true }, { "2", true }, { "-1", true },
        { "maybe", false }, { "OFF", false }, { "no", false }, { "false", false }, { "0", false }, { "", false },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (pair.fromText (text), expected) << text;
}
} // namespace
