/*
 * Checks the ways of turning a list of notes into chords: by voting inside the regions between
 * onsets, by bars, by nearly equal starts, by low root notes and by overlap. Most tests run a
 * table of small note lists and compare the chords as one line of text, then look at single chords
 * for the times, velocities and root of each note. The region voting is also compared with a slow,
 * literal reference on random lists. Its log is captured, because confidences and skipped regions
 * can be seen only there.
 */
#include "detect/DetectedChord.h"
#include "detect/chords/NoteCleanup.h"
#include "detect/chords/NoteListChords.h"
#include "detect/chords/OnsetRegionChords.h"

#include "DetectTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace brc;
using orvelle::test::detect::CapturingLogger;
using orvelle::test::detect::note;

namespace
{
// The three velocities differ, so a note can be told from its neighbours in a result.
DetectionNotes triad (double start, double length, int a = 48, int b = 52, int c = 55)
{
    return { note (a, start, length, 90), note (b, start, length, 91), note (c, start, length, 92) };
}

// The parts are appended without sorting, so a joined list may have later starts before earlier
// ones.
DetectionNotes join (std::initializer_list<DetectionNotes> parts)
{
    DetectionNotes out;
    for (const auto& p : parts)
        out.insert (out.end(), p.begin(), p.end());
    return out;
}

// One string covers pitches, order and number of chords, and an empty list gives an empty string.
// Times are rounded to two decimals, so tests that need exact times compare the fields themselves.
juce::String describe (const juce::Array<ChordInfo>& chords)
{
    juce::StringArray parts;
    for (const auto& c : chords)
        parts.add (c.pitchList + " [" + juce::String (c.startBeat, 2) + " - " + juce::String (c.endBeat, 2) + "]");
    return parts.joinIntoString (" | ");
}
} // namespace

TEST (OnsetRegionChords, OnsetClusters)
{
    // The starts are given out of order. Sorted, 0.16 is only 0.04 after 0.12 but 0.16 after 0.00,
    // which exceeds the window of 0.15 and opens a new cluster. A cluster's time is the mean of
    // its starts.
    auto onsets = OnsetRegionChords::detectOnsets ({ note (60, 0.12, 1), note (60, 0.0, 1), note (64, 0.16, 1), note (67, 2, 1) }, 0.15);
    ASSERT_EQ (onsets.size(), 3u);
    EXPECT_DOUBLE_EQ (onsets[0], 0.06);  // 0.00 and 0.12
    EXPECT_DOUBLE_EQ (onsets[1], 0.16);  // measured from the first start, not the latest
    EXPECT_DOUBLE_EQ (onsets[2], 2.0);
    EXPECT_TRUE (OnsetRegionChords::detectOnsets ({}, 0.15).empty());

    // 48 and 60 share a pitch class, as do 52 and 64; the lower of each pair stays and the result
    // is ascending.
    EXPECT_EQ (OnsetRegionChords::lowestPitchPerPitchClass ({ 64, 60, 48, 67, 52 }), juce::Array<int> ({ 48, 52, 67 }));
}

TEST (OnsetRegionChords, RegionTable)
{
    CapturingLogger log;
    struct Case
    {
        const char* name;
        DetectionNotes notes;
        juce::String expected;
    };
    // A region is sampled every 1/8 beat, and a sample votes when at least three pitch classes
    // sound. With six staggered notes, the first 2 beats give 16 votes, 4 for each of four sets,
    // so the winner has 4 / 16 = 25% and just passes. Seven notes give five sets, and 4 / 20 = 20%
    // is refused. Samples with only two notes left do not count in the total. Equal chords in
    // touching regions are merged, which is how the held triad reaches from 0 to 3.
    const std::vector<Case> cases {
        { "a single note", { note (60, 0, 4) }, "" },
        { "one block chord", triad (0, 2), "48, 52, 55 [0.00 - 2.00]" },
        { "an octave counts once, the key keeps the lowest", join ({ triad (0, 2), { note (60, 0, 2) } }), "48, 52, 55 [0.00 - 2.00]" },
        { "a region of 0.25 beats is sampled", triad (0, 0.25), "48, 52, 55 [0.00 - 0.25]" },
        { "one of 0.24 is skipped", triad (0, 0.24), "" },
        // The second region ends with the note that starts last (85), cutting the held triad.
        { "notes outside 48 to 84 make regions but never vote",
          join ({ triad (0, 4), { note (36, 2, 0.5), note (85, 2, 1) } }), "48, 52, 55 [0.00 - 3.00]" },
        // Notes of one onset ending one after another: four sets win four votes each, and the
        // first in text order (the last to sound) wins at exactly the least confidence.
        { "equal votes: text order wins",
          { note (65, 0, 0.5), note (62, 0, 1), note (59, 0, 1.5), note (55, 0, 2), note (52, 0, 2.5), note (48, 0, 3) },
          "48, 52, 55 [0.00 - 3.00]" },
        { "five equal sets: below the least confidence",
          { note (69, 0, 0.5), note (65, 0, 1), note (62, 0, 1.5), note (59, 0, 2), note (55, 0, 2.5), note (52, 0, 3), note (48, 0, 3.5) },
          "" },
        { "two chords", join ({ triad (0, 2), triad (2, 2, 53, 57, 60) }), "48, 52, 55 [0.00 - 2.00] | 53, 57, 60 [2.00 - 4.00]" },
        { "a skipped region longer than the merge gap keeps equal chords apart",
          join ({ triad (0, 2), { note (70, 2, 0.2) }, triad (2.2, 2) }), "48, 52, 55 [0.00 - 2.00] | 48, 52, 55 [2.20 - 4.20]" },
        { "the last region ends with the note that starts last",
          join ({ triad (0, 8), { note (50, 1, 1) } }), "48, 52, 55 [0.00 - 1.00] | 48, 50, 52, 55 [1.00 - 2.00]" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The run works on a copy, so the table stays as written.
        auto notes = c.notes;
        EXPECT_EQ (describe (OnsetRegionChords::extractChordsHybrid (notes, 120.0)), c.expected);
    }

    DetectionNotes none;
    EXPECT_TRUE (OnsetRegionChords::extractChordsHybrid (none, 120.0).isEmpty());
    EXPECT_TRUE (log.contains ("No notes in MIDI list"));
    // The logger has lived since the start of the test, so these lines come from the table: 25.0%
    // from the four equal sets, and the low confidence from the five.
    EXPECT_TRUE (log.contains ("  Best chord: 48, 52, 55 (confidence: 100.0%)"));
    EXPECT_TRUE (log.contains ("  Best chord: 48, 52, 55 (confidence: 25.0%)"));
    EXPECT_TRUE (log.contains ("  Skipped - low confidence"));
}

TEST (OnsetRegionChords, PerNoteTimesAndTheHeldOverDefault)
{
    CapturingLogger log;
    // 48 is held from before the second region; 52 and 55 start in it.
    DetectionNotes notes { note (48, 0, 4, 70), note (53, 0, 2, 71), note (57, 0, 2, 72),
                           note (52, 2.05, 2, 73), note (55, 2, 2, 74) };
    const auto chords = OnsetRegionChords::extractChordsHybrid (notes, 100.0);
    ASSERT_EQ (chords.size(), 2) << describe (chords);
    const auto& second = chords.getReference (1);
    EXPECT_EQ (second.pitchList, "48, 52, 55");
    EXPECT_EQ (second.rootPitch, std::optional<int> (48));
    // The held 48 did not start with this region, so it gets the default velocity 80 instead of
    // its own 70, and the region's own start and end as its times. The other two keep theirs, even
    // 55, which starts slightly before the averaged onset.
    EXPECT_EQ (second.velocities, juce::Array<int> ({ 80, 73, 74 }));
    EXPECT_DOUBLE_EQ (second.noteStarts[0], second.startBeat);
    EXPECT_DOUBLE_EQ (second.noteEnds[0], second.endBeat);
    EXPECT_DOUBLE_EQ (second.noteStarts[1], 2.05);
    EXPECT_DOUBLE_EQ (second.noteEnds[2], 4.0);
    EXPECT_TRUE (log.contains ("BPM: 100"));
}

// One note at a time: the notes starting in a bar of four beats are one chord when the
// dictionary names at least three of their pitch classes.
TEST (OnsetRegionChords, BarChordsOfNotesPlayedOneAtATime)
{
    CapturingLogger log;
    // Velocities count up from 80 in playing order, so they tell later which played note a chord
    // tone came from. Without other arguments the notes are a beat apart and 0.9 long.
    auto line = [] (double start, std::initializer_list<int> pitches, double step = 1.0, double length = 0.9)
    {
        DetectionNotes out;
        for (int p : pitches)
        {
            out.push_back (note (p, start, length, 80 + static_cast<int> (out.size())));
            start += step;
        }
        return out;
    };
    struct Case
    {
        const char* name;
        DetectionNotes notes;
        const char* chords;
    };
    // A chord spans from the first start to the last end in its bar, so four notes one beat apart
    // end at 3 + 0.9 = 3.9. The joined pair uses lengths of 1.0, so the first bar's chord ends at
    // beat 4, exactly where the second begins. The accepted seventh moves by 4, 3, 4 and 1
    // semitones, one step in four moves; the refused 60, 64, 62, 65 has one step in three.
    // Starting at beat 2, the third note falls on beat 4 and thus in the next bar.
    const std::vector<Case> cases {
        { "a triad and its octave", line (0, { 48, 52, 55, 60 }), "48, 52, 55 [0.00 - 3.90]" },
        { "two bars, two chords", join ({ line (0, { 57, 60, 64 }), line (4, { 53, 57, 60 }) }),
          "57, 60, 64 [0.00 - 2.90] | 53, 57, 60 [4.00 - 6.90]" },
        { "the same chord in two bars is joined", join ({ line (0, { 48, 52, 55, 60 }, 1.0, 1.0), line (4, { 55, 52, 48 }) }),
          "48, 52, 55 [0.00 - 6.90]" },
        { "a seventh up to its octave (one step in four moves)", line (0, { 48, 52, 55, 59, 60 }, 0.75, 0.7),
          "48, 52, 55, 59 [0.00 - 3.70]" },
        { "a scale run is a melody", line (0, { 60, 62, 64, 65, 67, 69, 71, 72 }, 0.5, 0.5), "" },
        { "thirds and steps are a melody", line (0, { 60, 64, 62, 65 }), "" },
        { "two pitch classes are no chord", line (0, { 48, 55, 60, 67 }), "" },
        { "bars count from beat 0, not from the first note", line (2, { 48, 52, 55 }), "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto chords = OnsetRegionChords::extractChordsByBars (c.notes, 4.0);
        EXPECT_EQ (describe (chords), c.chords);
    }

    // Per-note times are absolute, of the first note of each pitch; the root is the named chord's.
    const auto chords = OnsetRegionChords::extractChordsByBars (line (0, { 52, 55, 48 }), 4.0);
    ASSERT_EQ (chords.size(), 1);
    const auto& chord = chords.getReference (0);
    EXPECT_EQ (chord.pitchList, "48, 52, 55");
    // The arrays follow the ascending pitch list, not the playing order: index 0 is 48, which was
    // played third, hence start 2.0 and velocity 82.
    EXPECT_EQ (chord.noteStarts, juce::Array<double> ({ 2.0, 0.0, 1.0 }));
    EXPECT_EQ (chord.noteEnds, juce::Array<double> ({ 2.9, 0.9, 1.9 }));
    EXPECT_EQ (chord.velocities, juce::Array<int> ({ 82, 80, 81 }));
    EXPECT_EQ (chord.rootPitch, std::optional<int> (48));
}

TEST (NoteListChords, FuzzyTable)
{
    struct Case
    {
        const char* name;
        float tolerance;
        DetectionNotes notes;
        juce::String expected;
    };
    // The tolerance also affects how short a chord may be: notes of 0.25 beats are refused at 0.3
    // and accepted at 0.7. The chord starts with the earliest note kept, so leaving out the grace
    // note moves the start from 0 to 0.01. Unlike the region voting, this method does not reduce
    // notes to pitch classes, so a doubled pitch appears twice, and it wants at least three notes.
    const std::vector<Case> cases {
        { "three starts within the window", 0.3f, { note (60, 0, 1), note (64, 0.05, 1), note (67, 0.09, 1) }, "60, 64, 67 [0.00 - 1.09]" },
        { "a fourth note out of the window opens the next group", 0.3f,
          { note (60, 0, 1), note (64, 0.05, 1), note (67, 0.09, 1), note (72, 0.15, 1), note (76, 0.2, 1), note (79, 0.22, 1) },
          "60, 64, 67 [0.00 - 1.09] | 72, 76, 79 [0.15 - 1.22]" },
        { "a grace note is left out", 0.3f, { note (59, 0, 0.1), note (60, 0.01, 1), note (64, 0.01, 1), note (67, 0.02, 1) }, "60, 64, 67 [0.01 - 1.02]" },
        { "too short a chord at 0.3", 0.3f, { note (60, 0, 0.25), note (64, 0.02, 0.25), note (67, 0.05, 0.25) }, "" },
        { "the same chord at 0.7", 0.7f, { note (60, 0, 0.25), note (64, 0.02, 0.25), note (67, 0.05, 0.25) }, "60, 64, 67 [0.00 - 0.30]" },
        { "a doubled pitch is listed twice", 0.3f, { note (60, 0, 1), note (60, 0, 1), note (64, 0, 1), note (67, 0, 1) }, "60, 60, 64, 67 [0.00 - 1.00]" },
        { "two notes are no chord", 0.3f, { note (60, 0, 1), note (64, 0, 1) }, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (describe (NoteListChords::extractChordsFuzzy (c.notes, c.tolerance)), c.expected);
    }

    // The notes arrive out of order with velocities 3, 1, 2; if the times or velocities were not
    // sorted together with the pitches, these arrays would not line up with the pitch list.
    const auto chords = NoteListChords::extractChordsFuzzy ({ note (67, 0.09, 1, 3), note (60, 0, 1, 1), note (64, 0.05, 1, 2) }, 0.3f);
    ASSERT_EQ (chords.size(), 1);
    EXPECT_EQ (chords[0].noteStarts, juce::Array<double> ({ 0.0, 0.05, 0.09 }));
    EXPECT_EQ (chords[0].noteEnds, juce::Array<double> ({ 1.0, 1.05, 1.09 }));
    EXPECT_EQ (chords[0].velocities, juce::Array<int> ({ 1, 2, 3 }));
    EXPECT_EQ (chords[0].rootPitch, std::optional<int> (60));

    // A chord the library cannot name gets its lowest note as root.
    const auto odd = NoteListChords::extractChordsFuzzy ({ note (61, 0, 1), note (60, 0, 1), note (62, 0, 1) }, 0.3f);
    ASSERT_EQ (odd.size(), 1);
    EXPECT_EQ (odd[0].rootPitch, std::optional<int> (60));
}

TEST (NoteListChords, RootNoteSheets)
{
    {
        // The low note 12 sets the span and becomes the root, but it is not listed among the
        // pitches. The note at beat 4 starts where the root ends and so belongs to no chord.
        const auto r = NoteListChords::extractChordsByRootNotes ({ note (12, 0, 4), note (60, 0, 4), note (67, 0, 4), note (64, 0, 4),
                                                                  note (72, 4, 1) });
        EXPECT_TRUE (r.errorMessage.isEmpty());
        EXPECT_EQ (describe (r.chords), "60, 64, 67 [0.00 - 4.00]");
        ASSERT_EQ (r.chords.size(), 1);
        EXPECT_EQ (r.chords[0].rootPitch, std::optional<int> (12));
    }
    {
        // The first root runs half a beat into the second. That ends the whole detection: even the
        // chord of the first root is not returned, and the message counts roots from 1.
        const auto r = NoteListChords::extractChordsByRootNotes ({ note (12, 0, 4.5), note (60, 0, 4), note (14, 4, 4), note (62, 4, 4) });
        EXPECT_TRUE (r.chords.isEmpty());
        EXPECT_EQ (r.errorMessage, "Chord detection halted at root note #2 due to an overlap.\n\nDetails: Root note (pitch 12) ends at beat 4.5, "
                                   "but the next root note (pitch 14) starts earlier at beat 4");
    }
    {
        // Roots that only touch are no overlap, and a single note above a root is enough for a
        // chord.
        const auto r = NoteListChords::extractChordsByRootNotes ({ note (12, 0, 4), note (60, 0, 4), note (14, 4, 4), note (62, 4, 4) });
        EXPECT_TRUE (r.errorMessage.isEmpty());
        EXPECT_EQ (describe (r.chords), "60 [0.00 - 4.00] | 62 [4.00 - 8.00]");
    }
    {
        // Notes this high are not taken as roots, and a list without roots gives an empty result
        // without being an error.
        const auto r = NoteListChords::extractChordsByRootNotes ({ note (60, 0, 4), note (64, 0, 4) });
        EXPECT_TRUE (r.chords.isEmpty());
        EXPECT_TRUE (r.errorMessage.isEmpty());
    }
}

TEST (NoteListChords, OverlapRuns)
{
    struct Case
    {
        const char* name;
        DetectionNotes notes;
        juce::String expected;
    };
    // The opener alone decides who joins: 67 starts at 2, before the opener ends at 4, and
    // stretches the chord to 6, but 69 at beat 4 is measured against the opener's end and starts a
    // new chord. One note is enough for a chord here. A zero-length opener cannot hold anything,
    // so the next note opens instead.
    const std::vector<Case> cases {
        { "a long later note lengthens but pulls no more notes in",
          { note (60, 0, 4), note (64, 0, 4), note (67, 2, 4), note (69, 4, 1) }, "60, 64, 67 [0.00 - 6.00] | 69 [4.00 - 5.00]" },
        { "a zero-length opener is skipped", { note (50, 0, 0), note (60, 0, 2), note (64, 1, 1) }, "60, 64 [0.00 - 2.00]" },
        { "equal starts, different lengths", { note (60, 0, 1), note (64, 0, 3) }, "60, 64 [0.00 - 3.00]" },
        { "a start at the opener's end opens the next chord", { note (60, 0, 2), note (64, 2, 2) }, "60 [0.00 - 2.00] | 64 [2.00 - 4.00]" },
        { "empty", {}, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (describe (NoteListChords::extractChordsByOverlap (c.notes)), c.expected);
    }

    // The latest note is given first, so the pitches and the times must be put in order together.
    const auto chords = NoteListChords::extractChordsByOverlap ({ note (67, 2, 4), note (60, 0, 4), note (64, 0, 4) });
    ASSERT_EQ (chords.size(), 1);
    EXPECT_EQ (chords[0].pitchList, "60, 64, 67");
    EXPECT_EQ (chords[0].noteStarts, juce::Array<double> ({ 0.0, 0.0, 2.0 }));
    EXPECT_EQ (chords[0].noteEnds, juce::Array<double> ({ 4.0, 4.0, 6.0 }));
    EXPECT_EQ (chords[0].rootPitch, std::optional<int> (60));

    const auto unnamed = NoteListChords::extractChordsByOverlap ({ note (61, 0, 1), note (60, 0, 1) });
    ASSERT_EQ (unnamed.size(), 1);
    EXPECT_EQ (unnamed[0].rootPitch, std::optional<int> (60));
}

namespace
{
/** The regions' votes as the definition states them: every sample point visited, e + k / 8
    while it lies before f, each asking every note whether it sounds. Only for small lists. */
juce::Array<ChordInfo> votesByVisitingEveryPoint (DetectionNotes notes)
{
    // Sorting makes notes.back() the note that starts last; its end closes the last region, even
    // if an earlier note sounds longer.
    sortByStartBeat (notes);
    juce::Array<ChordInfo> chords;
    if (notes.empty())
        return chords;
    const auto onsets = OnsetRegionChords::detectOnsets (notes, 0.15);
    for (size_t i = 0; i < onsets.size(); ++i)
    {
        const double e = onsets[i], f = i + 1 < onsets.size() ? onsets[i + 1] : notes.back().endBeat();
        if (f - e < 0.25)
            continue;
        // The map keeps its keys in text order, which the search for the winner relies on to
        // settle ties.
        std::map<juce::String, int> tally;
        int qualifying = 0;
        for (int k = 0;; ++k)
        {
            // Each point is computed from k and not by adding up steps, so no rounding error
            // builds up. A region from 0 to 0.25 has the points 0 and 0.125; f itself belongs to
            // the next region.
            const double t = e + k * 0.125;
            if (! (t < f))
                break;
            juce::Array<int> sounding;
            for (const auto& n : notes)
                if (n.noteNumber >= 48 && n.noteNumber <= 84 && n.startBeat <= t && t < n.endBeat())
                    sounding.add (n.noteNumber);
            const auto reduced = OnsetRegionChords::lowestPitchPerPitchClass (sounding);
            // Only samples with three pitch classes enter the total, so silence or thin passages
            // do not lower the confidence.
            if (reduced.size() >= 3)
            {
                ++tally[pitchSetKey (reduced)];
                ++qualifying;
            }
        }
        if (qualifying == 0)
            continue;
        auto winner = tally.begin();
        // The strict comparison keeps the first key among equal counts, so ties go to the earliest
        // in text order.
        for (auto it = tally.begin(); it != tally.end(); ++it)
            if (it->second > winner->second)
                winner = it;
        // Exactly a quarter passes: 4 of 16 is kept, 4 of 20 is not.
        if ((double) winner->second / qualifying < 0.25)
            continue;
        ChordInfo info;
        info.pitchList = winner->first;
        info.startBeat = e;
        info.endBeat = f;
        chords.add (info);
    }
    OnsetRegionChords::mergeDuplicateMidiChords (chords, 0.1);
    return chords;
}
} // namespace

TEST (OnsetRegionChords, OneSweepVotesAsVisitingEverySamplePointDoes)
{
    // The sweep counts the points between two note edges at once; it must find the chords,
    // regions and merges of the definition for lists of every shape: overlapping and nested
    // notes, notes held across regions, notes of no length, starts on and off the grid.
    std::mt19937 random (20261231u);
    auto uniform = [&random] (double a, double b) { return a + (b - a) * (double) (random() % 100000) / 100000.0; };

    for (int seed = 0; seed < 400; ++seed)
    {
        // This number is only the list's position. The generator is seeded once and runs on, so
        // list 5 can be rebuilt only after drawing the five before it.
        SCOPED_TRACE (seed);
        DetectionNotes notes;
        const int count = 3 + (int) (random() % 40);
        for (int i = 0; i < count; ++i)
        {
            // About a third of the starts lie on the 1/8 grid, where a note edge can fall exactly
            // on a sample point and the half-open comparisons matter. One length in ten is forced
            // to zero.
            const double start = random() % 3 == 0 ? (double) (random() % 64) / 8.0 : uniform (0.0, 8.0);
            const double length = random() % 10 == 0 ? 0.0 : (random() % 3 == 0 ? (double) (random() % 32) / 8.0 : uniform (0.0, 4.0));
            // Pitches run from 45 to 88, so they pass both limits of the voting range.
            notes.push_back (note (45 + (int) (random() % 44), start, length, 1 + (int) (random() % 127)));
        }

        const auto expected = votesByVisitingEveryPoint (notes);
        CapturingLogger quiet;
        auto sweptNotes = notes;
        const auto swept = OnsetRegionChords::extractChordsHybrid (sweptNotes, 120.0);
        // This stops the test on a difference, so the loop below can index both lists with one
        // counter. The loop then compares the times exactly, where the text would hide differences
        // under two decimals.
        ASSERT_EQ (describe (swept), describe (expected));
        for (int c = 0; c < swept.size(); ++c)
        {
            EXPECT_EQ (swept[c].startBeat, expected[c].startBeat);
            EXPECT_EQ (swept[c].endBeat, expected[c].endBeat);
        }
    }
}

TEST (OnsetRegionChords, AChordHeldForHundredsOfMillionsOfBeatsCostsNoMoreThanAShortOne)
{
    // 2^31 sample points in one region: the sampling took a quarter of an hour.
    CapturingLogger log;
    // 268435455 * 8 = 2147483640 points, which just fits in a signed 32-bit integer. No time limit
    // is checked; visiting each point would show as a very slow test.
    auto notes = triad (0.0, 268435455.0);
    const auto chords = OnsetRegionChords::extractChordsHybrid (notes, 120.0);
    ASSERT_EQ (chords.size(), 1);
    EXPECT_EQ (chords[0].pitchList, "48, 52, 55");
    EXPECT_TRUE (log.contains ("  Best chord: 48, 52, 55 (confidence: 100.0%)"));
}

TEST (OnsetRegionChords, AnExitRequestEndsTheSweepWithoutChords)
{
    DetectionNotes notes;
    for (int i = 0; i < 5000; ++i)
    {
        // Only the lowest note changes, so neighbouring regions never hold equal chords and are
        // not merged. When i % 5 is 4 it becomes a second 52, leaving two pitches and no chord.
        const auto chord = triad (i * 2.0, 2.0, 48 + i % 5);
        notes.insert (notes.end(), chord.begin(), chord.end());
    }
    CapturingLogger log;
    int asked = 0;
    auto copy = notes;
    // The third question is answered with yes. The count of exactly 3 shows that the sweep does
    // not ask again afterwards, and the empty result that chords already found are not handed out.
    EXPECT_TRUE (OnsetRegionChords::extractChordsHybrid (copy, 120.0, [&asked] { return ++asked == 3; }).isEmpty());
    EXPECT_EQ (asked, 3);
    // This must be checked before the second run, which writes to the same log.
    EXPECT_FALSE (log.contains ("=== extractChordsHybrid (MIDI) END ==="));

    // Without the request all 5,000 regions are voted on; the first thousand are logged.
    copy = notes;
    EXPECT_FALSE (OnsetRegionChords::extractChordsHybrid (copy, 120.0, [] { return false; }).isEmpty());
    // Regions are numbered from 0 and last 2 beats, so number 999 is the thousandth and starts at
    // 1998; 5000 - 1000 leaves the 4000 that are only counted.
    EXPECT_TRUE (log.contains ("Region 999: [1998.00 - 2000.00]"));
    EXPECT_FALSE (log.contains ("Region 1000: ["));
    EXPECT_TRUE (log.contains ("... and 4000 more regions, not listed"));
}
