// Range kinds: the unit-name parser, the shape of each plain range, the function-based mappings
// checked against closed forms, and the double copy that sliders use.

#include "params/RangeHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using brc::RangeHelpers::makeRange;
using brc::RangeHelpers::parseRangeType;
using brc::RangeHelpers::RangeType;

struct KindCase
{
    const char* unitName;
    int kind;
};

void PrintTo (const KindCase& c, std::ostream* os) { *os << '"' << c.unitName << '"'; }

// Every known name, and the near misses that differ only in case or are not in the list.
const KindCase kindCases[] = {
    { "Semitone", 0 }, { "SemitoneContinuous", 1 }, { "decibel", 2 }, { "time", 3 }, { "stepped", 4 },
    { "cents", 5 }, { "frequency", 6 }, { "lfo_frequency", 7 }, { "Percentage", 8 }, { "SlowLog", 9 },
    { "DecibelLinear", 10 }, { "Octave", 11 }, { "DecibelPercentage", 12 }, { "filter_gain", 13 },
    { "filter_q", 14 }, { "amount", 15 }, { "linear", 16 }, { "decibel_zero", 17 }, { "decibel_ableton", 18 },
    { "decibel_bipolar", 19 },
    { "percentage", 20 }, { "decibelLinear", 20 }, { "slowLog", 20 }, { "semitone", 20 }, { "crossfade", 20 },
    { "phase", 20 }, { "", 20 }, { "Decibel", 20 }, { "time ", 20 },
};

class RangeKindTest : public testing::TestWithParam<KindCase> {};

TEST_P (RangeKindTest, UnitNameSelectsKindByExactComparison)
{
    EXPECT_EQ ((int) parseRangeType (GetParam().unitName), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P (Names, RangeKindTest, testing::ValuesIn (kindCases));

//==============================================================================
struct ShapeCase
{
    const char* unitName;
    float start, end;
    float expectedStart, expectedEnd, interval, skew;
    bool symmetric;
};

void PrintTo (const ShapeCase& c, std::ostream* os) { *os << c.unitName << " " << c.start << ".." << c.end; }

const float skewDecibel60to6 = std::log (0.5f) / std::log (48.0f / 66.0f);
const float skewBipolar24to15 = std::log (0.5f) / std::log (24.0f / 39.0f);

const ShapeCase shapeCases[] = {
    { "Semitone", -12, 12, -12, 12, 1, 1, true },
    { "SemitoneContinuous", -12, 12, -12, 12, 0.1f, 1, true },
    { "decibel", -60, 6, -60, 6, 0.01f, skewDecibel60to6, false },
    { "time", 0.001f, 2, 0.001f, 2, 0, 0.3f, false },
    { "cents", -100, 100, -100, 100, 1, 1, false },
    { "frequency", 6, 20000, 6, 20000, 1, 0.3f, false },
    { "lfo_frequency", 0.15f, 20, 0.15f, 20, 0.01f, 0.3f, false },
    { "Percentage", 0, 1, 0, 100, 1, 1, false },
    { "SlowLog", 1, 16, 1, 16, 0, 0.3f, false },
    { "DecibelLinear", -50, 10, -50, 10, 0, 0.5f, true },
    { "filter_gain", -24, 24, -24, 24, 0.01f, 1, false },
    { "filter_q", 0.05f, 8, 0.05f, 8, 0.01f, 1, false },
    { "amount", 0, 250, 0, 250, 0.1f, 1, false },
    { "linear", 0, 1, 0, 1, 0.001f, 1, false },
    { "decibel_zero", -60, 0, -60, 0, 0, 1, false },
    { "decibel_bipolar", -24, 15, -24, 15, 0.01f, skewBipolar24to15, false },
    { "percentage", 0, 1, 0, 1, 0, 1, false },
    { "percentage", -1, 1, -1, 1, 0, 1, false },
    { "decibelLinear", 0, 30, 0, 30, 0, 1, false },
    { "slowLog", 0, 50, 0, 50, 0, 1, false },
};

class RangeShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P (RangeShapeTest, PlainKindsHaveTheirIntervalAndSkew)
{
    const auto& c = GetParam();
    const auto range = makeRange (c.unitName, c.start, c.end);

    EXPECT_FLOAT_EQ (range.start, c.expectedStart);
    EXPECT_FLOAT_EQ (range.end, c.expectedEnd);
    EXPECT_FLOAT_EQ (range.interval, c.interval);
    EXPECT_FLOAT_EQ (range.skew, c.skew);
    EXPECT_EQ (range.symmetricSkew, c.symmetric);
}

INSTANTIATE_TEST_SUITE_P (Kinds, RangeShapeTest, testing::ValuesIn (shapeCases));

//==============================================================================
struct MappingCase
{
    const char* label;
    const char* unitName;
    float start, end;
    float plain;        // the value in the range
    float normalised;   // where it sits on the travel
};

void PrintTo (const MappingCase& c, std::ostream* os) { *os << c.label; }

// Expected positions worked out from the definitions, not from the code: a skew that puts a
// value at the middle, the meter's breakpoints one eighth apart, whole-number stepping.
const MappingCase mappingCases[] = {
    { "decibel -12 dB at the middle", "decibel", -60, 6, -12, 0.5f },
    { "decibel start", "decibel", -60, 6, -60, 0.0f },
    { "decibel end", "decibel", -60, 6, 6, 1.0f },
    { "decibel -12 dB middle of -100..0", "decibel", -100, 0, -12, 0.5f },
    { "bipolar 0 dB at the middle", "decibel_bipolar", -24, 15, 0, 0.5f },
    { "bipolar 0 dB middle of -24..12", "decibel_bipolar", -24, 12, 0, 0.5f },
    { "meter 0 dB", "decibel_ableton", -10, 10, 0, 0.875f },
    { "meter -60 dB", "decibel_ableton", 0, 1, -60, 0.0f },
    { "meter +3 dB", "decibel_ableton", 0, 1, 3, 1.0f },
    { "meter -12 dB", "decibel_ableton", 0, 1, -12, 0.375f },
    { "meter halfway -18..-60", "decibel_ableton", 0, 1, -39, 0.0625f },
    { "meter halfway 0..-3", "decibel_ableton", 0, 1, -1.5f, 0.8125f },
    { "decibel percentage -5 dB at the middle", "DecibelPercentage", -60, 0, -5, 0.5f },
    { "decibel percentage start is 1", "DecibelPercentage", -60, 0, -60, 1.0f },
    { "decibel percentage end is 0", "DecibelPercentage", -60, 0, 0, 0.0f },
    { "stepped whole number", "stepped", 0, 10, 4, 0.4f },
    { "octave whole number", "Octave", -4, 2, -1, 0.5f },
    { "time skew 0.3", "time", 0, 1, 0.125f, std::pow (0.125f, 0.3f) },
    { "symmetric semitone", "Semitone", -12, 12, 0, 0.5f },
    { "linear", "somethingElse", 2, 4, 3, 0.5f },
};

class RangeMappingTest : public testing::TestWithParam<MappingCase> {};

TEST_P (RangeMappingTest, PlainValueSitsWhereTheDefinitionPutsIt)
{
    const auto& c = GetParam();
    const auto range = makeRange (c.unitName, c.start, c.end);

    EXPECT_NEAR (range.convertTo0to1 (c.plain), c.normalised, 1.0e-4f);
    EXPECT_NEAR (range.convertFrom0to1 (c.normalised), c.plain, 1.0e-3f * (std::abs (c.plain) + 1.0f));
}

INSTANTIATE_TEST_SUITE_P (Mappings, RangeMappingTest, testing::ValuesIn (mappingCases));

//==============================================================================
TEST (RangeFunctions, MeterRangeIgnoresTheGivenEnds)
{
    const auto range = makeRange ("decibel_ableton", 5, 500);
    EXPECT_FLOAT_EQ (range.start, -60.0f);
    EXPECT_FLOAT_EQ (range.end, 3.0f);

    // Snaps to tenths of a decibel.
    EXPECT_NEAR (range.snapToLegalValue (-12.34f), -12.3f, 1.0e-5f);
    EXPECT_NEAR (range.snapToLegalValue (1.06f), 1.1f, 1.0e-5f);
}

TEST (RangeFunctions, SteppedRoundsToWholeNumbersAndClamps)
{
    const auto range = makeRange ("stepped", 0, 10);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.44f), 4.0f);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.46f), 5.0f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (-3.0f), 0.0f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (13.0f), 1.0f);
}

TEST (RangeFunctions, DecibelPercentageRunsFromTheEndDown)
{
    const auto range = makeRange ("DecibelPercentage", -60, 0);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (1.0f), -60.0f);

    // Falling all the way (near the start the curve is flat to float precision).
    float previous = 1.0f;
    for (float db = -59.0f; db <= 0.0f; db += 1.0f)
    {
        const auto n = range.convertTo0to1 (db);
        EXPECT_LE (n, previous) << db;
        previous = n;
    }

    EXPECT_GT (range.convertTo0to1 (-20.0f), range.convertTo0to1 (-10.0f));
}

TEST (RangeFunctions, DecibelWithoutMinusTwelveInsideStaysLinear)
{
    // A range that does not contain -12 dB has no skew placing it at the middle; it must still
    // be a usable range (finite, increasing), not one with a skew that is not a number.
    const auto range = makeRange ("decibel", -6, 6);
    EXPECT_FLOAT_EQ (range.skew, 1.0f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (0.0f), 0.5f);
}

//==============================================================================
// The double copy the sliders use, checked against the same worked positions as the float
// ranges: a copy that kept only the ends, interval and skew would lose the function-based
// mappings (decibel percentage, the meter, stepping) and fail here.
class DoubleRangeTest : public testing::TestWithParam<MappingCase> {};

TEST_P (DoubleRangeTest, PlainValueSitsWhereTheDefinitionPutsIt)
{
    const auto& c = GetParam();
    const auto d = brc::RangeHelpers::normRangeFromFloatToDouble (makeRange (c.unitName, c.start, c.end));

    EXPECT_NEAR (d.convertTo0to1 ((double) c.plain), (double) c.normalised, 1.0e-4);
    EXPECT_NEAR (d.convertFrom0to1 ((double) c.normalised), (double) c.plain, 1.0e-3 * (std::abs ((double) c.plain) + 1.0));
}

INSTANTIATE_TEST_SUITE_P (Mappings, DoubleRangeTest, testing::ValuesIn (mappingCases));

struct SnapCase
{
    const char* unitName;
    float start, end;
    double value, snapped;
};

TEST (DoubleRange, SnapsAndKeepsTheShapeOfItsKind)
{
    const SnapCase cases[] = {
        { "decibel", -60, 6, -12.344, -12.34 },       // hundredths of a decibel
        { "decibel_ableton", 0, 1, -12.34, -12.3 },   // the meter: tenths, whatever the ends
        { "Semitone", -12, 12, 3.4, 3.0 },            // whole semitones
        { "frequency", 6, 20000, 440.6, 441.0 },      // whole hertz
    };

    for (const auto& c : cases)
    {
        const auto d = brc::RangeHelpers::normRangeFromFloatToDouble (makeRange (c.unitName, c.start, c.end));
        EXPECT_NEAR (d.snapToLegalValue (c.value), c.snapped, 1.0e-4) << c.unitName;
    }

    const auto meter = brc::RangeHelpers::normRangeFromFloatToDouble (makeRange ("decibel_ableton", 5, 500));
    EXPECT_DOUBLE_EQ (meter.start, -60.0);
    EXPECT_DOUBLE_EQ (meter.end, 3.0);

    const auto decibel = brc::RangeHelpers::normRangeFromFloatToDouble (makeRange ("decibel", -60, 6));
    EXPECT_NEAR (decibel.skew, std::log (0.5) / std::log (48.0 / 66.0), 1.0e-6);
    EXPECT_NEAR (decibel.interval, 0.01, 1.0e-9);
    EXPECT_TRUE (brc::RangeHelpers::normRangeFromFloatToDouble (makeRange ("DecibelLinear", -50, 10)).symmetricSkew);
}
} // namespace
