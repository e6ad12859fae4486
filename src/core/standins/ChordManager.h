// The least form of the chord manager until the chords, palettes and transformers are built:
// the block's events pass through unchanged, and the calls the engine and the processor make
// exist with their final signatures.

#pragma once

#include "core/EventBuffer.h"
#include "core/standins/TransformerPlayer.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>

namespace brc
{
class Engine;

/**
    Turns palette keys into chords through the active transformer. In this form no key is a
    palette key: processBlock hands the block's own events back, no chord is ever held
    (getCurrentChordNote is -1 unless set), and the palette has no unsaved changes to record.

    What already works as it will: the settings listener that hands the application settings
    "disableTransformerOnPlayback" (default true) and "outputTransformerMidi" (default false)
    to the processor whenever they change, the momentary-mode flag and the transformer player.

    Threads: processBlock, prepareToPlay and getCurrentChordNote run on the audio thread without
    locks or allocation; the rest on the message thread.
*/
class ChordManager : private juce::ActionListener
{
public:
    /** Listens to the engine's application settings. Message thread. */
    ChordManager (juce::ValueTree& presetTree, Engine& engine);
    ~ChordManager() override;

    /** The events the rest of the block uses: here the given buffer itself. Audio thread. */
    EventBuffer* processBlock (EventBuffer& blockEvents, int sampleRate, int numSamples, double bpm);

    /** Stores the sample rate (the block size is not used). */
    void prepareToPlay (int sampleRate, int maximumBlockSize);

    /** Switches the transformer off when that black key is the active one. */
    void deactivateTransformer (int blackKeyNote);

    /** Writes the palette's unsaved-changes flag into the preset extras before a save: there is
        no palette yet, so nothing changes. */
    void syncUnsavedPaletteFlag();

    /** The momentary transformer mode (instance setting "transformerMomentaryMode"). Any thread. */
    void setMomentaryMode (bool momentary) noexcept { momentaryMode.store (momentary); }
    bool isMomentaryMode() const noexcept { return momentaryMode.load(); }

    /** While a palette chord key is held, the chord's note for the mono voice; -1 otherwise. Any
        thread. The palette keys set it on their note-on and clear it on their note-off. */
    int getCurrentChordNote() const noexcept { return currentChordNote.load(); }
    void setCurrentChordNote (int note) noexcept { currentChordNote.store (note); }

    /** The black key of the active transformer, -1 when none is active. */
    int getActiveTransformerKey() const noexcept { return transformerPlayer.getActiveKey(); }

    TransformerPlayer& getTransformerPlayer() noexcept { return transformerPlayer; }

    int getSampleRate() const noexcept { return sampleRate.load(); }

private:
    void actionListenerCallback (const juce::String& settingName) override;

    [[maybe_unused]] juce::ValueTree& presetTree; // the preset manager's live tree
    Engine& engine;
    TransformerPlayer transformerPlayer;
    std::atomic<bool> momentaryMode { false };
    std::atomic<int> currentChordNote { -1 };
    std::atomic<int> sampleRate { 44100 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordManager)
};
} // namespace brc
