/*
 * Checks a fixed-capacity event list that stays sorted by sample position, the conversions between
 * its events and JUCE MIDI messages, the bit fields inside one event, and the queue that posts
 * notes as events. The list tests tag events through their note number and read the numbers back
 * in buffer order, so a misplaced event shows up as a wrong sequence. Some checks compare raw
 * event memory, so leftover bytes in an unused field fail them too. The conversion tests are
 * tables of rows, each run as a test of its own.
 */
#include "core/EventBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// The position is set after construction because the constructor takes kind, two data bytes and
// channel. Velocity 100 and channel 1 are the same for each event, which leaves kind, note and
// position to tell events apart.
brc::MidiEvent makeEvent (int kind, int note, int position)
{
    brc::MidiEvent e (kind, note, 100, 1);
    e.setSamplePosition (position);
    return e;
}

std::vector<int> notesOf (const EventBuffer& buffer)
{
    std::vector<int> notes;

    for (const auto& e : buffer)
        notes.push_back (e.data1);

    return notes;
}

// Copies the raw bytes into a vector so that two messages compare by content, leaving their time
// stamps out of it.
std::vector<juce::uint8> bytesOf (const juce::MidiMessage& m)
{
    return {m.getRawData(), m.getRawData() + m.getRawDataSize()};
}

//==============================================================================
TEST (EventBuffer, EqualPositionsKeepTheOrderTheyWereAddedIn)
{
    EventBuffer buffer;
    buffer.addEvent (makeEvent (1, 10, 5));
    buffer.addEvent (makeEvent (1, 11, 3));
    buffer.addEvent (makeEvent (1, 12, 5));
    buffer.addEvent (makeEvent (1, 13, 0));

    // Note 11 at position 3 goes ahead of note 10 at 5, note 12 ties with 10 and lands behind it,
    // and note 13 at 0 goes to the front.
    EXPECT_EQ (notesOf (buffer), (std::vector<int>{13, 11, 10, 12}));
}

TEST (EventBuffer, AddingInAnyOrderGivesAStableSortByPosition)
{
    // The reference is std::stable_sort of the same events: positions ascend and events of equal
    // position stay in arrival order. Few distinct positions make many ties.
    std::mt19937 random (1234);
    // With 16 possible positions for 128 events, about eight share each position, so the tie rule
    // is exercised throughout.
    std::uniform_int_distribution<int> position (0, 15);

    std::vector<brc::MidiEvent> added;
    EventBuffer buffer;

    for (int i = 0; i < EventBuffer::capacity; ++i)
    {
        // The loop index is the note number, so no two events are alike and a swapped pair of
        // equal positions cannot go unnoticed.
        added.push_back (makeEvent (1, i, position (random)));
        buffer.addEvent (added.back());
    }

    std::stable_sort (added.begin(), added.end(), [] (const auto& a, const auto& b)
                      { return a.getSamplePosition() < b.getSamplePosition(); });

    ASSERT_EQ (buffer.getNumEvents(), EventBuffer::capacity);

    // Comparing whole events also covers flags, offset and reserved bytes, which have to survive
    // the shifting that a sorted insert does.
    for (int i = 0; i < EventBuffer::capacity; ++i)
        EXPECT_EQ (std::memcmp (&buffer[i], &added[static_cast<size_t> (i)], sizeof (brc::MidiEvent)), 0) << "slot " << i;
}

TEST (EventBuffer, AFullBufferDropsThe129thEvent)
{
    EventBuffer buffer;

    // Positions run from 10 to 137, all with kind 1, so a later event of kind 2 at position 0
    // would be plain to see in slot 0.
    for (int i = 0; i < EventBuffer::capacity; ++i)
        buffer.addEvent (makeEvent (1, i % 100, 10 + i));

    // Position 0 would have gone to the front had there been room.
    buffer.addEvent (makeEvent (2, 127, 0));

    EXPECT_EQ (buffer.getNumEvents(), 128);
    EXPECT_TRUE (buffer.isFull());
    EXPECT_EQ (buffer[0].kind, 1);
    EXPECT_EQ (buffer[0].getSamplePosition(), 10);

    // Inserting by index obeys the same limit: a full buffer refuses the event instead of pushing
    // its last one out.
    buffer.insertEvent (makeEvent (2, 127, 0), 0);
    EXPECT_EQ (buffer[0].kind, 1);
    EXPECT_EQ (buffer.getNumEvents(), 128);
}

TEST (EventBuffer, InsertEventAcceptsIndexesZeroToCountOnly)
{
    EventBuffer buffer;
    buffer.addEvent (makeEvent (1, 1, 0));
    buffer.addEvent (makeEvent (1, 2, 0));

    buffer.insertEvent (makeEvent (1, 3, 0), 2); // at count: appends
    buffer.insertEvent (makeEvent (1, 4, 0), 4); // count + 1: ignored
    buffer.insertEvent (makeEvent (1, 5, 0), -1);
    // insertEvent does not sort. Position 99 now stands before events at 0, so a caller that picks
    // the index is responsible for the order.
    buffer.insertEvent (makeEvent (1, 6, 99), 0); // at the front, whatever its position

    // The append made 1, 2, 3. Index 4 was then one past the count of 3 and index -1 below the
    // range, so both left the list alone, and note 6 went in front.
    EXPECT_EQ (notesOf (buffer), (std::vector<int>{6, 1, 2, 3}));
}

TEST (EventBuffer, ClearZeroesTheSlotsItUsed)
{
    EventBuffer buffer;

    for (int i = 0; i < 3; ++i)
    {
        // Flag, offset and position are all set to non-zero values, so a clear that merely reset
        // the count would leave bytes behind for the comparison below to find.
        auto e = makeEvent (20, 60 + i, 7);
        e.setHighFlag (true);
        e.noteOffset = -3;
        buffer.addEvent (e);
    }

    buffer.clear();
    EXPECT_TRUE (buffer.isEmpty());

    // A fresh buffer is all zero; a cleared one must be too, so that stale flags or offsets can
    // never leak into events written later.
    const EventBuffer fresh;
    EXPECT_EQ (std::memcmp (buffer.begin(), fresh.begin(), sizeof (brc::MidiEvent) * EventBuffer::capacity), 0);
}

TEST (EventBuffer, AppendAllMergesByPositionAndStopsWhenFull)
{
    EventBuffer block, queued;
    block.addEvent (makeEvent (14, 1, 0));
    block.addEvent (makeEvent (14, 2, 10));
    queued.addEvent (makeEvent (16, 3, 5));
    queued.addEvent (makeEvent (16, 4, 10));

    block.appendAll (queued);
    // At position 10 the block's own note 2 stays ahead of the appended note 4: on a tie, events
    // already present come first.
    EXPECT_EQ (notesOf (block), (std::vector<int>{1, 3, 2, 4}));

    EventBuffer many;
    for (int i = 0; i < EventBuffer::capacity; ++i)
        many.addEvent (makeEvent (1, 9, i));

    block.appendAll (many); // 4 + 128: the last four of many do not fit
    EXPECT_EQ (block.getNumEvents(), 128);
    // The 124 free slots take positions 0 to 123 of the second buffer, so the last slot holds 123.
    EXPECT_EQ (block[127].getSamplePosition(), 123);

    // Source and destination are the same storage here, so the call must neither loop without end
    // nor disturb the order. The buffer is already full, so nothing can be added.
    block.appendAll (block); // a buffer added to itself stays sorted and full
    EXPECT_EQ (block.getNumEvents(), 128);
    EXPECT_TRUE (std::is_sorted (block.begin(), block.end(), [] (const auto& a, const auto& b)
                                 { return a.getSamplePosition() < b.getSamplePosition(); }));
}

//==============================================================================
TEST (EventBufferFromMidi, TwoHundredMessagesGiveTheFirst128InTimeOrder)
{
    juce::MidiBuffer midi;
    const juce::uint8 clock[] = {0xf8};

    for (int i = 0; i < 200; ++i)
    {
        // Of the 200 notes the first 128 fit, at positions 0 to 381. A clock message that took a
        // slot would shift each later note and break the match between slot and note number.
        midi.addEvent (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8)100), i * 3);

        if (i % 10 == 0)
            midi.addEvent (clock, 1, i * 3); // unrecognised: skipped, takes no slot
    }

    EventBuffer buffer;
    // This event has kind 1 while converted host notes have kind 14, so slot 0 shows whether the
    // old content was really discarded.
    buffer.addEvent (makeEvent (1, 0, 0)); // whatever was there goes first
    buffer.fromMidiBuffer (midi);

    ASSERT_EQ (buffer.getNumEvents(), 128);

    for (int i = 0; i < 128; ++i)
    {
        EXPECT_EQ (buffer[i].kind, 14);
        EXPECT_EQ (buffer[i].data1, i);
        EXPECT_EQ (buffer[i].getSamplePosition(), i * 3);
    }
}

TEST (EventBufferFromMidi, HostNotesAreRetaggedAndOtherKindsKept)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8)90), 0);
    midi.addEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8)0), 4);
    midi.addEvent (juce::MidiMessage::noteOff (2, 61, (juce::uint8)30), 5);
    midi.addEvent (juce::MidiMessage::allNotesOff (2), 6);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 1, 64), 7);

    EventBuffer buffer;
    buffer.fromMidiBuffer (midi);

    ASSERT_EQ (buffer.getNumEvents(), 5);
    // Host note-ons become 14 and note-offs 15, in place of the plain 1 and 2 that makeMidiEvent
    // gives. The second message is a note-on with velocity 0 and so counts as an off.
    // All-notes-off (6) and controller (3) keep their kinds.
    const int expectedKinds[] = {14, 15, 15, 6, 3};

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (buffer[i].kind, expectedKinds[i]) << "event " << i;
        EXPECT_EQ (buffer[i].channel, 2);
    }
}

//==============================================================================
struct MakeEventCase
{
    // Also used as the suffix of the test's name, so it must be unique within the table and made
    // of letters and digits.
    const char* label;
    juce::MidiMessage message;
    int kind, channel, data1, data2;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the struct. Without it a failure would print the row as raw bytes.
void PrintTo (const MakeEventCase& c, std::ostream* os)
{
    *os << c.label;
}

class MakeMidiEvent : public testing::TestWithParam<MakeEventCase>
{
};

// Some rows are less obvious. Wheel value 8197 is 64 * 128 + 5, stored low part first as 5 and 64.
// Channel pressure repeats its one value in both data fields. All-notes-off and all-sound-off
// share kind 6 and differ in data1, 123 against 120. Unrecognised messages give kind 0 with the
// other fields zero.
TEST_P (MakeMidiEvent, KindChannelAndDataFollowTheMessage)
{
    const auto& c = GetParam();
    const auto e = brc::makeMidiEvent (c.message);

    EXPECT_EQ (e.kind, c.kind);
    EXPECT_EQ (e.channel, c.channel);
    EXPECT_EQ (e.data1, c.data1);
    EXPECT_EQ (e.data2, c.data2);
    EXPECT_EQ (e.noteOffset, 0);

    const juce::uint8 zeros[7] = {};
    EXPECT_EQ (std::memcmp (e.reserved, zeros, sizeof (zeros)), 0);
}

// Expected bytes from the MIDI 1.0 message layout: status, then data bytes; a note-on with
// velocity 0 is a note-off.
INSTANTIATE_TEST_SUITE_P (
    Messages, MakeMidiEvent,
    testing::Values (MakeEventCase{"noteOn", juce::MidiMessage::noteOn (3, 60, (juce::uint8)100), 1, 3, 60, 100},
                     MakeEventCase{"noteOnVelocityZero", juce::MidiMessage::noteOn (3, 60, (juce::uint8)0), 2, 3, 60, 0},
                     MakeEventCase{"noteOff", juce::MidiMessage::noteOff (16, 61, (juce::uint8)64), 2, 16, 61, 64},
                     MakeEventCase{"pitchWheel", juce::MidiMessage::pitchWheel (1, 8197), 4, 1, 5, 64},
                     MakeEventCase{"allNotesOff", juce::MidiMessage::allNotesOff (5), 6, 5, 123, 0},
                     MakeEventCase{"allSoundOff", juce::MidiMessage::allSoundOff (5), 6, 5, 120, 0},
                     MakeEventCase{"controller", juce::MidiMessage::controllerEvent (7, 74, 99), 3, 7, 74, 99},
                     MakeEventCase{"channelPressure", juce::MidiMessage::channelPressureChange (4, 77), 5, 4, 77, 77},
                     MakeEventCase{"polyAftertouch", juce::MidiMessage::aftertouchChange (4, 60, 33), 5, 4, 60, 33},
                     MakeEventCase{"programChange", juce::MidiMessage::programChange (9, 12), 13, 9, 12, 0},
                     MakeEventCase{"clock", juce::MidiMessage::midiClock(), 0, 0, 0, 0},
                     MakeEventCase{"sysex", juce::MidiMessage(), 0, 0, 0, 0}),
    [] (const testing::TestParamInfo<MakeEventCase>& row)
    { return std::string (row.param.label); });

TEST (MakeMidiEventPosition, TimeStampIsTruncatedAndClamped)
{
    auto m = juce::MidiMessage::noteOn (1, 60, (juce::uint8)100);

    m.setTimeStamp (12.9);
    EXPECT_EQ (brc::makeMidiEvent (m).getSamplePosition(), 12);

    m.setTimeStamp (-3.0);
    EXPECT_EQ (brc::makeMidiEvent (m).getSamplePosition(), 0);

    // Far beyond the range of an int, so the clamp has to happen before the conversion to an
    // integer.
    m.setTimeStamp (5.0e12);
    // Reads the raw word because getSamplePosition returns fewer bits than are stored and would
    // hide whether the whole field is filled.
    EXPECT_EQ (brc::makeMidiEvent (m).positionWord & brc::MidiEvent::positionMask, brc::MidiEvent::positionMask);
}

//==============================================================================
TEST (MidiEventFields, PositionClampsAndKeepsTheFlags)
{
    brc::MidiEvent e (1, 60, 100, 1);
    e.setHighFlag (true);
    e.setLowFlag (true);

    e.setSamplePosition (-5);
    EXPECT_EQ (e.getSamplePosition(), 0);
    EXPECT_TRUE (e.hasHighFlag() && e.hasLowFlag());

    e.setSamplePosition (2000000000);
    // The stored field is 30 bits wide: 2000000000 saturates at 2^30 - 1 = 1073741823 and does not
    // spill into the flags.
    EXPECT_EQ (e.positionWord & brc::MidiEvent::positionMask, 1073741823u);
    EXPECT_TRUE (e.hasHighFlag() && e.hasLowFlag());

    // Readers use the low 28 bits only.
    EXPECT_EQ (e.getSamplePosition(), 268435455);

    e.setLowFlag (false);
    // A new position must replace the saturated one completely, and clearing one flag must not
    // touch the other.
    e.setSamplePosition (300);
    EXPECT_EQ (e.getSamplePosition(), 300);
    EXPECT_TRUE (e.hasHighFlag());
    EXPECT_FALSE (e.hasLowFlag());
}

TEST (MidiEventFields, NoteNumberTakesTheLowByteAndCapsIt)
{
    // The low byte is taken first and capped at 127 afterwards. So 300 becomes 300 - 256 = 44 and
    // 256 becomes 0, while 130 is capped, and -1 has low byte 255 and ends at 127.
    const std::pair<int, int> cases[] = {{64, 64}, {127, 127}, {128, 127}, {130, 127}, {256, 0}, {300, 44}, {-1, 127}};

    for (const auto& [input, stored] : cases)
    {
        brc::MidiEvent e{};
        e.setNoteNumber (input);
        EXPECT_EQ (e.data1, stored) << "input " << input;
    }
}

TEST (MidiEventFields, ControllerNumberAndWheelValue)
{
    // Wheel (kind 4) and pressure (kind 5) get the numbers 128 and 129, just above the 0 to 127 of
    // real controllers, so the three cannot collide. Kind 3 returns its data1.
    EXPECT_EQ (brc::MidiEvent (4, 5, 64, 1).getControllerNumber(), 128);
    EXPECT_EQ (brc::MidiEvent (5, 60, 33, 1).getControllerNumber(), 129);
    EXPECT_EQ (brc::MidiEvent (3, 74, 1, 1).getControllerNumber(), 74);
    EXPECT_EQ (brc::MidiEvent (4, 5, 64, 1).getPitchWheelValue(), 8197);
}

TEST (MidiEventFields, OnAndOffKindSets)
{
    // Kinds in neither list, such as 0, 3 to 13, 29, 30 and those from 35 up, must be false for
    // both queries. Being a note kind does not imply a MIDI message: 31 and 32 are listed here,
    // yet eventToMidiMessage gives none for them.
    const std::vector<int> on{1, 14, 16, 18, 20, 22, 24, 26, 31, 33};
    const std::vector<int> off{2, 15, 17, 19, 21, 23, 25, 27, 28, 32, 34};

    for (int kind = 0; kind < 256; ++kind)
    {
        EXPECT_EQ (brc::MidiEvent::isNoteOnKind (kind), std::count (on.begin(), on.end(), kind) == 1) << kind;
        EXPECT_EQ (brc::MidiEvent::isNoteOffKind (kind), std::count (off.begin(), off.end(), kind) == 1) << kind;
    }
}

//==============================================================================
struct ToMidiCase
{
    const char* label;
    // Same order as the event constructor, with the channel after the data bytes, unlike
    // MakeEventCase, where it comes before them.
    int kind, data1, data2, channel, noteOffset;
    std::vector<juce::uint8> bytes; // empty: no message
};

void PrintTo (const ToMidiCase& c, std::ostream* os)
{
    *os << c.label;
}

class EventToMidiMessage : public testing::TestWithParam<ToMidiCase>
{
};

TEST_P (EventToMidiMessage, GivesTheMessageOfItsKind)
{
    const auto& c = GetParam();
    brc::MidiEvent e (c.kind, c.data1, c.data2, c.channel);
    // The constructor has no offset parameter, so it is set separately. The field is a signed
    // byte, and the table stays within -12 to 12.
    e.noteOffset = static_cast<std::int8_t> (c.noteOffset);

    const auto message = brc::eventToMidiMessage (e);

    if (c.bytes.empty())
    {
        EXPECT_FALSE (brc::hasMidiMessage (e));
        // For an event without a message the conversion still returns an object, equal to a
        // default MidiMessage, so callers need hasMidiMessage to tell the cases apart.
        EXPECT_EQ (bytesOf (message), bytesOf (juce::MidiMessage()));
    }
    else
    {
        EXPECT_TRUE (brc::hasMidiMessage (e));
        EXPECT_EQ (bytesOf (message), c.bytes);
    }
}

// The offset is added to the note: 64 - 12 = 52. Note-offs go out with velocity 0 even when data2
// is 90. Channels count from 1 in the event and from 0 in the status byte, so channel 16 gives
// 0x9f. The edges 12 - 12 = 0 and 115 + 12 = 127 still pass, while 5 - 12 = -7 and 120 + 12 = 132
// give no message.
INSTANTIATE_TEST_SUITE_P (
    Kinds, EventToMidiMessage,
    testing::Values (ToMidiCase{"transformerOffWithOffset", 21, 64, 90, 1, -12, {0x80, 52, 0}},
                     ToMidiCase{"transformerOn", 20, 64, 90, 2, 0, {0x91, 64, 90}},
                     ToMidiCase{"hostOnWithOffset", 14, 60, 100, 16, 3, {0x9f, 63, 100}},
                     ToMidiCase{"previewOn", 33, 60, 101, 1, 0, {0x90, 60, 101}},
                     ToMidiCase{"releaseAllOff", 28, 60, 0, 1, 0, {0x80, 60, 0}},
                     ToMidiCase{"controller", 3, 74, 99, 3, 0, {0xb2, 74, 99}},
                     ToMidiCase{"pitchWheel", 4, 5, 64, 1, 0, {0xe0, 5, 64}},
                     ToMidiCase{"pressure", 5, 60, 33, 1, 0, {0xa0, 60, 33}},
                     ToMidiCase{"allNotesOff", 6, 0, 0, 5, 0, {0xb4, 123, 0}},
                     ToMidiCase{"programChange", 13, 12, 0, 10, 0, {0xc9, 12}},
                     ToMidiCase{"lowestNoteAfterOffset", 20, 12, 80, 1, -12, {0x90, 0, 80}},
                     ToMidiCase{"highestNoteAfterOffset", 21, 115, 0, 1, 12, {0x80, 127, 0}},
                     // A note pushed out of 0..127 is dropped, not wrapped round to another note.
                     ToMidiCase{"belowRangeIsDropped", 20, 5, 80, 1, -12, {}},
                     ToMidiCase{"aboveRangeIsDropped", 21, 120, 0, 1, 12, {}},
                     ToMidiCase{"empty", 0, 60, 100, 1, 0, {}},
                     ToMidiCase{"kind7", 7, 60, 100, 1, 0, {}},
                     ToMidiCase{"kind12", 12, 60, 100, 1, 0, {}},
                     ToMidiCase{"inertOn", 29, 60, 100, 1, 0, {}},
                     ToMidiCase{"inertOff", 30, 60, 0, 1, 0, {}},
                     ToMidiCase{"kind31", 31, 60, 100, 1, 0, {}},
                     ToMidiCase{"kind32", 32, 60, 0, 1, 0, {}},
                     ToMidiCase{"kind35", 35, 60, 100, 1, 0, {}}),
    [] (const testing::TestParamInfo<ToMidiCase>& row)
    { return std::string (row.param.label); });

//==============================================================================
TEST (EventBufferIterator, StartsAtAPositionAndSkipsFlaggedEvents)
{
    EventBuffer buffer;
    auto high = makeEvent (20, 1, 0);
    high.setHighFlag (true);
    auto low = makeEvent (1, 3, 2);
    low.setLowFlag (true);

    buffer.addEvent (high);
    buffer.addEvent (makeEvent (1, 2, 2));
    buffer.addEvent (low);
    buffer.addEvent (makeEvent (1, 4, 5));
    buffer.addEvent (makeEvent (1, 5, 9));

    // Each call makes a new iterator, so no read position carries over from one expectation to the
    // next. Mind the argument order: low flag first, then high.
    const auto read = [&buffer] (int start, bool skipLow, bool skipHigh)
    {
        EventBuffer::Iterator it (buffer);
        it.setStartPosition (start);

        std::vector<std::pair<int, int>> seen;
        brc::MidiEvent e;
        int position = -1;

        while (it.getNextEvent (e, position, skipLow, skipHigh))
            seen.emplace_back (e.data1, position);

        return seen;
    };

    using Seen = std::vector<std::pair<int, int>>;
    EXPECT_EQ (read (0, false, false), (Seen{{1, 0}, {2, 2}, {3, 2}, {4, 5}, {5, 9}}));
    // The start position is inclusive, and both events at 2 are returned.
    EXPECT_EQ (read (2, false, false), (Seen{{2, 2}, {3, 2}, {4, 5}, {5, 9}}));
    // No event sits at 3, so reading begins at the next later one, at 5.
    EXPECT_EQ (read (3, false, false), (Seen{{4, 5}, {5, 9}}));
    EXPECT_EQ (read (0, true, false), (Seen{{1, 0}, {2, 2}, {4, 5}, {5, 9}}));
    // Only the event carrying the named flag is left out. Note 3, which has the low flag, still
    // comes through when high ones are skipped.
    EXPECT_EQ (read (0, false, true), (Seen{{2, 2}, {3, 2}, {4, 5}, {5, 9}}));
    EXPECT_TRUE (read (10, false, false).empty());
}

TEST (UIEventQueue, PostsNoteEventsOnChannel16)
{
    brc::UIEventQueue queue;
    brc::queueEngineNoteOnEvent (queue, 64, 0.5f, 7, 16);
    brc::queueEngineNoteOnEvent (queue, 65, 1.0f, 3, 26);
    brc::queueEngineNoteEvent (queue, 64, 7, 17);

    // Posted with positions 7, 3 and 7, the events are stored sorted, so the second one comes
    // first. The on and off of note 64 share position 7 and keep their posting order; were they
    // swapped, the note-off would precede its own note-on.
    ASSERT_EQ (queue.events.getNumEvents(), 3);

    const auto& first = queue.events[0];
    EXPECT_EQ (first.kind, 26);
    EXPECT_EQ (first.data2, 127);
    EXPECT_EQ (first.getSamplePosition(), 3);

    const auto& on = queue.events[1];
    EXPECT_EQ (on.kind, 16);
    EXPECT_EQ (on.data1, 64);
    EXPECT_EQ (on.data2, 63); // 0.5 * 127 = 63.5, truncated
    EXPECT_EQ (on.channel, 16);

    const auto& off = queue.events[2];
    EXPECT_EQ (off.kind, 17);
    // The call that posted this event takes no velocity, and data2 is 0.
    EXPECT_EQ (off.data2, 0);
    EXPECT_EQ (off.channel, 16);
    EXPECT_EQ (off.getSamplePosition(), 7);
}
} // namespace
