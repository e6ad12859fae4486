#pragma once

#include "core/EventBuffer.h"

namespace brc
{
/** A transformer note event: kind 20 (on) or 21 (off), channel 16, marked with the high flag,
    at the sample position. */
MidiEvent makeTransformerNote (bool noteOn, int pitch, int velocity, int samplePosition) noexcept;

/**
    Adds an event so that note-offs are never lost to a full buffer: a note-off that finds the
    buffer full takes the place of the latest event that is not a note-off. Any other event is
    dropped when the buffer is full. Returns whether the event was stored (false only for a
    note-off when every stored event is a note-off already, or for any other event when full).
    Any thread; never allocates.
*/
bool addEventKeepingNoteOffs (EventBuffer& buffer, const MidiEvent& event) noexcept;
} // namespace brc
