// Held keys per channel, where each press came from, and the notes pressed through the state.

#include "core/BrcKeyboardState.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace
{
using Entry = brc::BrcKeyboardState::KeyEntry;

// Takes the channel before the velocity, the reverse of the MidiEvent constructor, because the
// tests vary the channel far more often. With the defaults, note (14, 60) is a press of key 60 on
// channel 1 with velocity 100, no high flag, at sample 0.
brc::MidiEvent note (int kind, int noteNumber, int channel = 1, int velocity = 100, bool high = false, int position = 0)
{
    brc::MidiEvent event (kind, noteNumber, velocity, channel);
    event.setSamplePosition (position);
    event.setHighFlag (high);
    return event;
}

// One listener call, flattened so that whole sequences can be compared with ==. The velocities are
// compared exactly, which holds here because the expected values, 0.0f and 1.0f, have no rounding
// in them.
struct Recorded
{
    bool on;
    int channel, note;
    float velocity;
    bool transformer;

    bool operator== (const Recorded& o) const
    {
        return on == o.on && channel == o.channel && note == o.note && velocity == o.velocity && transformer == o.transformer;
    }
};

class Recorder : public brc::BrcKeyboardState::Listener
{
public:
    void handleNoteOn (brc::BrcKeyboardState*, int channel, int n, float velocity, bool transformer) override
    {
        calls.push_back ({ true, channel, n, velocity, transformer });
    }

    void handleNoteOff (brc::BrcKeyboardState*, int channel, int n, float velocity, bool transformer) override
    {
        calls.push_back ({ false, channel, n, velocity, transformer });
    }

    std::vector<Recorded> calls;
};

// googletest builds a new fixture for each test, so the state begins with no key held and no
// listener. Tests that walk through a table make a local state for each row instead.
class KeyboardState : public testing::Test
{
protected:
    // Offers the events as one block of 64 samples. The buffer is local, so whatever an injecting
    // pass adds to it is dropped on return; a test that wants to see injected notes has to call
    // processNextEventBuffer with its own buffer.
    void feed (std::initializer_list<brc::MidiEvent> events, bool inject = true)
    {
        EventBuffer buffer;

        for (const auto& e : events)
            buffer.addEvent (e);

        state.processNextEventBuffer (buffer, 0, 64, inject);
    }

    Entry entry (int n) const { return state.getKeyEntry (n); }

    brc::BrcKeyboardState state;
};

TEST_F (KeyboardState, AKeyHeldOnTwoChannelsClearsOnlyAfterBoth)
{
    // Channel n is bit n - 1 of the mask: channel 1 gives 0x0001 and channel 16 gives 0x8000,
    // together 0x8001.
    feed ({ note (1, 60, 1), note (1, 60, 16) });
    EXPECT_EQ (entry (60).channelMask, 0x8001);

    // Only bit 0 goes, leaving 0x8000. The query takes a mask too: -1 has all bits set and asks
    // about any channel, 1 asks about channel 1 alone. The source kind stays for as long as one
    // channel still holds the key.
    feed ({ note (2, 60, 1) });
    EXPECT_TRUE (state.isNoteOnForChannels (-1, 60));
    EXPECT_FALSE (state.isNoteOnForChannels (1, 60));
    EXPECT_EQ (entry (60).sourceKind, 1);

    feed ({ note (2, 60, 16) });
    EXPECT_FALSE (state.isNoteOnForChannels (-1, 60));
    EXPECT_EQ (entry (60).channelMask, 0);
    EXPECT_EQ (entry (60).sourceKind, 0);
}

TEST_F (KeyboardState, RecordsWhereEachPressCameFrom)
{
    struct Case
    {
        const char* label;
        std::vector<brc::MidiEvent> presses;
        Entry expected; // mask, transformer, host, source
    };

    // Masks add up over the presses of a row: channels 1 and 3 give 1 + 4 = 5. In the last row
    // kind 24 sets host 1 and source 24, the flagged MIDI press on channel 2 adds only its bit,
    // and kind 20 on channel 3 then replaces the source, so the entry ends as mask 7, transformer
    // 1, host 0, source 20.
    const std::vector<Case> cases {
        { "a host note", { note (14, 60) }, { 1, 0, 1, 14 } },
        { "a host note with the transformer flag", { note (14, 60, 1, 100, true) }, { 1, 1, 1, 14 } },
        { "a transformer note", { note (20, 60, 2, 100, true) }, { 2, 1, 0, 20 } },
        { "a palette key", { note (22, 60) }, { 1, 0, 0, 22 } },
        { "a chromatic key ignores the flag", { note (16, 60, 1, 100, true) }, { 1, 0, 0, 16 } },
        { "kind 24 is a host note without the flag", { note (24, 60, 1, 100, true) }, { 1, 0, 1, 24 } },
        { "a second host press keeps the first source", { note (14, 60), note (16, 60, 2) }, { 3, 0, 1, 14 } },
        { "a host press after another source takes over", { note (16, 60), note (14, 60, 2) }, { 3, 0, 1, 14 } },
        { "kind 20 on a kind 24 key switches it", { note (24, 60), note (20, 60, 2) }, { 3, 1, 0, 20 } },
        { "kind 24 overrides a host press", { note (14, 60), note (24, 60, 3) }, { 5, 0, 1, 24 } },
        { "a MIDI press leaves a kind-24 key pinned", { note (24, 60), note (1, 60, 2, 100, true) }, { 3, 0, 1, 24 } },
        { "then kind 20 takes it over", { note (24, 60), note (1, 60, 2, 100, true), note (20, 60, 3) }, { 7, 1, 0, 20 } },
    };

    for (const auto& c : cases)
    {
        // A state for each row, since key 60 would otherwise still be held from the row before and
        // its mask and source would carry over.
        brc::BrcKeyboardState fresh;
        EventBuffer buffer;

        for (const auto& e : c.presses)
            buffer.addEvent (e);

        fresh.processNextEventBuffer (buffer, 0, 64, false);
        const auto e = fresh.getKeyEntry (60);
        EXPECT_EQ (e.channelMask, c.expected.channelMask) << c.label;
        EXPECT_EQ (e.transformerFlag, c.expected.transformerFlag) << c.label;
        EXPECT_EQ (e.hostFlag, c.expected.hostFlag) << c.label;
        EXPECT_EQ (e.sourceKind, c.expected.sourceKind) << c.label;
    }
}

TEST_F (KeyboardState, ReleaseKindsAndSkippedKinds)
{
    // Tries all 90 pairs, because a release need not be the counterpart of the press: kind 2 also
    // ends a key pressed by kind 20.
    for (const int on : { 1, 14, 16, 18, 20, 22, 24, 26, 29 })
        for (const int off : { 2, 15, 17, 19, 21, 23, 25, 27, 28, 30 })
        {
            brc::BrcKeyboardState fresh;
            EventBuffer buffer;
            buffer.addEvent (note (on, 64));
            buffer.addEvent (note (off, 64));
            fresh.processNextEventBuffer (buffer, 0, 64, false);
            EXPECT_FALSE (fresh.isNoteOnForChannels (-1, 64)) << on << " then " << off;
        }

    // These kinds must leave the key alone. Kind 6 is not in the list because it does act on the
    // state, as the all-notes-off of the next test.
    for (const int skipped : { 0, 3, 4, 5, 7, 13, 31, 32, 33, 34 })
    {
        brc::BrcKeyboardState fresh;
        EventBuffer buffer;
        buffer.addEvent (note (skipped, 64));
        fresh.processNextEventBuffer (buffer, 0, 64, false);
        EXPECT_FALSE (fresh.isNoteOnForChannels (-1, 64)) << skipped;
    }
}

TEST_F (KeyboardState, AllNotesOffReleasesOnlyItsChannel)
{
    // Key 64 is held twice, with mask 4 + 8 = 12, so that releasing channel 3 must leave it held
    // with mask 8.
    feed ({ note (1, 60, 3), note (1, 64, 3), note (1, 64, 4), note (1, 67, 5) });

    Recorder recorder;
    // Added after the presses, so that the recorded calls are the releases alone.
    state.addListener (&recorder);
    auto allOff = note (6, 123, 3, 0, true); // even a marked one releases as a plain release
    feed ({ allOff });
    // The keys are expected in ascending order, and the release on channel 3 is reported for key
    // 64 although channel 4 keeps that key down.
    EXPECT_EQ (recorder.calls, (std::vector<Recorded> { { false, 3, 60, 0.0f, false }, { false, 3, 64, 0.0f, false } }))
        << "once per key held on the channel";
    // The recorder is a local and the state belongs to the fixture, which outlives it; left
    // registered, it would be a dangling pointer in the state.
    state.removeListener (&recorder);

    EXPECT_FALSE (state.isNoteOnForChannels (-1, 60));
    EXPECT_TRUE (state.isNoteOnForChannels (1 << 3, 64)); // still held on channel 4
    EXPECT_FALSE (state.isNoteOnForChannels (1 << 2, 64));
    EXPECT_TRUE (state.isNoteOnForChannels (-1, 67));
}

TEST_F (KeyboardState, NotesPressedThroughTheStateJoinTheNextInjectingPass)
{
    // The last argument is the kind the press is recorded with, and it comes back as the kind of
    // the injected event below. The velocity is a fraction of full scale here, not a MIDI value.
    state.noteOn (1, 62, 0.5f, false, 16);
    EXPECT_TRUE (state.isNoteOnForChannels (-1, 62)); // recorded at once

    EventBuffer buffer;
    buffer.addEvent (note (14, 60, 1, 100, false, 0));
    buffer.addEvent (note (14, 61, 1, 100, false, 0));
    state.processNextEventBuffer (buffer, 0, 64, true);

    ASSERT_EQ (buffer.getNumEvents(), 3);
    EXPECT_EQ (buffer[2].getNoteNumber(), 62); // after the block's own events at position 0
    EXPECT_EQ (buffer[2].kind, 16);
    EXPECT_EQ (buffer[2].getVelocity(), 63); // 0.5 * 127 truncated

    // Handed on once only.
    EventBuffer next;
    state.processNextEventBuffer (next, 0, 64, true);
    EXPECT_TRUE (next.isEmpty());

    // A pass that does not inject (the second pass of a block) leaves what waits for the next
    // block: a release queued between the two passes is not lost.
    state.noteOff (1, 62, 0.0f, false);
    state.processNextEventBuffer (next, 0, 64, false);
    EXPECT_TRUE (next.isEmpty());
    state.processNextEventBuffer (next, 0, 64, true);
    ASSERT_EQ (next.getNumEvents(), 1);
    // noteOff takes no kind, and its event is handed on as kind 2.
    EXPECT_EQ (next[0].kind, 2);
    EXPECT_EQ (next[0].getNoteNumber(), 62);
    EXPECT_FALSE (state.isNoteOnForChannels (-1, 62));

    // So are the releases of an all-notes-off queued by the chord step between the passes.
    brc::BrcKeyboardState fresh;
    EventBuffer first;
    first.addEvent (note (14, 48, 2));
    fresh.processNextEventBuffer (first, 0, 64, true);
    EventBuffer second;
    // The key is held on channel 2, yet the argument 0 releases it: here 0 is no channel number
    // but reaches the held key whatever its channel.
    fresh.allNotesOff (0);
    fresh.processNextEventBuffer (second, 0, 64, false);
    EventBuffer third;
    fresh.processNextEventBuffer (third, 0, 64, true);
    // One release for the one held key, carrying the channel on which it was held and not the 0
    // passed in.
    ASSERT_EQ (third.getNumEvents(), 1);
    EXPECT_EQ (third[0].channel, 2);
    EXPECT_EQ (third[0].getNoteNumber(), 48);
}

TEST_F (KeyboardState, APressStoresItsVelocityWithinTheMidiRange)
{
    // At 2.5 the product is 317.5, which would leave 61 in a byte if it wrapped; it has to stop at
    // 127. At -0.5 it is -63.5 and has to stop at 0.
    struct Case
    {
        float velocity;
        int stored;
    };

    // Truncated, and limited rather than wrapped round in the event's byte.
    for (const auto& c : { Case { 0.0f, 0 }, Case { 0.5f, 63 }, Case { 1.0f, 127 }, Case { 2.5f, 127 }, Case { -0.5f, 0 } })
    {
        brc::BrcKeyboardState fresh;
        fresh.noteOn (1, 60, c.velocity, false, 16);

        EventBuffer buffer;
        fresh.processNextEventBuffer (buffer, 0, 64, true);
        // A count of 1 is expected for velocity 0 as well: such a press is still handed on as an
        // event. The ASSERT also guards the access to buffer[0].
        ASSERT_EQ (buffer.getNumEvents(), 1) << c.velocity;
        EXPECT_EQ (buffer[0].getVelocity(), c.stored) << c.velocity;
    }
}

TEST_F (KeyboardState, AReleaseOfAKeyNotHeldOnThatChannelIsIgnored)
{
    Recorder recorder;
    state.addListener (&recorder);
    state.noteOn (2, 60, 1.0f, false, 16);

    // The key is held with mask 2 and the release names bit 0. It must change nothing in three
    // places: the key stays held, no event is queued, and the listener hears only the press.
    state.noteOff (1, 60, 0.0f, false);
    EXPECT_TRUE (state.isNoteOnForChannels (-1, 60));

    EventBuffer buffer;
    state.processNextEventBuffer (buffer, 0, 64, true);
    ASSERT_EQ (buffer.getNumEvents(), 1); // only the press

    EXPECT_EQ (recorder.calls, (std::vector<Recorded> { { true, 2, 60, 1.0f, false } }));
    state.removeListener (&recorder);
}

TEST_F (KeyboardState, ListenersAndTheMirrorHearEveryRecordedNote)
{
    Recorder first, second;
    state.addListener (&first);
    state.addListener (&second);
    state.addListener (&first); // not twice
    state.addListener (nullptr);

    feed ({ note (20, 72, 2, 127, true), note (21, 72, 2, 0, true) });

    // Velocity 127 arrives as 127 / 127 = 1.0f. The transformer flag is passed on for the release
    // as well as for the press.
    const std::vector<Recorded> expected { { true, 2, 72, 1.0f, true }, { false, 2, 72, 0.0f, true } };
    EXPECT_EQ (first.calls, expected);
    EXPECT_EQ (second.calls, expected);

    feed ({ note (1, 40, 7) });
    EXPECT_TRUE (state.getMirror().isNoteOn (7, 40));
    feed ({ note (2, 40, 7) });
    EXPECT_FALSE (state.getMirror().isNoteOn (7, 40));

    state.removeListener (&first);
    feed ({ note (1, 41) });
    // The first recorder heard on and off for key 72 and on and off for key 40, so 4; the second
    // also heard key 41, so 5. Had the repeated addListener counted, the first would have 8.
    EXPECT_EQ (first.calls.size(), 4u);
    EXPECT_EQ (second.calls.size(), 5u);
    state.removeListener (&second);
}

TEST_F (KeyboardState, MarksOnlyKeysThatTheHostPressed)
{
    feed ({ note (14, 60), note (16, 62) });

    // Key 60 came from kind 14, a host press, and takes the new source 29. Key 62 came from kind
    // 16, so its mark is refused and 16 stays.
    state.markScaleMovedKey (60);
    state.markScaleMovedKey (62);
    EXPECT_EQ (entry (60).sourceKind, 29);
    EXPECT_EQ (entry (62).sourceKind, 16);

    feed ({ note (14, 64) });
    state.markPaletteKey (64);
    EXPECT_EQ (entry (64).sourceKind, 22);

    // There is no entry to look at for these numbers; the calls only have to return without
    // touching one.
    for (const int outside : { -1, 128, 1000 })
    {
        state.markPaletteKey (outside);
        state.markScaleMovedKey (outside);
    }
}

TEST_F (KeyboardState, NotesOutsideTheMidiRangeAreIgnored)
{
    state.noteOn (1, 128, 1.0f, false, 16);
    state.noteOn (1, -1, 1.0f, false, 16);
    state.noteOff (1, 128, 0.0f, false);

    // Nor is a press on no MIDI channel handed on: no key would record it, no release end it.
    for (const int channel : { 0, 17, -3 })
        state.noteOn (channel, 60, 1.0f, false, 16);

    EXPECT_FALSE (state.isNoteOnForChannels (-1, 60));

    // Queries outside 0 to 127 must answer false rather than read past the keys.
    for (const int n : { -1, 128, 5000 })
        EXPECT_FALSE (state.isNoteOnForChannels (-1, n)) << n;

    EventBuffer buffer;
    state.processNextEventBuffer (buffer, 0, 64, true);
    EXPECT_TRUE (buffer.isEmpty());
}
} // namespace

namespace
{
/** Removes a listener of the state (itself or another) from inside its note-on call. */
class Remover : public Recorder
{
public:
    brc::BrcKeyboardState* state = nullptr;
    brc::BrcKeyboardState::Listener* toRemove = nullptr;

    void handleNoteOn (brc::BrcKeyboardState* source, int channel, int n, float velocity, bool transformer) override
    {
        // Recorded before the removal, so a listener that removes itself still counts the call in
        // progress.
        Recorder::handleNoteOn (source, channel, n, velocity, transformer);

        // The exchange clears toRemove before removeListener runs, so the removal happens on the
        // first press only and the second press just records.
        if (toRemove != nullptr)
            state->removeListener (std::exchange (toRemove, nullptr));
    }
};
} // namespace

TEST_F (KeyboardState, RemovingListenersDuringACallSkipsNoneThatRemain)
{
    // Listeners a b c d e; each case removes one from inside b's call.
    for (const int removed : { 0, 1, 2, 4 })
    {
        brc::BrcKeyboardState fresh;
        std::array<Remover, 5> listeners;

        for (auto& l : listeners)
            fresh.addListener (&l);

        // Only b is armed; the others keep null pointers and merely record.
        listeners[1].state = &fresh;
        listeners[1].toRemove = &listeners[(size_t) removed];
        EventBuffer buffer;
        buffer.addEvent (note (1, 60));
        fresh.processNextEventBuffer (buffer, 0, 64, false);

        // Removing a (0) or b (1) comes too late to stop their own call, so they expect 1, while c
        // (2) and e (4) are removed before their turn and expect 0. The cases 0 and 1 matter most:
        // the listeners behind move down one place, and a loop that simply went on to the next
        // index would pass over c.
        for (int i = 0; i < 5; ++i)
        {
            // Called once each, up to b; after b, every listener still there, once.
            const size_t expected = (i == removed && removed > 1) ? 0u : 1u;
            EXPECT_EQ (listeners[(size_t) i].calls.size(), expected) << "removed " << removed << ", listener " << i;
        }

        // The next press reaches exactly those that remain.
        buffer.clear();
        buffer.addEvent (note (1, 62));
        fresh.processNextEventBuffer (buffer, 0, 64, false);

        // Totals over both presses: a removed listener keeps its 1 or 0, the rest reach 2.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (listeners[(size_t) i].calls.size(), (i == removed) ? (removed > 1 ? 0u : 1u) : 2u)
                << "removed " << removed << ", listener " << i;
    }
}
