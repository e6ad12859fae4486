/*
 * Checks the clean-up of transcribed notes from onset peaks to joined fragments. Synthetic onset
 * grids go through peak detection first, then through clustering, which moves note starts onto
 * those peaks and drops weak overtones that share one. The scale filter and the joining of
 * fragments are tested apart from the onsets, on hand-made notes. The tests share one set of
 * options with fixed thresholds, and the scale test changes only the key fields in its own copy.
 */
#include "detect/chords/NoteCleanup.h"

#include "DetectTestSupport.h"

#include <gtest/gtest.h>

using namespace brc;
using orvelle::test::detect::event;
using orvelle::test::detect::note;

namespace
{
double frameTime (int frame)
{
    return frame / transcriptionFrameRate;
}

/** An onset posteriorgram with a triangular burst (strengths 1, 3, 1) centred on each frame. */
Posteriorgram onsetBursts (int frames, const std::vector<int>& centres)
{
    // Centres must lie at least one frame inside the grid, since the frames on both sides are
    // written as well.
    Posteriorgram p (static_cast<size_t> (frames), std::vector<float> (88, 0.0f));
    for (auto c : centres)
    {
        // Three bins of 1 make the centre frame sum to 3, against 1 for each neighbour, so the
        // burst has one clear maximum.
        for (int b = 0; b < 3; ++b)
            p[static_cast<size_t> (c)][static_cast<size_t> (b)] = 1.0f;
        p[static_cast<size_t> (c - 1)][0] = 1.0f;
        p[static_cast<size_t> (c + 1)][0] = 1.0f;
    }
    return p;
}

// The snap tolerance of 200 ms is what the 0.15 s, 0.21 s and 0.5 s distances in the tests below
// are measured against. Fields not set here keep their defaults.
NoteOptions runOptions()
{
    NoteOptions o;
    o.ghostAmplitudeRatio = 0.5f;
    o.onsetPeakThreshold = 0.5f;
    o.peakWindowFrames = 10;
    o.snapToleranceMs = 200.0f;
    return o;
}
} // namespace

TEST (NoteCleanup, OnsetPeaks)
{
    const auto options = runOptions();
    {
        // Bursts 5 frames apart: only the earlier one counts.
        const auto peaks = NoteCleanup::detectOnsetPeaks (options, onsetBursts (60, { 10, 15, 40 }));
        ASSERT_EQ (peaks.size(), 2u);
        EXPECT_DOUBLE_EQ (peaks[0], frameTime (10));
        EXPECT_DOUBLE_EQ (peaks[1], frameTime (40));
    }
    {
        // Frame 0 is a peak on its threshold alone; the next burst is exactly W frames later.
        auto p = onsetBursts (60, { 10 });
        // Frame 0 has no earlier neighbour to rise above, so its strength of 2 must be enough. The
        // burst at frame 10 shows that a distance equal to peakWindowFrames already counts as
        // separate, while the 5 frames above did not.
        p[0][5] = 2.0f;
        const auto peaks = NoteCleanup::detectOnsetPeaks (options, p);
        ASSERT_EQ (peaks.size(), 2u);
        EXPECT_DOUBLE_EQ (peaks[0], 0.0);
        EXPECT_DOUBLE_EQ (peaks[1], frameTime (10));
    }
    {
        // A bump on a loud floor is not prominent enough (less than 0.3 above its surroundings).
        Posteriorgram p (40, std::vector<float> (88, 0.0f));
        for (auto& row : p)
            row[0] = 2.0f;
        // Row 20 sums to 2.6 over a floor of 2.0. The rise of 0.6 would pass a margin of 0.3 in
        // raw strength, but it is only 0.6 / 2.6 = 0.23 of the largest sum. Frame 0 is still
        // reported, as the floor itself is over the threshold.
        p[20][1] = 0.6f;
        EXPECT_EQ (NoteCleanup::detectOnsetPeaks (options, p), std::vector<double> { 0.0 });
    }
    EXPECT_TRUE (NoteCleanup::detectOnsetPeaks (options, {}).empty());
}

TEST (NoteCleanup, StartsSnapToTheNearestPeak)
{
    // Peaks at frames 5 (before 0.1 s), 50, 70 and 150.
    const auto onsets = onsetBursts (200, { 5, 50, 70, 150 });
    const double p5 = frameTime (5), p50 = frameTime (50), p70 = frameTime (70), p150 = frameTime (150);

    struct Case
    {
        const char* name;
        double start;
        double expected;
    };
    // Frames 50 and 70 are close enough to compete for one note, so those two cases show that the
    // distance decides and not the order of the peaks. The start 0.25 s after frame 5 is beyond
    // the usual 0.2 s and snaps only through the wider tolerance of an early first peak.
    const std::vector<Case> cases {
        { "0.15 s after a peak", p150 + 0.15, p150 },
        { "0.21 s before a peak stays", p150 - 0.21, p150 - 0.21 },
        { "nearer the earlier of two close peaks", p50 + 0.05, p50 },
        { "nearer the later of two close peaks", p70 - 0.05, p70 },
        { "first peak before 0.1 s: wider tolerance", p5 + 0.25, p5 },
        { "after the last peak", p150 + 0.05, p150 },
        { "far from every peak", p150 + 0.5, p150 + 0.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto raw = event (60, c.start, c.start + 1.0, 0.8);
        const auto out = NoteCleanup::applyOnsetClustering (runOptions(), { raw }, onsets);
        ASSERT_EQ (out.size(), 1u);
        EXPECT_NEAR (out[0].startTime, c.expected, 1e-6);
        // The exact comparison of doubles works because the cases that stay put write the same
        // expression in both columns.
        if (c.expected == c.start)
        {
            EXPECT_EQ (out[0].startFrame, raw.startFrame);
            EXPECT_DOUBLE_EQ (out[0].endTime, raw.endTime);
        }
        else
        {
            // The expected shift repeats the arithmetic under test: the peak time is rounded to
            // float, and the distance in frames is cut towards zero, so -4.3 frames become -4 and
            // not -5. Leaving out either step could put the result one frame off.
            const auto shift = static_cast<int> ((static_cast<double> (static_cast<float> (c.expected)) - raw.startTime) * transcriptionFrameRate);
            EXPECT_EQ (out[0].startFrame, raw.startFrame + shift);
            EXPECT_EQ (out[0].endFrame, raw.endFrame + shift);
            EXPECT_NEAR (out[0].endTime, raw.endTime, 1e-6); // the end keeps its time
        }
    }

    // Without peaks or rows the notes come back unchanged.
    const auto raw = event (60, 0.33, 1.0, 0.5);
    EXPECT_DOUBLE_EQ (NoteCleanup::applyOnsetClustering (runOptions(), { raw }, {})[0].startTime, 0.33);
}

TEST (NoteCleanup, WeakOvertonesOfAClusterAreGhosts)
{
    const auto onsets = onsetBursts (200, { 100 });
    // A start 0.01 s after the peak puts the notes in one cluster; the note at t + 0.5 is out of
    // reach of the snap and so escapes the ghost test.
    const double t = frameTime (100) + 0.01;

    struct Case
    {
        const char* name;
        std::vector<NoteEvent> notes;
        std::vector<int> kept;
    };
    // Against a loudest note of 0.8, an octave of 0.3 is 0.375 of it and falls under the ratio of
    // 0.5, while 0.5 is 0.625 of it and stays. The intervals dropped are 7, 12, 19 and 24
    // semitones above the loudest note. Survivors keep their input order, as { 72, 67 } shows.
    const std::vector<Case> cases {
        { "octave below the ratio", { event (60, t, t + 1, 0.8), event (72, t, t + 1, 0.3) }, { 60 } },
        { "octave at the ratio stays", { event (60, t, t + 1, 0.8), event (72, t, t + 1, 0.5) }, { 60, 72 } },
        { "fifth and twelfth", { event (48, t, t + 1, 0.9), event (55, t, t + 1, 0.2), event (67, t, t + 1, 0.2) }, { 48 } },
        { "two octaves", { event (48, t, t + 1, 0.9), event (72, t, t + 1, 0.2) }, { 48 } },
        { "a third is no overtone", { event (60, t, t + 1, 0.9), event (64, t, t + 1, 0.1) }, { 60, 64 } },
        { "below the loudest is never a ghost", { event (72, t, t + 1, 0.9), event (67, t, t + 1, 0.1) }, { 72, 67 } },
        { "unclustered notes are kept", { event (60, t, t + 1, 0.9), event (72, t + 0.5, t + 1, 0.1) }, { 60, 72 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<int> kept;
        for (const auto& n : NoteCleanup::applyOnsetClustering (runOptions(), c.notes, onsets))
            kept.push_back (n.pitch);
        EXPECT_EQ (kept, c.kept);
    }
}

TEST (NoteCleanup, ScalesAndTheKeyFilter)
{
    // The key counts semitones from A, so the root's pitch class is (key + 9) % 12: key 3 gives 0
    // (C), key 0 gives 9 (A) and key 9 gives 6 (F#). The degrees start at the root and wrap past
    // 11, so the array is not sorted.
    EXPECT_EQ (NoteCleanup::buildScale (3, 1), (std::array<int, 7> { 0, 2, 4, 5, 7, 9, 11 }));   // C major
    EXPECT_EQ (NoteCleanup::buildScale (0, 2), (std::array<int, 7> { 9, 11, 0, 2, 4, 5, 7 }));   // A minor
    EXPECT_EQ (NoteCleanup::buildScale (9, 1), (std::array<int, 7> { 6, 8, 10, 11, 1, 3, 5 }));  // F# major
    EXPECT_EQ (NoteCleanup::buildScale (3, 0), (std::array<int, 7> {}));

    auto withBends = [] (int pitch, int bendSum) {
        auto e = event (pitch, 0.0, 1.0, 0.5);
        e.pitchBends = { bendSum };
        return e;
    };

    struct Case
    {
        const char* name;
        int keyRoot, scaleType, mode;
        std::vector<NoteEvent> notes;
        std::vector<int> expected;
    };
    // Mode 1 drops a note outside the scale; mode 0 moves it a semitone the way its bends lean,
    // and upwards when they sum to 0. At the edges the range wins over the bends: 21 bent down
    // would become 20, so it goes to 22, and 108 bent up goes to 107 instead of 109.
    const std::vector<Case> cases {
        { "no scale keeps the range", 3, 0, 1, { withBends (20, 0), withBends (61, 0), withBends (109, 0) }, { 61 } },
        { "drop outside C major", 3, 1, 1, { withBends (60, 0), withBends (61, 0), withBends (62, 0) }, { 60, 62 } },
        { "move by the bends", 3, 1, 0, { withBends (61, -2), withBends (61, 3), withBends (61, 0) }, { 60, 62, 62 } },
        { "F# major edges turn around", 9, 1, 0, { withBends (21, -1), withBends (108, 1) }, { 22, 107 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto options = runOptions();
        options.keyRoot = c.keyRoot;
        options.scaleType = c.scaleType;
        options.outOfScaleMode = c.mode;
        std::vector<int> pitches;
        for (const auto& n : NoteCleanup::postProcessNotes (options, c.notes))
            pitches.push_back (n.pitch);
        EXPECT_EQ (pitches, c.expected);
    }
}

TEST (NoteCleanup, FragmentsOfOnePitchJoin)
{
    orvelle::test::detect::CapturingLogger log;
    struct Span
    {
        int pitch;
        double start, length;
    };
    struct Case
    {
        const char* name;
        DetectionNotes notes;
        std::vector<Span> expected;
    };
    // A join runs from the first start to the last end: 1.03 + 0.97 = 2.0 leaves a gap of 0.02 to
    // the third fragment, and the result is 3 beats long. Each note is measured against the
    // previous one of its pitch. So the note at 3.02 is compared with the inner one ending at 1.5,
    // not with the long one ending at 3, and stays apart.
    const std::vector<Case> cases {
        { "three fragments", { note (60, 0, 1), note (60, 1.03, 0.97), note (60, 2.02, 0.98) }, { { 60, 0, 3 } } },
        { "a gap of 0.06 stays", { note (60, 0, 1), note (60, 1.06, 1) }, { { 60, 0, 1 }, { 60, 1.06, 1 } } },
        { "an overlap within 0.001 joins", { note (60, 0, 1), note (60, 0.9995, 1) }, { { 60, 0, 1.9995 } } },
        { "an overlap of 0.002 does not", { note (60, 0, 1), note (60, 0.998, 1) }, { { 60, 0, 1 }, { 60, 0.998, 1 } } },
        { "a fragment inside another is no join", { note (60, 0, 3), note (60, 1, 0.5), note (60, 3.02, 1) },
          { { 60, 0, 3 }, { 60, 1, 0.5 }, { 60, 3.02, 1 } } },
        { "other pitches in between", { note (60, 0, 1), note (64, 0.5, 1), note (60, 1.02, 1) }, { { 60, 0, 2.02 }, { 64, 0.5, 1 } } },
        { "empty", {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto notes = c.notes;
        NoteCleanup::consolidateFragmentedNotes (notes, 0.05);
        // The sizes must agree before the loop indexes both lists, so a mismatch ends the test
        // here.
        ASSERT_EQ (notes.size(), c.expected.size());
        for (size_t i = 0; i < notes.size(); ++i)
        {
            EXPECT_EQ (notes[i].noteNumber, c.expected[i].pitch);
            EXPECT_NEAR (notes[i].startBeat, c.expected[i].start, 1e-9);
            EXPECT_NEAR (notes[i].lengthInBeats, c.expected[i].length, 1e-9);
        }
    }
}
