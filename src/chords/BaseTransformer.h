#pragma once

#include "chords/PlayedChord.h"
#include "chords/PitchQueue.h"
#include "core/EventBuffer.h"

#include <atomic>

namespace brc
{
/**
    The base of the player's transformers. Transformers schedule note-ons and note-offs in beats
    into the player's pitch queues; the shared process step drains what falls inside the block
    into transformer note events (kinds 20 and 21 on channel 16, marked with the high flag) at
    (beat - block start beat) * samples per beat.

    Audio thread only (the player owns its transformers and calls them inside its block step);
    nothing here allocates or blocks.
*/
class BaseTransformer
{
public:
    BaseTransformer() = default;
    virtual ~BaseTransformer() = default;

    /** Drains the queued entries whose beats fall before the block end. A note-off the buffer
        cannot take (it holds 128 note-offs already) stays queued for the next block, so no note
        is left hanging; a note-on that does not fit is dropped. Nothing happens while the tempo
        is not above 0. */
    virtual void process (EventBuffer& out, PitchQueues& queues, SoundingFlags& sounding, float blockStartBeat,
                          int numSamples) noexcept;

    /** Whether the transformer's notes carry the transformer mark (bit 31 of the position):
        true for all of them. */
    virtual bool tagsOutput() const noexcept { return true; }

    /** Sample rate (Hz) and tempo (beats per minute) for the beat-to-sample conversion. */
    virtual void prepare (double newSampleRate, double newTempo) noexcept
    {
        sampleRate = newSampleRate;
        tempo = newTempo;
    }

    /** The voicing step of the strum and the playlist: the notes (count of them, ascending)
        spread or gathered by octaves, voicing in -3..3 (0 and fewer than two notes leave them).
        Upwards the top note goes up an octave first, then, one per step, the notes below the
        top from the one just beneath it downwards (cycling through them), each up an octave;
        downwards, one per step, the same notes go down an octave. C E G: +1 gives C E5 G5, +2
        C5 E5 G5, -1 C E3 G, -2 C3 E3 G. */
    static void voiceAscendingNotes (int* notes, int count, int voicing) noexcept;

    double sampleRate = 44100.0;
    double tempo = 120.0;
    float pitchBend = 0.0f; ///< -1..1, copied at each block end
    float modWheel = 0.0f;  ///< 0..1, copied at each block end
    std::atomic<bool> reverse { false };
    std::atomic<bool> keyRamp { false };

private:
    BaseTransformer (const BaseTransformer&) = delete;
    BaseTransformer& operator= (const BaseTransformer&) = delete;
};

/** Plays a chord unchanged: every note starts when the key goes down and ends when it comes up.
    Also the player's playback while no transformer is active. */
class FlatTransformer : public BaseTransformer
{
public:
    /** Schedules every note plus the transposition (within 0..127): a press empties the pitch's
        pending note-offs and queues a note-on at the beat with the key's velocity; a release
        empties both of the pitch's queues and queues a note-off at the beat. */
    void renderFlat (const PlayedChord& chord, float beat, PitchQueues& queues, SoundingFlags& sounding, bool noteOn,
                     int velocity, int transposition) noexcept;
};
} // namespace brc
