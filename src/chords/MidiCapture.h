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
    What the MIDI transformers played, kept for MIDI export: every transformer note (kinds 20
    and 21, the notes "outputTransformerMidi" would hand the host) of every block the chord
    manager's palette step ran, at its time in ticks of 960 per quarter note.

    The clock counts the blocks' samples: a block moves it on by its length over the samples per
    tick of the block (60 / tempo / 960 * sample rate), so the ticks follow what was heard at
    the tempos it was heard at, whatever the host's position did meanwhile.

    Threads. captureBlock and reset belong to the audio thread: they write fixed storage (the
    latest 8192 note events; older ones make room) and never allocate, lock or log. The message
    thread reads a copy at any time (getNotes, writeTo): every event is one atomic word, and
    what the audio thread overwrote while it was read is left out.
*/
class MidiCapture
{
public:
    static constexpr int ticksPerQuarterNote = 960;
    static constexpr int capacity = 8192;

    /** One captured note in ticks from the start of the first note kept. */
    struct Note
    {
        double startTick = 0.0, endTick = 0.0;
        int pitch = 0, velocity = 0;
    };

    MidiCapture() noexcept;

    /** Adds the block's transformer notes at their ticks, then moves the clock on by the
        block. sampleRate in Hz, tempo in bpm (each used only when above 0). Audio thread. */
    void captureBlock (const EventBuffer& events, double sampleRate, int numSamples, double tempo) noexcept;

    /** Forgets every note captured so far. Audio thread (the chord manager applies a reset
        requested from elsewhere at the start of a block). */
    void reset() noexcept;

    /** The notes captured since the last reset, each note-on paired with the next note-off of
        its pitch; a note still sounding ends at the clock's present tick. Sorted by start;
        the first starts at tick 0. Message thread; allocates. */
    std::vector<Note> getNotes() const;

    /** Whether a note-on was captured since the last reset. Any thread. */
    bool hasNotes() const noexcept;

    /** The notes as a Standard MIDI File of one track: 960 ticks per quarter note, a 4/4 time
        signature and the tempo of the last block at tick 0, then the notes on channel 1
        (velocities 1 to 127). False, with the file left as it was, when nothing was captured.
        Message thread. */
    bool writeTo (juce::MidiFile& file) const;

    /** Of the last block: Hz, bpm and samples per tick. Audio thread (tests between blocks). */
    double getSampleRate() const noexcept { return sampleRate; }
    double getTempo() const noexcept { return tempo.load(); }
    double getSamplesPerTick() const noexcept { return samplesPerTick; }

    /** The clock: ticks since the capture was made. Any thread. */
    double getClockTick() const noexcept { return clockTick.load(); }

private:
    static std::uint64_t pack (std::uint64_t tick, bool on, int pitch, int velocity) noexcept;

    std::array<std::atomic<std::uint64_t>, capacity> ring {};
    std::atomic<std::uint64_t> written { 0 }, firstKept { 0 };
    std::atomic<double> clockTick { 0.0 };
    std::atomic<double> tempo { 120.0 };
    double sampleRate = 44100.0;
    double samplesPerTick = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCapture)
};
} // namespace brc
