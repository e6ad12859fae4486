/*
 * Compares the loaded chord and scale dictionaries with the source tables they are built from.
 * Expected chromas and set numbers are worked out again from the interval texts, so the loader is
 * not checked against its own results. The chord list is sorted by set number, which is why its
 * rows are looked up by first symbol, while the scale list keeps table order and is compared row
 * by row. The remaining tests pin down the lookup keys: which texts find a record, which record
 * wins when two share a chroma, and which table texts must stay out of the index.
 */
#include "theory/TheoryChordSymbol.h"
#include "theory/TheoryChordTypes.h"
#include "theory/TheoryScaleTypes.h"
#include "theory/TheoryText.h"
#include "theory/TheoryTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace brc::theory;
using namespace orvelle::test::theory;

namespace
{
// The position of the record whose first symbol is given, in the sorted list.
std::ptrdiff_t positionOfFirstSymbol (const std::string& symbol)
{
    const auto& types = chordTypeDictionary().chordTypes;
    const auto found = std::find_if (types.begin(), types.end(), [&] (const ChordType& type) {
        return ! type.symbols.empty() && type.symbols.front() == symbol;
    });
    // -1 stands for not found. The result is signed so that callers can check for at least 0
    // before they cast it to an unsigned index.
    return found == types.end() ? -1 : found - types.begin();
}

std::vector<int> semitonesOf (const Strings& intervals)
{
    std::vector<int> semitones;

    for (const auto& interval : intervals)
        semitones.push_back (semitonesOfDictionaryInterval (interval));

    return semitones;
}
} // namespace

TEST (TheoryChordDictionary, AllRowsLoadWithTheirIntervalsAsWritten)
{
    const auto& types = chordTypeDictionary().chordTypes;
    ASSERT_EQ (types.size(), 106u);
    ASSERT_EQ (ChordDictionary.size(), 106u);

    for (std::size_t row = 0; row < ChordDictionary.size(); ++row)
    {
        const auto& source = ChordDictionary[row];
        // The trace counts rows from 1, as the comments in these tests do, while the loop counts
        // from 0.
        SCOPED_TRACE ("row " + std::to_string (row + 1) + ": " + std::string (source.intervals));

        const auto intervals = splitOnSpaces (source.intervals);
        ASSERT_FALSE (intervals.empty());
        EXPECT_EQ (intervals.front(), "1P");
        // The table is ordered so that rows with a full name come first: rows 1 to 36 have one and
        // rows 1 to 31 also have mood words. A new row put in the wrong place breaks both
        // conditions.
        EXPECT_EQ (! source.fullName.empty(), row < 36);
        EXPECT_EQ (! source.moodWords.empty(), row < 31);

        // The record for this row, found by its first symbol (every first symbol is unique).
        const auto symbols = splitOnSpaces (source.symbols);
        ASSERT_FALSE (symbols.empty());
        const auto position = positionOfFirstSymbol (symbols.front());
        ASSERT_GE (position, 0);
        const auto& type = types[static_cast<std::size_t> (position)];

        EXPECT_FALSE (type.set.empty);
        // The set inside a chord record carries no name of its own; the full name is stored in the
        // record itself.
        EXPECT_TRUE (type.set.name.empty());
        EXPECT_EQ (type.set.intervals, intervals);
        EXPECT_EQ (type.symbols, symbols);
        EXPECT_EQ (type.name, source.fullName);

        // Chroma and set number from the interval sizes alone.
        const auto expectedChroma = chromaOfSemitones (semitonesOf (intervals));
        EXPECT_EQ (type.set.chroma, expectedChroma);
        // The chroma reads as a binary number whose leftmost digit is the root. A major triad,
        // 100010010000, is 2048 + 128 + 16 = 2192.
        EXPECT_EQ (type.set.setNum, std::stoi (expectedChroma, nullptr, 2));
    }
}

TEST (TheoryChordDictionary, SortedBySetNumberStartingWithThePowerChord)
{
    const auto& types = chordTypeDictionary().chordTypes;
    ASSERT_FALSE (types.empty());
    EXPECT_EQ (types.front().symbols, (Strings { "5" }));
    EXPECT_EQ (types.front().name, "fifth");
    // Root and fifth alone, 100000010000, give 2048 + 16 = 2064.
    EXPECT_EQ (types.front().set.setNum, 2064);

    // Equal neighbours are allowed, because some rows spell the same set.
    for (std::size_t i = 1; i < types.size(); ++i)
        EXPECT_LE (types[i - 1].set.setNum, types[i].set.setNum) << i;
}

TEST (TheoryChordDictionary, RecordsSharingASetNumberSortInTheirStatedOrder)
{
    // First symbols of rows 48 and 4, 83 and 41, 7 and 35, 39 and 80, 30 and 102, 31 and 106.
    const std::vector<std::pair<std::string, std::string>> pairs {
        { "M7add13", "maj13" }, { "9b13", "9#5" }, { "M7b6", "maj7#5" },
        { "7#5", "7b13" },      { "11", "9sus4" }, { "b9sus", "11b9" },
    };

    const auto& types = chordTypeDictionary().chordTypes;

    for (const auto& [first, second] : pairs)
    {
        SCOPED_TRACE (first + " before " + second);
        const auto a = positionOfFirstSymbol (first);
        const auto b = positionOfFirstSymbol (second);
        ASSERT_GE (a, 0);
        ASSERT_GE (b, 0);
        // Table order does not settle these ties: M7add13 from row 48 stands before maj13 from row
        // 4, yet 11 from row 30 stands before 9sus4 from row 102. A change to the sort or the
        // table can swap such neighbours without breaking the order by set number.
        EXPECT_EQ (b, a + 1);
        EXPECT_EQ (types[static_cast<std::size_t> (a)].set.setNum, types[static_cast<std::size_t> (b)].set.setNum);
    }

    // These six are the only pairs of rows that spell the same pitch-class set.
    std::map<int, Strings> bySetNumber;

    // The walk follows the sorted list, so two symbols under one number are stored in list order
    // and can be compared with the pairs above as they stand.
    for (const auto& type : types)
        bySetNumber[type.set.setNum].push_back (type.symbols.front());

    std::set<std::pair<std::string, std::string>> shared;

    for (const auto& [setNum, symbols] : bySetNumber)
    {
        ASSERT_LE (symbols.size(), 2u) << setNum;

        if (symbols.size() == 2)
            shared.insert ({ symbols[0], symbols[1] });
    }

    // Comparing whole sets also catches a new row that happens to spell the same pitches as an
    // existing one.
    EXPECT_EQ (shared, (std::set<std::pair<std::string, std::string>> (pairs.begin(), pairs.end())));
}

TEST (TheoryChordDictionary, KeysAreFullNamesSymbolsAndChromasComparedByteForByte)
{
    struct Case
    {
        std::string key;
        std::string fullName; // empty: not found
    };

    // Accepted spellings are listed one by one, not derived: Maj7 and maj7 are keys, but MAJ7 is
    // not. A trailing space is not trimmed, and a lone byte such as \xCE, which is no complete
    // UTF-8 character, finds nothing.
    const std::vector<Case> cases {
        { "", "major" },                       { "M", "major" },
        { "^", "major" },                      { "maj", "major" },
        { "major", "major" },                  { "m", "minor" },
        { "min", "minor" },                    { "-", "minor" },
        { "M7", "major seventh" },             { "m7", "minor seventh" },
        { "Maj7", "major seventh" },           { "maj7", "major seventh" },
        { delta, "major seventh" },            { delta + "9", "major ninth" },
        { oSlash, "half-diminished" },         { degree + "7", "diminished seventh" },
        { degree, "diminished" },              { "-" + delta + "7", "minor/major seventh" },
        { "m" + delta, "minor/major seventh" }, { "100010010000", "major" },
        { "100100010010", "minor seventh" },   { "6/9", "sixth added ninth" },
        { "MAJ7", "" },                        { "Major", "" },
        { "\xF8", "" },                        { "\xCE", "" },
        { "maj7 ", "" },                       { "bright", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("\"" + c.key + "\"");
        const auto type = findChordType (c.key);

        if (c.fullName.empty())
        {
            // An unknown key gives a usable empty record, so callers must test set.empty to learn
            // that the lookup failed.
            EXPECT_TRUE (type.set.empty);
            EXPECT_EQ (type.set.chroma, "000000000000");
            EXPECT_EQ (type.quality, chordQualityOther);
            EXPECT_TRUE (type.symbols.empty());
        }
        else
        {
            EXPECT_FALSE (type.set.empty);
            EXPECT_EQ (type.name, c.fullName);
        }
    }
}

// The index and the sorted list disagree on purpose-built ties: M7add13 stands before maj13 in the
// list, but their common chroma finds maj13, whose row comes first in the table. Filling the index
// from the sorted list would change this answer.
TEST (TheoryChordDictionary, ASharedChromaFindsTheEarlierRow)
{
    // Rows 4 (major thirteenth) and 48 spell 0 2 4 7 9 11; rows 30 (eleventh) and 102 spell 0 2 5 7 10.
    EXPECT_EQ (findChordType ("101010010101").name, "major thirteenth");
    EXPECT_EQ (findChordType ("101001010010").name, "eleventh");
    EXPECT_EQ (findChordType ("101001010010").symbols.front(), "11");
}

TEST (TheoryChordDictionary, RowsWithoutFullNameAreMissingFromTheNameList)
{
    const auto names = chordTypeNames();
    EXPECT_EQ (names.size(), 36u);
    EXPECT_EQ (names.front(), "fifth");
    // Putting the names in a set drops duplicates, so equal sizes show that no full name occurs
    // twice.
    EXPECT_EQ (std::set<std::string> (names.begin(), names.end()).size(), names.size());

    const auto symbols = chordTypeSymbols();
    EXPECT_EQ (symbols.size(), 106u);
    EXPECT_EQ (symbols.front(), "5");

    // Rows 37 onwards each contribute a first symbol and no name.
    EXPECT_NE (std::find (symbols.begin(), symbols.end(), "sus24"), symbols.end());
    EXPECT_NE (std::find (symbols.begin(), symbols.end(), "11b9"), symbols.end());

    // The copy must keep the order of the dictionary, since the loop compares the two position by
    // position.
    const auto all = allChordTypes();
    ASSERT_EQ (all.size(), chordTypeDictionary().chordTypes.size());

    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ (all[i].set.chroma, chordTypeDictionary().chordTypes[i].set.chroma);
}

TEST (TheoryChordDictionary, MoodWordsNeverReachARecord)
{
    const auto& index = chordTypeDictionary().chordTypeIndex;

    for (std::size_t row = 0; row < 31; ++row)
    {
        const auto mood = std::string (ChordDictionary[row].moodWords);
        // The whole text is tried first and then its single words, so a loader that stored mood
        // words in either form would fail.
        EXPECT_EQ (index.count (mood), 0u) << mood;

        std::size_t start = 0;

        while (start < mood.size())
        {
            auto end = mood.find (", ", start);
            // The last word has no separator after it and runs to the end of the text. For "a, b"
            // the words start at 0 and 3; start then becomes 6, past the size of 4, and the loop
            // ends.
            end = end == std::string::npos ? mood.size() : end;
            const auto word = mood.substr (start, end - start);
            start = end + 2;
            EXPECT_EQ (index.count (word), 0u) << word;
        }
    }
}

TEST (TheoryChordDictionary, QualityCodesFollowTheThirdAndFifth)
{
    // With a major third, a lowered or missing fifth still counts as major and a raised one as
    // augmented. With a minor third, a raised fifth stays minor and a lowered one is diminished.
    // Chords without a third, such as 11 with 0 2 5 7 10, fall under other.
    const std::vector<std::pair<std::string, int>> cases {
        { "M", chordQualityMajor },      { "maj7", chordQualityMajor },    { "7", chordQualityMajor },
        { "Mb5", chordQualityMajor },    { "13", chordQualityMajor },      { "7no5", chordQualityMajor },
        { "m", chordQualityMinor },      { "m7", chordQualityMinor },      { "m#5", chordQualityMinor },
        { "m7#5", chordQualityMinor },   { "mM7", chordQualityMinor },     { "aug", chordQualityAugmented },
        { "7#5", chordQualityAugmented }, { "maj7#5", chordQualityAugmented }, { "dim", chordQualityDiminished },
        { "dim7", chordQualityDiminished }, { "m7b5", chordQualityDiminished }, { "m9b5", chordQualityDiminished },
        { "sus4", chordQualityOther },   { "sus2", chordQualityOther },    { "5", chordQualityOther },
        { "4", chordQualityOther },      { "11", chordQualityOther },      { "7sus4", chordQualityOther },
    };

    for (const auto& [symbol, quality] : cases)
        EXPECT_EQ (findChordType (symbol).quality, quality) << symbol;

    // The empty record shares its quality code with the suspended chords, so this code alone does
    // not tell that a chord was not found.
    EXPECT_EQ (noChordType().quality, chordQualityOther);
}

TEST (TheoryScaleDictionary, AllRowsLoadInTableOrder)
{
    const auto& dictionary = scaleTypeDictionary();
    const auto& scales = dictionary.scaleTypes;
    ASSERT_EQ (scales.size(), 92u);
    EXPECT_EQ (scales.front().set.name, "major pentatonic");
    EXPECT_EQ (scales.back().set.name, "chromatic");
    EXPECT_EQ (scales.back().set.chroma, "111111111111");
    // Twelve set bits are 2^12 - 1 = 4095.
    EXPECT_EQ (scales.back().set.setNum, 4095);

    std::set<std::string> chromas;
    std::size_t rowsWithAliases = 0;

    for (std::size_t row = 0; row < scales.size(); ++row)
    {
        const auto& scale = scales[row];
        const auto& source = ScaleDictionary[row];
        SCOPED_TRACE (scale.set.name);

        EXPECT_EQ (scale.set.name, source.name);
        EXPECT_FALSE (scale.set.empty);
        EXPECT_EQ (scale.set.intervals, splitOnSpaces (source.intervals));

        // Ascending within one octave, one interval per tone, 5 to 12 tones.
        const auto semitones = semitonesOf (scale.set.intervals);
        EXPECT_EQ (semitones.front(), 0);
        // is_sorted accepts equal neighbours, so the set two lines below is needed to rule out a
        // repeated tone. Together with the bounds of 0 and 11 this also limits a scale to 12
        // tones.
        EXPECT_TRUE (std::is_sorted (semitones.begin(), semitones.end()));
        EXPECT_LT (semitones.back(), 12);
        EXPECT_EQ (std::set<int> (semitones.begin(), semitones.end()).size(), semitones.size());
        EXPECT_GE (semitones.size(), 5u);
        EXPECT_EQ (scale.set.chroma, chromaOfSemitones (semitones));
        chromas.insert (scale.set.chroma);

        // Every name, alias and chroma finds this row, and every set number does.
        EXPECT_EQ (dictionary.scaleTypeIndex.at (scale.set.name), row);
        // at() throws for a missing key, which fails the test instead of adding an entry as
        // operator[] would.
        EXPECT_EQ (dictionary.scaleTypeIndex.at (scale.set.chroma), row);
        EXPECT_EQ (dictionary.scaleTypeNumberIndex.at (scale.set.setNum), row);

        for (const auto& alias : scale.aliases)
            EXPECT_EQ (dictionary.scaleTypeIndex.at (alias), row) << alias;

        if (! scale.aliases.empty())
            ++rowsWithAliases;
    }

    // No two scales share a chroma, unlike the chords. This is what lets a chroma or set number
    // lead back to exactly one row.
    EXPECT_EQ (chromas.size(), scales.size());
    EXPECT_EQ (rowsWithAliases, 25u);
}

TEST (TheoryScaleDictionary, AliasesStayWhole)
{
    const auto& dictionary = scaleTypeDictionary();
    const auto& scales = dictionary.scaleTypes;

    const auto& locrianPentatonic = scales[dictionary.scaleTypeIndex.at ("locrian pentatonic")];
    // An alias may contain spaces. Splitting it as the interval and symbol texts are split would
    // produce keys such as "minor seven", whose absence is checked at the end.
    EXPECT_EQ (locrianPentatonic.aliases, (Strings { "minor seven flat five pentatonic" }));

    const auto& altered = scales[dictionary.scaleTypeIndex.at ("altered")];
    EXPECT_EQ (altered.aliases, (Strings { "super locrian", "diminished whole tone", "pomeroy" }));

    EXPECT_EQ (dictionary.scaleTypeIndex.at ("ionian"), 1u);
    EXPECT_EQ (dictionary.scaleTypeIndex.at ("101011010101"), 1u);
    // 101011010101 is 2048 + 512 + 128 + 64 + 16 + 4 + 1 = 2773, so the alias, the chroma and the
    // number meet in the same row.
    EXPECT_EQ (dictionary.scaleTypeNumberIndex.at (2773), 1u);
    EXPECT_EQ (dictionary.scaleTypeIndex.count ("minor seven"), 0u);
}
