#include "theory/TheoryCache.h"
#include "theory/TheoryNote.h"
#include "theory/TheoryTables.h"
#include "theory/TheoryText.h"
#include "theory/TheoryTestHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <regex>

using namespace brc::theory;
using orvelle::test::theory::Strings;

TEST (TheoryTables, IntRangeCountsUpDownAndSingle)
{
    EXPECT_EQ (intRange (3, 7), (std::vector<int> { 3, 4, 5, 6, 7 }));
    EXPECT_EQ (intRange (7, 3), (std::vector<int> { 7, 6, 5, 4, 3 }));
    EXPECT_EQ (intRange (-2, -2), (std::vector<int> { -2 }));
    EXPECT_EQ (intRange (-1, 1), (std::vector<int> { -1, 0, 1 }));
}

TEST (TheoryTables, IntRangeAtTheEndsOfIntNeitherOverflowsNorExhaustsMemory)
{
    EXPECT_EQ (intRange (INT_MAX - 1, INT_MAX), (std::vector<int> { INT_MAX - 1, INT_MAX }));
    EXPECT_EQ (intRange (INT_MIN, INT_MIN + 1), (std::vector<int> { INT_MIN, INT_MIN + 1 }));
    EXPECT_TRUE (intRange (INT_MIN, INT_MAX).empty());
    EXPECT_TRUE (intRange (INT_MAX, INT_MIN).empty());
}

TEST (TheoryTables, LetterOctavesPutFBelowC)
{
    EXPECT_EQ (letterOctaves, (std::array<int, 7> { 0, 1, 2, -1, 0, 1, 2 }));
    EXPECT_EQ (letterOctaves[3], -1);

    // A letter lies its fifths (7 semitones each) minus its octaves (12 each) above C.
    for (std::size_t step = 0; step < 7; ++step)
    {
        SCOPED_TRACE (step);
        EXPECT_EQ (7 * letterFifths[step] - 12 * letterOctaves[step], naturalSemitones[step]);
    }
}

TEST (TheoryTables, LettersByFifthsRunFromFToB)
{
    // Ordered by their place on the circle of fifths, the letters read F C G D A E B.
    std::string byFifths (7, '?');

    for (std::size_t step = 0; step < 7; ++step)
    {
        const auto place = letterFifths[step] + 1;
        ASSERT_GE (place, 0);
        ASSERT_LT (place, 7);
        byFifths[static_cast<std::size_t> (place)] = "CDEFGAB"[step];
    }

    EXPECT_EQ (byFifths, "FCGDAEB");
}

TEST (TheoryTables, FlatAndSharpNamesAgreeOnNaturalsOnly)
{
    EXPECT_EQ (flatNoteNames[10], "Bb");
    EXPECT_EQ (sharpNoteNames[10], "A#");

    for (std::size_t pc = 0; pc < 12; ++pc)
    {
        SCOPED_TRACE (pc);
        const bool natural = pc == 0 || pc == 2 || pc == 4 || pc == 5 || pc == 7 || pc == 9 || pc == 11;
        EXPECT_EQ (flatNoteNames[pc] == sharpNoteNames[pc], natural);

        // Each name spells its own pitch class.
        EXPECT_EQ (noteChroma (flatNoteNames[pc]), static_cast<int> (pc));
        EXPECT_EQ (noteChroma (sharpNoteNames[pc]), static_cast<int> (pc));
    }
}

TEST (TheoryTables, QualityClassesAndNaturalSizesFollowTheMajorScale)
{
    // Perfect-type numbers 1, 4, 5 (and 8); the major scale C D E F G A B.
    EXPECT_EQ (intervalQualityClasses, "PMMPPMM");
    EXPECT_EQ (naturalSemitones, (std::array<int, 7> { 0, 2, 4, 5, 7, 9, 11 }));

    // The major scale steps whole, whole, half, whole, whole, whole, half.
    const std::array<int, 7> steps { 2, 2, 1, 2, 2, 2, 1 };
    int semitones = 0;

    for (std::size_t step = 0; step < 7; ++step)
    {
        SCOPED_TRACE (step);
        EXPECT_EQ (naturalSemitones[step], semitones);
        semitones += steps[step];

        // An interval number is of the perfect type when its inversion within the octave has
        // the complementary natural size, as for the unison, fourth and fifth.
        const auto inversion = (7 - step) % 7;
        const bool perfect = positiveMod (naturalSemitones[step] + naturalSemitones[inversion], 12) == 0;
        EXPECT_EQ (intervalQualityClasses[step], perfect ? 'P' : 'M');
    }

    EXPECT_EQ (semitones, 12);
}

TEST (TheoryText, SplitOnSpacesKeepsEveryPiece)
{
    struct Case
    {
        std::string text;
        Strings items;
    };

    const std::vector<Case> cases {
        { "3M 5P", { "3M", "5P" } },
        { "a  b", { "a", "", "b" } },
        { " a", { "", "a" } },
        { "a ", { "a", "" } },
        { "", {} },
        { " ", { "", "" } },
        { "a\tb c", { "a\tb", "c" } },
        { "M ^  maj", { "M", "^", "", "maj" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("\"" + c.text + "\"");
        EXPECT_EQ (splitOnSpaces (c.text), c.items);
    }
}

TEST (TheoryText, EscapeRegexAnchorsAndEscapes)
{
    EXPECT_EQ (escapeRegex ("ab*c(1)"), "^ab.*c\\(1\\)$");
    EXPECT_EQ (escapeRegex (""), "^$");
    EXPECT_EQ (escapeRegex ("?"), "^\\?$");
    EXPECT_EQ (escapeRegex (".^$|()[]{}+?\\"), "^\\.\\^\\$\\|\\(\\)\\[\\]\\{\\}\\+\\?\\\\$");
    EXPECT_EQ (escapeRegex ("Synth-Voice*-VCA1-in0"), "^Synth-Voice.*-VCA1-in0$");
}

TEST (TheoryText, EscapedPatternsMatchWholeIdentifiersOnly)
{
    // The graph compiles the result in the ECMAScript grammar and matches whole port ids.
    const std::regex voices (escapeRegex ("Synth-Voice*-VCA1-in0"), std::regex::ECMAScript);
    EXPECT_TRUE (std::regex_match ("Synth-Voice12-VCA1-in0", voices));
    EXPECT_TRUE (std::regex_match ("Synth-Voice-VCA1-in0", voices));
    EXPECT_FALSE (std::regex_match ("Synth-Voice12-VCA1-in01", voices));
    EXPECT_FALSE (std::regex_match ("xSynth-Voice12-VCA1-in0", voices));

    // Every special character stands for itself; "?" and "+" are no quantifiers.
    const std::string literal = "a.b^c$d|e(f)g[h]i{j}k+l?m\\n";
    const std::regex literalOnly (escapeRegex (literal), std::regex::ECMAScript);
    EXPECT_TRUE (std::regex_match (literal, literalOnly));
    EXPECT_FALSE (std::regex_match ("aXb^c$d|e(f)g[h]i{j}k+l?m\\n", literalOnly));
    EXPECT_FALSE (std::regex_match ("a.b^c$d|e(f)g[h]i{j}kk+l?m\\n", literalOnly));
}

TEST (TheoryCacheTest, StoresCopiesAndKeepsTheFirstRecordOfAKey)
{
    TheoryCache<int> cache (8, 4);
    EXPECT_FALSE (cache.find ("C4").has_value());

    cache.insert ("C4", 60);
    cache.insert ("C4", 61);
    ASSERT_TRUE (cache.find ("C4").has_value());
    EXPECT_EQ (*cache.find ("C4"), 60);
    EXPECT_EQ (cache.size(), 1u);
}

TEST (TheoryCacheTest, NeverHoldsMoreThanItsCapacityOrLongKeys)
{
    TheoryCache<int> cache (8, 4);

    for (int i = 0; i < 100; ++i)
    {
        cache.insert (std::to_string (i), i);
        EXPECT_LE (cache.size(), 8u);
    }

    // The newest record survives the drop that made room for it.
    EXPECT_EQ (cache.find ("99").value_or (-1), 99);

    const auto before = cache.size();
    cache.insert ("12345", 5);
    EXPECT_EQ (cache.size(), before);
    EXPECT_FALSE (cache.find ("12345").has_value());
}
