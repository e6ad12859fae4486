/*
 * Checks the pure functions that move chord notes by octaves and that spread a recorded note
 * pattern over the pitches of a chord. Inversions are compared with results worked out by hand and
 * with a slow reference that applies one step at a time, which also covers amounts and notes at
 * the ends of the int range. Random voicing is checked against the inversions it may choose from.
 * The pattern tests go from events to rows and from rows back to events on new pitches.
 */
#include "chords/VoicingTransforms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

using namespace brc;

TEST (VoicingTransforms, InversionsOfATriad)
{
    // Worked for { 60, 64, 67 }: highest first it is { 67, 64, 60 }. Step one lifts 64 to 76 and
    // the lowest, 60, to 72; step two lifts 67 to 79; step three returns to the 76 and makes it
    // 88. Downwards, step one only takes 64 to 52, and 60 stays.
    struct Case
    {
        juce::Array<int> notes;
        int amount;
        juce::Array<int> expected;
    };

    // By hand: the notes highest first, then the step rule (each step moves the note above the
    // lowest, cycling upwards through the inner voices; the first upward step lifts the lowest).
    const Case cases[] = {
        { { 60, 64, 67 }, 1, { 67, 76, 72 } },
        { { 60, 64, 67 }, 2, { 79, 76, 72 } },
        { { 60, 64, 67 }, 3, { 79, 88, 72 } },
        { { 60, 64, 67 }, -1, { 67, 52, 60 } },
        { { 60, 64, 67 }, -2, { 55, 52, 60 } },
        { { 60, 64, 67 }, 0, { 60, 64, 67 } },
        { { 62 }, 3, { 62 } },
        { {}, 1, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (applyInversion (c.notes, c.amount, nullptr), c.expected) << c.amount;

    juce::Array<int> sourceIndex;
    // Highest first the notes are 67, 64, 60, which stood at 2, 0 and 1 in the input.
    applyInversion ({ 64, 60, 67 }, 1, &sourceIndex);
    EXPECT_EQ (sourceIndex, (juce::Array<int> { 2, 0, 1 }));
    // Amount 0 does not even sort: the notes keep their input order, so the indices count straight
    // up.
    applyInversion ({ 64, 60, 67 }, 0, &sourceIndex);
    EXPECT_EQ (sourceIndex, (juce::Array<int> { 0, 1, 2 }));

    // Strum voicing applies the steps to the notes as they stand, without sorting. The last entry
    // takes the place of the lowest, so 67 gets the single lift to 79.
    EXPECT_EQ (applyStrumVoicing ({ 60, 64, 67 }, 1), (juce::Array<int> { 60, 76, 79 }));
    EXPECT_EQ (applyStrumVoicing ({ 60, 64, 67 }, -1), (juce::Array<int> { 60, 52, 67 }));
    EXPECT_EQ (applyStrumVoicing ({ 61 }, 2), (juce::Array<int> { 61 }));
}

// The step rule taken one step at a time: what the counted steps must equal.
juce::Array<int> invertStepByStep (juce::Array<int> r, int amount)
{
    // The index of the last entry, and also the number of entries the steps cycle through.
    const int m = r.size() - 1;

    // Testing m first leaves empty and one-note chords unchanged and keeps j % m from dividing by
    // zero.
    for (int j = 0; m >= 1 && j < std::abs (amount); ++j)
    {
        // With three notes m is 2, so the index runs 1, 0, 1, 0: from next to last up to the
        // first, then round again.
        r.getReference (m - 1 - (j % m)) += amount > 0 ? 12 : -12;

        if (j == 0 && amount > 0)
            r.getReference (m) += 12;
    }

    return r;
}

TEST (VoicingTransforms, InversionsAreCountedNotSteppedAndStoredAmountsAreBounded)
{
    // Every chord size from one to seven notes, every amount within four rounds either way.
    for (int size = 1; size <= 7; ++size)
    {
        juce::Array<int> highestFirst;

        // Already in descending order, so the sort in applyInversion changes nothing and one
        // reference serves both functions.
        for (int i = 0; i < size; ++i)
            highestFirst.add (72 - 3 * i);

        for (int amount = -4 * size; amount <= 4 * size; ++amount)
        {
            EXPECT_EQ (applyStrumVoicing (highestFirst, amount), invertStepByStep (highestFirst, amount)) << size << " notes, " << amount;
            EXPECT_EQ (applyInversion (highestFirst, amount, nullptr), invertStepByStep (highestFirst, amount)) << size << " notes, " << amount;
        }
    }

    // An amount from a file: past twelve rounds nothing moves further, and nothing wraps.
    const juce::Array<int> triad { 67, 64, 60 };
    // Twelve rounds of the two upper notes of a triad make 24 steps, so each of them moves by at
    // most 12 * 12 = 144 semitones.
    const auto bound = (int) maxInversionSteps (triad.size());
    EXPECT_EQ (bound, 24);
    EXPECT_EQ (applyInversion (triad, std::numeric_limits<int>::max(), nullptr), invertStepByStep (triad, bound));
    EXPECT_EQ (applyInversion (triad, std::numeric_limits<int>::max(), nullptr), (juce::Array<int> { 67 + 144, 64 + 144, 60 + 12 }));
    // The reference gets the bound instead of the raw amount: std::abs of the lowest int has no
    // int result, and the loop would run for billions of steps.
    EXPECT_EQ (applyInversion (triad, std::numeric_limits<int>::min(), nullptr), invertStepByStep (triad, -bound));
    EXPECT_EQ (applyInversion (triad, std::numeric_limits<int>::min(), nullptr), (juce::Array<int> { 67 - 144, 64 - 144, 60 }));

    // Notes from a file at the ends of the int range saturate rather than wrap.
    const juce::Array<int> extreme { std::numeric_limits<int>::max(), 0, std::numeric_limits<int>::min() };
    EXPECT_EQ (applyStrumVoicing (extreme, 1), (juce::Array<int> { std::numeric_limits<int>::max(), 12, std::numeric_limits<int>::min() + 12 }));
    EXPECT_EQ (applyStrumVoicing (extreme, -3), (juce::Array<int> { std::numeric_limits<int>::max() - 12, -24, std::numeric_limits<int>::min() }));
    // With two notes all three steps fall on the first one, which would end 36 past the maximum
    // and is held there; the 5 gets its one lift.
    EXPECT_EQ (applyStrumVoicing ({ std::numeric_limits<int>::max(), 5 }, 3), (juce::Array<int> { std::numeric_limits<int>::max(), 5 + 12 }));
}

TEST (VoicingTransforms, InvertedNotesKeepTheirOwnRhythm)
{
    ChordNoteData data;
    data.chord.notes = { 64, 60, 67 };
    data.chord.velocities = { 10, 20, 30 };
    data.chord.noteStarts = { 0.1, 0.2, 0.3 };
    // One entry fewer than there are notes: source 2 has no length, so it adds none to the result.
    data.chord.noteLengths = { 1.0, 2.0 };
    data.chord.name = "C/E";
    data.root = 60;

    const auto inverted = applyInversionVoicing (data, 1);
    EXPECT_EQ (inverted.chord.notes, (juce::Array<int> { 67, 76, 72 }));
    EXPECT_EQ (inverted.chord.velocities, (juce::Array<int> { 30, 10, 20 }));
    // The source order is 2, 0, 1, and starts and velocities are taken in that same order as the
    // notes.
    EXPECT_EQ (inverted.chord.noteStarts, (juce::Array<double> { 0.3, 0.1, 0.2 }));
    EXPECT_EQ (inverted.chord.noteLengths, (juce::Array<double> { 1.0, 2.0 })) << "only entries the source has";
    EXPECT_EQ (inverted.chord.name, "C/E");
    EXPECT_EQ (inverted.root, 60);
    EXPECT_EQ (applyInversionVoicing (data, 0), data);
}

TEST (VoicingTransforms, RandomVoicingIsSeededAndNeverLeavesTheChord)
{
    ChordNoteData data;
    data.chord.notes = { 60, 64, 67 };

    // Negative seeds are included, since a remainder taken from one could otherwise give an amount
    // outside the range.
    for (int seed = -50; seed < 50; ++seed)
    {
        const auto voiced = applyRandomVoicing (data, seed);
        EXPECT_EQ (voiced, applyRandomVoicing (data, seed)) << seed;
        EXPECT_NE (voiced.chord.notes, data.chord.notes) << "amount 0 never happens: " << seed;

        bool matchesAnAmount = false;

        // For three notes the amount lies between -3 and 3 without 0, so the result has to equal
        // one of these six inversions.
        for (const int amount : { -3, -2, -1, 1, 2, 3 })
            matchesAnAmount = matchesAnAmount || voiced.chord.notes == applyInversion (data.chord.notes, amount, nullptr);

        EXPECT_TRUE (matchesAnAmount) << seed;
    }

    EXPECT_EQ (applyRandomVoicing (ChordNoteData {}, 7), ChordNoteData {});
}

TEST (NotePatterns, RowsAndMappings)
{
    // Rows number the distinct pitches from the lowest up: 60 is row 0, and both events at 67
    // share row 1. Three events thus make two rows.
    const std::vector<ChordNoteEvent> events { { 67, 90, 0.0, 1.0 }, { 60, 80, 0.5, 0.5 }, { 67, 70, 1.0, 0.25 } };
    const auto pattern = extractNotePattern (events);
    ASSERT_EQ (pattern.rowCount, 2);
    ASSERT_EQ (pattern.events.size(), 3u);
    EXPECT_EQ (pattern.events[0].row, 1);
    EXPECT_EQ (pattern.events[1].row, 0);
    EXPECT_EQ (pattern.events[2].row, 1);
    EXPECT_EQ (extractNotePattern ({}).rowCount, 0);

    // Two rows onto three pitches: pitch 0 takes row 0, pitches 1 and 2 row lround(0.5) = 1.
    const auto three = applyNotePattern (pattern, { 72, 60, 64 }, false);
    std::vector<int> pitches;
    std::vector<int> velocities;

    for (const auto& e : three)
    {
        pitches.push_back (e.midi);
        velocities.push_back (e.velocity);
    }

    // The pitches are sorted first, and each one plays all events of its row: one for 60, two each
    // for 64 and 72, five in all.
    EXPECT_EQ (pitches, (std::vector<int> { 60, 64, 64, 72, 72 }));
    EXPECT_EQ (velocities, (std::vector<int> { 80, 90, 70, 90, 70 }));

    // Onto one pitch: row 0 only.
    const auto one = applyNotePattern (pattern, { 50 }, false);
    ASSERT_EQ (one.size(), 1u);
    EXPECT_EQ (one[0].velocity, 80);
    EXPECT_DOUBLE_EQ (one[0].startBeats, 0.5);

    EXPECT_TRUE (applyNotePattern (pattern, {}, true).empty());
    EXPECT_TRUE (applyNotePattern (NotePattern {}, { 60 }, true).empty());
}

TEST (NotePatterns, ExtensionAddsOctavesUntilEveryRowHasAPitch)
{
    NotePattern pattern;
    // Set by hand because the events are pushed directly, without extractNotePattern to count the
    // rows.
    pattern.rowCount = 4;

    for (int row = 0; row < 4; ++row)
        pattern.events.push_back ({ row * 0.5, 100, 0.25, row });

    const auto events = applyNotePattern (pattern, { 64, 60 }, true);
    std::vector<int> pitches;

    for (const auto& e : events)
        pitches.push_back (e.midi);

    // Two pitches for four rows: 60 and 64 are followed by their octaves 72 and 76, and each row
    // then has its own pitch.
    EXPECT_EQ (pitches, (std::vector<int> { 60, 64, 72, 76 }));

    // The octave of 60 adds nothing new, so the chord grows by 84 and needs a second octave to
    // reach 96 and the count of four.
    EXPECT_EQ (extendChordByOctaves ({ 60, 72 }, 4), (std::vector<int> { 60, 72, 84, 96 })) << "72 is present already";
    // Three pitches for two rows: extending never drops a note.
    EXPECT_EQ (extendChordByOctaves ({ 60, 64, 67 }, 2), (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ (sortAndRemoveDuplicates ({ 5, 1, 5, 3 }), (std::vector<int> { 1, 3, 5 }));
}
