// The chord road from palette keys to transformer notes, driven block by block on a real
// engine's chord manager with events made by hand (no audio thread runs).

#include "ChordTestSupport.h"
#include "EngineTestRig.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/PaletteTriggerSequencer.h"
#include "chords/Scale.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "support/AllocationCounting.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <thread>

using namespace brc;
using namespace orvelle::test;
using orvelle::enginetest::EngineRig;

namespace
{
// At this rate and 120 bpm one beat is 48000 x 60 / 120 = 24000 samples, and a block of 512 lasts
// about 10.7 ms. The sample positions expected below all follow from these numbers.
constexpr int rate = 48000;
constexpr int blockSize = 512;
constexpr double samplesPerBeat = rate * 60.0 / 120.0; // 24000 at 120 bpm

// Kinds as these tests use them: 14 and 15 are a key going down and up, 20 and 21 the
// transformer's note-on and note-off, 2 a flushed note's end. Releases pass velocity 0 explicitly
// because the default is 100.
MidiEvent note (int kind, int pitch, int position, int velocity = 100, int channel = 1)
{
    MidiEvent event (kind, pitch, velocity, channel);
    event.setSamplePosition (position);
    return event;
}

// Members initialise in declaration order, so the rig must stay first: the manager reference is
// taken from its engine, and the player reference from the manager.
struct RoadFixture : ::testing::Test
{
    EngineRig rig;
    ChordManager& manager = rig.engine().getChordManager();
    TransformerPlayer& player = manager.getTransformerPlayer();
    MessageRecorder recorder;

    void SetUp() override
    {
        manager.addListener (&recorder, true);

        // A fresh instance starts with the playlist; these tests start flat.
        player.deactivate();
        run ({});

        // Slot i holds a major triad on 60 + i, so the pitches heard tell which slot played: 62,
        // 66, 69 can only be slot 2 in its own octave.
        for (int i = 0; i < 7; ++i)
        {
            Chord chord;
            chord.notes = { 60 + i, 64 + i, 67 + i };
            chord.root = 60 + i;
            ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);
        }

        // Lets the updates that adding the chords left pending run before the first test block.
        // The recorder is cleared only after that, so announcements from the set-up don't enter
        // the counts the tests compare.
        runTimersFor (20);
        recorder.ids.clear();
    }

    // The recorder is declared after the rig and so is destroyed before it; it has to be
    // unregistered here, while both still exist.
    void TearDown() override { manager.removeListener (&recorder); }

    /** One block with these events; returns a copy of the output. */
    EventBuffer run (std::initializer_list<MidiEvent> events, int numSamples = blockSize)
    {
        EventBuffer in;

        for (const auto& e : events)
            in.addEvent (e);

        // The copy is needed: with an empty palette the manager returns the address of the input
        // buffer itself, which here is a local that ends with this call.
        return *manager.processBlock (in, rate, numSamples, 120.0);
    }

    // Keeps buffer order and repeats, so comparing with an exact vector also checks the order of
    // the notes and that none came twice.
    static std::vector<int> pitchesOf (const EventBuffer& buffer, int kind)
    {
        std::vector<int> pitches;

        for (const auto& e : buffer)
            if (e.kind == kind)
                pitches.push_back (e.data1);

        return pitches;
    }
};
} // namespace

//==============================================================================
TEST_F (RoadFixture, PaletteKeysPlaySlotsAcrossThreeOctaves)
{
    struct Case
    {
        int key;
        std::vector<int> expected; // transformer note-ons, or empty for a pass-through
    };

    // With the base note at 60 the palette covers 48 to 83, and 47 and 84 are its nearest
    // neighbours outside. Key 83 is 72 + 11, the seventh white key of its octave: slot 6 is 66,
    // 70, 73, and an octave up gives 78, 82, 85.
    const Case cases[] = {
        { 60, { 60, 64, 67 } },   // C of the middle octave: slot 0
        { 48, { 48, 52, 55 } },   // C of the lowest octave: slot 0, an octave lower
        { 83, { 78, 82, 85 } },   // B of the highest octave: slot 6, an octave higher
        { 62, { 61, 65, 68 } },   // D: slot 1
        { 47, {} },
        { 84, {} },
    };

    for (const auto& c : cases)
    {
        const auto out = run ({ note (14, c.key, 0) });
        EXPECT_EQ (pitchesOf (out, 20), c.expected) << c.key;

        if (c.expected.empty())
            EXPECT_EQ (pitchesOf (out, 14), std::vector<int> { c.key }) << "passes through: " << c.key;
        else
            EXPECT_EQ (pitchesOf (out, 14), std::vector<int> {}) << "the key itself is consumed: " << c.key;

        // Lets the key go before the next case, so that each press begins with no other chord held
        // and nothing to flush.
        run ({ note (15, c.key, 0, 0) });
    }
}

// Key 64 is the third white key from 60, so it plays slot 2: 62, 66, 69. The press sits in the
// middle of the block, at sample 100, to show that the notes take the key's position and not the
// block's start.
TEST_F (RoadFixture, ChordNotesLandOnTheKeysSamplesAndEndOnRelease)
{
    const auto pressed = run ({ note (14, 64, 100) });
    std::vector<int> positions;

    for (const auto& e : pressed)
    {
        if (e.kind == 20)
        {
            // The key came in on channel 1, but the notes made from it leave on channel 16 with
            // the high flag set. The velocity is the key's own, 100.
            EXPECT_EQ (e.channel, 16);
            EXPECT_TRUE (e.hasHighFlag());
            EXPECT_EQ (e.data2, 100);
            positions.push_back (e.getSamplePosition());
        }
    }

    EXPECT_EQ (positions, (std::vector<int> { 100, 100, 100 }));
    EXPECT_EQ (pitchesOf (pressed, 31), std::vector<int> { 62 }) << "the root mark: slot 2's root";
    EXPECT_EQ (manager.getCurrentChordNote(), 62);

    run ({});
    const auto released = run ({ note (15, 64, 300, 0) });
    EXPECT_EQ (pitchesOf (released, 21), (std::vector<int> { 62, 66, 69 }));

    for (const auto& e : released)
    {
        if (e.kind == 21)
        {
            // The key goes up at sample 300 of this block, yet the note-offs stand at 0: the
            // release is not placed at the key's position as the press is.
            EXPECT_EQ (e.getSamplePosition(), 0) << "a flat chord ends at once";
        }
    }

    // Kind 32 closes the root mark that kind 31 opened, with the same pitch. The current chord
    // note and the active palette key both return to -1, which stands for none.
    EXPECT_EQ (pitchesOf (released, 32), std::vector<int> { 62 });
    EXPECT_EQ (manager.getCurrentChordNote(), -1);
    EXPECT_EQ (manager.getActivePaletteKey(), -1);

    for (int pitch = 0; pitch < 128; ++pitch)
        EXPECT_FALSE (player.isSounding (pitch)) << pitch;
}

// Key 62 plays slot 1 (61, 65, 68) and stays down while key 64 starts slot 2 (62, 66, 69). The old
// chord ends with kind 2 events, not with the kind 21 a key release gives.
TEST_F (RoadFixture, APressWhileAnotherChordSoundsFlushesItFirst)
{
    run ({ note (14, 62, 0) });
    const auto out = run ({ note (14, 64, 200) });

    // Both maps hold the event's index in the output, not its sample position: events on the same
    // sample are still handled in buffer order, and that order is what must put the ends first.
    std::map<int, int> offAt, onAt;

    for (int i = 0; i < out.getNumEvents(); ++i)
    {
        if (out[i].kind == 2)
            offAt[out[i].data1] = i;
        if (out[i].kind == 20)
            onAt[out[i].data1] = i;
    }

    EXPECT_EQ (offAt.size(), 3u) << "D's chord is flushed";
    EXPECT_EQ (onAt.size(), 3u);

    // All nine pairs are compared. If the order were reversed, chords that share a pitch would
    // have the late end cut off the note just started.
    for (const auto& [pitch, index] : offAt)
        for (const auto& [onPitch, onIndex] : onAt)
            EXPECT_LT (index, onIndex);
}

TEST_F (RoadFixture, BlackKeysSwitchTransformers)
{
    // The key pressed and the key reported differ outside the middle octave: 51 is 48 + 3 and
    // reports 63, 78 is 72 + 6 and reports 66.
    struct Case
    {
        int key;
        int expectedActiveKey;
    };

    // At octave 3 the configs carry 61 (playlist), 63 (strum) and 66 (arpeggiator); every octave
    // of the palette range reaches them.
    for (const auto& c : { Case { 61, 61 }, Case { 51, 63 }, Case { 78, 66 } })
    {
        const auto out = run ({ note (14, c.key, 0) });
        EXPECT_EQ (player.getActiveKey(), c.expectedActiveKey) << c.key;
        EXPECT_EQ (manager.getActiveTransformerKey(), c.expectedActiveKey);
        EXPECT_EQ (pitchesOf (out, 24), std::vector<int> { c.key }) << "host black keys come out as kind 24";
        EXPECT_EQ (pitchesOf (run ({ note (15, c.key, 0, 0) }), 25), std::vector<int> { c.key });
        EXPECT_EQ (player.getActiveKey(), c.expectedActiveKey) << "latched";
    }

    // The loop left the arpeggiator latched through key 78. Pressing 66 counts as the second press
    // although it is a different key, because both stand for the same transformer.
    run ({ note (14, 66, 0) });
    EXPECT_EQ (player.getActiveKey(), -1) << "a second press of the latched key switches it off";
    run ({ note (15, 66, 0, 0) });

    // Reverse and key ramp act while held.
    run ({ note (14, 68, 0), note (14, 70, 0) });
    // Both are held on top of the transformer choice: they need no latched transformer, and each
    // ends with the release of its own key.
    EXPECT_TRUE (player.isReverseOn());
    EXPECT_TRUE (player.isKeyRampOn());
    EXPECT_EQ (player.getReverseKey(), 68);
    run ({ note (15, 68, 0, 0), note (15, 70, 0, 0) });
    EXPECT_FALSE (player.isReverseOn());
    EXPECT_FALSE (player.isKeyRampOn());

    // Announcements reach the recorder asynchronously, so the test pumps until the two releases
    // above have arrived, one for reverse and one for key ramp. The three activations counted next
    // are the loop's; switching the arpeggiator off added none.
    ASSERT_TRUE (pumpUntil ([this] { return recorder.count (messageIds::PerformanceTransformerDeactivated) == 2; }));
    EXPECT_EQ (recorder.count (messageIds::TransformerActivated), 3);
    EXPECT_EQ (recorder.count (messageIds::PerformanceTransformerActivated), 2);
    EXPECT_EQ (static_cast<int> (manager.getManagerTree()[ids::active_transformer_type]), -1);
}

// In momentary mode the release of the black key ends the transformer, where latched mode needs a
// second press. The empty block in between shows that it lasts until the release and not just for
// the block of the press.
TEST_F (RoadFixture, MomentaryModeSoundsOnlyWhileHeld)
{
    manager.setTransformerMomentaryMode (true, -1);
    run ({ note (14, 61, 0) });
    EXPECT_EQ (player.getActiveKey(), 61);
    run ({});
    EXPECT_EQ (player.getActiveKey(), 61);
    run ({ note (15, 61, 0, 0) });
    EXPECT_EQ (player.getActiveKey(), -1);

    // The second argument matters when leaving the mode: it names the key to latch. Entering
    // passes -1, as there is nothing to latch.
    manager.setTransformerMomentaryMode (false, 63);
    EXPECT_EQ (player.getActiveKey(), 63) << "leaving momentary mode latches the given key";
    manager.setTransformerMomentaryMode (true, -1);
    EXPECT_EQ (player.getActiveKey(), -1) << "entering it switches the latched one off";
}

TEST_F (RoadFixture, ChangingTheOctaveSwitchesTransformersOff)
{
    run ({ note (14, 61, 0), note (14, 68, 0) });
    ASSERT_EQ (player.getActiveKey(), 61);
    ASSERT_TRUE (player.isReverseOn());

    // The change takes effect through the message thread, so the test has to wait for the
    // announcement before it looks at the player or presses keys against the new base.
    rig.engine().getPropertyStorage().setValue (PropertyStorage::chordPaletteOctave, 4);
    ASSERT_TRUE (pumpUntil ([this] { return recorder.count (messageIds::OctaveChanged) == 1; }));

    EXPECT_EQ (player.getActiveKey(), -1);
    EXPECT_FALSE (player.isReverseOn());
    // One octave moves the base by 12, from 60 to 72. The chords themselves don't move: the base
    // key still plays slot 0 as stored, so only the keys that reach it have changed.
    EXPECT_EQ (manager.paletteBaseNote(), 72);
    EXPECT_EQ (pitchesOf (run ({ note (14, 72, 0) }), 20), (std::vector<int> { 60, 64, 67 })) << "72 is C of the middle octave now";
    run ({ note (15, 72, 0, 0) });
    rig.engine().getPropertyStorage().setValue (PropertyStorage::chordPaletteOctave, 3);
    pumpUntil ([this] { return manager.getPaletteOctave() == 3; });
}

TEST_F (RoadFixture, DirectKindsAndAllNotesOff)
{
    // Pitch 60 would be a palette key as kind 14. As kind 16 it goes through unchanged, starts no
    // chord and leaves the active palette key at -1.
    const auto direct = run ({ note (16, 60, 0) });
    EXPECT_EQ (pitchesOf (direct, 16), std::vector<int> { 60 });
    EXPECT_TRUE (pitchesOf (direct, 20).empty());
    EXPECT_EQ (manager.getActivePaletteKey(), -1);
    run ({ note (17, 60, 0, 0) });

    run ({ note (14, 60, 0) });
    ASSERT_EQ (manager.getActivePaletteKey(), 60);
    MidiEvent allOff (6, 123, 0, 1);
    allOff.setSamplePosition (0);
    const auto out = run ({ allOff });
    EXPECT_EQ (manager.getActivePaletteKey(), -1);

    // All notes off both ends the held chord and goes on to the output. Counting shows that it is
    // neither swallowed nor sent a second time.
    int sixes = 0;

    for (const auto& e : out)
        sixes += e.kind == 6 ? 1 : 0;

    EXPECT_EQ (sixes, 1);
}

TEST_F (RoadFixture, EmptyPalettesReturnTheInputAndStillEndScheduledNotes)
{
    run ({ note (14, 60, 0) });
    ASSERT_TRUE (player.isSounding (60));
    manager.getPalette().clear();

    EventBuffer in;
    in.addEvent (note (14, 61, 0)); // a black key passes untouched too
    auto* out = manager.processBlock (in, rate, blockSize, 120.0);
    // Comparing addresses shows that the input buffer comes back as it is. That is also why the
    // black key keeps kind 14 here, while with chords in the palette it would come out as kind 24.
    EXPECT_EQ (out, &in);
    EXPECT_EQ (pitchesOf (*out, 14), std::vector<int> { 61 });

    // The held chord's release still comes through the player.
    EventBuffer release;
    release.addEvent (note (15, 60, 0, 0));
    manager.processBlock (release, rate, blockSize, 120.0);
    EXPECT_EQ (manager.getActivePaletteKey(), 60) << "an empty palette plays nothing and changes no key";
}

TEST_F (RoadFixture, AFullBufferStillDeliversEveryNoteOff)
{
    run ({ note (14, 60, 0) });

    // 128 controller events fill the block, then the chord is released.
    EventBuffer in;

    for (int i = 0; i < EventBuffer::capacity; ++i)
    {
        MidiEvent controller (3, 7, i % 128, 1);
        controller.setSamplePosition (i);
        in.addEvent (controller);
    }

    ASSERT_TRUE (in.isFull());
    // A block that is already full passes through while the chord sounds, so the chord has to
    // survive it and still be there to release in the next one.
    manager.processBlock (in, rate, blockSize, 120.0); // the release is not in this block

    EventBuffer full;

    // One place is left for the release, so the input is again exactly full. One key-up has to
    // become three note-offs, for which the output has no free room.
    for (int i = 0; i < EventBuffer::capacity - 1; ++i)
    {
        MidiEvent controller (3, 7, 0, 1);
        controller.setSamplePosition (i);
        full.addEvent (controller);
    }

    full.addEvent (note (15, 60, 200, 0));
    const auto out = *manager.processBlock (full, rate, blockSize, 120.0);
    // The output stays at 128 events and still holds the three note-offs, so at most 125 of the
    // 127 controllers are left. Controllers give way because a lost note-off would leave a note
    // sounding.
    EXPECT_EQ (out.getNumEvents(), EventBuffer::capacity);
    EXPECT_EQ (pitchesOf (out, 21), (std::vector<int> { 60, 64, 67 }));

    for (int pitch = 0; pitch < 128; ++pitch)
        EXPECT_FALSE (player.isSounding (pitch));
}

TEST_F (RoadFixture, ASoakOfKeysOctavesAndSwitchesLeavesNothingSounding)
{
    // The seed is fixed and the numbers are taken with plain remainders, not with a library
    // distribution, so each run takes the same steps and a failure can be repeated.
    std::mt19937 random (20261226);
    std::map<int, int> balance; // 1 while a transformer note-on of the pitch has had no note-off
    std::vector<int> held;
    int octave = 3;

    auto account = [&balance] (const EventBuffer& out)
    {
        for (const auto& e : out)
        {
            // The entry is set and not counted up: two note-ons of one pitch need only one
            // note-off. Kind 2 ends a note just as 21 does, since a flush sends no 21 for it.
            if (e.kind == 20)
                balance[e.data1] = 1; // a repeated note-on restarts the note
            else if (e.kind == 21 || e.kind == 2)
                balance[e.data1] = 0;
        }
    };

    for (int step = 0; step < 600; ++step)
    {
        // Half the steps press a key, three in ten release one, and one each is left for the
        // octave and the transformer. With no key held, a release step falls through to the last
        // branch and switches the transformer.
        const auto action = random() % 10;
        EventBuffer in;

        if (action < 5)
        {
            // Keys run from 36 to 95. The palette covers 48 to 83 at octave 3 and 36 to 71 at
            // octave 2, so the range includes keys that pass through and keys whose meaning
            // changes with the octave.
            const int key = 36 + static_cast<int> (random() % 60);
            in.addEvent (note (14, key, static_cast<int> (random() % blockSize)));
            held.push_back (key);
        }
        else if (action < 8 && !held.empty())
        {
            // The key released is any of those held, not the latest, so releases also arrive for
            // keys whose chord another press has already replaced, or that went down under the
            // other octave.
            const auto index = random() % held.size();
            in.addEvent (note (15, held[index], static_cast<int> (random() % blockSize), 0));
            held.erase (held.begin() + static_cast<long> (index));
        }
        else if (action == 8)
        {
            octave = octave == 3 ? 2 : 3;
            rig.engine().getPropertyStorage().setValue (PropertyStorage::chordPaletteOctave, octave);
            runTimersFor (1);
        }
        else
        {
            const int offsets[] = { 1, 3, 6 }; // playlist, strum, arpeggiator
            // The key is built from the current base note, so it names a real transformer at
            // either octave: 61, 63 or 66 at octave 3, and 49, 51 or 54 at octave 2.
            manager.activateTransformer (manager.paletteBaseNote() + offsets[random() % 3]);
        }

        account (*manager.processBlock (in, rate, blockSize, 120.0));
    }

    EventBuffer releaseAll;

    for (const int key : held)
        releaseAll.addEvent (note (15, key, 0, 0));

    account (*manager.processBlock (releaseAll, rate, blockSize, 120.0));

    // Eight more blocks, 4096 samples or about 85 ms, so that ends which come after the release
    // block are counted too.
    for (int i = 0; i < 8; ++i)
        account (run ({}));

    for (int pitch = 0; pitch < 128; ++pitch)
    {
        // Two separate views must agree: the player's own flags and the account kept from its
        // output. A pitch that was never played has no map entry, and reading it creates one with
        // 0.
        EXPECT_FALSE (player.isSounding (pitch)) << pitch;
        EXPECT_EQ (balance[pitch], 0) << "pitch " << pitch << " was left on";
    }

    rig.engine().getPropertyStorage().setValue (PropertyStorage::chordPaletteOctave, 3);
    pumpUntil ([this] { return manager.getPaletteOctave() == 3; });
}

TEST_F (RoadFixture, NoAllocationOnTheAudioThreadWithChordsPlaying)
{
    // The audio thread here is a thread of its own, so announcements take the queue.
    long allocations = -1;
    std::thread audio ([&] {
        auto block = [this] (std::initializer_list<MidiEvent> events)
        {
            EventBuffer in;

            for (const auto& e : events)
                in.addEvent (e);

            manager.processBlock (in, rate, 64, 120.0);
        };

        // One press and release run before the counting starts, so work done only on first use is
        // not counted as a cost of each block.
        block ({ note (14, 60, 0) }); // warm up
        block ({ note (15, 60, 0, 0) });

        ScopedAllocationCount count;

        const int transformerKeys[] = { 61, 63, 66 }; // playlist, strum, arpeggiator

        for (int i = 0; i < 200; ++i)
        {
            const int transformerKey = transformerKeys[i % 3];
            // Turns i % 7 into the white keys from C to B: 0, 1, 2 give 60, 62, 64, and from 3 on
            // one is taken off, giving 65, 67, 69, 71. As 7 and 3 share no factor, 200 rounds
            // bring each chord together with each transformer key at least nine times.
            block ({ note (14, 60 + (i % 7) * 2 - (i % 7 > 2 ? 1 : 0), 3) });
            block ({});
            block ({ note (14, transformerKey, 0) });
            block ({});
            block ({ note (15, 60 + (i % 7) * 2 - (i % 7 > 2 ? 1 : 0), 10, 0), note (15, transformerKey, 0, 0) });
            block ({ note (14, 68, 5) });
            block ({ note (15, 68, 5, 0) });
        }

        // Read on the audio thread, while the counter is still in scope.
        allocations = count.count();
    });
    // The join must come before the check: it makes the plain variable written by the other thread
    // readable here without a lock.
    audio.join();

    EXPECT_EQ (allocations, 0);
    // Delivers what the audio thread queued while the recorder is still registered, before
    // TearDown removes it.
    manager.handleQueuedNotifications();
}

//==============================================================================
TEST (PitchQueues, BoundedAndOrdered)
{
    PitchQueue queue;

    // Beats are pushed from the latest to the earliest, 16 down to 1, so each new entry has to go
    // in front of all the others. The queue must therefore sort on insertion, and not just append.
    for (int i = 0; i < PitchQueue::capacity; ++i)
        EXPECT_TRUE (queue.pushOn (static_cast<float> (PitchQueue::capacity - i), static_cast<std::uint8_t> (i)));

    EXPECT_FALSE (queue.pushOn (0.0f, 99)) << "a seventeenth entry is refused, even an earlier one";
    EXPECT_FLOAT_EQ (queue.ons[0].beat, 1.0f);

    // The velocities serve only as labels to tell the entries apart after sorting.
    PitchQueue ties;
    ties.pushOn (1.0f, 1);
    ties.pushOn (1.0f, 2);
    ties.pushOn (0.5f, 3);
    EXPECT_EQ (ties.ons[0].velocity, 3);
    EXPECT_EQ (ties.ons[1].velocity, 1) << "equal beats keep their insertion order";
    EXPECT_EQ (ties.ons[2].velocity, 2);
}

TEST (PitchQueues, DrainPlacesEntriesAndPrefersTheNoteOnOfTheSameBeat)
{
    // A beat is 24000 samples, so beat 0.25 falls on sample 6000 and 0.5 on 12000. The block of
    // 512 x 30 = 15360 samples covers 0.64 beat, which leaves the entry at beat 2 in its queue.
    FlatTransformer flat;
    flat.prepare (rate, 120.0);
    PitchQueues queues {};
    SoundingFlags sounding {};
    queues[60].pushOn (0.5f, 90);
    queues[60].pushOff (0.5f);
    queues[62].pushOff (0.25f);
    queues[64].pushOn (2.0f, 80); // beyond the block

    EventBuffer out;
    flat.process (out, queues, sounding, 0.0f, blockSize * 30);

    // Pitch 62 comes out first although 60 was queued first: the output is ordered by time and not
    // by pitch. Its note-off is sent even though no pitch is flagged as sounding.
    ASSERT_EQ (out.getNumEvents(), 2);
    EXPECT_EQ (out[0].kind, 21);
    EXPECT_EQ (out[0].getSamplePosition(), 6000);
    EXPECT_EQ (out[1].kind, 20);
    EXPECT_EQ (out[1].getSamplePosition(), 12000);
    EXPECT_TRUE (queues[60].isEmpty()) << "the note-off of the same beat went with the note-on";
    EXPECT_EQ (queues[64].onCount, 1);
}

TEST (SessionScales, MasksFromSteps)
{
    // Read with bit n as the nth semitone above the root, 2741 has bits 0, 2, 4, 5, 7, 9 and 11
    // set, a major scale. Scale 0 has the root alone, and 12 yields no steps.
    EXPECT_EQ (Scale (1).getMask(), 2741);
    EXPECT_EQ (Scale (2).getMask(), 0b010110101101);
    EXPECT_EQ (Scale (11).getMask(), 0b100110101101);
    EXPECT_EQ (Scale (0).getMask(), 1);
    EXPECT_EQ (Scale (12).getNumSteps(), 0);
}

TEST (PreviewSequencer, BarLengths)
{
    // A bar is four beats: 4 x 60000 / 120 = 2000 ms. The outer two show the limits: 10 bpm would
    // give 24000 ms but stops at 12000, and 2000 bpm would give 120 ms but stops at 240.
    for (const auto& [bpm, ms] : { std::pair { 120.0, 2000L }, std::pair { 10.0, 12000L }, std::pair { 2000.0, 240L } })
        EXPECT_EQ (std::lround (PaletteTriggerSequencer::intervalForTempo (bpm)), ms) << bpm;
}

TEST_F (RoadFixture, PreviewPlaysAChordEveryBar)
{
    auto preview = std::make_unique<ChordPalette> (nullptr, manager.getChordStyles(), juce::ValueTree (ids::CHORD_PALETTE_LIST));
    preview->parent.appendChild (oldChordNode ("", {}), nullptr); // the first chord is empty
    preview->parent.appendChild (oldChordNode ("D", { 62, 66, 69 }), nullptr);
    preview->parent.appendChild (oldChordNode ("E", { 64, 68, 71 }), nullptr);

    auto& queue = rig.engine().getUiEventQueue();
    std::vector<std::pair<int, juce::uint32>> presses;

    // Takes the presses out of the queue under its lock and empties it, so each is counted once.
    // The time stored is when the press was collected, not when it was sent, hence the wide
    // tolerance on the gap below.
    auto collect = [&queue, &presses]
    {
        const juce::ScopedLock lock (queue.lock);

        for (const auto& e : queue.events)
            if (e.kind == 33)
                presses.emplace_back (e.data1, juce::Time::getMillisecondCounter());

        queue.events.clear();
    };

    manager.previewPalette (std::move (preview));
    auto& sequencer = manager.getPreviewSequencer();
    // The empty first chord gets no trigger, but the others keep the keys of their own slots: D is
    // slot 1 on key 62 and does not move up to 60.
    EXPECT_EQ (sequencer.getTriggerNotes(), (std::vector<int> { 62, 64 })) << "D and E of the middle octave";
    EXPECT_DOUBLE_EQ (sequencer.getIntervalMs(), 2000.0);
    ASSERT_NE (manager.getPreviewPalette(), nullptr);

    collect();
    ASSERT_TRUE (pumpUntil ([&] { collect(); return presses.size() == 2; }));
    const auto gap = presses[1].second - presses[0].second;
    EXPECT_NEAR (static_cast<double> (gap), 2000.0, 200.0);

    // The preview key plays the preview palette's chord.
    const auto out = run ({ note (33, 62, 0, 101, 16) });
    EXPECT_EQ (pitchesOf (out, 20), (std::vector<int> { 62, 66, 69 }));

    // Nothing stops the preview here: it ends by itself after its two chords, and announces that
    // with a different message than a stop does.
    ASSERT_TRUE (pumpUntil ([this] { return recorder.count (messageIds::PalettePreviewEnded) == 1; }));
}

TEST_F (RoadFixture, AStrumPlaysOverBlocksAndASwitchKeepsWhatStarted)
{
    // Strum without randomness: three notes 0.3 beat (7200 samples) apart.
    auto* strumConfig = manager.getTransformerConfigs().findByType (0);
    ASSERT_NE (strumConfig, nullptr);
    strumConfig->state.setProperty (ids::tc_strum_randomness, 0.0, nullptr);
    run ({ note (14, 63, 0) });
    ASSERT_EQ (player.getActiveType(), 0);

    std::vector<std::pair<int, long>> ons; // pitch, absolute sample
    long blockStart = 0;

    auto collect = [&] (const EventBuffer& out)
    {
        for (const auto& e : out)
            if (e.kind == 20)
                ons.emplace_back (e.data1, blockStart + e.getSamplePosition());

        blockStart += blockSize;
    };

    // The press and the 20 blocks after it cover 21 x 512 = 10752 samples, which lies between the
    // second onset at 7200 and the third at 14400.
    collect (run ({ note (14, 60, 0) }));

    for (int i = 0; i < 20; ++i) // past the second note (7200 samples), before the third (14400)
        collect (run ({}));

    ASSERT_EQ (ons.size(), 2u);
    EXPECT_EQ (ons[0].first, 60);
    EXPECT_EQ (ons[1].first, 64);
    EXPECT_NEAR (static_cast<double> (ons[1].second - ons[0].second), 7200.0, 1.0);

    // Switch to the arpeggiator: no note-offs now, the started notes keep sounding, the third
    // never starts.
    auto switched = run ({ note (14, 66, 0) });
    EXPECT_TRUE (pitchesOf (switched, 21).empty());
    EXPECT_TRUE (pitchesOf (switched, 2).empty());

    // These blocks take the time to more than 20000 samples after the press, well past the 14400
    // where the third note was due.
    for (int i = 0; i < 20; ++i)
        collect (run ({}));

    EXPECT_EQ (ons.size(), 2u) << "the third note was dropped at the switch";

    // The held notes end with their key (the release covers every pitch of the strum, so the
    // note that never started gets a harmless note-off too).
    const auto offs = pitchesOf (run ({ note (15, 60, 0, 0) }), 21);
    EXPECT_NE (std::find (offs.begin(), offs.end(), 60), offs.end());
    EXPECT_NE (std::find (offs.begin(), offs.end(), 64), offs.end());
}

TEST_F (RoadFixture, TheChordMidiPlayerPlaysAClipAndReleasesOnStop)
{
    // One chord at 960 ticks per quarter: two notes from tick 0, lasting two beats (48000
    // samples at 120 bpm and 48 kHz).
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (90)), 0.0);
    track.addEvent (juce::MidiMessage::noteOn (1, 64, static_cast<juce::uint8> (90)), 480.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 60), 1920.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 64), 1920.0);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (track);

    auto& midiPlayer = manager.getChordMidiPlayer();
    midiPlayer.start (file, 120.0);

    const auto first = run ({});
    EXPECT_TRUE (midiPlayer.isPlaying());
    EXPECT_EQ (pitchesOf (first, 26), std::vector<int> { 60 }) << "kind 26 passes the palette range as a plain note";
    EXPECT_TRUE (pitchesOf (first, 20).empty()) << "never read as a palette key";

    // Tick 480 is half a beat: sample 12000, in block 23 (12000 / 512).
    int blockOfSecond = -1;

    // Block 0 was the first one above, so the count starts at 1. The limit of 30 turns a missing
    // note into a failed comparison with -1 instead of an endless loop.
    for (int b = 1; b < 30 && blockOfSecond < 0; ++b)
        if (!pitchesOf (run ({}), 26).empty())
            blockOfSecond = b;

    EXPECT_EQ (blockOfSecond, 12000 / blockSize);

    // Only 24 blocks, 12288 samples, have run, and the clip's own note-offs stand at 48000. Both
    // notes are therefore still held, and the ends in the next block can only come from the stop.
    midiPlayer.stop();
    const auto released = run ({});
    EXPECT_FALSE (midiPlayer.isPlaying());
    auto offs = pitchesOf (released, 27);
    std::sort (offs.begin(), offs.end());
    EXPECT_EQ (offs, (std::vector<int> { 60, 64 }));

    for (const auto& e : released)
    {
        if (e.kind == 27)
        {
            EXPECT_EQ (e.channel, 1);
        }
    }

    EXPECT_TRUE (pitchesOf (run ({}), 27).empty()) << "released once";
}

TEST_F (RoadFixture, ThePlaylistPlaysTheChordsOwnRhythmAndItsGrooves)
{
    // Slot 0 gets a rhythm: onsets 0, 0.5 and 1 beat.
    auto notes = manager.getPalette().parent.getChild (0).getChildWithName (ids::NOTE_LIST);
    notes.getChild (1).setProperty (ids::start_time_in_beats, 0.5, nullptr);
    notes.getChild (2).setProperty (ids::start_time_in_beats, 1.0, nullptr);
    manager.getPalette().rebuildChordsCache();

    manager.refreshActiveTransformer();
    EXPECT_EQ (manager.getGrooves().size(), 1) << "one groove: the only chord with an onset above 0";

    run ({ note (14, 61, 0) });
    ASSERT_EQ (player.getActiveType(), 2);

    std::vector<std::pair<int, long>> ons;
    long blockStart = 0;

    // Sixty blocks are 30720 samples, enough to pass the last onset at one beat, 24000.
    for (int b = 0; b < 60; ++b)
    {
        // Both arms name the list type because a bare braced list has no type of its own and
        // cannot stand in a conditional expression.
        const auto out = run (b == 0 ? std::initializer_list<MidiEvent> { note (14, 60, 0) } : std::initializer_list<MidiEvent> {});

        for (const auto& e : out)
            if (e.kind == 20)
                ons.emplace_back (e.data1, blockStart + e.getSamplePosition());

        blockStart += blockSize;
    }

    ASSERT_EQ (ons.size(), 3u);
    EXPECT_EQ (ons[1].second - ons[0].second, 12000);
    EXPECT_EQ (ons[2].second - ons[0].second, 24000);
    run ({ note (15, 60, 0, 0) });
}

TEST_F (RoadFixture, StoppingAPreviewAnnouncesItEvenWhenIdle)
{
    manager.stopPalettePreview();
    ASSERT_TRUE (pumpUntil ([this] { return recorder.count (messageIds::PalettePreviewStopped) == 1; }));

    auto preview = std::make_unique<ChordPalette> (nullptr, manager.getChordStyles(), juce::ValueTree (ids::CHORD_PALETTE_LIST));
    preview->parent.appendChild (oldChordNode ("C", { 60, 64, 67 }), nullptr);
    preview->parent.appendChild (oldChordNode ("", {}), nullptr);
    preview->parent.appendChild (oldChordNode ("E", { 64, 68, 71 }), nullptr);
    preview->parent.appendChild (oldChordNode ("F", { 65, 69, 72 }), nullptr);
    manager.previewPalette (std::move (preview));

    // The gap at slot 1 leaves key 62 out, and the chords after it keep their own keys.
    EXPECT_EQ (manager.getPreviewSequencer().getTriggerNotes(), (std::vector<int> { 60, 64, 65 })) << "C, E and F";
    EXPECT_TRUE (manager.getPreviewSequencer().isPlaying());

    manager.stopPalettePreview();
    // Stopping has two phases: the sequencer no longer plays at once, but it is still releasing,
    // and the preview palette is withdrawn only when that is over.
    EXPECT_FALSE (manager.getPreviewSequencer().isPlaying());
    EXPECT_TRUE (manager.getPreviewSequencer().isReleasing());
    ASSERT_TRUE (pumpUntil ([this] { return manager.getPreviewPalette() == nullptr; })) << "withdrawn after the stop phase";
}

TEST_F (RoadFixture, ANewSessionKeyStopsThePreviewAndMovesThePalette)
{
    auto& presets = rig.engine().getPresetManager();
    // The lock and both keys are set, and given time to take effect, before the preview starts. A
    // key change that arrived later would itself stop the preview.
    presets.setKeyLock (true);
    presets.setSessionKey (0);
    manager.setPaletteKey (0);
    runTimersFor (30);

    auto preview = std::make_unique<ChordPalette> (nullptr, manager.getChordStyles(), juce::ValueTree (ids::CHORD_PALETTE_LIST));
    preview->parent.appendChild (oldChordNode ("C", { 60, 64, 67 }), nullptr);
    manager.previewPalette (std::move (preview));
    ASSERT_TRUE (manager.getPreviewSequencer().isPlaying());

    // A session key that stays the same leaves the preview playing.
    presets.setSessionKey (0);
    runTimersFor (30);
    EXPECT_TRUE (manager.getPreviewSequencer().isPlaying());

    // A palette in C played in a session in G moves down a fourth (the smaller move).
    presets.setSessionKey (7);
    ASSERT_TRUE (pumpUntil ([&] { return ! manager.getPreviewSequencer().isPlaying(); }));
    // From C to G is 7 semitones up or 5 down; the smaller move wins, so the result is -5.
    EXPECT_EQ (player.getTransposition(), -5);
    EXPECT_EQ (manager.getKeyTransposition(), -5);
    ASSERT_TRUE (pumpUntil ([this] { return recorder.count (messageIds::PalettePreviewStopped) >= 1; }));
    presets.setKeyLock (false);
}

TEST_F (RoadFixture, StrummedNotesKeepTheirTimesWhateverTheBlocksAndIdleBlocksBefore)
{
    // The strum's later notes wait in the queues for blocks with no input: each must still come
    // once, at the same distance from the press, however the time is cut into blocks, however
    // long the player idled first, and also when the transformer starts in the press's block.
    struct Case
    {
        int idleBlocks;
        int numSamples;
        bool activateInThePressBlock;
    };

    auto* strumConfig = manager.getTransformerConfigs().findByBlackKeyOnMessageThread (63, 0, 0);
    ASSERT_NE (strumConfig, nullptr);
    strumConfig->state.setProperty (ids::tc_strum_randomness, 0.0, nullptr); // the same times every press

    const Case cases[] = { { 0, 512, false }, { 40, 64, false }, { 3, 37, false }, { 25, 64, true }, { 1, 1000, true } };
    std::vector<std::pair<int, long>> reference; // pitch, samples after the press

    for (const auto& c : cases)
    {
        const juce::String label = juce::String (c.idleBlocks) + " idle blocks of " + juce::String (c.numSamples);
        // Presses at sample 30, or at the last sample of a shorter block. All the sizes listed are
        // above 30, so each case presses at 30.
        const int pressAt = juce::jmin (30, c.numSamples - 1);

        if (! c.activateInThePressBlock)
        {
            run ({ note (14, 63, 0) });
            run ({ note (15, 63, 0, 0) });
            ASSERT_EQ (player.getActiveKey(), 63) << label;
        }

        for (int i = 0; i < c.idleBlocks; ++i)
            EXPECT_EQ (run ({}, c.numSamples).getNumEvents(), 0) << label;

        std::vector<std::pair<int, long>> ons;
        long blockStart = 0;
        // The division rounds down, so one more block is added to cover the full 72000 samples:
        // with blocks of 37, 1945 + 1 blocks make 72002.
        const int blocks = 3 * 24000 / c.numSamples + 1; // three beats

        for (int b = 0; b < blocks; ++b, blockStart += c.numSamples)
        {
            EventBuffer out;

            // The strum is switched on at sample 15 and the chord key follows at 30, so the
            // transformer must already be in force later in the same block.
            if (b == 0 && c.activateInThePressBlock)
                out = run ({ note (14, 63, pressAt / 2), note (14, 60, pressAt) }, c.numSamples);
            else
                out = run (b == 0 ? std::initializer_list<MidiEvent> { note (14, 60, pressAt) } : std::initializer_list<MidiEvent> {},
                           c.numSamples);

            for (const auto& e : out)
                if (e.kind == 20)
                    ons.emplace_back (e.data1, blockStart + e.getSamplePosition() - pressAt);
        }

        ASSERT_EQ (ons.size(), 3u) << label;
        // Guards the test itself: if all the notes fell into the first block, cutting the time
        // differently would prove nothing.
        EXPECT_GT (ons.back().second, c.numSamples) << label << ": the last note waited for a later block";

        // The first case sets the reference and then compares with itself; the real comparison
        // starts with the second case.
        if (reference.empty())
            reference = ons;

        for (size_t i = 0; i < ons.size(); ++i)
        {
            EXPECT_EQ (ons[i].first, reference[i].first) << label;
            EXPECT_NEAR ((double) ons[i].second, (double) reference[i].second, 1.0) << label << ", note " << i;
        }

        run ({ note (15, 60, 0, 0) });

        // 200 blocks are 102400 samples, more than four beats, so nothing from this case is left
        // to disturb the silence the next one expects of its idle blocks.
        for (int i = 0; i < 200; ++i)
            run ({});

        run ({ note (14, 63, 0) }); // the latched strum off again
        run ({ note (15, 63, 0, 0) });
        ASSERT_EQ (player.getActiveKey(), -1) << label;
    }
}
