/*
 * Checks interval parsing, interval arithmetic and the link between intervals and notes. Fixed
 * tables give the exact results, including the rejected texts, and a regular expression serves as
 * a second opinion on the hand-written splitter. Further tests run over many pairs and compare
 * sizes: the semitones of a difference or a distance must equal the difference of the semitones or
 * heights. Names are compared as well as sizes, because 4A and 5d are both 6 semitones and a size
 * alone would hide a wrong spelling.
 */
#include "theory/TheoryInterval.h"
#include "theory/TheoryTables.h"
#include "theory/TheoryTestHelpers.h"

#include <gtest/gtest.h>

#include <regex>

using namespace brc::theory;

namespace
{
struct IntervalCase
{
    std::string text;
    std::string name; // empty: the empty interval
    // Signed: a downward interval has a negative number, and its semitones and simple number are
    // negative too.
    int number;
    // The letter distance within an octave, from 0 to 6. A ninth has step 1, like a second.
    int step;
    // 0 for unisons, fourths, fifths and octaves, 1 for seconds, thirds, sixths and sevenths. The
    // empty interval has 2.
    int kind;
    // Counted from the major or perfect size. A minor interval of kind 1 is -1 and its diminished
    // form -2, while a diminished fifth, of kind 0, is already -1.
    int alteration;
    int semitones;
    // The semitones brought into 0 to 11, also for downward intervals: -3m is -3 semitones and has
    // chroma 9.
    int chroma;
    // The number reduced by whole octaves, except that 8 and -8 stay as they are. 9m gives 2 and
    // 15P gives 1.
    int simpleNumber;
    int octave;
    // Fifths, octaves and direction. For -3m the first two are already negated, 7 * 3 + 12 * -2 =
    // -3, so the direction must not be applied to them again.
    std::array<int, 3> coordinates;
};

// Sizes from the major scale (major and perfect intervals), minor one below major, augmented
// one above, diminished one below minor or perfect; coordinates satisfy
// 7 * fifths + 12 * octaves = semitones.
const std::vector<IntervalCase> intervalCases {
    { "3M", "3M", 3, 2, 1, 0, 4, 4, 3, 0, { 4, -2, 1 } },
    { "M3", "3M", 3, 2, 1, 0, 4, 4, 3, 0, { 4, -2, 1 } },
    { "-3m", "-3m", -3, 2, 1, -1, -3, 9, -3, 0, { 3, -2, -1 } },
    { "8P", "8P", 8, 0, 0, 0, 12, 0, 8, 1, { 0, 1, 1 } },
    { "-8P", "-8P", -8, 0, 0, 0, -12, 0, -8, 1, { 0, -1, -1 } },
    { "9m", "9m", 9, 1, 1, -1, 13, 1, 2, 1, { -5, 4, 1 } },
    { "5M", "5M", 5, 4, 0, 0, 7, 7, 5, 0, { 1, 0, 1 } },
    { "4m", "4m", 4, 3, 0, 0, 5, 5, 4, 0, { -1, 1, 1 } },
    { "7d", "7d", 7, 6, 1, -2, 9, 9, 7, 0, { -9, 6, 1 } },
    { "1d", "1d", 1, 0, 0, -1, -1, 11, 1, 0, { -7, 4, 1 } },
    { "4A", "4A", 4, 3, 0, 1, 6, 6, 4, 0, { 6, -3, 1 } },
    { "5d", "5d", 5, 4, 0, -1, 6, 6, 5, 0, { -6, 4, 1 } },
    { "AA4", "4AA", 4, 3, 0, 2, 7, 7, 4, 0, { 13, -7, 1 } },
    { "dd5", "5dd", 5, 4, 0, -2, 5, 5, 5, 0, { -13, 8, 1 } },
    { "M-3", "-3M", -3, 2, 1, 0, -4, 8, -3, 0, { -4, 2, -1 } },
    { "+3M", "+3M", 3, 2, 1, 0, 4, 4, 3, 0, { 4, -2, 1 } },
    { "13m", "13m", 13, 5, 1, -1, 20, 8, 6, 1, { -4, 4, 1 } },
    { "15P", "15P", 15, 0, 0, 0, 24, 0, 1, 2, { 0, 2, 1 } },
    { "3AAAA", "3AAAA", 3, 2, 1, 4, 8, 8, 3, 0, { 32, -18, 1 } },
    { "6dddd", "6dddd", 6, 5, 1, -5, 4, 4, 6, 0, { -32, 19, 1 } },
    { "03M", "03M", 3, 2, 1, 0, 4, 4, 3, 0, { 4, -2, 1 } },
};

// The two word orders have different limits: up to four letters after the number, as in 3AAAA, but
// at most two before it, so AAA3 is refused. Zero is no interval number with either sign, and
// white space is not skipped at the end, unlike in note names.
const std::vector<std::string> notIntervals {
    "", "3P", "P2", "13P", "3MM", "M", "3", "AAA3", "ddd5", "5ddddd", "3AAAAA", "3 M", " 3M", "3M ", "M3 ",
    "3x", "x3", "+-3M", "--3M", "3m7", "0P", "P0", "-0P", "+0M",
    "99999999999M", "2147483648P", "P-2147483649", "100000001P", "-100000001P",
};
} // namespace

TEST (TheoryIntervals, ParseIntervalTable)
{
    for (const auto& c : intervalCases)
    {
        SCOPED_TRACE ("\"" + c.text + "\"");
        const auto interval = parseInterval (c.text);
        ASSERT_FALSE (interval.isEmpty);
        EXPECT_EQ (interval.name, c.name);
        EXPECT_EQ (interval.number, c.number);
        EXPECT_EQ (interval.step, c.step);
        EXPECT_EQ (interval.kind, c.kind);
        EXPECT_EQ (interval.alteration, c.alteration);
        EXPECT_EQ (interval.semitones, c.semitones);
        EXPECT_EQ (interval.chroma, c.chroma);
        EXPECT_EQ (interval.simpleNumber, c.simpleNumber);
        EXPECT_EQ (interval.octave, c.octave);
        EXPECT_EQ (interval.direction, c.number < 0 ? -1 : 1);
        EXPECT_EQ (interval.coordinates, c.coordinates);
        // This checks the table itself, not the parser, so that a mistyped row is not taken for a
        // parser error.
        EXPECT_EQ (7 * c.coordinates[0] + 12 * c.coordinates[1], c.semitones);
    }
}

TEST (TheoryIntervals, TextsThatAreNoIntervalGiveTheEmptyInterval)
{
    for (const auto& text : notIntervals)
    {
        SCOPED_TRACE ("\"" + text + "\"");
        const auto interval = parseInterval (text);
        EXPECT_TRUE (interval.isEmpty);
        EXPECT_TRUE (interval.name.empty());
        EXPECT_EQ (interval.number, noIntervalValue);
        EXPECT_EQ (interval.semitones, noIntervalValue);
        EXPECT_EQ (interval.chroma, noIntervalValue);
        EXPECT_EQ (interval.simpleNumber, noIntervalValue);
        // Kind 2 keeps the empty interval apart from both real kinds. Its coordinates are zero,
        // which a unison's first two are as well, so isEmpty has to be asked.
        EXPECT_EQ (interval.kind, 2);
        EXPECT_EQ (interval.coordinates, (std::array<int, 3> { 0, 0, 0 }));
    }
}

TEST (TheoryIntervals, SplitterMatchesTheIntervalPatternOnRandomShortTexts)
{
    const std::regex pattern (R"(^([-+]?\d+)(d{1,4}|m|M|P|A{1,4})|(AA|A|P|M|m|d|dd)([-+]?\d+)$)", std::regex::ECMAScript);
    const auto texts = orvelle::test::theory::withRandomTexts (
        { "", "3M", "M3", "AA4", "AAA3", "dd5", "ddd5", "5dddd", "5ddddd", "-3m", "+3M", "M-3", "3MM" },
        "0123456789+-dddmMPAAA x", 7, 6000, 99);

    for (const auto& text : texts)
    {
        SCOPED_TRACE ("\"" + text + "\"");
        std::smatch match;
        const auto tokens = splitIntervalName (text);

        // regex_match must cover the whole text, so it does not matter that ^ and $ each belong to
        // one branch of the pattern. Without a match both tokens have to be empty.
        if (! std::regex_match (text, match, pattern))
        {
            EXPECT_TRUE (tokens.number.empty() && tokens.quality.empty());
            continue;
        }

        // Groups 1 and 2 belong to the form with the number first, groups 3 and 4 to the form with
        // the quality first. The group that took part tells which branch matched.
        if (match[1].matched)
        {
            EXPECT_EQ (tokens.number, match[1].str());
            EXPECT_EQ (tokens.quality, match[2].str());
        }
        else
        {
            EXPECT_EQ (tokens.number, match[4].str());
            EXPECT_EQ (tokens.quality, match[3].str());
        }
    }
}

TEST (TheoryIntervals, QualityAndAlterationAreInverse)
{
    // For kind 1 the range is lopsided because minor takes -1: d is -2 and dddd is -5, while AAAA
    // is 4.
    for (int alteration = -5; alteration <= 4; ++alteration)
        EXPECT_EQ (qualityToAlteration (1, alterationToQuality (1, alteration)), alteration) << alteration;

    for (int alteration = -4; alteration <= 4; ++alteration)
        EXPECT_EQ (qualityToAlteration (0, alterationToQuality (0, alteration)), alteration) << alteration;

    EXPECT_EQ (alterationToQuality (1, -1), "m");
    EXPECT_EQ (alterationToQuality (1, -2), "d");
    EXPECT_EQ (alterationToQuality (0, -1), "d");
    EXPECT_EQ (alterationToQuality (0, 2), "AA");
    // M is also accepted for perfect kinds, as 5M in the table shows. The round trip therefore
    // starts from the alteration and not from the quality text.
    EXPECT_EQ (qualityToAlteration (0, "M"), 0);
    EXPECT_EQ (qualityToAlteration (1, "dd"), -3);
}

TEST (TheoryIntervals, SubtractIntervals)
{
    struct Case
    {
        std::string a, b, difference;
    };

    // An operand that is no interval counts as nothing: "x" minus 3M gives -3M. In the last row
    // 4AA is 7 semitones and 5d is 6. The result -2dd fits, because a doubly diminished second is
    // 2 - 3 = -1 and going down turns it into 1.
    const std::vector<Case> cases {
        { "5P", "3M", "3m" },   { "3M", "8P", "-6m" }, { "3M", "3M", "1P" }, { "9M", "7m", "3M" },
        { "10m", "7m", "4P" },  { "12P", "7m", "6M" }, { "1P", "3M", "-3M" }, { "x", "3M", "-3M" },
        { "3M", "", "3M" },     { "2M", "8P", "-7m" }, { "4A", "8P", "-5d" }, { "8P", "1P", "8P" },
        // Equal sizes spelled a letter apart: the letters give the direction, the size stays 0.
        { "4A", "5d", "-2d" },  { "5d", "4A", "2d" },  { "4AA", "5d", "-2dd" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.a + " - " + c.b);
        EXPECT_EQ (subtractIntervals (c.a, c.b), c.difference);
    }
}

TEST (TheoryIntervals, DifferencesOfIntervalsHaveTheDifferenceOfTheirSizes)
{
    const std::vector<std::string> names { "1P", "2m", "2M", "3m", "3M", "4P", "4A", "5d", "5P", "5A", "6m", "6M",
                                           "7m", "7M", "8P", "9m", "9M", "9A", "10m", "11P", "11A", "13m", "13M",
                                           "-2M", "-3m", "-8P", "1d", "7d", "4AA" };

    for (const auto& a : names)
    {
        for (const auto& b : names)
        {
            SCOPED_TRACE (a + " - " + b);
            const auto difference = parseInterval (subtractIntervals (a, b));
            ASSERT_FALSE (difference.isEmpty);
            EXPECT_EQ (difference.semitones, parseInterval (a).semitones - parseInterval (b).semitones);
        }
    }
}

TEST (TheoryIntervals, TransposeNote)
{
    struct Case
    {
        std::string note, interval, result;
    };

    // A note without an octave gives a pitch class, so C down a minor seventh is plain D. The last
    // row would reach octave 1000001, outside the accepted range, and gives an empty text.
    const std::vector<Case> cases {
        { "F#4", "3M", "A#4" }, { "C", "3M", "E" },     { "E4", "-3M", "C4" }, { "C4", "8P", "C5" },
        { "B3", "2m", "C4" },   { "C4", "-2m", "B3" },  { "Eb", "3m", "Gb" },  { "C4", "1d", "Cb4" },
        { "Ab", "3m", "Cb" },   { "G#", "3M", "B#" },   { "C4", "13M", "A5" }, { "C", "-7m", "D" },
        { "C4", "x", "" },      { "x", "3M", "" },      { "C4", "", "" },      { "C1000000", "8P", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note + " + " + c.interval);
        EXPECT_EQ (transposeNote (c.note, c.interval), c.result);
    }
}

TEST (TheoryIntervals, NoteDistance)
{
    struct Case
    {
        std::string from, to, interval;
    };

    // Two pitch classes are measured upwards, so E to C is 6m, while E4 to C4 is -3M. C to B# is
    // 7A, a full 12 semitones, and not a diminished second.
    const std::vector<Case> cases {
        { "C", "E", "3M" },     { "E", "C", "6m" },      { "C4", "C5", "8P" },  { "C5", "C4", "-8P" },
        { "E4", "C4", "-3M" },  { "Fb4", "E4", "-2d" },  { "E4", "Fb4", "2d" }, { "C4", "C4", "1P" },
        { "C", "C", "1P" },     { "C", "B#", "7A" },     { "C4", "E5", "10M" }, { "C", "Bb", "7m" },
        { "x", "C", "" },       { "C", "", "" },        { "C4", "E", "3M" },
        // Equal pitches spelled across B and C: the letters give the direction, the size stays 0.
        { "C4", "B#3", "-2d" }, { "Cb4", "B3", "-2d" },  { "B#3", "C4", "2d" }, { "B3", "Cb4", "2d" },
        { "C4", "B##3", "-2dd" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.from + " -> " + c.to);
        EXPECT_EQ (noteDistance (c.from, c.to), c.interval);
    }
}

TEST (TheoryIntervals, TransposingByTheDistanceReachesTheOtherNote)
{
    const std::vector<std::string> notes { "C4", "C#4", "Db4", "D4", "Eb3", "E5", "Fb4", "E#4", "F4", "F#2",
                                           "Gb4", "G4", "Ab4", "A4", "A#4", "Bb4", "B3", "B#3", "Cb5", "C6", "Dx4" };

    for (const auto& from : notes)
    {
        for (const auto& to : notes)
        {
            SCOPED_TRACE (from + " -> " + to);
            const auto distance = noteDistance (from, to);
            ASSERT_FALSE (distance.empty());
            // The expected name comes from the parser because it rewrites spellings: Dx4 becomes
            // D##4. Comparing names also rejects a result that has the right height under another
            // letter.
            EXPECT_EQ (transposeNote (from, distance), parseNote (to).name);
            EXPECT_EQ (parseInterval (distance).semitones, parseNote (to).height - parseNote (from).height);
        }
    }
}

TEST (TheoryIntervals, TransposingMovesTheHeightByTheSemitones)
{
    for (const auto& name : { "1P", "2m", "3M", "4P", "4A", "5d", "5P", "6m", "7M", "8P", "9m", "10M", "11A",
                              "13M", "15P", "-2m", "-3M", "-5P", "-8P", "-9M", "7d", "1d", "4AA", "3dd" })
    {
        SCOPED_TRACE (name);
        const auto interval = parseInterval (name);
        ASSERT_FALSE (interval.isEmpty);
        const auto moved = parseNote (transposeNote ("E4", name));
        ASSERT_FALSE (moved.isEmpty);
        EXPECT_EQ (moved.height - 64, interval.semitones);
        // E has chroma 4. Moving down 3M reaches C, and 0 - 4 = -4 wraps to 8, the chroma of -3M.
        EXPECT_EQ (positiveMod (moved.chroma - 4, 12), interval.chroma);
    }
}

TEST (TheoryIntervals, CoordinatesAndNamesOfPitches)
{
    // The values are step, alteration, octave and direction. Without a direction the pitch is a
    // note and has no interval name.
    EXPECT_EQ (intervalNameOfPitch ({ 2, 0, 0, 1 }), "3M");
    EXPECT_EQ (intervalNameOfPitch ({ 2, -1, 0, -1 }), "-3m");
    EXPECT_EQ (intervalNameOfPitch ({ 0, 0, 1, 1 }), "8P");
    EXPECT_EQ (intervalNameOfPitch ({ 6, 1, -1, 1 }), "7A");
    EXPECT_EQ (intervalNameOfPitch ({ 2, 0, 0, std::nullopt }), "");

    EXPECT_EQ (intervalFromCoordinates ({ 4, -2 }, false).name, "3M");
    EXPECT_EQ (intervalFromCoordinates ({ -4, 2 }, true).name, "-3M");
    // 7 * 12 - 12 * 7 is 0 semitones, so the size gives no direction and the flag decides. The
    // same coordinates between C4 and B#3 are named -2d in the distance table above.
    EXPECT_EQ (intervalFromCoordinates ({ 12, -7 }, false).name, "7A"); // pitch classes read upwards
    // A negative size already points downwards, so here both values of the flag give the same
    // name.
    EXPECT_EQ (intervalFromCoordinates ({ -4, 2 }, false).name, "-3M");
    EXPECT_EQ (intervalFromCoordinates ({ 0 }, false).name, "1P");
    EXPECT_TRUE (intervalFromCoordinates ({}, false).isEmpty);
}
