#pragma once

#include "core/EventBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace brc
{
/**
    The notes played while the chord manager records chords: each played note's pitch,
    velocity, start beat and length in beats, for turning into palette chords.

    Played notes are what a player presses: host notes (kinds 1 and 14, and 2 and 15 for their
    releases), the on-screen chromatic keys (16, 17) and the palette keys (18 and 22, 19 and
    23), which play no chords while recording. An all-notes-off (kind 6) ends every note of its
    channel. Up to 4096 notes are kept; further ones are not.

    Threads. recordBlock runs on the audio thread and only tries the recorder's lock: when the
    message thread holds it, the block's note events (up to 128) wait with their beats and are
    recorded with the next block. The message thread takes the lock to clear and to read.
*/
class ChordRecorder
{
public:
    static constexpr int capacity = 4096;

    struct Note
    {
        int pitch = 0, velocity = 0, channel = 1;
        double startBeat = 0.0;
        double lengthBeats = 0.0; ///< of a note still held: the time it has sounded so far
    };

    ChordRecorder() = default;

    /** Records the block's played notes at blockStartBeat + position / samplesPerBeat. Audio
        thread; never allocates nor waits. */
    void recordBlock (const EventBuffer& events, double blockStartBeat, double samplesPerBeat) noexcept;

    /** Forgets every note (also those waiting for the lock). Message thread. */
    void clear();

    /** The notes recorded so far in the order they started; a note still held lasts until
        endBeat (at least 0). Message thread; allocates. */
    std::vector<Note> getNotes (double endBeat) const;

    /** The notes as a Standard MIDI File of one track: 960 ticks per quarter note, a 4/4 time
        signature and the tempo at tick 0, the first note at tick 0, every note on channel 1.
        False (the file left alone) when no note was recorded. Message thread. */
    static bool writeTo (const std::vector<Note>& notes, double tempo, juce::MidiFile& file);

    /** How many notes are kept. Message thread. */
    int getNumNotes() const;

    /** The recorder's lock (tests hold it to see the audio thread's notes wait). */
    juce::SpinLock& getLock() const noexcept { return lock; }

private:
    struct Waiting
    {
        MidiEvent event;
        double beat;
    };

    void recordEvent (const MidiEvent& event, double beat) noexcept;

    mutable juce::SpinLock lock;
    std::array<int, capacity> pitches {}, velocities {}, channels {};
    std::array<double, capacity> starts {}, lengths {};
    std::array<bool, capacity> held {};
    int count = 0;
    // The audio thread's own: events waiting for the lock, and the clear they came after.
    std::array<Waiting, 128> waiting {};
    int numWaiting = 0;
    std::uint32_t waitingAfterClear = 0;
    std::atomic<std::uint32_t> clears { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordRecorder)
};
} // namespace brc
