// Typed chord symbols: the dictionary path and the quality parser, slash basses, chord lists,
// the display names, the separators and status line of the text page, the expansion style's
// progressions and the suggestions. The expected notes are worked out by hand from the
// intervals of each chord.

#include "chords/ChordNoteLists.h"
#include "chords/ChordStyleLoader.h"
#include "ui/lab/ChordDisplayName.h"
#include "ui/lab/ChordSequence.h"
#include "ui/lab/ChordSymbolParsing.h"
#include "theory/TheoryChordSymbol.h"

#include <gtest/gtest.h>

using namespace brc;

namespace
{
// The plain char constructor of juce::String expects ASCII, so a literal with escaped bytes above
// 127 has to pass through here, or its marks would not compare equal to the text the code builds.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

// Joins the notes in array order, so comparing two texts checks the order of the notes as well as
// their pitches. An empty array gives "".
juce::String notesText (const juce::Array<int>& notes)
{
    juce::StringArray texts;

    for (auto n : notes)
        texts.add (juce::String (n));

    return texts.joinIntoString (" ");
}

// The parsing functions take a style loader, so each test gets a new one on a temporary folder of
// its own. The two aliases below only give this one fixture two suite names.
struct StylesFixture : ::testing::Test
{
    juce::TemporaryFile folder;
    std::unique_ptr<ChordStyleLoader> styles;

    void SetUp() override
    {
        folder.getFile().createDirectory();
        styles = std::make_unique<ChordStyleLoader> (folder.getFile());
    }

    // The removal is recursive, since a plain delete fails on a folder that holds anything.
    void TearDown() override { folder.getFile().deleteRecursively(); }
};

using ChordSymbols = StylesFixture;
using ChordSequence = StylesFixture;
} // namespace

// Calls the fallback parser directly, so that the dictionary cannot answer first and hide a slip
// in it. On this path the root letter counts from C = 60 and its accidental is added without
// wrapping, so "Cb" starts at 59 and "B#" at 72.
TEST_F (ChordSymbols, TheQualityParserGivesTheWorkedNotes)
{
    struct Case { const char* text; const char* notes; };

    for (const auto& c : {
             // 73 and 78 lie 13 and 18 semitones above the root, the flat ninth and the sharp
             // eleventh. Some literals below are split in two because a hex escape takes in every
             // hex digit after it and would swallow the 7 of the chord.
             Case { "C7alt", "60 64 67 70 73 78" },
             Case { "C\xc3\xb8" "7", "60 63 66 70" },
             Case { "C\xc2\xb0" "7", "60 63 66 70" },
             Case { "Cmaj7(#11)", "60 64 67 71 78" },
             Case { "C9sus4", "60 65 67 70 74" },
             Case { "C6", "60 64 67 69" },
             Case { "C69", "60 64 67 69 70 74" },
             Case { "C", "60 64 67" },
             Case { "Cm7b5", "60 63 66 70" },
             Case { "C\xce\x94" "7", "60 64 67 71" },
             Case { "Cmin7", "60 63 67 70" },
             Case { "C-7", "60 63 67 70" },
             Case { "Cmaj7", "60 64 67 71" },            // the "m" of "maj" is no minor
             Case { "C7omit5", "60 64 70" },             // nor the "m" of "omit"
             Case { "Caug", "60 64 68" },
             Case { "C7#9", "60 64 67 70 75" },
             Case { "C7b9", "60 64 67 70 73" },
             Case { "C13", "60 64 67 70 74 81" },
             Case { "C13b9", "60 64 67 70 73 81" },      // the thirteenth stays natural without "b13"
             Case { "C13b13", "60 64 67 70 74 80" },
             Case { "C11", "60 64 67 70 77" },           // an eleventh brings no ninth
             Case { "Csus2", "60 62 67" },
             Case { "bb7", "70 74 77 80" },              // a lower-case root, then the flat
             Case { "b", "71 75 78" },                   // a lone "b" is the root B
             Case { "Cb", "59 63 66" },
             Case { "B#", "72 76 79" },
             Case { "H7", "" },
             Case { "()", "" },
         })
        EXPECT_EQ (notesText (parseChordSymbolFallback (*styles, utf8 (c.text))), c.notes) << c.text;
}

// The bass is the nearest note of its pitch class at least three semitones below the root. The E
// of "C/E" is 60 - 8 = 52. The B of "C/B" would be 59, only one below, so it goes down an octave
// to 47; the G of "Am/G" moves from 67 to 55 the same way.
TEST_F (ChordSymbols, SlashBassesSitBelowTheRoot)
{
    struct Case { const char* symbol; const char* notes; };

    for (const auto& c : {
             Case { "C/E", "52 60 64 67" },
             Case { "Am/G", "55 69 72 76" },
             Case { "C/B", "47 60 64 67" },
             Case { "C/A", "57 60 64 67" },     // exactly three below
             Case { "C/C", "48 60 64 67" },     // the root again, an octave down
             Case { "C/H", "60 64 67" },        // an unknown bass is dropped
             Case { " C / E ", "52 60 64 67" },
         })
    {
        const auto chord = parseChordSymbolToChord (*styles, c.symbol, 0.0);
        EXPECT_EQ (notesText (chord.notes), c.notes) << c.symbol;
        EXPECT_EQ (chord.name, juce::String (c.symbol)) << "a slash chord keeps the typed text";
    }
}

TEST_F (ChordSymbols, DictionaryChordsAreNamedFromTheirNotesAndCarryBarDefaults)
{
    // The last argument is the chord's start beat, and the chord lasts one bar of four beats, so
    // 8.0 ends at 12.0. The note starts checked below are relative to the chord, which is why they
    // are 0.0 and not 8.0.
    const auto chord = parseChordSymbolToChord (*styles, "Cmaj7", 8.0);
    EXPECT_EQ (notesText (chord.notes), "60 64 67 71");
    EXPECT_EQ (chord.name, detectChordSymbol (chord.notes));
    EXPECT_DOUBLE_EQ (chord.startBeat, 8.0);
    EXPECT_DOUBLE_EQ (chord.endBeat, 12.0);
    EXPECT_FALSE (chord.root.has_value());
    ASSERT_EQ (chord.noteStarts.size(), 4);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ (chord.noteStarts[i], 0.0);
        EXPECT_EQ (chord.velocities[i], 100);
        EXPECT_DOUBLE_EQ (chord.noteLengths[i], 4.0);
    }

    // Dictionary roots stay in 60..71 whatever the spelling; compound intervals keep their size.
    EXPECT_EQ (parseChordSymbolToChord (*styles, "Cb", 0.0).notes.getFirst(), 71);
    // The ninth lies 14 semitones above the root and is not folded into the octave: 62 + 14 = 76.
    EXPECT_EQ (notesText (parseChordSymbolToChord (*styles, "Dm9", 0.0).notes), "62 65 69 72 76");
    EXPECT_EQ (notesText (parseChordSymbolToChord (*styles, "F#m7b5", 0.0).notes), "66 69 72 76");
}

// A symbol counts only if the whole text is understood: "Emaj7x" starts as a good chord and still
// gives nothing because of its last letter. Callers can recognise a refusal by the empty note
// list.
TEST_F (ChordSymbols, TextsThatNameNoChordGiveTheEmptyChord)
{
    // Words that start with a note letter are no chords either ("blah" was read as B major).
    for (const char* text : { "maj7", "H7", "", "   ", "/E", "xyz", "blah", "Bad", "Dog", "apple", "Emaj7x", "C over E" })
    {
        // The start beat passed in is 4.0, so the zeros expected below show that a refused text
        // gives a default chord rather than an empty one placed at beat 4.
        const auto chord = parseChordSymbolToChord (*styles, text, 4.0);
        EXPECT_TRUE (chord.notes.isEmpty()) << text;
        EXPECT_TRUE (chord.name.isEmpty()) << text;
        EXPECT_DOUBLE_EQ (chord.startBeat, 0.0) << text;
        EXPECT_DOUBLE_EQ (chord.endBeat, 0.0) << text;
        EXPECT_TRUE (chord.noteStarts.isEmpty()) << text;
    }
}

// A chord's name keeps the root as it was typed ("Ebmaj7", never "D#maj7"), whichever path
// parsed it; the quality is the detected one.
TEST_F (ChordSymbols, TheNameKeepsTheTypedRootSpelling)
{
    struct Case { const char* typed; const char* root; const char* notes; };

    // The first two rows hold the same four notes, so the notes alone cannot tell "Eb" from "D#";
    // the spelling of the root has to come from the typed text. A lower-case root is capitalised:
    // "bb7" is named with "Bb".
    for (const auto& c : { Case { "Ebmaj7", "Eb", "63 67 70 74" },
                           Case { "D#maj7", "D#", "63 67 70 74" },
                           Case { "Bbm7", "Bb", "70 73 77 80" },
                           Case { "bb7", "Bb", "70 74 77 80" },
                           Case { "Gb", "Gb", "66 70 73" },
                           Case { "F#m", "F#", "66 69 73" } })
    {
        const auto chord = parseChordSymbolToChord (*styles, c.typed, 0.0);
        EXPECT_EQ (notesText (chord.notes), c.notes) << c.typed;
        ASSERT_TRUE (chord.name.startsWith (c.root)) << c.typed << " named " << chord.name;
        const auto rest = chord.name.substring (juce::String (c.root).length());
        // The check of the root alone would accept a doubled accidental, such as "Ebb" for "Eb",
        // so the rest must begin with the quality.
        EXPECT_FALSE (rest.startsWithChar ('#') || rest.startsWithChar ('b')) << chord.name;
        // The same quality as the detected name.
        EXPECT_TRUE (detectChordSymbol (chord.notes).endsWith (rest)) << chord.name;
    }
}

// The list is cut to its first seven pieces before they are parsed, so refused pieces use up
// places too. The chords that remain are laid end to end: in "C, , D" the D starts at beat 4, as
// if the empty piece were not there.
TEST_F (ChordSymbols, ChordListsKeepSevenPiecesAndCloseTheGaps)
{
    struct Case { const char* text; std::vector<const char*> firstNotes; };

    for (const auto& c : {
             Case { "C, , D", { "60 64 67", "62 66 69" } },
             Case { "C,,D", { "60 64 67", "62 66 69" } },
             Case { "X,C", { "60 64 67" } },
             Case { "C,D,E,F,G,A,B,C#", { "60", "62", "64", "65", "67", "69", "71" } },
             Case { "X,X,X,X,X,X,X,C", {} },             // the eighth piece is dropped even so
             Case { "", {} },
             Case { "  ,  ", {} },
         })
    {
        const auto chords = parseChordList (*styles, c.text);
        ASSERT_EQ (chords.size(), static_cast<int> (c.firstNotes.size())) << c.text;

        for (int i = 0; i < chords.size(); ++i)
        {
            EXPECT_TRUE (notesText (chords[i].notes).startsWith (c.firstNotes[(size_t) i])) << c.text << " #" << i;
            EXPECT_DOUBLE_EQ (chords[i].startBeat, 4.0 * i) << c.text;
            EXPECT_DOUBLE_EQ (chords[i].endBeat, 4.0 * i + 4.0) << c.text;
        }
    }
}

// Works on the text alone, so no fixture is needed. The case of the "m" decides the quality: "Cm7"
// becomes "Cmin7" and "CM7" becomes "Cmaj7".
TEST (ChordDisplayName, RewritesSymbolsForTheScreen)
{
    struct Case { const char* symbol; const char* display; };

    // A slash marks a bass only when it is not part of "6/9": "C6/9/E" takes its first slash into
    // "(6,9)" and the second as the bass. Alterations share one pair of brackets, so "#9b13"
    // becomes "(#9,b13)".
    for (const auto& c : {
             Case { "C", "Cmaj" },
             Case { "Cm", "Cmin" },
             Case { "Cm7", "Cmin7" },
             Case { "CM7", "Cmaj7" },
             Case { "Cmaj7", "Cmaj7" },
             Case { "CmM7", "Cmin maj7" },
             Case { "C69", "C(6,9)" },
             Case { "C6/9", "C(6,9)" },
             Case { "Cm7b5", "Cmin7(b5)" },
             Case { "C7#9b13", "C7(#9,b13)" },
             Case { "C7b9#11", "C7(b9,#11)" },
             Case { "Csus4", "Csus4" },
             Case { "C7sus4", "C7 sus4" },
             Case { "Cmadd9", "Cmin add9" },
             Case { "Cmaj7no5", "Cmaj7 no5" },
             Case { "C/E", "Cmaj / E" },
             Case { "Am7/G", "Amin7 / G" },
             Case { "F#m7", "F#min7" },
             Case { "Dmin7", "Dmin7" },                   // already spelled out: no "Dminin7"
             Case { "Amin9", "Amin9" },
             Case { "Cmin", "Cmin" },
             Case { "Cminmaj7", "Cmin maj7" },
             Case { "Bbdim7", "Bbdim7" },                // the spaced word loses its space at the front
             Case { "Cm7add11", "Cmin7 add11" },
             Case { "C6/9/E", "C(6,9) / E" },
             Case { "C7no3no5", "C7 no3 no5" },
             Case { "/E", "/E" },
             Case { "", "" },
         })
        EXPECT_EQ (normalizeChordDisplayName (c.symbol), juce::String (c.display)) << c.symbol;
}

// A hyphen separates when a space touches it on either side; without one it belongs to the symbol,
// because "C-7" is a C minor seventh.
TEST_F (ChordSequence, SeparatorsSplitChordsButAMinusInsideASymbolStays)
{
    struct Case { const char* text; int count; };

    for (const auto& c : {
             // Three different separators stand in this row, and four chords must come out. The
             // next literal is split because F is itself a hex digit.
             Case { "C \xe2\x80\x93 F | G; Am", 4 },
             Case { "C\xe2\x80\x94" "F", 2 },
             Case { "C - F", 2 },
             Case { "C -F", 2 },
             Case { "C- F", 2 },
             Case { "C-7", 1 },
             Case { "C   F", 0 },                    // spaces alone separate nothing, and "C F" is no chord
         })
    {
        // unifySeparators runs first, so that parseChordList, which the other tests feed with
        // commas, gets a list it can split.
        const auto chords = parseChordList (*styles, chordtext::unifySeparators (utf8 (c.text)));
        EXPECT_EQ (chords.size(), c.count) << c.text;

        for (int i = 0; i < chords.size(); ++i)
            EXPECT_DOUBLE_EQ (chords[i].startBeat, 4.0 * i) << c.text;
    }

    const auto four = parseChordList (*styles, chordtext::unifySeparators (utf8 ("C \xe2\x80\x93 F | G; Am")));
    ASSERT_EQ (four.size(), 4);
    EXPECT_EQ (notesText (four[3].notes), "69 72 76");
    EXPECT_EQ (notesText (parseChordList (*styles, "C-7")[0].notes), "60 63 67 70");
}

TEST_F (ChordSequence, TheStatusLineCountsAndNamesTheChords)
{
    const auto seven = parseChordList (*styles, "C, Dm, Em, F, G, Am, Bdim, C");
    ASSERT_EQ (seven.size(), 7);
    const auto status = chordtext::statusText (seven, {});
    EXPECT_TRUE (status.startsWith (utf8 ("\xe2\x9c\x93 Parsed 7 chords: "))) << status;
    EXPECT_TRUE (status.contains ("Dmin")) << status;
    EXPECT_FALSE (status.contains ("style applied")) << status;

    const auto one = parseChordList (*styles, "Am7/G");
    EXPECT_EQ (chordtext::statusText (one, "LoFi"), utf8 ("\xe2\x9c\x93 Parsed 1 chord: Amin7 / G [LoFi style applied]"));
    EXPECT_EQ (chordtext::statusText ({}, "LoFi"), utf8 ("\xe2\x9c\x97 No valid chords parsed"));

    // The pieces that are no chord are named, after the chords or alone.
    const juce::String typed ("C, Xyz, Am, blah");
    // statusText does not look for refused pieces itself; the caller has to collect them from the
    // same typed text and pass them in, or the line will not mention them.
    const auto refused = unparsedChordPieces (*styles, typed);
    EXPECT_EQ (refused, juce::StringArray ({ "Xyz", "blah" }));
    EXPECT_EQ (chordtext::statusText (parseChordList (*styles, typed), {}, refused),
               utf8 ("\xe2\x9c\x93 Parsed 2 chords: Cmaj, Amin  \xe2\x9c\x97 Not a chord: \"Xyz\", \"blah\""));
    EXPECT_EQ (chordtext::statusText ({}, {}, { "Xyz" }), utf8 ("\xe2\x9c\x97 Not a chord: \"Xyz\""));
    EXPECT_TRUE (unparsedChordPieces (*styles, "C, , Dm, ").isEmpty()) << "empty pieces are no text";
    EXPECT_EQ (unparsedChordPieces (*styles, "C,D,E,F,G,A,B,Xyz"), juce::StringArray()) << "past the seventh piece nothing is read";
}

TEST (ChordSequenceHelpers, RomanNumeralsAndNoteNames)
{
    // The case of the numeral is ignored, and each accidental shifts by one semitone: " bbIII " is
    // 4 - 2 = 2. Results wrap into 0 to 11, so "bi" gives 11 and not -1. An unknown numeral gives
    // 0, which a caller cannot tell from the first degree.
    struct Numeral { const char* text; int semitones; };

    for (const auto& c : { Numeral { "i", 0 }, Numeral { "II", 2 }, Numeral { "iii", 4 }, Numeral { "IV", 5 },
                           Numeral { "v", 7 }, Numeral { "VI", 9 }, Numeral { "vii", 11 }, Numeral { "bVII", 10 },
                           Numeral { "bII", 1 }, Numeral { "#iv", 6 }, Numeral { "bi", 11 }, Numeral { "x", 0 },
                           Numeral { " bbIII ", 2 } })
        EXPECT_EQ (chordtext::romanNumeralToSemitones (c.text), c.semitones) << c.text;

    // Unlike the numerals, a text without a note letter gives -1 here, so callers must test for it
    // before they calculate. Only the front is read: "Am7" gives 9, the A.
    struct Note { const char* text; int pitchClass; };

    for (const auto& c : { Note { "C", 0 }, Note { "d", 2 }, Note { "Bb", 10 }, Note { "B#", 0 }, Note { "Cb", 11 },
                           Note { " F# ", 6 }, Note { "H", -1 }, Note { "", -1 }, Note { "Am7", 9 } })
        EXPECT_EQ (chordtext::pitchClassOfNoteName (c.text), c.pitchClass) << c.text;

    // The split goes by position and checks nothing: the first character, plus a # or b right
    // after it, is the root, and the rest is the quality. So "xyz" gives "x" and "yz" rather than
    // a refusal.
    struct Split { const char* text; const char* root; const char* quality; };

    for (const auto& c : { Split { "F#m7", "F#", "m7" }, Split { "Bbmaj9", "Bb", "maj9" }, Split { "C", "C", "" },
                           Split { " Dm ", "D", "m" }, Split { "", "", "" }, Split { "xyz", "x", "yz" } })
    {
        const auto parts = chordtext::splitChordSymbol (c.text);
        EXPECT_EQ (parts.first, juce::String (c.root)) << c.text;
        EXPECT_EQ (parts.second, juce::String (c.quality)) << c.text;
    }
}

TEST_F (ChordSequence, TheExpansionStyleBuildsItsProgressionInTheKey)
{
    const auto expectSymbols = [this] (const juce::Array<Chord>& chords, std::vector<const char*> symbols,
                                       std::vector<double> beats)
    {
        ASSERT_EQ (chords.size(), static_cast<int> (symbols.size()));

        for (int i = 0; i < chords.size(); ++i)
        {
            // The expected notes come from the same parser, so this test checks which symbols, key
            // steps and beats the table gives; the notes of a symbol are covered by the tests
            // above.
            const auto expected = parseChordSymbolToChord (*styles, symbols[(size_t) i], beats[(size_t) i]);
            // Two empty chords would compare equal, so a symbol the parser refuses must stop the
            // check.
            ASSERT_FALSE (expected.notes.isEmpty()) << symbols[(size_t) i];
            EXPECT_EQ (notesText (chords[i].notes), notesText (expected.notes)) << symbols[(size_t) i];
            EXPECT_DOUBLE_EQ (chords[i].startBeat, beats[(size_t) i]) << symbols[(size_t) i];
        }
    };

    // The flag after the key is true for minor. The roots D, C, A#, E, A and D lie 0, 10, 8, 2, 7
    // and 0 semitones above the key, one bar each, so the sixth starts at 5 * 4 = 20.
    expectSymbols (chordtext::buildStyleProgression (*styles, "D", true, "Pelanti", 0),
                   { "Dm11", "Cmaj7(#11)", "A#maj7", "Em7b5", "A13sus", "Dm9" }, { 0, 4, 8, 12, 16, 20 });

    // The key is given as "Bb" and the expected chord as "A#maj9"; only notes are compared, so the
    // spelling makes no difference. The last of the seven bars starts at 6 * 4 = 24.
    const auto bbMajor = chordtext::buildStyleProgression (*styles, "Bb", false, "Pelanti", 2);
    ASSERT_EQ (bbMajor.size(), 7);
    EXPECT_EQ (notesText (bbMajor.getFirst().notes), notesText (parseChordSymbolToChord (*styles, "A#maj9", 0).notes));
    EXPECT_DOUBLE_EQ (bbMajor.getLast().startBeat, 24.0);
    EXPECT_EQ (notesText (bbMajor.getLast().notes), notesText (parseChordSymbolToChord (*styles, "A#maj9", 0).notes));

    // Variations outside the table read as 0; other styles take the minor table.
    const auto zero = chordtext::buildStyleProgression (*styles, "C", false, "Pelanti", 0);

    for (int variation : { 3, 7, -1 })
    {
        const auto other = chordtext::buildStyleProgression (*styles, "C", false, "Pelanti", variation);
        ASSERT_EQ (other.size(), zero.size()) << variation;

        for (int i = 0; i < zero.size(); ++i)
            EXPECT_EQ (other[i].notes, zero[i].notes) << variation;
    }

    // The flag asks for major, yet six chords come back, the length of the minor table in
    // variation 0; the major one has seven.
    EXPECT_EQ (chordtext::buildStyleProgression (*styles, "C", false, "LoFi", 0).size(), 6);
    EXPECT_TRUE (chordtext::buildStyleProgression (*styles, "H", true, "Pelanti", 0).isEmpty());
}

TEST_F (ChordSequence, ExpansionMergesTheSeedRootsIntoTheTemplate)
{
    // The first seed sets the key and the mode: "Dm7" asks for the D minor template. Each seed
    // gives only its root to the chord at its place; the quality comes from the template.
    const auto seeds = parseChordList (*styles, "Dm7, G7");
    const auto expanded = chordtext::expandSeedChords (*styles, seeds, "Pelanti", 0);
    const auto minorTemplate = chordtext::buildStyleProgression (*styles, "D", true, "Pelanti", 0);
    ASSERT_EQ (expanded.size(), minorTemplate.size());

    // D + the template's first quality, G + its second (the minor table: "m11", "maj7(#11)").
    EXPECT_EQ (expanded[0].notes, parseChordSymbolToChord (*styles, "D" + chordtext::splitChordSymbol (minorTemplate[0].getDisplayName()).second, 0).notes);
    EXPECT_EQ (expanded[1].notes, parseChordSymbolToChord (*styles, "G" + chordtext::splitChordSymbol (minorTemplate[1].getDisplayName()).second, 4).notes);
    // The check above would also pass if both sides were empty. This one cannot, since the first
    // note has to be a G: 67 % 12 = 7.
    EXPECT_EQ (expanded[1].notes.getFirst() % 12, 7);

    for (int i = 2; i < expanded.size(); ++i)
        EXPECT_EQ (expanded[i].notes, minorTemplate[i].notes) << i;

    // A first chord spelled major picks the major table: seven chords instead of six.
    const auto major = chordtext::expandSeedChords (*styles, parseChordList (*styles, "Cmaj7"), "Pelanti", 0);
    EXPECT_EQ (major.size(), 7);
    EXPECT_TRUE (chordtext::expandSeedChords (*styles, {}, "Pelanti", 0).isEmpty());

    // Seeds beyond the template's length are dropped.
    const auto many = chordtext::expandSeedChords (*styles, parseChordList (*styles, "Am, F, C, G, Dm, E, Am"), "Pelanti", 1);
    EXPECT_EQ (many.size(), chordtext::buildStyleProgression (*styles, "A", true, "Pelanti", 1).size());
}

TEST_F (ChordSequence, SlashChordsAreRepairedOrLeftAlone)
{
    // A chord named as a slash chord but holding other notes (as from an edited palette) is
    // parsed again from its name.
    Chord edited;
    // The name asks for a B in the bass and the notes lack it. The repair adds 71 - 12 = 59, which
    // is 8 below the root 67, and keeps the start beat the chord had.
    edited.name = "G/B";
    edited.notes = { 67, 71, 74 };
    edited.startBeat = 8.0;
    Chord plain = parseChordSymbolToChord (*styles, "F", 4.0);
    Chord broken;
    // Without a root the name cannot be parsed, and the repair must then leave the chord's notes
    // alone instead of replacing them with the empty result.
    broken.name = "/B";
    broken.notes = { 60 };
    juce::Array<Chord> chords { edited, plain, broken };

    chordtext::normalizeSlashChords (*styles, chords);
    EXPECT_EQ (notesText (chords[0].notes), "59 67 71 74");
    EXPECT_DOUBLE_EQ (chords[0].startBeat, 8.0);
    EXPECT_EQ (chords[1], plain);
    EXPECT_EQ (chords[2], broken);
}

TEST_F (ChordSequence, SuggestionsFollowTheChordBeingTyped)
{
    struct Case { const char* text; const char* line; };

    // Only the piece after the last separator counts. "Cm7," ends in an empty piece, so the line
    // asks for a name again instead of matching "Cm7".
    for (const auto& c : {
             Case { "Cm7,", "Suggestions: Type a chord name..." },
             Case { "", "Suggestions: Type a chord name..." },
             Case { "C", "Suggestions: C, Cm, C7, Cmaj7, Cm7, C6, C9, Csus4" },
             Case { "Cm7, F", "Suggestions: F, Fm, F7, Fmaj7, Fm7, F6, F9, Fsus4" },
             Case { "X", "Suggestions: No matches found" },
         })
        EXPECT_EQ (chordtext::suggestionsText (*styles, c.text), juce::String (c.line)) << c.text;

    // After a note, the dictionary's symbols of the typed type: "maj" in any case, or "M".
    for (const auto& s : chordtext::suggestChordNames (*styles, "Dmaj", 8))
        EXPECT_TRUE (s.startsWith ("D") && (s.substring (1).startsWithIgnoreCase ("maj") || s.substring (1).startsWith ("M"))) << s;

    EXPECT_EQ (chordtext::suggestChordNames (*styles, {}, 8).joinIntoString (" "), "C Cm F G Am C7 G7 Cmaj7");
}

TEST_F (ChordSequence, SuggestionsKeepTheTypedQuality)
{
    // "m" is minor and "M" major; "maj", "ma", "min" and "mi" spell the same in any case. Every
    // suggestion for a typed name is checked against its chord type's intervals: the ones it
    // must hold and the ones it must not (a minor ninth is never offered as a major one).
    struct Case
    {
        const char* typed;
        const char* first;
        // An interval is written as its size and quality, so "3m" is a minor third, "5d" a
        // diminished fifth and "7M" a major seventh. Suggestions are judged by what their type
        // holds and lacks, so the table need not list each of them.
        std::vector<std::string> holds, lacks;
        const char* bass = "";
    };

    const Case cases[] = {
        { "Am9", "Am9", { "3m", "7m" }, { "3M", "7M" } },
        { "AM9", "Amaj9", { "7M" }, { "3m", "7m" } },
        { "Amaj9", "Amaj9", { "7M" }, { "3m", "7m" } },
        { "AMaj9", "Amaj9", { "7M" }, { "3m", "7m" } },
        { "Ama", "AM", { "3M" }, { "3m" } },
        { "Am7b5", "Am7b5", { "3m", "5d", "7m" }, { "3M", "5P" } },
        { "Cm", "Cm", { "3m" }, { "3M" } },
        { "Cmi7", "Cm7", { "3m", "7m" }, { "3M" } },
        { "Cmadd", "Cmadd4", { "3m" }, { "3M" } },
        { "CM", "CM", {}, { "3m" } },
        { "CM7", "Cmaj7", { "7M" }, { "3m", "7m" } },
        { "Cmaj7", "Cmaj7", { "7M" }, { "3m", "7m" } },
        { "C7", "C7", { "7m" }, { "7M" } },
        { "Csus4", "Csus4", { "4P" }, { "3m", "3M" } },
        { "CmM7", "CmMaj7b6", { "3m", "7M" }, { "3M" } },
        { "Dm/F", "Dm/F", { "3m" }, { "3M" }, "F" },
    };

    for (const auto& c : cases)
    {
        const auto suggestions = chordtext::suggestChordNames (*styles, c.typed, 8);
        ASSERT_FALSE (suggestions.isEmpty()) << c.typed;
        EXPECT_EQ (suggestions[0], juce::String (c.first)) << c.typed << ": " << suggestions.joinIntoString (", ");

        for (const auto& s : suggestions)
        {
            const auto tokens = theory::tokenizeChordSymbol (s.toStdString());
            const auto type = theory::findChordType (tokens.type);
            const auto& intervals = type.set.intervals;
            const auto has = [&intervals] (const std::string& i) { return std::find (intervals.begin(), intervals.end(), i) != intervals.end(); };
            ASSERT_FALSE (type.set.empty) << c.typed << " -> " << s;
            EXPECT_EQ (tokens.tonic, std::string (c.typed, 1)) << c.typed << " -> " << s;
            EXPECT_EQ (tokens.bass, std::string (c.bass)) << c.typed << " -> " << s;
            EXPECT_FALSE (theory::parseChordSymbol (s.toStdString()).set.empty) << c.typed << " -> " << s;

            for (const auto& i : c.holds)
                EXPECT_TRUE (has (i)) << c.typed << " -> " << s << " lacks " << i;

            for (const auto& i : c.lacks)
                EXPECT_FALSE (has (i)) << c.typed << " -> " << s << " holds " << i;
        }
    }
}

TEST (ChordSequenceHelpers, StyleDescriptionsAreLookedUpExactly)
{
    EXPECT_EQ (chordtext::getStyleDescription ("LoFi"), "Mellow, jazzy drop-2 voicings with soft 7ths and 9ths");
    EXPECT_TRUE (chordtext::getStyleDescription ("Pelanti").contains (utf8 ("I\xe2\x86\x94IV")));
    EXPECT_TRUE (chordtext::getStyleDescription ("lofi").isEmpty());
    EXPECT_TRUE (chordtext::getStyleDescription ("Default").isEmpty());
}

TEST_F (ChordSequence, SpacesBetweenWholeChordsSeparateThem)
{
    struct Case { const char* text; const char* result; };

    // Spaces become commas only in a piece where each word is a chord by itself, and the
    // separators already typed stay as they are: "C/E F, G" changes only inside its first piece.
    for (const auto& c : {
             Case { "Cmaj7 Am7 Dm7 G7", "Cmaj7,Am7,Dm7,G7" },
             Case { "C/E F, G", "C/E,F, G" },
             Case { "C over E", "C over E" },        // "over" is no chord: the piece stays
             Case { "Cmaj7", "Cmaj7" },
             Case { "C,,D", "C,,D" },
         })
        EXPECT_EQ (chordtext::splitSpacedChords (*styles, c.text), juce::String (c.result)) << c.text;

    EXPECT_EQ (chordtext::suggestionsText (*styles, "C/E | Am/G; F"), "Suggestions: F, Fm, F7, Fmaj7, Fm7, F6, F9, Fsus4");
    EXPECT_EQ (chordtext::suggestionsText (*styles, "Cmaj7 G"), "Suggestions: G, Gm, G7, Gmaj7, Gm7, G6, G9, Gsus4");
}
