/*
 * Checks how a PlaylistTransformer turns a stored chord into timed note events, by rendering into
 * per-pitch queues and reading back beats and velocities. Settings travel through a ValueTree: a
 * test edits a property, and the TransformerConfig built on that tree yields the new value at the
 * next render. The expected numbers are worked out by hand from one small chord, then from chords
 * with missing or incomplete note data. Queues keep what a render wrote, so a test that renders
 * again clears them first. The reverse flag and the place in the groove cycle also outlast a
 * render.
 */
#include "ChordTestSupport.h"

#include "chords/PlaylistTransformer.h"
#include "chords/TransformerConfig.h"

#include <gtest/gtest.h>

#include <vector>

using namespace brc;

namespace
{
// GoogleTest builds a new fixture for each test, so tree edits, queued notes and the reverse flag
// do not leak into the next test.
struct PlaylistFixture : ::testing::Test
{
    // Has to stay above config, which is constructed from it: members are initialised in
    // declaration order.
    juce::ValueTree tree = makeTree (ids::TRANSFORMER_CONFIG, ids::tc_type, 2);
    TransformerConfig config { tree, nullptr };
    PlaylistTransformer playlist;
    PitchQueues queues {};
    SoundingFlags sounding {};

    /** Notes 60 64 67 at onsets 1.0 1.5 2.0, lengths 1 1 0, velocities 90 100 110. */
    static PlayedChord recordedChord()
    {
        // The earliest onset is 1.0, not 0, so the results show whether a renderer counts from the
        // first note; the last length is 0 to reach the fallback length.
        ChordNoteData data;
        data.chord.notes = { 60, 64, 67 };
        data.chord.noteStarts = { 1.0, 1.5, 2.0 };
        data.chord.noteLengths = { 1.0, 1.0, 0.0 };
        data.chord.velocities = { 90, 100, 110 };
        PlayedChord chord;
        chord.assign (data);
        return chord;
    }

    // Reads slot 0 without looking at onCount, so the result means something only for a pitch the
    // render has queued.
    float on (int pitch) const { return queues[static_cast<size_t> (pitch)].ons[0].beat; }
    float off (int pitch) const { return queues[static_cast<size_t> (pitch)].offs[0]; }
    int velocity (int pitch) const { return queues[static_cast<size_t> (pitch)].ons[0].velocity; }
};
} // namespace

TEST_F (PlaylistFixture, RecordedTimingVelocitiesAndLengths)
{
    // Onsets count from the chord's earliest one and are added to the start beat: note 64 gives
    // 4.0 + (1.5 - 1.0) = 4.5 and ends one beat later at 5.5.
    playlist.renderRecorded (recordedChord(), &config, 4.0f, queues, sounding, 100, 0);

    EXPECT_FLOAT_EQ (on (60), 4.0f);
    EXPECT_FLOAT_EQ (on (64), 4.5f);
    EXPECT_FLOAT_EQ (on (67), 5.0f);
    EXPECT_FLOAT_EQ (off (60), 5.0f);
    EXPECT_FLOAT_EQ (off (64), 5.5f);
    EXPECT_FLOAT_EQ (off (67), 6.0f) << "a zero length plays one beat";
    EXPECT_EQ (velocity (60), 90);
    EXPECT_EQ (velocity (67), 110);
    EXPECT_TRUE (sounding[64]);

    // Key velocity 100 leaves the recorded velocities alone; another key shifts them by its
    // distance from 100, held within 0 to 127. Key 127 adds 27, so 90 becomes 117 and 110 stops at
    // 127; key 1 subtracts 99, so 90 stops at 0 and 110 becomes 11.
    for (const auto& [key, expected] : { std::pair { 127, std::array<int, 3> { 117, 127, 127 } },
                                         std::pair { 1, std::array<int, 3> { 0, 1, 11 } } })
    {
        queues = {};
        playlist.renderRecorded (recordedChord(), &config, 0.0f, queues, sounding, key, 0);
        EXPECT_EQ (velocity (60), expected[0]) << key;
        EXPECT_EQ (velocity (64), expected[1]) << key;
        EXPECT_EQ (velocity (67), expected[2]) << key;
    }
}

TEST_F (PlaylistFixture, TimeMultipliers)
{
    // The multiplier is a speed, so times are divided by it: the relative onset of 64 goes from
    // 0.5 to 0.25, and a length of 1 ends at 0.5.
    tree.setProperty (ids::tc_groove_time_multiplier, 2.0, nullptr);
    playlist.renderRecorded (recordedChord(), &config, 0.0f, queues, sounding, 100, 0);
    EXPECT_FLOAT_EQ (on (64), 0.25f);
    EXPECT_FLOAT_EQ (on (67), 0.5f);
    EXPECT_FLOAT_EQ (off (60), 0.5f) << "lengths halve too";

    // With source 1 the key velocity picks the multiplier: at velocity 127 it equals the
    // configured 2.0. Without a config the result is the neutral 1.0.
    tree.setProperty (ids::tc_groove_time_multiplier_mod_source, 1, nullptr);
    tree.setProperty (ids::tc_groove_time_multiplier_mod_amount, 0.5, nullptr);
    EXPECT_FLOAT_EQ (PlaylistTransformer::timeMultiplier (&config, 30, 0.0f, 0.0f), 0.5f) << "soft keys: half time";
    EXPECT_FLOAT_EQ (PlaylistTransformer::timeMultiplier (&config, 127, 0.0f, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ (PlaylistTransformer::timeMultiplier (nullptr, 30, 0.0f, 0.0f), 1.0f);
}

TEST_F (PlaylistFixture, GroovesCycleAndRepeatTheirTimes)
{
    tree.setProperty (ids::tc_groove_mode, 1, nullptr);
    PlaylistGrooves grooves;
    grooves.times = { { 0.5f, 1.0f }, { 0.0f, 0.25f }, { 0.0f, 0.75f } };

    ChordNoteData data;
    // No onsets are given here, so the timing checked below comes from the groove alone.
    data.chord.notes = { 48, 52, 55, 59 };
    PlayedChord fourNotes;
    fourNotes.assign (data);

    playlist.renderWithGroove (fourNotes, &config, &grooves, 0.0f, queues, sounding, 100, 0);
    // The first groove, relative to its smallest time, repeated: 0, 0.5, 0, 0.5.
    EXPECT_FLOAT_EQ (on (48), 0.0f);
    EXPECT_FLOAT_EQ (on (52), 0.5f);
    EXPECT_FLOAT_EQ (on (55), 0.0f);
    EXPECT_FLOAT_EQ (on (59), 0.5f);

    // The place in the cycle survives between calls and is not reset by clearing the queues. The
    // render above used groove 0, so these take 1, 2 and 0; the last gives 1.0 - 0.5 = 0.5.
    for (const float second : { 0.25f, 0.75f, 0.5f })
    {
        queues = {};
        playlist.renderWithGroove (fourNotes, &config, &grooves, 0.0f, queues, sounding, 100, 0);
        EXPECT_FLOAT_EQ (on (52), second) << "grooves 1, 2, then 0 again";
    }

    tree.setProperty (ids::tc_groove_mode, 2, nullptr);
    // The index counts from zero, so 2 is the third groove. Cycling would have come to groove 1
    // and 0.25 here, so 0.75 shows that the selection decides.
    grooves.selected = 2;
    queues = {};
    playlist.renderWithGroove (fourNotes, &config, &grooves, 0.0f, queues, sounding, 100, 0);
    EXPECT_FLOAT_EQ (on (52), 0.75f) << "fixed: the selected groove";
}

TEST_F (PlaylistFixture, ReverseAndScaleDegrees)
{
    // Only the pairing of notes and onsets turns round: the relative onsets stay 0, 0.5 and 1.0,
    // but 67 now takes 0 and 60 takes 1.0. The flag holds until it is stored again.
    playlist.reverse.store (true);
    playlist.renderRecorded (recordedChord(), &config, 0.0f, queues, sounding, 100, 0);
    EXPECT_FLOAT_EQ (on (67), 0.0f) << "the last note takes the first onset";
    EXPECT_FLOAT_EQ (on (60), 1.0f);
    playlist.reverse.store (false);

    // C major from C: two degrees up from C, E, G are E, G, B.
    EXPECT_EQ (PlaylistTransformer::moveByScaleDegrees (60, 2, 0, 0xAB5), 64);
    // The mask has one bit per semitone above the root: 0xAB5 sets 0, 2, 4, 5, 7, 9 and 11. Two
    // set bits above G are A and then B, so 67 becomes 71.
    EXPECT_EQ (PlaylistTransformer::moveByScaleDegrees (67, 2, 0, 0xAB5), 71);
    EXPECT_EQ (PlaylistTransformer::moveByScaleDegrees (60, -1, 0, 0xAB5), 59);
    EXPECT_EQ (PlaylistTransformer::moveByScaleDegrees (60, 7, 0, 0xAB5), 72) << "seven degrees: an octave";
    // A pitch outside the scale is not pulled onto it when the shift is zero.
    EXPECT_EQ (PlaylistTransformer::moveByScaleDegrees (61, 0, 0, 0xAB5), 61);
    // An empty mask offers no degree to move to, so the pitch comes back unchanged whatever the
    // shift.
    EXPECT_EQ (PlaylistTransformer::moveByScaleDegrees (61, 5, 0, 0), 61);

    // At full amount the velocity extremes reach seven degrees either way, even though the
    // property itself is set to 2.
    tree.setProperty (ids::tc_groove_transpose, 2, nullptr);
    tree.setProperty (ids::tc_groove_transpose_mod_source, 1, nullptr);
    tree.setProperty (ids::tc_groove_transpose_mod_amount, 1.0, nullptr);
    std::array<int, PlayedChord::capacity> notes {};
    playlist.prepareChordNotesForPlayback (recordedChord(), &config, 0, 127, notes);
    EXPECT_EQ (notes[0], 72) << "velocity 127: seven degrees up";
    playlist.prepareChordNotesForPlayback (recordedChord(), &config, 0, 0, notes);
    EXPECT_EQ (notes[0], 48) << "velocity 0: seven degrees down";
}

TEST_F (PlaylistFixture, VoicingMovesTheRecordedNotesByOctaves)
{
    // By hand, as for the strum (the two share the step): C E G voiced.
    struct Case
    {
        int voicing;
        std::vector<int> played;
    };

    // Voicing 1 raises the top note and the one beneath it, so 67 becomes 79 and 64 becomes 76.
    // Voicing -1 leaves the top alone and drops 64 to 52.
    for (const auto& c : { Case { 0, { 60, 64, 67 } }, Case { 1, { 60, 76, 79 } }, Case { 2, { 72, 76, 79 } },
                           Case { -1, { 52, 60, 67 } }, Case { -2, { 48, 52, 67 } } })
    {
        tree.setProperty (ids::tc_groove_voicing, c.voicing, nullptr);
        queues = {};
        sounding = {};
        playlist.renderRecorded (recordedChord(), &config, 0.0f, queues, sounding, 100, 0);
        std::vector<int> started;

        // Walking the pitches upwards gives an ascending list, which is why the expected lists
        // must be ascending too.
        for (int p = 0; p < 128; ++p)
            if (queues[static_cast<size_t> (p)].onCount > 0)
                started.push_back (p);

        EXPECT_EQ (started, c.played) << "voicing " << c.voicing;
    }
}

TEST_F (PlaylistFixture, AsRecordedIgnoresTheConfig)
{
    // This renderer is not handed the config at all. Were the multiplier of 4 applied, note 66
    // would start at 0.125 instead of 0.5.
    tree.setProperty (ids::tc_groove_time_multiplier, 4.0, nullptr);
    playlist.renderChordAsRecorded (recordedChord(), 0.0f, queues, sounding, 100, 2);
    EXPECT_FLOAT_EQ (on (66), 0.5f) << "transposed by 2, own timing";
    EXPECT_FLOAT_EQ (off (69), 2.0f);
}

TEST_F (PlaylistFixture, ChordsWithShorterNoteListsPlayTogetherForABeat)
{
    // Four notes but two onsets, one length and one velocity (as a detected chord may bring).
    ChordNoteData data;
    data.chord.notes = { 60, 64, 67, 72 };
    data.chord.noteStarts = { 0.5, 1.0 };
    data.chord.noteLengths = { 2.0 };
    data.chord.velocities = { 90 };
    PlayedChord chord;
    chord.assign (data);
    // Establishes the precondition for the cases below: a list shorter than the notes counts as
    // incomplete.
    EXPECT_FALSE (chord.hasAllStarts());
    EXPECT_FALSE (chord.hasAllLengths());

    struct Case
    {
        const char* renderer;
        // Indexed by the note's position in the chord, not by pitch.
        std::array<float, 4> ons, offs;
        std::array<int, 4> velocities;
    };

    // Recorded: every onset 0 (not the two given ones), every length 1 beat (not 0.25), every
    // velocity 100. As recorded: onsets 0 too, but a note's own length when it has one. The
    // groove modes without grooves take each note's own onset (missing ones 0, counted from the
    // earliest, 0) and its length when it has one.
    const Case cases[] = {
        { "recorded", { 3.0f, 3.0f, 3.0f, 3.0f }, { 4.0f, 4.0f, 4.0f, 4.0f }, { 100, 100, 100, 100 } },
        { "as recorded", { 3.0f, 3.0f, 3.0f, 3.0f }, { 5.0f, 4.0f, 4.0f, 4.0f }, { 100, 100, 100, 100 } },
        { "groove", { 3.5f, 4.0f, 3.0f, 3.0f }, { 5.5f, 5.0f, 4.0f, 4.0f }, { 100, 100, 100, 100 } },
    };

    for (const auto& c : cases)
    {
        queues = {};
        // Wrapped in a juce::String so that == compares the text; on two plain char pointers it
        // would compare addresses.
        const juce::String renderer (c.renderer);

        if (renderer == "recorded")
            playlist.renderRecorded (chord, &config, 3.0f, queues, sounding, 100, 0);
        else if (renderer == "as recorded")
            playlist.renderChordAsRecorded (chord, 3.0f, queues, sounding, 100, 0);
        else
        {
            // Without grooves the missing onsets count as 0, which makes 0 the earliest. So the
            // given 0.5 is kept: note 60 starts at 3.5 and ends at 5.5. The mode goes back to 0
            // afterwards because the tree outlives this pass.
            tree.setProperty (ids::tc_groove_mode, 1, nullptr);
            playlist.renderWithGroove (chord, &config, nullptr, 3.0f, queues, sounding, 100, 0);
            tree.setProperty (ids::tc_groove_mode, 0, nullptr);
        }

        for (size_t i = 0; i < 4; ++i)
        {
            const int pitch = data.chord.notes[(int) i];
            EXPECT_FLOAT_EQ (on (pitch), c.ons[i]) << c.renderer << " note " << pitch;
            EXPECT_FLOAT_EQ (off (pitch), c.offs[i]) << c.renderer << " note " << pitch;
            EXPECT_EQ (velocity (pitch), c.velocities[i]) << c.renderer << " note " << pitch;
        }
    }

    // Reverse with onsets not used changes nothing in recorded mode.
    queues = {};
    // All onsets are equal when the list is incomplete, so swapping them has no visible effect.
    playlist.reverse.store (true);
    playlist.renderRecorded (chord, &config, 3.0f, queues, sounding, 100, 0);
    EXPECT_FLOAT_EQ (on (60), 3.0f);
    EXPECT_FLOAT_EQ (on (72), 3.0f);
}
