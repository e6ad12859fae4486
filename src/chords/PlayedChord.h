#pragma once

#include "chords/Chord.h"

#include <array>

namespace brc
{
/** A chord copied into fixed storage, so that the audio thread can keep it across blocks
    without allocating: up to 64 notes with their onsets, velocities and lengths and the
    record's root. The record's per-note lists may be shorter than its notes: how many entries
    each had is kept (startCount, velocityCount, lengthCount), and a missing entry reads 0 (no
    onset), 100 and 0 (no length; the renderers play a length that is not above 0 as one beat). */
struct PlayedChord
{
    static constexpr int capacity = 64;

    std::array<int, capacity> notes {};
    std::array<double, capacity> starts {};
    std::array<int, capacity> velocities {};
    std::array<double, capacity> lengths {};
    int count = 0;
    int startCount = 0, velocityCount = 0, lengthCount = 0;
    int root = -1;

    /** Whether every note has its own onset / length. */
    bool hasAllStarts() const noexcept { return count > 0 && startCount >= count; }
    bool hasAllLengths() const noexcept { return count > 0 && lengthCount >= count; }

    /** Copies the record's notes (the first 64). Any thread; never allocates. */
    void assign (const ChordNoteData& data) noexcept
    {
        const auto& chord = data.chord;
        count = juce::jmin (capacity, chord.notes.size());

        for (int i = 0; i < count; ++i)
        {
            const auto index = static_cast<size_t> (i);
            notes[index] = chord.notes.getUnchecked (i);
            starts[index] = i < chord.noteStarts.size() ? chord.noteStarts.getUnchecked (i) : 0.0;
            velocities[index] = i < chord.velocities.size() ? chord.velocities.getUnchecked (i) : 100;
            lengths[index] = i < chord.noteLengths.size() ? chord.noteLengths.getUnchecked (i) : 0.0;
        }

        startCount = juce::jmin (count, chord.noteStarts.size());
        velocityCount = juce::jmin (count, chord.velocities.size());
        lengthCount = juce::jmin (count, chord.noteLengths.size());

        root = data.root.has_value() ? *data.root : -1;
    }
};

/** A set of pitches 0..127 in fixed storage. */
struct PitchList
{
    std::array<int, 128> pitches {};
    int count = 0;

    void clear() noexcept { count = 0; }

    void add (int pitch) noexcept
    {
        if (pitch >= 0 && pitch <= 127 && count < 128)
            pitches[static_cast<size_t> (count++)] = pitch;
    }

    const int* begin() const noexcept { return pitches.data(); }
    const int* end() const noexcept { return pitches.data() + count; }
};
} // namespace brc
