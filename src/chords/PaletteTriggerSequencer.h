#pragma once

#include "chords/ChordPalette.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace brc
{
class ChordManager;
class Engine;

/**
    Previews a palette: it publishes the palette as the chord manager's preview palette and
    presses the keys C, D, E and F of the middle octave (kind 33 on the engine's UI event queue)
    for its first four chords that have notes, one 4-beat bar apart at the manager's tempo
    (clamped to 20..999 bpm). After the last chord it posts "PalettePreviewEnded" on the
    manager, releases its key (kind 34) and waits in 16 ms ticks until the key is up (at most 31
    ticks); then a palette queued meanwhile starts.

    A palette the audio thread may still be reading is never deleted: an unpublished palette is
    kept until every block that started before it was unpublished has finished.

    Message thread.
*/
class PaletteTriggerSequencer : private juce::Timer
{
public:
    PaletteTriggerSequencer (ChordManager& manager, Engine& engine);
    ~PaletteTriggerSequencer() override;

    /** Starts the preview at once when idle; otherwise stops the current one and starts the
        palette when its release phase ends. */
    void preview (std::unique_ptr<ChordPalette> palette);

    /** Drops a queued palette; a playing preview releases its key and enters the release
        phase. */
    void stop();

    bool isPlaying() const noexcept { return playing; }
    bool isReleasing() const noexcept { return releasing; }

    /** The bar length again from the manager's current tempo; restarts the timer with it. */
    void updateInterval();

    /** The current bar length in milliseconds. */
    double getIntervalMs() const noexcept { return intervalMs; }

    /** The keys the preview presses, in order. */
    const std::vector<int>& getTriggerNotes() const noexcept { return triggerNotes; }

    /** The bar length for a tempo: 4 / clamp (bpm, 20, 999) * 60000 ms. */
    static double intervalForTempo (double bpm) noexcept;

private:
    void timerCallback() override;
    void startPreview (std::unique_ptr<ChordPalette> palette);
    void triggerNote (int note);
    void releaseSoundingNote();
    void enterReleasePhase();
    void unpublish();
    void freeRetired();

    struct Retired
    {
        std::unique_ptr<ChordPalette> palette;
        std::uint64_t ticket;
    };

    ChordManager& manager;
    Engine& engine;
    std::unique_ptr<ChordPalette> current;
    std::unique_ptr<ChordPalette> queued;
    std::vector<Retired> retired;
    std::vector<int> triggerNotes;
    int index = -1;
    int soundingNote = -1;
    double intervalMs = 2000.0;
    bool playing = false;
    bool releasing = false;
    int releaseTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaletteTriggerSequencer)
};
} // namespace brc
