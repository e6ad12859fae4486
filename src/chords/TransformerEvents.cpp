/*
 * Builds the events that stand for transformer notes and stores events in a buffer that may be
 * full, at the cost of an earlier event when a note-off needs the place.
 */
#include "chords/TransformerEvents.h"

namespace brc
{
MidiEvent makeTransformerNote (bool noteOn, int pitch, int velocity, int samplePosition) noexcept
{
    // The velocity argument counts only for a note-on: makeTransformerNote (false, 60, 90, 0)
    // carries velocity 0.
    MidiEvent event (noteOn ? 20 : 21, pitch, noteOn ? velocity : 0, 16);
    event.setSamplePosition (samplePosition);
    event.setHighFlag (true);
    return event;
}

bool addEventKeepingNoteOffs (EventBuffer& buffer, const MidiEvent& event) noexcept
{
    if (!buffer.isFull())
    {
        buffer.addEvent (event);
        return true;
    }

    if (!event.isNoteOff())
        return false;

    for (int i = buffer.getNumEvents(); --i >= 0;)
    {
        if (!buffer[i].isNoteOff())
        {
            buffer.removeEvent (i);
            buffer.addEvent (event);
            return true;
        }
    }

    return false;
}
} // namespace brc
