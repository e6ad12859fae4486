// The least form of the transformer player until the chords and transformers are built: it
// knows which transformer key is active and can be switched off, nothing more.

#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace brc
{
/**
    Plays the active MIDI transformer of the chord palette. This form holds only the active
    transformer's black key (-1 when none is active) and counts how often a transformer was
    switched off; it plays no notes.

    Threads: deactivate runs on the audio thread (playback start, transport jumps); activate on
    the message thread. Both are lock-free and never allocate.
*/
class TransformerPlayer
{
public:
    TransformerPlayer() = default;

    /** Makes the transformer of that black key the active one. Message thread. */
    void activate (int blackKeyNote) noexcept { activeKey.store (blackKeyNote); }

    /** Switches the active transformer off; nothing when none is active. Audio thread. */
    void deactivate() noexcept
    {
        if (activeKey.exchange (-1) != -1)
            ++deactivations;
    }

    /** The active transformer's black key, -1 when none is active. Any thread. */
    int getActiveKey() const noexcept { return activeKey.load(); }
    bool isActive() const noexcept { return getActiveKey() != -1; }

    /** How often an active transformer was switched off. Any thread. */
    int getNumDeactivations() const noexcept { return deactivations.load(); }

private:
    std::atomic<int> activeKey { -1 };
    std::atomic<int> deactivations { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransformerPlayer)
};
} // namespace brc
