#pragma once

#include "chords/BaseTransformer.h"

#include <juce_core/juce_core.h>

namespace brc
{
class TransformerConfig;

/**
    Spreads a chord's notes over a strum time like a strummed guitar: onsets along an
    articulation curve, random jitter of timing and velocity, a velocity tilt across the notes
    and a voicing. It only schedules into the player's pitch queues; the shared drain plays them.

    Settings come from the strum config at each press ("tc_strum_time", "tc_strum_randomness",
    "tc_strum_tilt", "tc_strum_articulation", "tc_strum_voicing", each with its modulation by key
    velocity, mod wheel or pitch bend). Without a config nothing is played or released.

    Audio thread; never allocates.
*/
class StrumTransformer : public BaseTransformer
{
public:
    StrumTransformer() = default;

    /** A press schedules the strum from beat (beats); a release cancels what has not started
        and ends the rest at beat. */
    void renderStrummedChord (const PlayedChord& chord, const TransformerConfig* config, float beat,
                              PitchQueues& queues, SoundingFlags& sounding, bool noteOn, int velocity,
                              int transposition) noexcept;

    /** The pitches of the last strum, ascending. */
    const PitchList& getPlayedNotes() const noexcept { return playedNotes; }

    /** Forgets which pitches the strum scheduled (after a flush or a silence). */
    void clearNoteFlag (int pitch) noexcept
    {
        if (pitch >= 0 && pitch < 128)
            noteFlags[static_cast<size_t> (pitch)] = false;
    }
    void clearNoteFlags() noexcept { noteFlags.fill (false); }

    juce::Random random;

private:
    PitchList playedNotes;
    std::array<bool, 128> noteFlags {};
};
} // namespace brc
