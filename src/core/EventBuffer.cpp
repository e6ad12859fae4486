#include "core/EventBuffer.h"

#include <cstring>

EventBuffer::EventBuffer() noexcept :
    slots{}
{
}

void EventBuffer::clear() noexcept
{
    if (count == 0)
        return;

    std::memset (static_cast<void*> (slots.data()), 0, static_cast<size_t> (count) * sizeof (brc::MidiEvent));
    count = 0;
}

void EventBuffer::addEvent (const brc::MidiEvent& event) noexcept
{
    if (count >= capacity)
        return;

    // Walk back from the end while the slot lies later than the new event, moving each one up:
    // the event lands after every event of equal or earlier position, and events that arrive in
    // order (the usual case) cost a single comparison.
    const int position = event.getSamplePosition();
    int index = count;

    while (index > 0 && slots[static_cast<size_t> (index - 1)].getSamplePosition() > position)
    {
        slots[static_cast<size_t> (index)] = slots[static_cast<size_t> (index - 1)];
        --index;
    }

    slots[static_cast<size_t> (index)] = event;
    ++count;
}

void EventBuffer::insertEvent (const brc::MidiEvent& event, int index) noexcept
{
    if (count >= capacity || index < 0 || index > count)
        return;

    for (int i = count; i > index; --i)
        slots[static_cast<size_t> (i)] = slots[static_cast<size_t> (i - 1)];

    slots[static_cast<size_t> (index)] = event;
    ++count;
}

void EventBuffer::removeEvent (int index) noexcept
{
    if (index < 0 || index >= count)
        return;

    for (int i = index; i < count - 1; ++i)
        slots[static_cast<size_t> (i)] = slots[static_cast<size_t> (i + 1)];

    --count;
    slots[static_cast<size_t> (count)] = brc::MidiEvent {};
}

void EventBuffer::appendAll (const EventBuffer& other) noexcept
{
    if (&other == this)
    {
        // Adding a buffer to itself: take a copy first, the slots move while it is read.
        const EventBuffer copy (other);
        appendAll (copy);
        return;
    }

    for (const auto& event : other)
    {
        if (isFull())
            break;

        addEvent (event);
    }
}

void EventBuffer::fromMidiBuffer (const juce::MidiBuffer& midi) noexcept
{
    clear();

    for (const auto metadata : midi)
    {
        if (count >= capacity)
            break;

        auto event = brc::makeMidiEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

        if (event.kind == 0)
            continue;

        if (event.kind == 1)
            event.kind = 14;
        else if (event.kind == 2)
            event.kind = 15;

        // The MIDI buffer is already in time order, so no re-sorting is needed.
        slots[static_cast<size_t> (count++)] = event;
    }
}

void EventBuffer::Iterator::setStartPosition (int samplePosition) noexcept
{
    while (index < buffer.count && buffer.slots[static_cast<size_t> (index)].getSamplePosition() < samplePosition)
        ++index;
}

bool EventBuffer::Iterator::getNextEvent (brc::MidiEvent& result, int& samplePosition, bool skipLowFlag,
                                          bool skipHighFlag) noexcept
{
    while (index < buffer.count)
    {
        const auto& event = buffer.slots[static_cast<size_t> (index++)];

        if ((skipLowFlag && event.hasLowFlag()) || (skipHighFlag && event.hasHighFlag()))
            continue;

        result = event;
        samplePosition = event.getSamplePosition();
        return true;
    }

    return false;
}

namespace brc
{
void queueEngineNoteEvent (UIEventQueue& queue, int note, int samplePosition, int kind)
{
    MidiEvent event (kind, note, 0, 16);
    event.setSamplePosition (samplePosition);

    const juce::ScopedLock sl (queue.lock);
    queue.events.addEvent (event);
}

void queueEngineNoteOnEvent (UIEventQueue& queue, int note, float velocity, int samplePosition, int kind)
{
    const int velocityByte = juce::jlimit (0, 127, static_cast<int> (velocity * 127.0f));
    MidiEvent event (kind, note, velocityByte, 16);
    event.setSamplePosition (samplePosition);

    const juce::ScopedLock sl (queue.lock);
    queue.events.addEvent (event);
}
} // namespace brc
