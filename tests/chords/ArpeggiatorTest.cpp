/*
 * Drives the arpeggiator block by block, without an engine, and checks which notes it starts and
 * at which samples. A test sets properties on the fixture's tree, presses a chord, then runs
 * blocks of 512 samples at 44100 Hz and 120 bpm, where one beat is 22050 samples. The arpeggiator
 * keeps its state between blocks, so the beat handed to it must continue from where the last block
 * ended. Event kind 20 is a note-on and 21 a note-off.
 */
#include "ChordTestSupport.h"

#include "chords/ArpeggiatorTransformer.h"
#include "chords/TransformerConfig.h"

#include <gtest/gtest.h>

using namespace brc;

namespace
{
struct ArpFixture : ::testing::Test
{
    // Declared before config, which is constructed from it.
    juce::ValueTree tree = makeTree (ids::TRANSFORMER_CONFIG, ids::tc_type, 1);
    TransformerConfig config { tree, nullptr };
    ArpeggiatorTransformer arp;
    PitchQueues queues {};
    SoundingFlags sounding {};

    void SetUp() override { arp.prepare (44100.0, 120.0); }

    static PlayedChord chordOf (std::initializer_list<int> notes)
    {
        ChordNoteData data;

        for (const int n : notes)
            data.chord.notes.add (n);

        PlayedChord chord;
        chord.assign (data);
        return chord;
    }

    // Presses at beat 0, so a following play must start at block 0. Events written during the
    // press itself are dropped; the tests look at what process emits.
    void press (std::initializer_list<int> notes, int velocity = 100)
    {
        EventBuffer out;
        arp.handleChord (chordOf (notes), &config, 0.0f, true, velocity, 0, out);
    }

    /** The note-ons of the next `blocks` blocks of 512 samples: (pitch, absolute sample). */
    std::vector<std::pair<int, int>> play (int blocks, int startBlock = 0)
    {
        std::vector<std::pair<int, int>> ons;

        for (int b = startBlock; b < startBlock + blocks; ++b)
        {
            EventBuffer out;
            // The position is the block's start in beats: block 11 starts at 5632 / 22050, about
            // 0.255.
            arp.process (out, queues, sounding, static_cast<float> (b * 512 / 22050.0), 512);

            for (const auto& e : out)
                if (e.kind == 20)
                    ons.emplace_back (e.data1, b * 512 + e.getSamplePosition());
        }

        return ons;
    }

    std::vector<int> pattern() const
    {
        std::vector<int> notes;

        for (int i = 0; i < arp.getPatternSize(); ++i)
            notes.push_back (arp.getPatternNote (i));

        return notes;
    }
};
} // namespace

TEST_F (ArpFixture, PatternsAndDirections)
{
    tree.setProperty (ids::tc_arp_octave_length, 2, nullptr);

    struct Case
    {
        int direction;
        std::vector<int> firstSteps;
    };

    // Two octaves of three notes give six steps. Directions 1 and 2 wrap around, while 3 and 4
    // turn back without repeating the end note (79 is followed by 76).
    const Case cases[] = {
        { 1, { 60, 64, 67, 72, 76, 79, 60 } },
        { 2, { 79, 76, 72, 67, 64, 60, 79 } },
        { 3, { 60, 64, 67, 72, 76, 79, 76, 72 } },
        { 4, { 79, 76, 72, 67, 64, 60, 64 } },
    };

    for (const auto& c : cases)
    {
        tree.setProperty (ids::tc_arp_direction, c.direction, nullptr);
        arp.reset();
        arp.prepare (44100.0, 120.0);
        press ({ 67, 60, 64 });
        // The pattern is ascending whatever the press order or direction; direction only changes
        // how it is walked.
        EXPECT_EQ (pattern(), (std::vector<int> { 60, 64, 67, 72, 76, 79 }));

        std::vector<int> steps;

        // A step is 5512.5 samples, about 10.8 blocks, so 11 blocks per step suffice; surplus
        // notes are dropped below.
        for (const auto& [pitch, sample] : play (static_cast<int> (c.firstSteps.size()) * 11 + 2))
            if (steps.size() < c.firstSteps.size())
                steps.push_back (pitch);

        EXPECT_EQ (steps, c.firstSteps) << "direction " << c.direction;
    }
}

TEST_F (ArpFixture, StepsLandEveryQuarterBeatWithNoteOffsFirst)
{
    press ({ 60, 64, 67 });
    std::vector<int> samples;
    std::vector<int> kinds;

    // Twelve blocks are 6144 samples, enough for note-ons near 0 and 5512.
    for (int b = 0; b < 12; ++b)
    {
        EventBuffer out;
        arp.process (out, queues, sounding, static_cast<float> (b * 512 / 22050.0), 512);

        for (const auto& e : out)
        {
            kinds.push_back (e.kind);
            if (e.kind == 20)
                samples.push_back (b * 512 + e.getSamplePosition());
        }
    }

    ASSERT_GE (samples.size(), 2u);

    for (size_t i = 1; i < samples.size(); ++i)
    {
        const int gap = samples[i] - samples[i - 1];
        // A quarter beat is 5512.5 samples, so whole-sample positions fall on either side.
        EXPECT_TRUE (gap == 5512 || gap == 5513) << gap;
    }

    // Gate 1: each note-off shares the next note-on's sample and comes before it.
    for (size_t i = 2; i < kinds.size(); ++i)
    {
        if (kinds[i] == 20)
        {
            EXPECT_EQ (kinds[i - 1], 21);
        }
    }
}

TEST_F (ArpFixture, RandomAlternatesTwoNotesAndReverseTurnsUp)
{
    tree.setProperty (ids::tc_arp_direction, 5, nullptr);
    press ({ 60, 67 });
    auto ons = play (60);
    ASSERT_GE (ons.size(), 4u);

    for (size_t i = 1; i < ons.size(); ++i)
        EXPECT_NE (ons[i].first, ons[i - 1].first) << "two notes: strictly alternating";

    tree.setProperty (ids::tc_arp_direction, 1, nullptr);
    arp.reset();
    arp.prepare (44100.0, 120.0);
    arp.reverse.store (true);
    press ({ 60, 64, 67 });
    ons = play (30);
    ASSERT_GE (ons.size(), 3u);
    // Reversal leaves the first step alone; the second wraps from the bottom to the top.
    EXPECT_EQ (ons[0].first, 60);
    EXPECT_EQ (ons[1].first, 67) << "reversed: up steps downwards";
    EXPECT_EQ (ons[2].first, 64);
}

TEST_F (ArpFixture, ReleaseEndsEveryNoteAtOnce)
{
    press ({ 60, 64, 67 });
    play (12);

    EventBuffer out;
    arp.handleChord (chordOf ({ 60, 64, 67 }), &config, 0.3f, false, 0, 0, out);
    ASSERT_GT (out.getNumEvents(), 0);

    for (const auto& e : out)
    {
        EXPECT_EQ (e.kind, 21);
        EXPECT_EQ (e.getSamplePosition(), 0);
    }

    EXPECT_FALSE (arp.isRunning());
    // Resumes at block 12 and runs to sample 16384, past 11025 where another step would have been
    // due.
    EXPECT_TRUE (play (20, 12).empty()) << "nothing after the release";
}

TEST_F (ArpFixture, OctaveStartKeepsNotesWithinMidi)
{
    tree.setProperty (ids::tc_arp_octave_start, 1, nullptr);
    press ({ 60, 120 });
    // An octave up, 60 becomes 72, but 120 would become 132, above MIDI's 127, and is expected to
    // stay 120.
    EXPECT_EQ (pattern(), (std::vector<int> { 72, 120 }));
}

TEST_F (ArpFixture, VelocityShortensTheStep)
{
    tree.setProperty (ids::tc_arp_note_duration_mod_source, 1, nullptr);
    tree.setProperty (ids::tc_arp_note_duration_mod_amount, 1.0, nullptr);
    press ({ 60, 64 }, 127);
    // Four blocks are 2048 samples: too short for a second quarter-beat step, but enough for one
    // of 0.0625 beat, about 1378 samples.
    const auto ons = play (4);
    ASSERT_GE (ons.size(), 2u);
    EXPECT_NEAR (ons[1].second - ons[0].second, 0.0625 * 22050.0, 1.0);
}
