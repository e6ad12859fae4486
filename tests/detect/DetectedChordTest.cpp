#include "detect/DetectedChord.h"
#include "theory/TheoryChordDetection.h"

#include "DetectTestSupport.h"

#include <gtest/gtest.h>

using namespace brc;
using orvelle::test::detect::CapturingLogger;

namespace
{
ChordInfo info (juce::String pitches, juce::Array<double> starts = {}, juce::Array<double> ends = {},
                juce::Array<int> velocities = {}, std::optional<int> root = std::nullopt)
{
    ChordInfo c;
    c.pitchList = std::move (pitches);
    c.startBeat = 2.0;
    c.endBeat = 6.0;
    c.noteStarts = std::move (starts);
    c.noteEnds = std::move (ends);
    c.velocities = std::move (velocities);
    c.rootPitch = root;
    return c;
}
} // namespace

TEST (DetectedChord, PitchTextIsReadPieceByPiece)
{
    struct Case
    {
        juce::String text;
        juce::Array<int> expected;
    };
    const std::vector<Case> cases {
        { " 60 ,\t64 , , 67 , x ", { 60, 64, 67 } },
        { "48, 52, 55", { 48, 52, 55 } },
        { "67,60", { 67, 60 } },           // order of the text is kept
        { "12abc, -3", { 12, -3 } },       // leading digits of a piece, signs
        { "99999999999999, 61", { 61 } },  // beyond the integer range: skipped
        { "", {} },
        { "C, E, G", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (parsePitchList (c.text), c.expected);
    }
}

TEST (DetectedChord, ConversionRepairsPerNoteArraysAndDropsEmptyRecords)
{
    CapturingLogger log;
    juce::Array<ChordInfo> in;
    in.add (info ("60, 64, 67", { 0, 0, 0 }, { 1, 0, 2 }, { 90, 80, 70 }));
    in.add (info ("letters only"));
    in.add (info (""));
    in.add (info ("60, 64, 67", { 0, 0.5 }, { 1, 2, 3 }, { 90, 80 }));

    const auto out = convertDetectedChords (in);
    ASSERT_EQ (out.size(), 2);

    const auto& first = out.getReference (0);
    EXPECT_EQ (first.notes, juce::Array<int> ({ 60, 64, 67 }));
    EXPECT_EQ (first.noteLengths, juce::Array<double> ({ 1.0, 0.0, 2.0 }));
    EXPECT_EQ (first.velocities, juce::Array<int> ({ 90, 80, 70 }));
    EXPECT_EQ (first.noteStarts, juce::Array<double> ({ 0.0, 0.0, 0.0 }));
    EXPECT_DOUBLE_EQ (first.startBeat, 2.0);
    EXPECT_DOUBLE_EQ (first.endBeat, 6.0);
    EXPECT_EQ (first.name, juce::String (theory::detectChordNames ({ "C", "E", "G" }).front()));
    EXPECT_TRUE (first.voicings.isEmpty());

    // Two start offsets for three pitches: every length 0.25, every offset 0, every velocity 100.
    const auto& second = out.getReference (1);
    EXPECT_EQ (second.noteLengths, juce::Array<double> ({ 0.25, 0.25, 0.25 }));
    EXPECT_EQ (second.noteStarts, juce::Array<double> ({ 0.0, 0.0, 0.0 }));
    EXPECT_EQ (second.velocities, juce::Array<int> ({ 100, 100, 100 }));

    EXPECT_FALSE (log.containsPrefix ("Chord symbol could not be derived"));
}

TEST (DetectedChord, UnnamedChordsFallBackToTheRootName)
{
    struct Case
    {
        juce::String pitches;
        std::optional<int> root;
        juce::String expected;
    };
    const std::vector<Case> cases {
        { "63", std::nullopt, "D#" },      // one pitch: the library names nothing
        { "64, 67", 60, "C(E G)" },        // the record's root wins over the lowest pitch
        { "61, 62", std::nullopt, "C#(D)" },
        { "75, 63, 51", std::nullopt, "D#" }, // one pitch class in three octaves
        { "71, 62, 60", 71, "B(C D)" },
        { "60, 64, 66, 67", std::nullopt, "C(E F# G)" }, // not C major: the dictionary has no name for it    // the other notes upwards from the root, across C
        { "60, 64", -1, "Unknown" },       // a root of -1 means none
        { "200, 204", std::nullopt, "" },  // a root outside MIDI has no name
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pitches);
        CapturingLogger log;
        juce::Array<ChordInfo> in;
        in.add (info (c.pitches, {}, {}, {}, c.root));
        const auto out = convertDetectedChords (in);
        ASSERT_EQ (out.size(), 1);
        EXPECT_EQ (out.getReference (0).name, c.expected);
        EXPECT_TRUE (log.contains ("Chord symbol could not be derived. Using fallback: " + c.expected));
        EXPECT_EQ (out.getReference (0).root, c.root);
    }
}

TEST (DetectedChord, SymbolAndRootComeFromTheTheoryLibrary)
{
    CapturingLogger log;
    EXPECT_EQ (detectChordSymbol (std::vector<int> {}), "");
    EXPECT_TRUE (log.lines().isEmpty());

    EXPECT_EQ (detectChordSymbol (std::vector<int> { 67, 60, 64 }), juce::String (theory::detectChordNames ({ "C", "E", "G" }).front()));
    EXPECT_TRUE (log.contains ("=== detectChordSymbol DEBUG ==="));
    EXPECT_TRUE (log.contains ("MIDI pitches: 3"));
    EXPECT_EQ (detectChordSymbol (std::vector<int> { 60, 62 }), "");
    EXPECT_TRUE (log.contains ("x No chord detected - returning empty"));

    struct Case
    {
        juce::Array<int> pitches;
        std::optional<int> root;
    };
    const std::vector<Case> cases {
        { { 60, 64, 67 }, 60 },
        { { 67, 64, 60, 72 }, 60 },          // unsorted input; the lowest C
        { { 57, 60, 64 }, 57 },              // A minor
        { { 43, 59, 62, 65 }, 43 },          // G7 with the root in the bass
        // E, C, G with E in the bass: the library ranks the root-position reading on E (Em#5)
        // first, so the E is the root.
        { { 52, 60, 64, 67 }, 52 },
        { {}, std::nullopt },
        { { 60, 61 }, std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (pitchSetKey (c.pitches));
        EXPECT_EQ (detectChordRootPitch (c.pitches), c.root);
    }
}

TEST (DetectedChord, TheLoggedAndTheQuietFormNameEveryPitchSetAlike)
{
    struct Case
    {
        std::vector<int> pitches;
        const char* symbol;
        const char* namesLine; // what the library is handed, as logged
    };
    const Case cases[] = {
        { { 67, 60, 64 }, "CM", "C E G " },
        { { 52, 60, 64, 67 }, "Em#5", "E C E G " },      // the bass decides; repeats stay
        { { 200, 64, 60, -5, 67 }, "CM", "C E G " },     // pitches outside 0..127 are left out
        { { 61, 65, 68 }, "C#M", "C# F G# " },           // sharp spelling
        { { 60, 62 }, "", "C D " },
        { { -1, 128 }, "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.symbol);
        CapturingLogger log;
        EXPECT_EQ (detectChordSymbol (c.pitches), c.symbol);
        EXPECT_TRUE (log.contains (juce::String ("Note names for the chord dictionary: ") + c.namesLine));
        EXPECT_EQ (detectChordSymbol (juce::Array<int> (c.pitches.data(), static_cast<int> (c.pitches.size()))), c.symbol);
    }
}

TEST (DetectedChord, IntervalsAndRecipeClasses)
{
    EXPECT_EQ (getIntervalsFromRoot ({ 67, 60, 64, 72 }, 60), juce::Array<int> ({ 0, 4, 7, 12 }));
    EXPECT_EQ (getIntervalsFromRoot ({ 64, 64, 67 }, 60), juce::Array<int> ({ 4, 7 }));
    EXPECT_TRUE (getIntervalsFromRoot ({}, 60).isEmpty());

    struct Case
    {
        const char* symbol;
        int expected;
    };
    const std::vector<Case> cases {
        { "  Gsus4 ", 3 }, { "C7sus4", 3 }, { "Bm7b5", 4 }, { "Cdim7", 4 }, { "B\xc3\xb8", 4 }, { "C\xc2\xb0" "7", 4 },
        { "Ebmaj9", 1 }, { "Cmaj7", 1 }, { "CM", 1 }, { "EbM", 1 }, { "CM7", 1 }, { "Cma7", 1 }, { "C", 1 },
        { "C6", 1 }, { "Cadd9", 1 }, { "C/E", 1 }, { "F#", 1 },
        { "A13", 2 }, { "C7", 2 }, { "Bb9", 2 }, { "G7/B", 2 },
        { "Cm", 0 }, { "Cm7", 0 }, { "Ebm9", 0 }, { "Cmadd9", 0 }, { "C-7", 0 }, { "Cmin", 0 }, { "Cbm", 0 },
        { "Caug", 5 }, { "C5", 5 }, { "?", 5 }, { "Unknown", 5 }, { "", 5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.symbol);
        EXPECT_EQ (classifyChordSymbol (juce::String (juce::CharPointer_UTF8 (c.symbol))), c.expected);
    }
}
