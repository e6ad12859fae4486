/*
 * Checks how a StrumTransformer spreads a pressed chord over time, from the lowest pitch up or
 * reversed, and what it queues on release. A press renders note-ons into per-pitch queues and
 * marks the pitches as sounding; a release drops the pending note-ons, queues note-offs and clears
 * the marks. Tests steer it by editing the ValueTree under the config, then compare queued beats
 * and velocities with values worked out by hand. The queues must be cleared between presses, since
 * the helpers read the first entry of a pitch.
 */
#include "ChordTestSupport.h"

#include "chords/StrumTransformer.h"
#include "chords/TransformerConfig.h"

#include <gtest/gtest.h>

#include <vector>

using namespace brc;

namespace
{
struct StrumFixture : ::testing::Test
{
    // Randomness starts at 0 so that onsets and velocities can be compared with fixed numbers; the
    // test of randomness raises it itself.
    juce::ValueTree tree = makeTree (ids::TRANSFORMER_CONFIG, ids::tc_type, 0, ids::tc_strum_randomness, 0.0);
    TransformerConfig config { tree, nullptr };
    StrumTransformer strum;
    PitchQueues queues {};
    SoundingFlags sounding {};

    PlayedChord chordOf (std::initializer_list<int> notes)
    {
        ChordNoteData data;

        for (const int n : notes)
            data.chord.notes.add (n);

        PlayedChord chord;
        chord.assign (data);
        return chord;
    }

    // Presses only, with the flag before the velocity set to true; a release needs the direct call
    // with false.
    void press (std::initializer_list<int> notes, int velocity = 100, float beat = 0.0f)
    {
        strum.renderStrummedChord (chordOf (notes), &config, beat, queues, sounding, true, velocity, 0);
    }

    float onsetOf (int pitch) const { return queues[static_cast<size_t> (pitch)].ons[0].beat; }

    /** The pitches that have a note-on queued. */
    std::vector<int> startedPitches() const
    {
        std::vector<int> pitches;

        for (int p = 0; p < 128; ++p)
            if (queues[static_cast<size_t> (p)].onCount > 0)
                pitches.push_back (p);

        return pitches;
    }
    int velocityOf (int pitch) const { return queues[static_cast<size_t> (pitch)].ons[0].velocity; }
};
} // namespace

TEST_F (StrumFixture, OnsetsFollowTheArticulation)
{
    struct Case
    {
        int articulation;
        float onsets[3];
    };

    // By hand: step 0.3 beat; articulation 1 multiplies by 2^(i/5), 2 by 1 + 0.13863 i, with
    // i = round (j * 5 / (n - 1)) (the middle note takes i = 3).
    const Case cases[] = {
        { 0, { 0.0f, 0.3f, 0.6f } },
        { 1, { 0.0f, 0.3f * 1.5157f, 0.6f * 2.0f } },
        { 2, { 0.0f, 0.3f * 1.4158f, 0.6f * 1.6931f } },
    };

    for (const auto& c : cases)
    {
        // The multiplier applies to the note's plain place in the strum. For the middle of three
        // notes i = round (2.5) = 3, so articulation 1 gives 0.3 * 2^(3/5), about 0.455 beat.
        tree.setProperty (ids::tc_strum_articulation, c.articulation, nullptr);
        queues = {};
        // Given out of order on purpose: the onsets below follow pitch, not the order in the
        // chord.
        press ({ 64, 60, 67 });

        EXPECT_NEAR (onsetOf (60), c.onsets[0], 1e-5f) << c.articulation;
        EXPECT_NEAR (onsetOf (64), c.onsets[1], 1e-5f) << c.articulation;
        EXPECT_NEAR (onsetOf (67), c.onsets[2], 1e-5f) << c.articulation;
        EXPECT_EQ (velocityOf (64), 100);
        EXPECT_TRUE (sounding[64]);
    }

    // Describes the latest press alone: after three presses the count is still 3.
    EXPECT_EQ (strum.getPlayedNotes().count, 3);
    EXPECT_EQ (strum.getPlayedNotes().pitches[0], 60) << "ascending";
}

// The voicing by hand: upwards the top note rises an octave first, then the notes below it from
// the one just beneath the top downwards, one per step, cycling; downwards the same notes fall.
struct VoicingCase
{
    std::vector<int> chord;
    int voicing;
    std::vector<int> played; // ascending
};

// Voicing 3 on 60 64 67 shows the cycling: 67 rises to 79, then 64 to 76, 60 to 72, and 64 again
// to 88. Downwards the top note stays, so -3 takes 64 to 52, 60 to 48 and 52 on to 40. A single
// note has nothing beneath it and does not move.
const VoicingCase voicingCases[] = {
    { { 64, 60, 67 }, 0, { 60, 64, 67 } },
    { { 64, 60, 67 }, 1, { 60, 76, 79 } },
    { { 64, 60, 67 }, 2, { 72, 76, 79 } },
    { { 64, 60, 67 }, 3, { 72, 79, 88 } },
    { { 64, 60, 67 }, -1, { 52, 60, 67 } },
    { { 64, 60, 67 }, -2, { 48, 52, 67 } },
    { { 64, 60, 67 }, -3, { 40, 48, 67 } },
    { { 60, 64, 67, 71 }, 1, { 60, 64, 79, 83 } },
    { { 60, 64, 67, 71 }, 3, { 72, 76, 79, 83 } },
    { { 60, 64, 67, 71 }, -3, { 48, 52, 55, 71 } },
    { { 60 }, 2, { 60 } },
};

TEST_F (StrumFixture, VoicingMovesNotesByOctaves)
{
    for (const auto& c : voicingCases)
    {
        tree.setProperty (ids::tc_strum_voicing, c.voicing, nullptr);
        queues = {};
        sounding = {};
        ChordNoteData data;

        // Filled by hand because chordOf takes an initializer_list, which cannot be made from a
        // vector at run time.
        for (const int n : c.chord)
            data.chord.notes.add (n);

        PlayedChord chord;
        chord.assign (data);
        strum.renderStrummedChord (chord, &config, 0.0f, queues, sounding, true, 100, 0);

        EXPECT_EQ (startedPitches(), c.played) << "voicing " << c.voicing << " of " << c.chord.size() << " notes";
    }
}

TEST_F (StrumFixture, TiltRampsTheVelocities)
{
    // The ramp runs from a third of the key velocity to all of it: key 120 gives 40, 80, 120 from
    // the lowest pitch up. A negative tilt mirrors it, and zero gives every note the key velocity.
    for (const auto& [tilt, expected] : { std::pair { 1.0, std::array<int, 3> { 40, 80, 120 } },
                                          std::pair { -1.0, std::array<int, 3> { 120, 80, 40 } },
                                          std::pair { 0.0, std::array<int, 3> { 120, 120, 120 } } })
    {
        tree.setProperty (ids::tc_strum_tilt, tilt, nullptr);
        queues = {};
        press ({ 60, 64, 67 }, 120);
        EXPECT_EQ (velocityOf (60), expected[0]) << tilt;
        EXPECT_EQ (velocityOf (64), expected[1]) << tilt;
        EXPECT_EQ (velocityOf (67), expected[2]) << tilt;
    }

    tree.setProperty (ids::tc_strum_tilt, 1.0, nullptr);
    queues = {};
    press ({ 62 }, 90);
    EXPECT_EQ (velocityOf (62), 90) << "a single note takes the key velocity whatever the tilt";
    EXPECT_FLOAT_EQ (onsetOf (62), 0.0f);
}

TEST_F (StrumFixture, RandomnessStaysWithinItsBounds)
{
    tree.setProperty (ids::tc_strum_randomness, 1.0, nullptr);

    for (int round = 0; round < 200; ++round)
    {
        queues = {};
        press ({ 60, 64, 67 });
        // The onsets without randomness, from which the deviation is measured.
        const float places[] = { 0.0f, 0.3f, 0.6f };
        const int pitches[] = { 60, 64, 67 };

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_GE (onsetOf (pitches[i]), 0.0f) << "never before the key";
            // The bound is 0.4 of the whole strum of 0.6 beat, so 0.24 beat, plus a little for
            // float rounding. Two neighbours 0.3 apart could therefore swap places, so notes are
            // looked up by pitch and not by order.
            EXPECT_LE (std::abs (onsetOf (pitches[i]) - places[i]), 0.4f * 0.6f + 1e-5f);
            EXPECT_LE (std::abs (velocityOf (pitches[i]) - 100), 6);
        }
    }
}

TEST_F (StrumFixture, ReleaseCancelsWhatHasNotStarted)
{
    press ({ 60, 64, 67 });
    // Leaves 60 started while 64 and 67 are still pending, so the release meets both situations.
    queues[60].popOn(); // the drain played the first note

    // The release gives a note-off to all three pitches at its own beat, also to the two that
    // never started.
    strum.renderStrummedChord (chordOf ({ 60, 64, 67 }), &config, 0.2f, queues, sounding, false, 0, 0);

    for (const int pitch : { 60, 64, 67 })
    {
        EXPECT_EQ (queues[static_cast<size_t> (pitch)].onCount, 0) << pitch;
        // Asserted rather than expected, because the next line reads the first note-off.
        ASSERT_EQ (queues[static_cast<size_t> (pitch)].offCount, 1) << pitch;
        EXPECT_FLOAT_EQ (queues[static_cast<size_t> (pitch)].offs[0], 0.2f);
        EXPECT_FALSE (sounding[static_cast<size_t> (pitch)]);
    }
}

TEST_F (StrumFixture, VelocityModulatedTimeAndReverse)
{
    tree.setProperty (ids::tc_strum_time_mod_source, 1, nullptr);
    tree.setProperty (ids::tc_strum_time_mod_amount, 1.0, nullptr);

    // With two notes the second onset is exactly one step, so it shows the strum time directly.
    press ({ 60, 67 }, 127);
    EXPECT_NEAR (onsetOf (67), 0.05f, 1e-4f) << "velocity 127: the shortest strum";

    queues = {};
    press ({ 60, 67 }, 1);
    // The time falls in a straight line with velocity, 4.0 - 3.95 * velocity / 127, which gives
    // 0.05 at 127 and about 3.969 at 1.
    EXPECT_NEAR (onsetOf (67), 4.0f - 3.95f / 127.0f, 1e-3f);

    // Turns the modulation off again, so the step is back to 0.3 for the reversed strum.
    tree.setProperty (ids::tc_strum_time_mod_source, 0, nullptr);
    strum.reverse.store (true);
    queues = {};
    press ({ 60, 64, 67 });
    EXPECT_FLOAT_EQ (onsetOf (67), 0.0f) << "reversed: the highest pitch first";
    EXPECT_NEAR (onsetOf (60), 0.6f, 1e-5f);
}

TEST_F (StrumFixture, NothingWithoutAConfig)
{
    // A null config is accepted and makes the press do nothing: no note-on is queued and no pitch
    // is marked.
    strum.renderStrummedChord (chordOf ({ 60, 64 }), nullptr, 0.0f, queues, sounding, true, 100, 0);
    EXPECT_TRUE (queues[60].isEmpty());
    EXPECT_FALSE (sounding[60]);
}
