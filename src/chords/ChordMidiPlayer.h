#pragma once

#include "chords/RealtimeHandOver.h"
#include "core/EventBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace brc
{
/**
    Plays one chord, given as a short MIDI file, as note events (kinds 26 and 27, which pass the
    palette range as plain notes) when the palette editor auditions it. The chord manager runs it
    after the palette keys and the transformers.

    Threads. start and stop run on the message thread and never touch what the audio thread
    reads: start copies the file's first track into a clip (tick times, notes) and publishes it
    through a RealtimeHandOver; stop only raises a request. renderBlock (audio thread) takes a
    new clip, plays it, and releases its sounding notes (kind 27, channel 1, position 0) at the
    start of the block after every stop or end. Nothing there allocates, frees or locks.
*/
class ChordMidiPlayer
{
public:
    ChordMidiPlayer() = default;

    /** Plays the file's first track from its start; the tempo (bpm) when above 0, else the
        track's first tempo event, else 120. Message thread; allocates. */
    void start (const juce::MidiFile& file, double tempo);

    /** Stops playing; the sounding notes end at the next block. Any thread. */
    void stop() noexcept { stopRequests.fetch_add (1); }

    /** Adds the block's events of the clip. sampleRate in Hz, tempo in bpm (taken while not
        playing). Audio thread. */
    void renderBlock (EventBuffer& out, double sampleRate, int numSamples, double tempo) noexcept;

    bool isPlaying() const noexcept { return playing.load(); }

    /** Beats since the start, for the editor's play head. Any thread. */
    double getPosition() const noexcept { return position.load(); }

private:
    struct Clip
    {
        struct Event
        {
            double tick;
            bool on;
            int channel, note, velocity;
        };

        std::vector<Event> events;
        double lastTick = 0.0;
        int ticksPerQuarter = 960;
        double tempo = 0.0; // 0: the block's tempo
    };

    void finish() noexcept;

    RealtimeHandOver<Clip> clips;
    std::atomic<std::uint32_t> startRequests { 0 }, stopRequests { 0 };
    std::uint32_t appliedStarts = 0, appliedStops = 0;
    const Clip* clip = nullptr;
    const Clip* lastTaken = nullptr;
    std::atomic<bool> playing { false };
    std::atomic<double> position { 0.0 };
    bool releasePending = false;
    std::int64_t elapsed = 0;
    double sampleRate = 44100.0, tempo = 120.0, samplesPerTick = 0.0;
    std::array<int, 128> heldNotes {};
    int numHeld = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordMidiPlayer)
};
} // namespace brc
