#pragma once

#include "chords/BaseTransformer.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>
#include <vector>

namespace brc
{
class TransformerConfig;

/** The grooves the playlist plays, built on the message thread and handed to the audio thread
    whole: each groove's onsets (beats) in order, and which groove the fixed mode uses. */
struct PlaylistGrooves
{
    std::vector<std::vector<float>> times;
    int selected = 0; ///< index of the groove whose uuid the config selects, 0 when none
};

/**
    Plays a chord with a rhythm: in recorded mode ("tc_groove_mode" 0) each note's own onset,
    velocity and length; in the groove modes (1 cycle, 2 fixed, 3 random) the onsets of one of the
    palette's grooves. Notes can be moved by degrees of the session scale, re-voiced, played
    faster or slower and reversed. Like flat and strum it only fills the pitch queues.

    Audio thread; the player passes the config and the grooves it holds at each call; nothing
    allocates.
*/
class PlaylistTransformer : public BaseTransformer
{
public:
    void renderRecorded (const PlayedChord& chord, const TransformerConfig* config, float beat, PitchQueues& queues,
                         SoundingFlags& sounding, int velocity, int transposition) noexcept;

    void renderWithGroove (const PlayedChord& chord, const TransformerConfig* config, const PlaylistGrooves* grooves,
                           float beat, PitchQueues& queues, SoundingFlags& sounding, int velocity,
                           int transposition) noexcept;

    /** The index of the groove whose onsets equal the chord's own note starts (each within a
        thousandth of a beat, counted from the earliest), -1 when none does: the groove a chord
        played as recorded is playing. Audio thread; no allocation. */
    static int findRecordedGroove (const PlayedChord& chord, const PlaylistGrooves* grooves) noexcept;

    /** The recorded mode's step: notes the groove the chord's own timing is (findRecordedGroove)
        as the one playing. Audio thread. */
    void noteRecordedGroove (const PlayedChord& chord, const PlaylistGrooves* grooves) noexcept
    {
        playingGroove.store (findRecordedGroove (chord, grooves));
    }

    /** The groove the last chord started with: its index in the grooves handed over, -1 when none
        (no chord yet, no grooves, or the chord's own timing matching no groove). Written by the
        audio thread at each chord; any thread reads it. */
    int getPlayingGroove() const noexcept { return playingGroove.load(); }

    /** The preview's "as recorded" playing: the chord's own timing, nothing else applied. */
    void renderChordAsRecorded (const PlayedChord& chord, float beat, PitchQueues& queues, SoundingFlags& sounding,
                                int velocity, int transposition) noexcept;

    /** The notes plus the transposition, moved by scale degrees and re-voiced by the config. */
    int prepareChordNotesForPlayback (const PlayedChord& chord, const TransformerConfig* config, int transposition,
                                      int velocity, std::array<int, PlayedChord::capacity>& notes) const noexcept;

    /** 1 without a config; else the config's multiplier, or half, normal or double time by key
        velocity or mod wheel, or slowed by the pitch wheel. */
    static float timeMultiplier (const TransformerConfig* config, int velocity, float modWheel, float pitchBend) noexcept;

    /** The note moved by degrees of the scale (12-bit mask from the key); unchanged when the mask
        or the degrees are 0. A note outside the scale moves from the scale note below it. */
    static int moveByScaleDegrees (int note, int degrees, int key, int mask) noexcept;

    /** The palette slots of the last chord-key press and of the last chord-key event (press or
        release), written by the block step; -1 before the first. Any thread reads them. */
    void noteKeySlot (int slot, bool press) noexcept
    {
        lastKeySlot.store (slot);

        if (press)
            lastPressedSlot.store (slot);
    }
    int getLastPressedSlot() const noexcept { return lastPressedSlot.load(); }
    int getLastKeySlot() const noexcept { return lastKeySlot.load(); }

    int scaleRoot = 0;
    int scaleMask = 0xAB5;
    juce::Random random;

private:
    std::atomic<int> playingGroove { -1 };
    std::atomic<int> lastPressedSlot { -1 }, lastKeySlot { -1 };

    void schedule (int pitch, float onBeat, float lengthBeats, int noteVelocity, PitchQueues& queues,
                   SoundingFlags& sounding) noexcept;
};
} // namespace brc
