/*
 * Checks how note events timed in seconds become chords timed in beats, and which short notes may
 * join a chord. Most tests are tables: each row feeds events or chords to one function and
 * compares pitch lists, spans or log lines. Extraction gives note times counted from the start of
 * the piece; a separate call then makes them relative to their chord. Merging and short note
 * validation are also tested alone, on hand-made chords and clusters.
 */
#include "detect/chords/LongNoteChords.h"
#include "detect/chords/ShortNoteValidation.h"

#include "DetectTestSupport.h"

#include <gtest/gtest.h>

using namespace brc;
using orvelle::test::detect::CapturingLogger;
using orvelle::test::detect::event;

namespace
{
juce::StringArray pitchLists (const juce::Array<ChordInfo>& chords)
{
    juce::StringArray out;
    for (const auto& c : chords)
        out.add (c.pitchList);
    return out;
}

// Fills in just the pitch list and the span in beats, which is all the merging test looks at.
ChordInfo chord (const juce::String& pitches, double start, double end)
{
    ChordInfo c;
    c.pitchList = pitches;
    c.startBeat = start;
    c.endBeat = end;
    return c;
}
} // namespace

TEST (LongNoteChords, GroupingTable)
{
    struct Case
    {
        const char* name;
        std::vector<NoteEvent> notes;
        juce::StringArray expected;
    };
    // Events give pitch, start and end in seconds, and amplitude. Some rows sit on either side of
    // a limit: an upper octave at 0.15 / 0.8 = 0.19 of the lower note goes, at 0.2 / 0.8 = 0.25 it
    // stays; a bass that overlaps the next chord by 0.1 s joins it, by 0.05 s it does not.
    const std::vector<Case> cases {
        { "0.16 s opens its own cluster, which is dropped; the note still joins by overlap",
          { event (48, 0.0, 1.0, 0.8), event (52, 0.10, 1.1, 0.8), event (55, 0.16, 1.16, 0.8) }, { "48, 52, 55" } },
        { "a bass ringing 0.1 s into the next chord belongs to both",
          { event (48, 0.0, 1.1, 0.8), event (52, 0.0, 1.0, 0.8), event (55, 0.0, 1.0, 0.8),
            event (53, 1.0, 2.0, 0.8), event (57, 1.0, 2.0, 0.8) },
          { "48, 52, 55", "48, 53, 57" } },
        { "ringing 0.05 s, only to the first",
          { event (48, 0.0, 1.05, 0.8), event (52, 0.0, 1.0, 0.8), event (55, 0.0, 1.0, 0.8),
            event (53, 1.0, 2.0, 0.8), event (57, 1.0, 2.0, 0.8) },
          { "48, 52, 55", "53, 57" } },
        { "a quiet upper octave is dropped", { event (48, 0, 1, 0.8), event (52, 0, 1, 0.5), event (60, 0, 1, 0.15) }, { "48, 52" } },
        { "at a quarter of the lower one it stays", { event (48, 0, 1, 0.8), event (52, 0, 1, 0.5), event (60, 0, 1, 0.2) }, { "48, 52, 60" } },
        { "notes outside 36 to 96 never take part",
          { event (35, 0, 1, 0.9), event (48, 0, 1, 0.8), event (52, 0, 1, 0.8), event (97, 0, 1, 0.9) }, { "48, 52" } },
        { "a lone long note is no chord", { event (48, 0, 1, 0.8), event (60, 2, 3, 0.8) }, {} },
        { "only short notes", { event (48, 0, 0.2, 0.8), event (52, 0, 0.2, 0.8) }, {} },
        { "a validated short note joins", { event (48, 0, 1, 0.8), event (52, 0, 1, 0.8), event (62, 0.1, 0.2, 0.3) }, { "48, 52, 62" } },
        { "a short note at the cluster's end joins none", { event (48, 0, 1, 0.8), event (52, 0, 1, 0.8), event (62, 1.0, 1.1, 0.3) }, { "48, 52" } },
        { "equal neighbours join", { event (48, 0, 1, 0.8), event (52, 0, 1, 0.8), event (48, 1, 2, 0.8), event (52, 1, 2, 0.8) }, { "48, 52" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CapturingLogger log;
        EXPECT_EQ (pitchLists (extractChordsFromLongNotes ({}, c.notes, 120.0)), c.expected);
    }
}

TEST (LongNoteChords, RecordsAreInAbsoluteBeats)
{
    CapturingLogger log;
    // The events arrive as 55, 48, 52, while the record lists them by rising pitch; its starts,
    // ends and velocities follow that same order.
    const auto chords = extractChordsFromLongNotes ({}, { event (55, 0.52, 1.5, 0.5), event (48, 0.5, 2.0, 0.8), event (52, 0.5, 1.5, 0.999) }, 90.0);
    ASSERT_EQ (chords.size(), 1);
    const auto& c = chords.getReference (0);
    // 90 bpm is 1.5 beats a second, so the chord from 0.5 s to 2.0 s runs from beat 0.75 to beat
    // 3.
    const double b = 90.0 / 60.0;
    EXPECT_EQ (c.pitchList, "48, 52, 55");
    EXPECT_DOUBLE_EQ (c.startBeat, 0.5 * b);
    EXPECT_DOUBLE_EQ (c.endBeat, 2.0 * b);
    EXPECT_EQ (c.noteStarts, juce::Array<double> ({ 0.5 * b, 0.5 * b, 0.52 * b }));
    EXPECT_EQ (c.noteEnds, juce::Array<double> ({ 2.0 * b, 1.5 * b, 1.5 * b }));
    // Amplitude times 127 is cut off, not rounded: 0.8 gives 101.6 and so 101, 0.999 gives 126.87
    // and so 126, 0.5 gives 63.5 and so 63.
    EXPECT_EQ (c.velocities, juce::Array<int> ({ 101, 126, 63 }));
    EXPECT_EQ (c.rootPitch, std::optional<int> (48));
    EXPECT_TRUE (log.contains ("=== extractChordsFromLongNotes START ==="));
    EXPECT_TRUE (log.contains ("  Chord 0: 48, 52, 55 [0.75 - 3.00]"));
}

TEST (LongNoteChords, DeliveredNoteTimesCountFromEachChordsStart)
{
    // At 120 bpm (two beats a second): C3 E3 G3 from 0 s, then F3 A3 from 1 s with the C3 held
    // across into the second chord. Each chord's notes start at its own beat 0; the held C3 is
    // in the second chord from that chord's start to its own end.
    CapturingLogger log;
    auto chords = extractChordsFromLongNotes ({}, { event (48, 0.0, 2.0, 0.8), event (52, 0.0, 1.0, 0.6), event (55, 0.02, 1.0, 0.6),
                                                    event (53, 1.0, 2.0, 0.6), event (57, 1.05, 2.0, 0.6) },
                                             120.0);
    // Rewrites the chords in place; until this call the note times are absolute beats, as in the
    // test above.
    makeNoteTimesRelativeToChord (chords);
    // Fatal on a mismatch, since the loop below reads two chords by index.
    ASSERT_EQ (pitchLists (chords), juce::StringArray ({ "48, 52, 55", "48, 53, 57" }));

    struct Expected
    {
        double startBeat;
        juce::Array<double> starts, ends;
    };
    // The second chord starts at 1 s, which is beat 2. Its A3 starts at 1.05 s, beat 2.1, and so
    // 0.1 into the chord. The C3 held from beat 0 is brought up to 0 instead of -2, and its end at
    // beat 4 becomes 2.
    const Expected expected[] = { { 0.0, { 0.0, 0.0, 0.04 }, { 4.0, 2.0, 2.0 } },
                                  { 2.0, { 0.0, 0.0, 0.1 }, { 2.0, 2.0, 2.0 } } };
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        const auto& c = chords.getReference (i);
        EXPECT_DOUBLE_EQ (c.startBeat, expected[i].startBeat);
        ASSERT_EQ (c.noteStarts.size(), 3);
        ASSERT_EQ (c.noteEnds.size(), 3);
        for (int n = 0; n < 3; ++n)
        {
            EXPECT_NEAR (c.noteStarts[n], expected[i].starts[n], 1e-9) << n;
            EXPECT_NEAR (c.noteEnds[n], expected[i].ends[n], 1e-9) << n;
        }
    }
}

TEST (LongNoteChords, DuplicateMerging)
{
    CapturingLogger log;
    struct Case
    {
        const char* name;
        juce::Array<ChordInfo> in;
        std::vector<std::pair<double, double>> spans;
    };
    // Pitch lists must be equal, and the gap may be at most 0.25 beats, that value included: 2.25
    // - 2 merges, 2.3 - 2 does not. Overlapping spans merge to their outer limits, so 3 to 5 and 0
    // to 4 become 0 to 5.
    const std::vector<Case> cases {
        { "0.25 beats apart merge", { chord ("48, 52, 55", 0, 2), chord ("48, 52, 55", 2.25, 4) }, { { 0, 4 } } },
        { "0.3 beats apart stay", { chord ("48, 52, 55", 0, 2), chord ("48, 52, 55", 2.3, 4) }, { { 0, 2 }, { 2.3, 4 } } },
        { "different lists never merge", { chord ("48, 52, 55", 0, 2), chord ("48, 52, 55, 59", 2, 4) }, { { 0, 2 }, { 2, 4 } } },
        { "unsorted input, overlaps merge", { chord ("48, 52", 3, 5), chord ("48, 52", 0, 4) }, { { 0, 5 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A copy, because merging changes the array it is given and the table is const.
        auto chords = c.in;
        mergeDuplicateChords (chords, 0.25);
        ASSERT_EQ (static_cast<size_t> (chords.size()), c.spans.size());
        for (int i = 0; i < chords.size(); ++i)
        {
            EXPECT_DOUBLE_EQ (chords[i].startBeat, c.spans[static_cast<size_t> (i)].first);
            EXPECT_DOUBLE_EQ (chords[i].endBeat, c.spans[static_cast<size_t> (i)].second);
        }
    }
}

TEST (ShortNoteValidation, AdmissionTable)
{
    struct Case
    {
        const char* name;
        std::vector<NoteEvent> longNotes;
        std::vector<NoteEvent> shortNotes;
        std::vector<int> admitted; // pitches, in admission order
        const char* logLine;
    };
    // The log line tells which check decides when several could. The 0.07 s note at amplitude 0.2
    // is turned down for its loudness, and G3 over G2 as a harmonic although its pitch class
    // matches too. 72 over 36, three octaves up, is caught by the pitch class check instead.
    const std::vector<Case> cases {
        { "E5 over C3: 28 semitones, a harmonic", { event (48, 0, 1, 0.8) }, { event (76, 0, 0.1, 0.3) }, {}, "        REJECTED: harmonic of pitch 48" },
        { "E5 over C4: 16 semitones", { event (60, 0, 1, 0.8) }, { event (76, 0, 0.1, 0.3) }, { 76 }, "        ACCEPTED: passed all checks" },
        { "G3 over G2: an octave", { event (43, 0, 1, 0.8) }, { event (55, 0, 0.1, 0.3) }, {}, "        REJECTED: harmonic of pitch 43" },
        { "D4 over a C major triad", { event (48, 0, 1, 0.8), event (52, 0, 1, 0.8), event (55, 0, 1, 0.8) },
          { event (62, 0, 0.1, 0.3) }, { 62 }, "        ACCEPTED: passed all checks" },
        { "too short", { event (48, 0, 1, 0.8) }, { event (62, 0, 0.07, 0.3) }, {}, "        REJECTED: duration 0.070s < min 0.08s" },
        { "too quiet comes first", { event (48, 0, 1, 0.8) }, { event (62, 0, 0.07, 0.2) }, {}, "        REJECTED: amplitude 0.20 < threshold 0.25" },
        { "a pitch class the long notes have", { event (36, 0, 1, 0.8) }, { event (72, 0, 0.1, 0.5) }, {},
          "        REJECTED: pitch class duplicate of long note 36" },
        { "repeated notes: the loudest, even as an overtone", { event (50, 0, 1, 0.8) },
          { event (62, 0, 0.09, 0.3), event (62, 0.2, 0.32, 0.5) }, { 62 },
          "        ACCEPTED: repeated notes (skipped harmonic check), keeping loudest (amp=0.50)" },
        { "one repeat too short rejects all", { event (50, 0, 1, 0.8) },
          { event (62, 0, 0.09, 0.3), event (62, 0.2, 0.32, 0.5), event (62, 0.4, 0.45, 0.9) }, {},
          "        REJECTED: not all notes passed duration check" },
        { "MIDI 91", {}, { event (91, 0, 0.1, 0.9) }, {}, "        REJECTED: outside harmonic range [36-90]" },
        { "MIDI 35", {}, { event (35, 0, 0.1, 0.9) }, {}, "        REJECTED: outside harmonic range [36-90]" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        CapturingLogger log;
        NoteCluster cluster;
        // The cluster stores pointers to the table's events, so the loop variable has to be a
        // reference; the address of a copy would dangle after each pass.
        for (const auto& n : c.longNotes)
            cluster.longNotes.push_back (&n);
        for (const auto& n : c.shortNotes)
            cluster.shortNotes.push_back (&n);
        validateShortNotes (cluster, 0.25, 0.08);

        std::vector<int> admitted;
        for (const auto* n : cluster.validatedShortNotes)
            admitted.push_back (n->pitch);
        EXPECT_EQ (admitted, c.admitted);
        // Picks out the row with two repeated notes. The pointer must be that of the second event,
        // the one with amplitude 0.5; a matching pitch alone would not show which of the two was
        // kept.
        if (c.admitted.size() == 1 && c.shortNotes.size() == 2)
        {
            EXPECT_EQ (cluster.validatedShortNotes.front(), &c.shortNotes[1]);
        }
        EXPECT_TRUE (log.contains (c.logLine)) << log.lines().joinIntoString ("\n");
    }
}
