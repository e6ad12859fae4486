#include "detect/transcription/NoteConverter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace brc;

namespace
{
constexpr double frameSeconds = 256.0 / 22050.0;

Posteriorgram grid (int frames, int bins = 88)
{
    return Posteriorgram (static_cast<size_t> (frames), std::vector<float> (static_cast<size_t> (bins), 0.0f));
}

void fill (Posteriorgram& p, int bin, int from, int to, float value)
{
    for (int f = from; f < to; ++f)
        p[static_cast<size_t> (f)][static_cast<size_t> (bin)] = value;
}

/** Settings with fixed thresholds and the run's frame counts (E = 3, L = 4). */
NoteConversionParams params (bool energyPass = false)
{
    NoteConversionParams p;
    p.onsetThreshold = 0.5f;
    p.frameThreshold = 0.3f;
    p.minNoteLengthMs = 100.0f;
    p.energyToleranceMs = 70.0f;
    p.inferOnsets = false;
    p.energyPass = energyPass;
    p.pitchBendMode = 0;
    return p;
}

struct Span
{
    int pitch, start, end;
    bool operator== (const Span& o) const { return pitch == o.pitch && start == o.start && end == o.end; }
};

std::vector<Span> spans (const std::vector<NoteEvent>& events)
{
    std::vector<Span> out;
    for (const auto& e : events)
        out.push_back ({ e.pitch, e.startFrame, e.endFrame });
    return out;
}

void PrintTo (const Span& s, std::ostream* os)
{
    *os << "{" << s.pitch << ", " << s.start << ", " << s.end << "}";
}
} // namespace

TEST (NoteConverter, FrameCountsAndPitches)
{
    EXPECT_EQ (NoteConverter::msToFrameCount (70.0f), 3);
    EXPECT_EQ (NoteConverter::msToFrameCount (100.0f), 4);
    EXPECT_EQ (NoteConverter::msToFrameCount (47.0f), 2);

    EXPECT_EQ (NoteConverter::hzToMidi (440.0f), 69);
    EXPECT_EQ (NoteConverter::hzToMidi (261.63f), 60);
    EXPECT_EQ (NoteConverter::hzToMidi (27.5f), 21);
    EXPECT_EQ (NoteConverter::hzToMidi (4186.0f), 108);
    EXPECT_EQ (NoteConverter::hzToMidi (452.8f), 69);  // just under a quarter tone sharp
    EXPECT_EQ (NoteConverter::hzToMidi (453.0f), 70);  // just over it
}

TEST (NoteConverter, OnsetPassTable)
{
    // Each case: activity spans of one pitch (bin 39 = MIDI 60) with an onset at the first
    // frame of the first span, and the notes expected.
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> active;
        int frames;
        std::vector<Span> expected;
    };
    const std::vector<Case> cases {
        { "plain note, three quiet frames end it", { { 5, 15 } }, 30, { { 60, 5, 15 } } },
        { "four frames are too short", { { 5, 9 } }, 30, {} },
        { "five frames are kept", { { 5, 10 } }, 30, { { 60, 5, 10 } } },
        { "two quiet frames do not end a note", { { 5, 10 }, { 12, 17 } }, 30, { { 60, 5, 17 } } },
        { "three quiet frames do", { { 5, 10 }, { 13, 18 } }, 30, { { 60, 5, 10 } } },
        { "activity to the end stops at N - 1", { { 5, 20 } }, 20, { { 60, 5, 19 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto frames = grid (c.frames), onsets = grid (c.frames);
        for (auto [from, to] : c.active)
            fill (frames, 39, from, to, 0.9f);
        onsets[static_cast<size_t> (c.active.front().first)][39] = 0.9f;

        const auto events = NoteConverter::convert (frames, onsets, {}, params());
        EXPECT_EQ (spans (events), c.expected);
        for (const auto& e : events)
        {
            EXPECT_DOUBLE_EQ (e.startTime, e.startFrame * frameSeconds);
            EXPECT_DOUBLE_EQ (e.endTime, e.endFrame * frameSeconds);
            EXPECT_TRUE (e.pitchBends.empty());
        }
    }
}

TEST (NoteConverter, OnsetPeaksNeedTheThresholdAndTheirNeighbours)
{
    auto frames = grid (40);
    fill (frames, 39, 5, 15, 0.9f);
    fill (frames, 43, 20, 30, 0.9f);

    auto onsets = grid (40);
    onsets[5][39] = 0.45f;  // below the onset threshold: no note
    onsets[20][43] = 0.6f;
    onsets[21][43] = 0.7f;  // the larger neighbour starts the note, not frame 20

    const auto events = NoteConverter::convert (frames, onsets, {}, params());
    EXPECT_EQ (spans (events), (std::vector<Span> { { 64, 21, 30 } }));
}

TEST (NoteConverter, OnsetNotesClaimTheirNeighbourBins)
{
    auto frames = grid (30), onsets = grid (30);
    fill (frames, 39, 5, 15, 0.9f);
    fill (frames, 40, 5, 15, 0.8f); // the semitone above: consumed with the note
    onsets[5][39] = 0.9f;

    const auto events = NoteConverter::convert (frames, onsets, {}, params (true));
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].pitch, 60);
    EXPECT_NEAR (events[0].amplitude, 0.9, 1e-6);
}

TEST (NoteConverter, EnergyPassFindsNotesWithoutOnsets)
{
    auto frames = grid (40), onsets = grid (40);
    fill (frames, 39, 10, 20, 0.8f);
    fill (frames, 50, 25, 28, 0.9f); // three frames only: too short

    EXPECT_TRUE (NoteConverter::convert (frames, onsets, {}, params (false)).empty());

    const auto events = NoteConverter::convert (frames, onsets, {}, params (true));
    // The energy note's end is one frame before the onset pass's rule would put it.
    EXPECT_EQ (spans (events), (std::vector<Span> { { 60, 10, 19 } }));
    EXPECT_NEAR (events[0].amplitude, 0.8, 1e-6);
}

TEST (NoteConverter, SilenceGivesNoNotesEvenWithInferredOnsets)
{
    auto p = params (true);
    p.inferOnsets = true;
    const auto frames = grid (50), onsets = grid (50);
    EXPECT_TRUE (NoteConverter::convert (frames, onsets, {}, p).empty());
    EXPECT_TRUE (NoteConverter::convert ({}, {}, {}, p).empty());

    const auto inferred = NoteConverter::getInferredOnsets (onsets, frames, 2);
    EXPECT_TRUE (std::isnan (inferred[10][10]));
}

TEST (NoteConverter, InferredOnsetsFollowRisesOfActivity)
{
    auto frames = grid (20), onsets = grid (20);
    fill (frames, 10, 5, 20, 1.0f);   // a step up at frame 5
    fill (frames, 20, 8, 20, 0.5f);   // a half step at frame 8
    onsets[2][30] = 0.6f;             // the strongest onset anywhere

    const auto inferred = NoteConverter::getInferredOnsets (onsets, frames, 2);
    EXPECT_FLOAT_EQ (inferred[5][10], 0.6f);   // the largest rise, scaled to the largest onset
    EXPECT_FLOAT_EQ (inferred[8][20], 0.3f);   // half the rise, half the onset
    EXPECT_FLOAT_EQ (inferred[9][20], 0.0f);   // the rise over two frames counts only once
    EXPECT_FLOAT_EQ (inferred[2][30], 0.6f);   // given onsets stay
    EXPECT_FLOAT_EQ (inferred[1][10], 0.0f);   // the first two frames never rise

    // With inferred onsets, the step starts a note where no onset was given.
    auto p = params();
    p.inferOnsets = true;
    auto bounded = frames;
    fill (bounded, 10, 15, 20, 0.0f);
    fill (bounded, 20, 8, 20, 0.0f);
    const auto events = NoteConverter::convert (bounded, onsets, {}, p);
    EXPECT_EQ (spans (events), (std::vector<Span> { { 31, 5, 15 } }));
}

TEST (NoteConverter, SamePitchOverlapsMerge)
{
    auto e = [] (int pitch, int start, int end, double amp) {
        NoteEvent n;
        n.pitch = pitch;
        n.startFrame = start;
        n.endFrame = end;
        n.startTime = start * frameSeconds;
        n.endTime = end * frameSeconds;
        n.amplitude = amp;
        return n;
    };

    struct Case
    {
        const char* name;
        std::vector<NoteEvent> in;
        std::vector<Span> expected;
        double firstAmplitude;
    };
    const std::vector<Case> cases {
        { "two overlapping", { e (60, 0, 10, 0.3), e (60, 5, 20, 0.7) }, { { 60, 0, 20 } }, 0.7 },
        { "three in a chain", { e (60, 0, 10, 0.5), e (64, 2, 6, 0.4), e (60, 8, 15, 0.2), e (60, 14, 30, 0.6) },
          { { 60, 0, 30 }, { 64, 2, 6 } }, 0.6 },
        { "touching is no overlap", { e (60, 0, 10, 0.5), e (60, 10, 20, 0.9) }, { { 60, 0, 10 }, { 60, 10, 20 } }, 0.5 },
        { "other pitches stay", { e (60, 0, 10, 0.5), e (62, 5, 20, 0.9) }, { { 60, 0, 10 }, { 62, 5, 20 } }, 0.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto events = c.in;
        NoteConverter::mergeOverlappingSamePitchNotes (events);
        EXPECT_EQ (spans (events), c.expected);
        EXPECT_DOUBLE_EQ (events[0].amplitude, c.firstAmplitude);
        EXPECT_DOUBLE_EQ (events[0].endTime, events[0].endFrame * frameSeconds);
    }
}

TEST (NoteConverter, PitchBendsFollowTheContourNearTheNote)
{
    auto frames = grid (30), onsets = grid (30);
    fill (frames, 0, 5, 15, 0.9f);    // MIDI 21: window bins 0 to 25, Gaussian offset 25
    fill (frames, 39, 5, 15, 0.9f);   // MIDI 60: contour bin 117
    onsets[5][0] = 0.9f;
    onsets[5][39] = 0.9f;

    auto contour = grid (30, 264);
    for (int f = 5; f < 15; ++f)
    {
        contour[static_cast<size_t> (f)][3] = 0.9f;                       // 3 bins above MIDI 21
        contour[static_cast<size_t> (f)][static_cast<size_t> (f < 10 ? 115 : 118)] = 0.9f;
        contour[static_cast<size_t> (f)][140] = 1.0f;                     // outside the window
    }

    auto p = params();
    p.pitchBendMode = 2;
    const auto events = NoteConverter::convert (frames, onsets, contour, p);
    ASSERT_EQ (events.size(), 2u);
    const auto& low = events[0].pitch == 21 ? events[0] : events[1];
    const auto& mid = events[0].pitch == 21 ? events[1] : events[0];
    EXPECT_EQ (low.pitchBends, std::vector<int> (10, 3));
    EXPECT_EQ (mid.pitchBends, (std::vector<int> { -2, -2, -2, -2, -2, 1, 1, 1, 1, 1 }));

    // Mode 1 clears the bends of notes that overlap in time.
    p.pitchBendMode = 1;
    for (const auto& e : NoteConverter::convert (frames, onsets, contour, p))
        EXPECT_TRUE (e.pitchBends.empty());
}
