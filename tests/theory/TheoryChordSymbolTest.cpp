/*
 * Checks how chord symbols are split into tokens, parsed into chords and built from a type, a
 * tonic and an optional bass. Two tables pin recognised symbols field by field and rejected ones
 * as the empty chord, and a third covers the split alone. The last test combines the dictionary's
 * types with fourteen tonics and checks the notes by semitone arithmetic, so it does not depend on
 * hand-written spellings. In all of them a bass that is a chord tone reorders the chord, while a
 * foreign bass is put in front of it.
 */
#include "theory/TheoryChordSymbol.h"
#include "theory/TheoryNote.h"
#include "theory/TheoryTestHelpers.h"

#include <gtest/gtest.h>

using namespace brc::theory;
using namespace orvelle::test::theory;

namespace
{
// One input text and the chord fields expected from it. Intervals and notes are written as one
// space-separated string, to be compared with the joined lists.
struct SymbolCase
{
    std::string text;
    // No value when the text names a type alone, as "maj7" does; the notes are then empty, but the
    // intervals are still filled.
    std::optional<std::string> tonic;
    std::string type;
    std::string intervals;
    std::string notes;
    // Set when the bass given is a chord tone, and empty for a foreign bass: C/E has root E, C/D
    // has none.
    std::string root;
    // Empty for C/C as well, because a bass equal to the tonic changes nothing; root and
    // rootDegree still record it.
    std::string bass;
    // The bass's place among the chord tones, counted from 1: E in Cmaj7/E is 2 and G in C/G is 3.
    // No value without a bass or with a foreign one.
    std::optional<int> rootDegree;
    std::string symbol;
    std::string name;
};

// With a chord tone as bass, the tones below it move up an octave: C/g turns 1P 3M 5P into 5P 8P
// 10M. A foreign bass goes in front as a descending interval, so D under C is -7m. A type written
// as a symbol is kept as typed (CM7 and Cmaj7 stay apart), but a full name such as "C major"
// becomes the symbol CM. A type without a full name leaves the name as the tonic and a space, as
// for C7b5. A lone "7" is read as the major triad.
const std::vector<SymbolCase> symbolCases {
    { "Cmaj7", "C", "major seventh", "1P 3M 5P 7M", "C E G B", "", "", std::nullopt, "Cmaj7", "C major seventh" },
    { "Cmaj7/E", "C", "major seventh", "3M 5P 7M 8P", "E G B C", "E", "E", 2, "Cmaj7/E", "C major seventh over E" },
    { "C/D", "C", "major", "-7m 1P 3M 5P", "D C E G", "", "D", std::nullopt, "C/D", "C major over D" },
    { "C/C", "C", "major", "1P 3M 5P", "C E G", "C", "", 1, "C", "C major" },
    { "C/E", "C", "major", "3M 5P 8P", "E G C", "E", "E", 2, "C/E", "C major over E" },
    { "C/g", "C", "major", "5P 8P 10M", "G C E", "G", "G", 3, "C/G", "C major over G" },
    { "C", "C", "major", "1P 3M 5P", "C E G", "", "", std::nullopt, "C", "C major" },
    { "Cmajor", "C", "major", "1P 3M 5P", "C E G", "", "", std::nullopt, "CM", "C major" },
    { "C major", "C", "major", "1P 3M 5P", "C E G", "", "", std::nullopt, "CM", "C major" },
    { "C maj7", "C", "major seventh", "1P 3M 5P 7M", "C E G B", "", "", std::nullopt, "Cmaj7", "C major seventh" },
    { "maj7", std::nullopt, "major seventh", "1P 3M 5P 7M", "", "", "", std::nullopt, "maj7", "major seventh" },
    { "C6/9", "C", "sixth added ninth", "1P 3M 5P 6M 9M", "C E G A D", "", "", std::nullopt, "C6/9", "C sixth added ninth" },
    { "6/9", std::nullopt, "sixth added ninth", "1P 3M 5P 6M 9M", "", "", "", std::nullopt, "6/9", "sixth added ninth" },
    { "7", std::nullopt, "major", "1P 3M 5P", "", "", "", std::nullopt, "", "major" },
    { "Aug", std::nullopt, "augmented", "1P 3M 5A", "", "", "", std::nullopt, "aug", "augmented" },
    { "aug", std::nullopt, "augmented", "1P 3M 5A", "", "", "", std::nullopt, "aug", "augmented" },
    { "C7b5", "C", "", "1P 3M 5d 7m", "C E Gb Bb", "", "", std::nullopt, "C7b5", "C " },
    { "7b5", std::nullopt, "", "1P 3M 5d 7m", "", "", "", std::nullopt, "7b5", "" },
    { "CM7", "C", "major seventh", "1P 3M 5P 7M", "C E G B", "", "", std::nullopt, "CM7", "C major seventh" },
    { "Cm7", "C", "minor seventh", "1P 3m 5P 7m", "C Eb G Bb", "", "", std::nullopt, "Cm7", "C minor seventh" },
    { "cm7", "C", "minor seventh", "1P 3m 5P 7m", "C Eb G Bb", "", "", std::nullopt, "Cm7", "C minor seventh" },
    { "dim", std::nullopt, "diminished", "1P 3m 5d", "", "", "", std::nullopt, "dim", "diminished" },
    { "F#m7b5", "F#", "half-diminished", "1P 3m 5d 7m", "F# A C E", "", "", std::nullopt, "F#m7b5", "F# half-diminished" },
    { "Bb7/D", "Bb", "dominant seventh", "3M 5P 7m 8P", "D F Ab Bb", "D", "D", 2, "Bb7/D", "Bb dominant seventh over D" },
    { "Eb-7", "Eb", "minor seventh", "1P 3m 5P 7m", "Eb Gb Bb Db", "", "", std::nullopt, "Eb-7", "Eb minor seventh" },
    { "Dbmaj7", "Db", "major seventh", "1P 3M 5P 7M", "Db F Ab C", "", "", std::nullopt, "Dbmaj7", "Db major seventh" },
    { "C13", "C", "dominant thirteenth", "1P 3M 5P 7m 9M 13M", "C E G Bb D A", "", "", std::nullopt, "C13", "C dominant thirteenth" },
    { "Cmaj7/F#", "C", "major seventh", "-5d 1P 3M 5P 7M", "F# C E G B", "", "F#", std::nullopt, "Cmaj7/F#", "C major seventh over F#" },
    { "Cx", "C##", "major", "1P 3M 5P", "C## E## G##", "", "", std::nullopt, "C##", "C## major" },
    { "C" + delta + "9", "C", "major ninth", "1P 3M 5P 7M 9M", "C E G B D", "", "", std::nullopt, "C" + delta + "9", "C major ninth" },
    { "Bb" + oSlash, "Bb", "half-diminished", "1P 3m 5d 7m", "Bb Db Fb Ab", "", "", std::nullopt, "Bb" + oSlash, "Bb half-diminished" },
    // A bass without a tonic has no interval to the tonic, so the intervals stay as they are.
    { "maj7/E", std::nullopt, "major seventh", "1P 3M 5P 7M", "", "", "E", std::nullopt, "maj7/E", "major seventh over E" },
};

// These fail in different ways: an unknown type (Cfoo), a letter that is no note (H), outer
// spaces, a slash with nothing behind it, two slashes, or a bass with an octave number (C7/E4).
const std::vector<std::string> unrecognisedSymbols {
    "", "Cfoo", "C7/E7", "C/H", " Cmaj7", "Cmaj7 ", "H", "C/", "Cmaj7/E/G", "C7/E4",
    // A line break after the first word makes the text fit no note pattern; it is not the major triad.
    "Cm\n7", "C\nmaj7 x", "maj7\r\n",
};
} // namespace

TEST (TheoryChordSymbols, ParseChordSymbolTable)
{
    for (const auto& c : symbolCases)
    {
        SCOPED_TRACE ("\"" + c.text + "\"");
        const auto chord = parseChordSymbol (c.text);
        // Stops the test at the first symbol that is not recognised, as the field checks below
        // would only repeat that failure.
        ASSERT_FALSE (chord.set.empty);
        EXPECT_EQ (chord.tonic, c.tonic);
        EXPECT_EQ (chord.type, c.type);
        EXPECT_EQ (joined (chord.set.intervals), c.intervals);
        EXPECT_EQ (joined (chord.notes), c.notes);
        EXPECT_EQ (chord.root, c.root);
        EXPECT_EQ (chord.bass, c.bass);
        EXPECT_EQ (chord.rootDegree, c.rootDegree);
        EXPECT_EQ (chord.symbol, c.symbol);
        EXPECT_EQ (chord.name, c.name);
        // The full name belongs to the chord; the name inside its set stays empty.
        EXPECT_TRUE (chord.set.name.empty());

        // The chord type's own fields are copied from the dictionary.
        const auto type = findChordType (chord.symbols.empty() ? std::string() : chord.symbols.front());
        EXPECT_EQ (chord.quality, type.quality);
        // The bass does not enter the chroma: C/D has four notes but keeps the chroma of the major
        // triad.
        EXPECT_EQ (chord.set.chroma, type.set.chroma);
        EXPECT_EQ (chord.set.setNum, type.set.setNum);
    }
}

TEST (TheoryChordSymbols, UnrecognisedSymbolsGiveTheEmptyChord)
{
    for (const auto& text : unrecognisedSymbols)
    {
        SCOPED_TRACE ("\"" + text + "\"");
        const auto chord = parseChordSymbol (text);
        EXPECT_TRUE (chord.set.empty);
        EXPECT_TRUE (chord.name.empty());
        EXPECT_TRUE (chord.set.intervals.empty());
        // The chroma has one character for each of the twelve pitch classes, so the empty chord
        // still has a string of full length.
        EXPECT_EQ (chord.set.chroma, "000000000000");
        EXPECT_EQ (chord.set.normalized, "000000000000");
        EXPECT_EQ (chord.quality, chordQualityOther);
        EXPECT_FALSE (chord.tonic.has_value());
        EXPECT_TRUE (chord.notes.empty());
        EXPECT_TRUE (chord.symbol.empty());
    }
}

TEST (TheoryChordSymbols, TokenizeChordSymbol)
{
    struct Case
    {
        std::string text, tonic, type, bass;
    };

    // A slash starts a bass only if a plain note name follows: C7/E7 keeps "7/E7" as its type,
    // C6/9 keeps "6/9" and C/E/G keeps "/E/G". Spaces inside the type are dropped, so "C7 b5"
    // gives "7b5". "Aug" is not read as the note A but as the type "aug", and "A#ug" ends up the
    // same. A text that fits no pattern gives three empty tokens, as the empty text does.
    const std::vector<Case> cases {
        { "Cmaj7/E", "C", "maj7", "E" }, { "C/g", "C", "", "G" },      { "C6/9", "C", "6/9", "" },
        { "C7", "C", "7", "" },          { "Bb13", "Bb", "13", "" },   { "E-7", "E", "-7", "" },
        { "C maj7", "C", "maj7", "" },   { "m7", "", "m7", "" },       { "7", "", "", "" },
        { "Aug", "", "aug", "" },        { "A#ug", "", "aug", "" },    { "Ab", "Ab", "", "" },
        { "C7/E7", "C", "7/E7", "" },    { "F#m7b5/Bb", "F#", "m7b5", "Bb" }, { "Cx7", "C##", "7", "" },
        { "Cm\n7", "", "", "" },         { "", "", "", "" },           { "C7 b5", "C", "7b5", "" },
        { "C/Ebb", "C", "", "Ebb" },     { "C/E/G", "C", "/E/G", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("\"" + c.text + "\"");
        const auto tokens = tokenizeChordSymbol (c.text);
        EXPECT_EQ (tokens.tonic, c.tonic);
        EXPECT_EQ (tokens.type, c.type);
        EXPECT_EQ (tokens.bass, c.bass);
    }
}

TEST (TheoryChordSymbols, BuildChordAcceptsFullNamesAndChromasAsType)
{
    // Whichever way the type is given, the symbol is written with a dictionary symbol: "major
    // seventh" gives maj7, and the chroma with ones at 0, 4 and 7 gives M.
    EXPECT_EQ (buildChord ("major seventh", "C").symbol, "Cmaj7");
    EXPECT_EQ (buildChord ("100010010000", "D").symbol, "DM");
    EXPECT_EQ (joined (buildChord ("100010010000", "D").notes), "D F# A");
    EXPECT_EQ (buildChord ("m7", "A", "G").symbol, "Am7/G");
    // A m7 is A C E G, so G is the fourth tone.
    EXPECT_EQ (buildChord ("m7", "A", "G").rootDegree, 4);

    // One unknown part, be it type, tonic or bass, empties the whole chord.
    EXPECT_TRUE (buildChord ("foo", "C").set.empty);
    EXPECT_TRUE (buildChord ("m7", "H").set.empty);
    EXPECT_TRUE (buildChord ("m7", "C", "H").set.empty);
}

TEST (TheoryChordSymbols, EveryTypeOnEveryTonicSpellsItsIntervals)
{
    // C#/Db and F#/Gb are both present, so that sharp and flat spellings of one pitch are each
    // tried.
    const std::vector<std::string> tonics { "C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B", "C#", "Gb" };

    for (const auto& type : chordTypeDictionary().chordTypes)
    {
        for (const auto& tonic : tonics)
        {
            const auto& symbol = type.symbols.front();
            SCOPED_TRACE (tonic + " " + symbol);
            const auto chord = buildChord (symbol, tonic);
            ASSERT_FALSE (chord.set.empty);
            // Must hold before the loops below, which use one index for both the notes and the
            // intervals.
            ASSERT_EQ (chord.notes.size(), type.set.intervals.size());

            // Each note lies its interval's size above the tonic (sizes from the plain table).
            for (std::size_t i = 0; i < chord.notes.size(); ++i)
            {
                const auto semitones = semitonesOfDictionaryInterval (type.set.intervals[i]);
                // Compared as pitch classes, since the notes carry no octave: a ninth on C is 0 +
                // 14, and 14 % 12 = 2 is D.
                EXPECT_EQ (noteChroma (chord.notes[i]), (noteChroma (tonic) + semitones) % 12) << chord.notes[i];
            }

            // A chord tone given as bass comes first and the other tones follow in order.
            for (std::size_t position = 1; position < chord.notes.size(); ++position)
            {
                const auto& bass = chord.notes[position];

                // std::stoi reads the leading number and stops at the quality letter, so "9M"
                // gives 9 and is passed over, while "7m" gives 7 and is tried.
                if (std::stoi (type.set.intervals[position]) > 7)
                    continue; // a bass between pitch classes is always within the octave

                const auto inverted = buildChord (symbol, tonic, bass);
                // Position counts from 0 and rootDegree from 1, so E in C E G is at position 1 and
                // has degree 2.
                ASSERT_EQ (inverted.rootDegree, static_cast<int> (position) + 1) << bass;
                ASSERT_EQ (inverted.notes.size(), chord.notes.size());

                // The inversion is a rotation. With G as the bass of C E G, position is 2, and
                // indices 2, 3 % 3 = 0 and 4 % 3 = 1 give G C E.
                for (std::size_t i = 0; i < chord.notes.size(); ++i)
                    EXPECT_EQ (inverted.notes[i], chord.notes[(i + position) % chord.notes.size()]);
            }
        }
    }
}
