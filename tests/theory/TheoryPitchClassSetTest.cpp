/*
 * Pins down how pitch class sets behave when written as chromas, strings of twelve 0s and 1s whose
 * leftmost character stands for C. The fixed cases follow one major triad through its number, its
 * rotations, its intervals and its normalized form, then cover the full set, the empty set and
 * malformed text. Two sweeps over the 12-bit numbers tie these views together: one converts each
 * number to a chroma and back, the other compares each normalized form with the rotations it was
 * chosen from.
 */
#include "theory/TheoryPitchClassSet.h"
#include "theory/TheoryTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace brc::theory;
using orvelle::test::theory::Strings;

namespace
{
const std::string majorTriad = "100010010000";     // 0, 4, 7
const std::string firstInversion = "100100001000"; // 0, 3, 8
const std::string majorNormalized = "100001000100"; // 0, 5, 9
} // namespace

TEST (TheoryPitchClassSets, MajorTriadAndItsInversion)
{
    const auto major = getPitchClassSet (majorTriad);
    EXPECT_FALSE (major.empty);
    EXPECT_TRUE (major.name.empty());
    // Position p weighs 2 to the power 11 - p, so tones 0, 4 and 7 give 2048, 128 and 16.
    EXPECT_EQ (major.setNum, 2048 + 128 + 16);
    EXPECT_EQ (major.setNum, 2192);
    EXPECT_EQ (major.normalized, majorNormalized);
    // The rotations that start on a tone are worth 2192, 2312 and 2116. The smallest is the
    // normalized form, which is why the inversion below shares it.
    EXPECT_EQ (chromaToNumber (major.normalized), 2116);
    EXPECT_EQ (major.intervals, (Strings { "1P", "3M", "5P" }));

    const auto inversion = getPitchClassSet (firstInversion);
    EXPECT_EQ (inversion.setNum, 2312);
    EXPECT_EQ (inversion.normalized, majorNormalized);
    EXPECT_EQ (inversion.intervals, (Strings { "1P", "3m", "6m" }));
}

TEST (TheoryPitchClassSets, FullAndEmptyChromas)
{
    const auto full = getPitchClassSet ("111111111111");
    EXPECT_EQ (full.setNum, 4095);
    EXPECT_EQ (full.normalized, "111111111111");
    EXPECT_EQ (chromaModes ("111111111111", true).size(), 12u);
    EXPECT_EQ (full.intervals.size(), 12u);

    const auto empty = getPitchClassSet ("000000000000");
    EXPECT_TRUE (empty.empty);
    EXPECT_EQ (empty.setNum, 0);
    EXPECT_TRUE (empty.intervals.empty());
    EXPECT_TRUE (chromaModes ("000000000000", true).empty());
    // With false the rotations starting on 0 are kept, so even the empty set yields twelve; with
    // true they are dropped and nothing remains.
    EXPECT_EQ (chromaModes ("000000000000", false), Strings (12, "000000000000"));
}

TEST (TheoryPitchClassSets, TextsThatAreNoChromaGiveTheEmptySet)
{
    for (const std::string text : { "10001001000", "1000100100000", "10001001000a", "100010010002", "C E G", "", " 100010010000",
                                    "100010010000\n" })
    {
        // The quotes make leading spaces and the empty text visible in a failure message.
        SCOPED_TRACE ("\"" + text + "\"");
        EXPECT_FALSE (isChroma (text));
        const auto set = getPitchClassSet (text);
        EXPECT_TRUE (set.empty);
        EXPECT_EQ (set.chroma, "000000000000");
        EXPECT_EQ (chromaModes (text, false), Strings (12, "000000000000"));
    }

    EXPECT_TRUE (isChroma (majorTriad));
}

TEST (TheoryPitchClassSets, ListToChromaMixesNotesAndIntervals)
{
    EXPECT_EQ (listToChroma ({ "C", "E", "G" }), majorTriad);
    EXPECT_EQ (listToChroma ({ "1P", "3M", "5P" }), majorTriad);
    EXPECT_EQ (listToChroma ({ "C", "E", "5P" }), majorTriad);
    EXPECT_EQ (listToChroma ({ "C4", "E5", "G2", "C3" }), majorTriad);
    // Compound intervals fold into one octave: 10M is 16 semitones and lands on 4, 12P is 19 and
    // lands on 7.
    EXPECT_EQ (listToChroma ({ "1P", "10M", "12P" }), majorTriad);
    EXPECT_EQ (listToChroma ({ "D", "F#", "A" }), "001000100100");
    // A descending interval wraps upwards: -3 semitones becomes position 9.
    EXPECT_EQ (listToChroma ({ "-3m" }), "000000000100");
    EXPECT_EQ (listToChroma ({ "foo", "bar" }), "000000000000");
    EXPECT_EQ (listToChroma ({}), "000000000000");
    // Unknown items are skipped without spoiling the rest of the list.
    EXPECT_EQ (listToChroma ({ "foo", "E" }), "000010000000");
}

TEST (TheoryPitchClassSets, NumbersAndChromas)
{
    EXPECT_EQ (numberToChroma (2192), majorTriad);
    EXPECT_EQ (numberToChroma (6288), majorTriad); // bit 12 is ignored
    EXPECT_EQ (chromaToNumber (majorTriad), 2192);
    EXPECT_EQ (chromaToNumber ("not a chroma"), 0);

    for (int n = 0; n < 4096; ++n)
        ASSERT_EQ (chromaToNumber (numberToChroma (n)), n);
}

TEST (TheoryPitchClassSets, RotationsShiftLeftAndWrapTheirLength)
{
    const auto rotations = chromaRotations (majorTriad);
    ASSERT_EQ (rotations.size(), 12u);
    EXPECT_EQ (rotations[0], majorTriad);
    EXPECT_EQ (rotations[4], "100100001000");
    EXPECT_EQ (rotations[7], "100001000100");

    // Twelve rotations come back whatever the length, so three characters go round four times.
    EXPECT_EQ (chromaRotations ("abc"), (Strings { "abc", "bca", "cab", "abc", "bca", "cab", "abc", "bca", "cab", "abc", "bca", "cab" }));
    EXPECT_EQ (chromaRotations (""), Strings (12, ""));

    EXPECT_EQ (chromaModes (majorTriad, true), (Strings { majorTriad, "100100001000", "100001000100" }));
    EXPECT_EQ (listModes ({ "E", "G", "C" }, false), rotations);
}

TEST (TheoryPitchClassSets, NormalizedChromaIsTheSmallestRotationStartingOnATone)
{
    // Starts at 1 because the empty set has no tone for a rotation to start on.
    for (int n = 1; n < 4096; ++n)
    {
        const auto chroma = numberToChroma (n);
        const auto set = getPitchClassSet (chroma);
        SCOPED_TRACE (chroma);

        const auto rotations = chromaRotations (chroma);
        ASSERT_NE (std::find (rotations.begin(), rotations.end(), set.normalized), rotations.end());
        ASSERT_EQ (set.normalized.front(), '1');

        for (const auto& rotation : rotations)
        {
            if (rotation.front() == '1')
            {
                ASSERT_LE (chromaToNumber (set.normalized), chromaToNumber (rotation));
            }
        }

        // Each tone contributes exactly one interval.
        ASSERT_EQ (set.intervals.size(), static_cast<std::size_t> (std::count (chroma.begin(), chroma.end(), '1')));
    }

    EXPECT_LE (pitchClassSetCacheSize(), pitchClassSetCacheCapacity);
}
