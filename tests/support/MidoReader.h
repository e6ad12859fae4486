#pragma once

// MIDI files as Debian's python3-mido reads them: an independent reader of the bytes we write.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace orvelle::test
{
struct MidoFile
{
    int type = -1, ticksPerBeat = -1;

    struct Event   ///< a note on (velocity above 0) or a note off (or an on at velocity 0)
    {
        bool on;
        int note, velocity, channel;
        long long tick;   ///< absolute, from the track's start
    };

    struct Note   ///< an on paired with the first off of its number and channel after it
    {
        int number, velocity, channel;
        long long on, off;   ///< off is -1 while nothing ends it
    };

    struct Track
    {
        std::vector<std::pair<int, long long>> tempos;   ///< microseconds per quarter, tick
        std::vector<std::pair<juce::String, long long>> timeSignatures;   ///< "4/4", tick
        std::vector<Event> events;   ///< in file order
        std::vector<Note> notes;     ///< in the order of their ons
        int messages = 0;            ///< everything but the end of the track
    };

    std::vector<Track> tracks;
    juce::String error;   ///< empty when python3 read the file
};

/** Runs python3-mido over the file (bounded wait); `error` says what went wrong. */
MidoFile readWithMido (const juce::File& file);
} // namespace orvelle::test
