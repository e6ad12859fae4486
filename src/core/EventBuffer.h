#pragma once

#include "core/MidiEvent.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

/**
    A fixed buffer of up to 128 engine events kept in position order.

    The buffer is a plain value owned by its holder; it never allocates and has no lock of its
    own, so the audio thread can clear, fill, reorder and read it freely. Events that do not fit
    are dropped silently: a block never carries more than 128 events.

    Invariants: 0 <= count <= 128; slots 0..count-1 are in non-decreasing position order when
    only addEvent and appendAll filled them; slots at and above count are zero.

    Every member runs on any thread, never allocates and never blocks; the holder makes sure a
    buffer is not used by two threads at once.
*/
class EventBuffer
{
public:
    static constexpr int capacity = 128;

    /** Every slot zero, no events. */
    EventBuffer() noexcept;

    /** Zeroes the used slots and empties the buffer. */
    void clear() noexcept;

    /** Inserts the event after every event whose position is the same or earlier, so events of
        equal position keep the order in which they were added. A full buffer drops the event. */
    void addEvent (const brc::MidiEvent& event) noexcept;

    /** Inserts the event at index, moving later events up by one. Ignored when the buffer is
        full, index < 0 or index > the number of events. */
    void insertEvent (const brc::MidiEvent& event, int index) noexcept;

    /** Removes the event at index, moving later events down by one; an index outside the
        events is ignored. */
    void removeEvent (int index) noexcept;

    /** addEvent for each event of other, in other's order (stops mattering once full). */
    void appendAll (const EventBuffer& other) noexcept;

    /** Clears the buffer and fills it from a MIDI buffer in its time order: each message becomes
        an event (makeMidiEvent), unrecognised messages are skipped, MIDI note on/off become the
        host kinds 14/15, the position is the message's sample position. Messages beyond the
        128th stored event are dropped. Never builds a juce::MidiMessage, so it is audio-safe. */
    void fromMidiBuffer (const juce::MidiBuffer& midi) noexcept;

    int getNumEvents() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }
    bool isFull() const noexcept { return count >= capacity; }

    /** Slot access; index must be below getNumEvents(). */
    const brc::MidiEvent& operator[] (int index) const noexcept { return slots[static_cast<size_t> (index)]; }
    brc::MidiEvent& operator[] (int index) noexcept { return slots[static_cast<size_t> (index)]; }

    const brc::MidiEvent* begin() const noexcept { return slots.data(); }
    const brc::MidiEvent* end() const noexcept { return slots.data() + count; }
    brc::MidiEvent* begin() noexcept { return slots.data(); }
    brc::MidiEvent* end() noexcept { return slots.data() + count; }

    /** A read position over a buffer, starting at slot 0. The buffer must outlive the iterator
        and not change while it is read. */
    class Iterator
    {
    public:
        explicit Iterator (const EventBuffer& bufferToRead) noexcept :
            buffer (bufferToRead) {}

        /** Moves the read position past every event whose position is below samplePosition. */
        void setStartPosition (int samplePosition) noexcept;

        /** Copies the next event and its position (samples) out and advances; events with
            lowFlag (when skipLowFlag) or highFlag (when skipHighFlag) are passed over. False at
            the end. */
        bool getNextEvent (brc::MidiEvent& result, int& samplePosition, bool skipLowFlag = false,
                           bool skipHighFlag = false) noexcept;

    private:
        const EventBuffer& buffer;
        int index = 0;
    };

private:
    std::array<brc::MidiEvent, capacity> slots;
    int count = 0;
};

namespace brc
{
using ::EventBuffer;

/** Events posted by the user interface for the audio thread: the message thread enters the lock
    (waiting) to add, the audio thread only tries it and leaves the events for a later block when
    it is busy. */
struct UIEventQueue
{
    juce::CriticalSection lock;
    EventBuffer events;
};

/** Posts a note event of the given kind (data2 0, channel 16) at samplePosition (samples).
    Message thread; waits for the queue's lock; no allocation. */
void queueEngineNoteEvent (UIEventQueue& queue, int note, int samplePosition, int kind);

/** Posts a note event with velocity (normalised 0-1, stored as velocity * 127 truncated and
    limited to 0..127), channel 16, at samplePosition (samples).
    Message thread; waits for the queue's lock; no allocation. */
void queueEngineNoteOnEvent (UIEventQueue& queue, int note, float velocity, int samplePosition, int kind);
} // namespace brc
