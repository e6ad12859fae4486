/*
 * Checks chord detection, which turns a list of note names into chord names, best match first. A
 * fixed table pins the exact results, a second test looks at the weighted candidates behind that
 * ranking, and a third builds chords from the dictionary and expects detection to name them again.
 * The first valid note acts as the bass throughout, so the order of the input matters.
 */
#include "theory/TheoryChordDetection.h"
#include "theory/TheoryChordSymbol.h"
#include "theory/TheoryTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace brc::theory;
using namespace orvelle::test::theory;

TEST (TheoryChordDetection, DetectionTable)
{
    struct Case
    {
        Strings notes;
        Strings names;
    };

    // C E G and E G C hold the same notes, but the name in root position leads each time: CM for
    // the first, Em#5 for the second. Octaves and repeats add nothing, and texts that are no notes
    // are skipped. Two pitch classes suffice for a fifth (C5) but not for a third. Names keep the
    // spelling given, so D# G A# yields D#M rather than EbM, and a later D# beside Eb leaves the
    // Eb names unchanged.
    const std::vector<Case> cases {
        { { "C", "E", "G" }, { "CM", "Em#5/C" } },
        { { "E", "G", "C" }, { "Em#5", "CM/E" } },
        { { "E", "G", "B", "C" }, { "Cmaj7/E" } },
        { { "A", "C", "E", "G" }, { "Am7", "C6/A" } },
        { { "C", "Eb", "Gb", "A" }, { "Cdim7", "Ebdim7/C", "Gbdim7/C", "Adim7/C" } },
        { { "C", "G" }, { "C5" } },
        { { "G", "C" }, { "C5/G" } },
        { { "C", "E" }, {} },
        { { "C4", "E4", "G4", "C5" }, { "CM", "Em#5/C" } },
        { { "X", "C", "E", "G" }, { "CM", "Em#5/C" } },
        { {}, {} },
        { { "X", "Y", "" }, {} },
        { { "Eb", "G", "Bb" }, { "EbM", "Gm#5/Eb" } },
        { { "D#", "G", "A#" }, { "D#M", "Gm#5/D#" } },
        { { "Eb", "G", "Bb", "D#" }, { "EbM", "Gm#5/Eb" } },
        { { "C", "E", "G", "B", "D", "A" }, { "CM7add13", "Cmaj13", "D13sus4/C", "Am11/C" } },
        { { "C", "E", "G#", "Bb" }, { "C7#5", "C7b13", "G#M#5add9/C" } },
        { { "G3", "B3", "D4", "F4" }, { "G7" } },
        { { "C", "C", "C" }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (joined (c.notes));
        // Compares whole lists, so a change of ranking fails as surely as a missing name.
        EXPECT_EQ (detectChordNames (c.notes), c.names);
    }
}

TEST (TheoryChordDetection, CandidatesComeInDiscoveryOrderWithTheirWeights)
{
    // With a base weight of 2.0 the inversion CM/E gets 1.0 and the root position Em#5 gets 2.0.
    // The candidates are not sorted by weight here, whereas detectChordNames lists Em#5 first for
    // these notes.
    const auto candidates = scoreChordCandidates ({ "E", "G", "C" }, 2.0);
    ASSERT_EQ (candidates.size(), 2u);
    EXPECT_EQ (candidates[0].name, "CM/E");
    EXPECT_DOUBLE_EQ (candidates[0].weight, 1.0);
    EXPECT_EQ (candidates[1].name, "Em#5");
    EXPECT_DOUBLE_EQ (candidates[1].weight, 2.0);

    EXPECT_TRUE (scoreChordCandidates ({}, 1.0).empty());

    // A first text that is no note name names no chord.
    const auto afterNonNote = scoreChordCandidates ({ "X", "C", "E", "G" }, 1.0);
    ASSERT_FALSE (afterNonNote.empty());
    EXPECT_EQ (afterNonNote.front().name, "CM");

    for (const auto& candidate : afterNonNote)
        EXPECT_NE (candidate.name.front(), 'X') << candidate.name;
    EXPECT_TRUE (detectChordNames ({ "C", "E", "G" }) == (Strings { "CM", "Em#5/C" }));

    // A base weight of 0 leaves nothing worth naming.
    for (const auto& candidate : scoreChordCandidates ({ "C", "E", "G" }, 0.0))
        EXPECT_EQ (candidate.weight, 0.0);
}

TEST (TheoryChordDetection, EveryChordTypeIsFoundFromItsOwnNotes)
{
    for (const auto& type : chordTypeDictionary().chordTypes)
    {
        for (const std::string tonic : { "C", "F#", "Bb", "E" })
        {
            const auto chord = buildChord (type.symbols.front(), tonic);
            SCOPED_TRACE (chord.symbol);
            const auto names = detectChordNames (chord.notes);

            // The tonic is the first note, so the chord itself is named in root position, and
            // first comes the earliest type in dictionary order that has the same pitch classes.
            ASSERT_FALSE (names.empty());
            // Searched for anywhere in the list, since another type with the same pitch classes
            // may come first.
            EXPECT_NE (std::find (names.begin(), names.end(), tonic + type.symbols.front()), names.end());

            const auto& types = chordTypeDictionary().chordTypes;
            // C E G# Bb shows the case in the table above: it is both C7#5 and C7b13, and C7#5 is
            // listed first.
            const auto earliest = std::find_if (types.begin(), types.end(), [&] (const ChordType& other) {
                return other.set.chroma == type.set.chroma;
            });
            EXPECT_EQ (names.front(), tonic + earliest->symbols.front());

            // An inversion names the same chord over its lowest note.
            auto inverted = chord.notes;
            // Moves the tonic to the end: C E G becomes E G C, which must include CM/E.
            std::rotate (inverted.begin(), inverted.begin() + 1, inverted.end());

            // If the new lowest note is spelled like the tonic, there is no slash name to look
            // for.
            if (inverted.front() == tonic)
                continue;

            const auto inversionNames = detectChordNames (inverted);
            EXPECT_NE (std::find (inversionNames.begin(), inversionNames.end(), tonic + type.symbols.front() + "/" + inverted.front()),
                       inversionNames.end());
        }
    }
}
